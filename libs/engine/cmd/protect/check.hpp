#pragma once
// Document protection around every document-changing command. Session::run asks `check_before`
// before the handler; when it answers true, `outside_unchanged` decides after the handler
// whether anything outside the user's editable regions changed.
// A read-only or comments-only document lets a command run when the user has a permission
// range there, a forms document when it has a content control that can be filled in; the
// command is rolled back when it changed anything outside those regions.
#include <expected>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

// A refusal (a not-available error whose text begins with the command's id), or whether the
// editable regions must be compared after the command, by the command's id: Restrict Editing,
// the file commands, undo and redo always pass; formatting protection judges the style commands
// by the style they name and refuses the other formats (`limits_formatting`); the comment
// commands pass a comments-only document; a content control's properties may not change its
// locks. A document that tracks every change refuses what change tracking can't record and
// switching tracking off.
std::expected<bool, CmdError> check_before(const Session& s, std::string_view id, const nlohmann::json& args);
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
// Whether nothing outside the regions `author` may edit differs between the two documents: the
// text, objects, paragraph marks, section breaks and tables outside them, and the page setup,
// styles and lists, which belong to no region.
bool outside_unchanged(const doc::Document& before, const doc::Document& after, std::string_view author);

// The permission ranges the user may edit: those of the everyone group, and those whose editor
// is not empty and equals `author` trimmed of white space at both ends, ignoring ASCII case.
std::vector<doc::PermRange> user_ranges(std::vector<doc::PermRange> ranges, std::string_view author);

}  // namespace quirewell::engine::cmd::protect
