#pragma once
// Filling in legacy form fields (the check boxes, drop-downs and text boxes of fields that
// carry form-field data): the field a command acts on, and the edits that tick a box, choose
// an entry and type into a text box. Each keeps the field's object in place and
// changes only what a person fills in, so that a form protected for filling in allows it.
#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/form_field.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::controls {

// The fillable form field a command acts on: by "control" (the field's name), at "at" (its
// object's offset), or at the selection: the field the selection covers, or the one at either
// side of the caret.
std::optional<doc::form::Place> form_field_target(const Session& s, const Json& args);

// Ticks or clears the check box; {"checked": on}.
CmdResult set_form_checked(Session& s, const doc::form::Place& field, bool on);
// Chooses the drop-down's entry; {"display", "value"} of it.
CmdResult set_form_choice(Session& s, const doc::form::Place& field, std::size_t index);

// Under forms protection, typing with a text form field selected replaces its text, and typing
// at either side of one adds to its end (up to its most characters); the caret then stands
// behind the field. None when the typing is not into a text form field.
std::optional<CmdResult> type_into_form_field(Session& s, std::string_view typed);

}  // namespace quirewell::engine::cmd::controls
