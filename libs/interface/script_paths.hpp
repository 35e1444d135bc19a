#pragma once
// The folders that scripting requests may read and write files in: the temporary folder and the
// working folder the program started in. A path counts as inside when its longest existing
// prefix, with every link resolved, lies inside one of them component by component (the file
// layer's automation gate decides).
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/file_access.hpp"
#include "interface/error.hpp"

namespace quirewell::interface::script_paths {

// The folders in force, each canonical and named once: the temporary folder ($TMPDIR, else /tmp)
// and the working folder.
std::vector<std::filesystem::path> default_roots();

// The resolved path (links followed, absolute) when `path` lies inside one of `roots`; otherwise a
// refusal text naming the path. Write to the resolved path without following a link at its end.
std::expected<std::filesystem::path, UiError> check_write(const std::string& path,
                                                          const std::vector<std::filesystem::path>& roots);

// The file layer's roots for a scripting request: reading and writing inside each default root.
engine::file_access::Grant automation_roots();

}  // namespace quirewell::interface::script_paths
