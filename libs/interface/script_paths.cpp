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

namespace {

std::expected<fs::path, std::string> resolve(const std::string& text) {
    if (text.empty()) return std::unexpected(std::string("automation path rejected: path is empty"));
    std::error_code ec;
    fs::path p = fs::path(text);
    if (p.is_relative()) {
        fs::path cwd = fs::current_path(ec);
        if (ec) return std::unexpected("automation path rejected: cannot resolve " + text + ": " + ec.message());
        p = cwd / p;
    }
    fs::path absolute;
    for (const auto& part : p) {
        if (part == "." || part.empty()) continue;
        absolute /= part;
    }
    fs::path current = absolute;
    std::vector<fs::path> trailing;
    while (true) {
        fs::path c = fs::canonical(current, ec);
        if (!ec) {
            for (auto it = trailing.rbegin(); it != trailing.rend(); ++it) c /= *it;
            return c;
        }
        std::error_code lec;
        auto st = fs::symlink_status(current, lec);
        if (!lec && st.type() == fs::file_type::symlink)
            return std::unexpected("automation path rejected: a link that leads nowhere: " + text);
        if (!lec && st.type() != fs::file_type::not_found)
            return std::unexpected("automation path rejected: cannot resolve " + text + ": " + ec.message());
        fs::path name = current.filename();
        if (name == "..")
            return std::unexpected("automation path rejected: parent traversal below a folder that doesn't exist: " +
                                   text);
        if (name.empty() || !current.has_parent_path() || current.parent_path() == current)
            return std::unexpected("automation path rejected: cannot resolve " + text + ": entity not found");
        trailing.push_back(name);
        current = current.parent_path();
    }
}

bool inside(const fs::path& p, const fs::path& root) {
    auto a = p.begin();
    for (auto b = root.begin(); b != root.end(); ++b, ++a)
        if (a == p.end() || *a != *b) return false;
    return true;
}

}  // namespace

std::expected<void, std::string> check_write(const std::string& path, const std::vector<fs::path>& roots) {
    auto resolved = resolve(path);
    if (!resolved) return std::unexpected(resolved.error());
    for (const auto& r : roots)
        if (inside(*resolved, r)) return {};
    std::string shown;
    for (const auto& r : roots) shown += (shown.empty() ? "" : ", ") + r.string();
    return std::unexpected("automation path rejected: outside the write root " + shown + ": " + path);
}

}  // namespace quirewell::interface::script_paths
