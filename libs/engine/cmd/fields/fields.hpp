#pragma once
// The field commands: the fields of a story and of the selection, their shown text, locking,
// showing codes, replacing fields by their text and jumping from field to field.
#include <optional>
#include <string>
#include <vector>

#include "doc/model/fields.hpp"
#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::fields {

// One field of a story: a simple field (its placeholder at `pos`, no `end`) or a complex one
// (its field-start mark at `pos`, its field-end mark at `end`).
struct FieldAt {
    doc::Pos pos;
    std::optional<doc::Pos> end;
    std::string instr;
    bool locked = false;
    bool code = false;  // a simple field shows its code; always false for a complex field

    // {"code", "instr", "locked", "pos", "range"}: "range" tells a complex field.
    Json json() const;
};

// Every field of the story, sorted by position (equal positions keep their order).
std::vector<FieldAt> story_fields(const doc::Document& doc, doc::StoryRef story);
// The fields the selection designates: those starting inside a selection; else the simple
// field at or directly before the caret; else the innermost complex field around it.
std::vector<FieldAt> selected(const Session& s);
// The text a simple field shows on its page; empty for anything else.
std::string shown_text(Session& s, const FieldAt& field);

// Sets the lock flag of the selected fields: {"fields", "locked"}.
CmdResult set_locked(Session& s, bool locked);
// Inverts the show-code flag of the selected simple fields: {"fields"}.
CmdResult toggle_code(Session& s);
// Gives the first selected field the instruction {"code"} and updates the fields: {"instr"}.
CmdResult set_code(Session& s, const Json& args);
// Replaces the selected fields by the text they show: {"fields"}.
CmdResult unlink(Session& s);
// Selects the next (or previous) field of the selection's story, wrapping round.
CmdResult go(Session& s, bool forward);
// Turns off the show-code flag of the selected simple fields.
std::expected<void, CmdError> show_results(Session& s);

}  // namespace quirewell::engine::cmd::fields
