#pragma once
// The gate through which the file layer asks whether it may read or write a path. While an
// automation scope is installed on the calling thread, only paths inside the scope's read root
// (or write root) pass; without a scope every check passes. The control server installs a scope
// around each request it carries out: without one a script could read and write any path.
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
    // As `check`, giving the resolved path, which a writer outside the file layer writes to:
    // writing to the path as given, a link put there after the check could lead outside the root.
    std::expected<std::filesystem::path, CmdError> resolve(std::string_view path, bool for_writing) const;
};

std::expected<void, CmdError> check_read(std::string_view path);
std::expected<void, CmdError> check_write(std::string_view path);

// Installs the roots on the calling thread for the guard's lifetime. The previous scope comes
// back afterwards: emptied instead, the rest of the outer request would run unguarded. A null
// pointer installs a scope without roots, which lets everything pass.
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

// The roots installed on the calling thread (null when none are, or a scope without roots is):
// work a request carries on on another thread installs them there, or it would run unguarded.
std::shared_ptr<const AutomationRoots> current();

}  // namespace quirewell::engine::file_access
