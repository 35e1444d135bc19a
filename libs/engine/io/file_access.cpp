/*
 * Confines file paths to granted folders. A Scope puts a grant into a slot of the current thread
 * and puts the previous one back when it ends; check_read, check_write and checked consult that
 * slot. A path is made absolute, its links are resolved and the result is compared with the roots
 * that allow the wanted access. Without a grant in the slot, paths pass unexamined.
 */
#include "engine/io/file_access.hpp"
#include "engine/io/file_access_internal.hpp"

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>
#include <vector>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "engine/cmd_error_internal.hpp"

namespace quirewell::engine::file_access {
namespace fs = std::filesystem;

namespace {

// A null grant lets paths through just as an empty slot does, while an installed list with no
// roots refuses every path.
struct Slot {
    Grant roots;
    bool installed = false;
};
// A new thread starts with an empty slot, so work handed to one needs its own Scope, made from the
// grant that current() gives.
thread_local Slot slot;

std::string error_text(const std::error_code& ec) {
    if (ec.category() == std::generic_category() || ec.category() == std::system_category())
        return std::string(std::strerror(ec.value())) + " (os error " + std::to_string(ec.value()) + ")";
    return ec.message();
}

// The absolute form of a path: "." components and repeated separators dropped, ".." kept.
std::expected<fs::path, std::error_code> absolute_kept(const fs::path& p) {
    fs::path base;
    if (p.is_relative()) {
        std::error_code ec;
        base = fs::current_path(ec);
        if (ec) return std::unexpected(ec);
    }
    fs::path out = p.is_relative() ? base : fs::path("/");
    for (const auto& part : p.relative_path()) {
        // In /w, "./a//../b" becomes "/w/a/../b". The ".." stays because "a" may be a link, whose
        // parent only the file system knows.
        if (part.empty() || part == ".") continue;
        out /= part;
    }
    return out;
}

// Compares whole components, not characters: /data/a holds /data/a/x and itself, but not /data/ab.
bool inside(const fs::path& path, const fs::path& folder) {
    auto it = path.begin();
    for (const auto& part : folder) {
        if (part.empty()) continue;
        while (it != path.end() && it->empty()) ++it;
        if (it == path.end() || *it != part) return false;
        ++it;
    }
    return true;
}

}  // namespace

std::string path_text(const fs::path& path) { return base::utf8::sanitize(path.native()); }

namespace {

// The path inside the roots, for a path of any bytes: the resolved path keeps a name that is not UTF-8 as
// it is; refusals show it with U+FFFD in its place.
std::expected<fs::path, CmdError> resolve_path(std::span<const AutomationRoots> grant, const fs::path& given,
                                               bool for_writing) {
    // For messages only; the file system is asked about the path as given, since replaced bytes
    // would name another file.
    const std::string path = path_text(given);
    std::vector<const Root*> open;
    // Read and write authority are separate: a root granted for reading doesn't open writing.
    for (const AutomationRoots& roots : grant)
        if (const std::optional<Root>& root = for_writing ? roots.write : roots.read) open.push_back(&*root);
    if (open.empty())
        return fail(std::string("automation filesystem access is not granted: ") + (for_writing ? "write" : "read") +
                    " authority is absent: " + std::string(path));
    if (given.empty()) return fail("automation path rejected: path is empty");
    auto cannot = [&](const std::string& why) {
        return fail("automation path rejected: cannot resolve " + std::string(path) + ": " + why);
    };
    auto absolute = absolute_kept(given);
    if (!absolute) return cannot(error_text(absolute.error()));

    // Resolve the longest prefix that exists, then put the missing names back after it.
    fs::path current = *absolute;
    // Missing names, last one first, hence the reverse walk when they are put back. If only /root
    // exists, /root/new/a.txt collects "a.txt" and "new", then resolves to /root/new/a.txt.
    std::vector<fs::path> trailing;
    fs::path resolved;
    for (;;) {
        std::error_code ec;
        fs::path canonical = fs::canonical(current, ec);
        if (!ec) {
            resolved = canonical;
            for (auto it = trailing.rbegin(); it != trailing.rend(); ++it) resolved /= *it;
            break;
        }
        std::error_code lec;
        fs::file_status st = fs::symlink_status(current, lec);
        // The entry exists although canonical failed. A link must not count as a missing name, or
        // the check would judge the link's own place instead of its target.
        if (!lec && st.type() != fs::file_type::not_found) {
            if (st.type() == fs::file_type::symlink)
                return fail("automation path rejected: a link that leads nowhere: " + std::string(path));
            return cannot(error_text(ec));
        }
        // Only plain absence lets the walk go up; another error, such as denied permission, ends
        // it.
        if (lec && lec != std::errc::no_such_file_or_directory) return cannot(error_text(lec));
        fs::path name = current.filename();
        // Put back unresolved, ".." could lead out of the root after the comparison, as in
        // /root/new/../../etc.
        if (name == "..")
            return fail("automation path rejected: parent traversal below a folder that doesn't exist: " +
                        std::string(path));
        if (name.empty() || !current.has_parent_path() || current.parent_path() == current)
            return cannot("entity not found");
        trailing.push_back(name);
        current = current.parent_path();
    }
    std::string shown;
    for (const Root* root : open) {
        if (inside(resolved, root->folder)) return resolved;
        shown += (shown.empty() ? "" : ", ") + root->shown;
    }
    return fail(std::string("automation path rejected: outside the ") + (for_writing ? "write" : "read") + " root " +
                shown + ": " + std::string(path));
}

}  // namespace

std::expected<void, CmdError> AutomationRoots::check(std::string_view path, bool for_writing) const {
    auto r = QW_TRY(resolve(path, for_writing));
    return {};
}

std::expected<fs::path, CmdError> AutomationRoots::resolve(std::string_view path, bool for_writing) const {
    // A span of one, so a single set of roots follows the same rules as a list.
    return resolve_path(std::span(this, 1), fs::path(std::string(path)), for_writing);
}

std::expected<fs::path, CmdError> resolve(const std::vector<AutomationRoots>& grant, std::string_view path,
                                          bool for_writing) {
    return resolve_path(grant, fs::path(std::string(path)), for_writing);
}

namespace {
std::expected<void, CmdError> check(std::string_view path, bool for_writing) {
    if (!slot.installed || !slot.roots) return {};
    // A reference of its own, so that the slot is free while the file system is consulted.
    Grant roots = slot.roots;
    auto r = QW_TRY(resolve_path(*roots, fs::path(std::string(path)), for_writing));
    return {};
}
}  // namespace

std::expected<void, CmdError> check_read(std::string_view path) { return check(path, false); }

std::expected<Checked, CmdError> checked(const fs::path& path, bool for_writing) {
    if (!slot.installed || !slot.roots) return Checked{path, 0};
    Grant roots = slot.roots;
    auto resolved = QW_TRY(resolve_path(*roots, path, for_writing));
    // With O_NOFOLLOW, open fails if the last name has become a link since it was resolved.
    return Checked{std::move(resolved), O_NOFOLLOW};
}
std::expected<void, CmdError> check_write(std::string_view path) { return check(path, true); }

// A null pointer stays a null grant, which means no restriction rather than no access.
Scope::Scope(std::shared_ptr<const AutomationRoots> roots)
    : Scope(roots ? std::make_shared<const std::vector<AutomationRoots>>(1, *roots) : Grant{}) {}

// An inner Scope replaces the outer grant and doesn't combine with it. Scopes must end on their
// own thread in reverse order, or a wrong grant is put back.
Scope::Scope(Grant grant) : previous_(std::move(slot.roots)), had_previous_(slot.installed) {
    slot.roots = std::move(grant);
    slot.installed = true;
}

Scope::~Scope() {
    slot.roots = std::move(previous_);
    slot.installed = had_previous_;
}

Grant current() { return slot.installed ? slot.roots : nullptr; }

}  // namespace quirewell::engine::file_access
