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

// A root: the canonical path of its folder (absolute, links resolved), against which paths are
// compared component by component, and the path as quoted in refusals.
struct Root {
    std::filesystem::path folder;
    std::string shown;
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

// The roots of a scope that allows several folders, one record for each: a path passes when one
// of them lets it through. Scripts are given the temporary folder and the working folder, and one
// root holds one folder.
using Grant = std::shared_ptr<const std::vector<AutomationRoots>>;
// As `AutomationRoots::resolve` over the records of a grant: the refusal of a path outside all of
// them names every folder that was open to the access; without a record whose root is open to it,
// the access is not granted.
std::expected<std::filesystem::path, CmdError> resolve(const std::vector<AutomationRoots>& grant, std::string_view path,
                                                       bool for_writing);

std::expected<void, CmdError> check_read(std::string_view path);
std::expected<void, CmdError> check_write(std::string_view path);

// Installs the roots on the calling thread for the guard's lifetime. The previous scope comes
// back afterwards: emptied instead, the rest of the outer request would run unguarded. A scope
// without roots (a null pointer) lets everything pass; a grant of no records refuses everything.
class Scope {
public:
    explicit Scope(std::shared_ptr<const AutomationRoots> roots);
    explicit Scope(Grant grant);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Grant previous_;
    bool had_previous_ = false;
};

// The roots installed on the calling thread (null when none are, or a scope without roots is):
// work a request carries on on another thread installs them there, or it would run unguarded.
Grant current();

}  // namespace quirewell::engine::file_access
