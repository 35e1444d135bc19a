#pragma once
// Document protection around every document-changing command. Session::run asks `check_before`
// before the handler; when it answers true, `outside_unchanged` decides after the handler
// whether anything outside the user's editable regions changed.
// A read-only or comments-only document lets a command run when the user has a permission
// range there, a forms document when it has a content control that can be filled in; the
// command is rolled back when it changed anything outside those regions.
#include <expected>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"

namespace quirewell::doc {
class Document;
}  // namespace quirewell::doc
namespace quirewell::engine {
class Session;
}  // namespace quirewell::engine

namespace quirewell::engine::cmd::protect {

// A refusal (a not-available error whose text begins with the command's id), or whether the
// editable regions must be compared after the command, by the command's id: Restrict Editing,
// the file commands, undo and redo always pass; formatting protection judges the style commands
// by the style they name and refuses the other formats; the comment
// commands pass a comments-only document; a content control's properties may not change its
// locks. A document that tracks every change refuses what change tracking can't record and
// switching tracking off.
std::expected<bool, CmdError> check_before(const Session& s, std::string_view id, const nlohmann::json& args);
// Whether nothing outside the regions `author` may edit differs between the two documents: the
// text, objects, paragraph marks, section breaks and tables outside them, and the page setup,
// styles and lists, which belong to no region.
bool outside_unchanged(const doc::Document& before, const doc::Document& after, std::string_view author);

}  // namespace quirewell::engine::cmd::protect
