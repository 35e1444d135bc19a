#pragma once
// The gate through which the file layer asks whether it may read or write a path. While an
// automation scope is installed on the calling thread, only paths inside the scope's read root
// (or write root) pass; without a scope every check passes. The control server installs a scope
// around each request it carries out, so that a script reaches only the folders it was given.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd_error.hpp"

namespace quirewell::engine::file_access {

// A root: the folders it allows, each canonical (absolute, links resolved), and the text quoted in
// refusals.
struct Root {
    std::vector<std::filesystem::path> folders;
    std::string shown;
    // The root of one folder, resolved now; none when the folder does not resolve.
    static std::optional<Root> of(const std::filesystem::path& folder);
    // The root of every folder that resolves (shown joined by ", "); none when none does.
    static std::optional<Root> of_all(const std::vector<std::filesystem::path>& folders);
};

// What automation may reach: an optional root for reading and one for writing.
struct AutomationRoots {
    std::optional<Root> read;
    std::optional<Root> write;
    // Passes when the path resolves inside the root for the access, else the refusal text.
    std::expected<void, CmdError> check(std::string_view path, bool for_writing) const;
    // As `check`, giving the resolved path.
    std::expected<std::filesystem::path, CmdError> resolve(std::string_view path, bool for_writing) const;
};

std::expected<void, CmdError> check_read(std::string_view path);
std::expected<void, CmdError> check_write(std::string_view path);

// The path a file operation should use after the check: without roots the path as given; inside
// a scope the resolved path, which the caller opens with O_NOFOLLOW (`open_flags`) so that a
// link put in its place after the check cannot lead outside the root.
struct Checked {
    std::filesystem::path path;
    int open_flags = 0;
};
std::expected<Checked, CmdError> checked(const std::filesystem::path& path, bool for_writing);

// Installs the roots on the calling thread for the guard's lifetime (the previous scope comes
// back afterwards). A null pointer installs a scope without roots, which lets everything pass.
class Scope {
public:
    explicit Scope(std::shared_ptr<const AutomationRoots> roots);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::shared_ptr<const AutomationRoots> previous_;
    bool had_previous_ = false;
};

// The roots installed on the calling thread (null when none are, or a scope without roots is), so
// that work carried on on another thread can install them there too.
std::shared_ptr<const AutomationRoots> current();

// The path as text, each invalid UTF-8 sequence replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace quirewell::engine::file_access
