/*
 * Turns folders into the file layer's root pairs and leaves the judging of paths to that layer.
 * Both the check of a single path and the grant for a whole request build their pairs through the
 * same helper, so they apply the same form of root. No state is kept between calls.
 */
#include "interface/script_paths.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "base/utf8.hpp"

namespace quirewell::interface::script_paths {

namespace fs = std::filesystem;

std::vector<fs::path> default_roots() {
    std::vector<fs::path> roots;
    std::error_code ec;
    const char* tmp = std::getenv("TMPDIR");
    fs::path t = (tmp && *tmp) ? fs::path(tmp) : fs::path("/tmp");
    // A folder that cannot be resolved is skipped without an error, so the result may be empty.
    if (auto c = fs::canonical(t, ec); !ec && fs::is_directory(c, ec)) roots.push_back(c);
    if (auto cwd = fs::current_path(ec); !ec)
        // The working folder may be the temporary one: one root, named once in refusals.
        if (auto c = fs::canonical(cwd, ec); !ec && std::find(roots.begin(), roots.end(), c) == roots.end())
            roots.push_back(c);
    return roots;
}

namespace {

std::vector<engine::file_access::AutomationRoots> grant_of(const std::vector<fs::path>& folders) {
    std::vector<engine::file_access::AutomationRoots> grant;
    for (const fs::path& folder : folders) {
        // The path keeps its native bytes, which need not be valid UTF-8; only the text beside it
        // is sanitized.
        const engine::file_access::Root root{folder, base::utf8::sanitize(folder.native())};
        grant.push_back(engine::file_access::AutomationRoots{root, root});
    }
    return grant;
}

}  // namespace

std::expected<fs::path, UiError> check_write(const std::string& path, const std::vector<fs::path>& roots) {
    auto resolved = engine::file_access::resolve(grant_of(roots), path, true);
    if (!resolved) return std::unexpected(resolved.error().message());
    return std::move(*resolved);
}

engine::file_access::Grant automation_roots() {
    return std::make_shared<const std::vector<engine::file_access::AutomationRoots>>(grant_of(default_roots()));
}

}  // namespace quirewell::interface::script_paths
