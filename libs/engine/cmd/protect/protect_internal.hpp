#pragma once
// The protection steps the engine's own commands and its command runner share beside the checks:
// which commands the formatting limit refuses, the user's own permission ranges, and the checks
// that keep every change of a document that tracks every change a tracked change.
#include <expected>
#include <string_view>
#include <vector>

#include "engine/cmd_error.hpp"

namespace quirewell::doc {
class Document;
struct PermRange;
}  // namespace quirewell::doc
namespace quirewell::engine {
class Session;
struct CommandSpec;
}  // namespace quirewell::engine

namespace quirewell::engine::cmd::protect {

// Whether formatting protection refuses the command when it names no style: the formats and the
// style changes, but not the dialogs, reading the formatting, changing case or sorting.
bool limits_formatting(std::string_view id);
// For a command that changes what change tracking can't record only with some arguments (a merge
// that replaces the document rather than writing a file): refused, as check_before refuses what
// change tracking can't record, while the protection tracks every change.
std::expected<void, CmdError> refuse_untracked(const Session& s, std::string_view id);
// After a command that changed the document from `before` to `after`: refused, as check_before
// refuses, when the protection tracks every change and rejecting every tracked change of `after`
// doesn't give what rejecting those of `before` gives, that is when the command changed something
// it didn't record as a tracked change. Commands that protection never stops and comment
// commands (comments are no tracked change, and reviewers add them) always pass.
std::expected<void, CmdError> check_tracked(const CommandSpec& command, const doc::Document& before,
                                            const doc::Document& after);
// The permission ranges the user may edit: those of the everyone group, and those whose editor
// is not empty and equals `author` trimmed of white space at both ends, ignoring ASCII case.
std::vector<doc::PermRange> user_ranges(std::vector<doc::PermRange> ranges, std::string_view author);
// Whether any permission range of the document applies to the user.
bool has_own_region(const doc::Document& d, std::string_view author);

}  // namespace quirewell::engine::cmd::protect
