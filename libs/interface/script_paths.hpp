#pragma once
// The folders that scripting requests may write files into: the temporary folder and the
// working folder the program started in. A path counts as inside when its longest existing
// prefix, with every link resolved, lies inside one of them component by component.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace quirewell::interface::script_paths {

// The roots in force: the temporary folder ($TMPDIR, else /tmp) and the working folder.
std::vector<std::filesystem::path> default_roots();

// Passes when `path` lies inside one of `roots`; otherwise a refusal text naming the path.
std::expected<void, std::string> check_write(const std::string& path, const std::vector<std::filesystem::path>& roots);

}  // namespace quirewell::interface::script_paths
