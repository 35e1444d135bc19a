#pragma once
// What the equation commands share: the equation at the caret, the editing state, the math
// caret in both its forms, the sources an equation is read from and the edit cycle that every
// changing command runs on an equation object.
#include <expected>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "doc/eq/math.hpp"
#include "doc/eq/math_pos.hpp"
#include "doc/model/position.hpp"
#include "engine/command.hpp"
#include "engine/session/selection.hpp"

namespace quirewell::doc::para {
struct Paragraph;
namespace obj {
struct Equation;
}
}  // namespace quirewell::doc::para

namespace quirewell::engine::cmd::equation {

using doc::math_edit::MathPos;
using Equation = doc::para::obj::Equation;

// The edited equation, else the equation just after or just before the caret, else the one
// equation the selection holds exactly.
std::optional<doc::Pos> equation_at_caret(const Session& s);
// The editing state, or NotAvailable "not editing an equation".
std::expected<MathEdit, CmdError> current(const Session& s);
// The equation object at the position, read only; none when there is none.
const Equation* equation_at(const Session& s, const doc::Pos& at);
// The nodes of an equation as they stand: its tree, or the parse of its linear text when the
// tree is empty and the equation is not shown in linear form.
doc::math::Row nodes_of(const Equation& eq);
// While editing {"editing", "linear", "display", "pos"}; otherwise the selection result.
Json result(const Session& s);
// The equation a command's arguments name: "id", "builtin", "latex" or "linear", the first
// present string deciding; none when it names nothing known.
std::optional<doc::math::Row> nodes_from(const Json& args);

// An equation opened for a change: its paragraph got for writing and its tree filled from the
// linear text where empty. `refresh` brings the linear text, the kept markup and the
// paragraph's stamp in step with the tree once the change is made.
struct Opened {
    doc::para::Paragraph* para = nullptr;
    Equation* eq = nullptr;

    doc::math::Row& nodes();
    void refresh();
};
std::expected<Opened, CmdError> open(Session& s, const doc::Pos& at);
// The equation being edited, opened.
std::expected<Opened, CmdError> open_edited(Session& s);
// The equation at the caret opened, or NotAvailable "no equation at the caret".
std::expected<Opened, CmdError> open_near(Session& s);
// Stores the caret of the equation being edited.
void set_caret(Session& s, const MathPos& pos);
// Marks every top-level run literal and merges them: an equation shown in linear form keeps its
// text as typed, in one run.
void mark_literal(doc::math::Row& nodes);

}  // namespace quirewell::engine::cmd::equation
