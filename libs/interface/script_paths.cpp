#include "interface/script_paths.hpp"

#include <cstdlib>
#include <system_error>

namespace quirewell::interface::script_paths {

namespace fs = std::filesystem;

std::vector<fs::path> default_roots() {
    std::vector<fs::path> roots;
    std::error_code ec;
    const char* tmp = std::getenv("TMPDIR");
    fs::path t = (tmp && *tmp) ? fs::path(tmp) : fs::path("/tmp");
    if (auto c = fs::canonical(t, ec); !ec) roots.push_back(c);
    if (auto cwd = fs::current_path(ec); !ec)
        if (auto c = fs::canonical(cwd, ec); !ec) roots.push_back(c);
    return roots;
}

std::expected<fs::path, UiError> check_write(const std::string& path, const std::vector<fs::path>& roots) {
    engine::file_access::AutomationRoots gate;
    gate.write = engine::file_access::Root::of_all(roots);
    auto resolved = gate.resolve(path, true);
    if (!resolved) return std::unexpected(resolved.error().message());
    return std::move(*resolved);
}

std::shared_ptr<const engine::file_access::AutomationRoots> automation_roots() {
    auto roots = std::make_shared<engine::file_access::AutomationRoots>();
    const std::vector<fs::path> folders = default_roots();
    roots->read = engine::file_access::Root::of_all(folders);
    roots->write = roots->read;
    return roots;
}

}  // namespace quirewell::interface::script_paths
