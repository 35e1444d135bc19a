#pragma once
// Caret movement and selection by units: the caret and select commands, the step functions they
// share, and the range of a word, sentence, line, paragraph or story around a position.
#include <utility>

#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::caret {

enum class Unit { zuva, sentence, line, paragraph, document };

// ---- step functions: none fails, none asks the layout ----
doc::Pos left(const Session& s, const doc::Pos& p);
doc::Pos right(const Session& s, const doc::Pos& p);
doc::Pos zuva_left(const Session& s, const doc::Pos& p);
doc::Pos zuva_right(const Session& s, const doc::Pos& p);
doc::Pos para_up(const Session& s, const doc::Pos& p);
doc::Pos para_down(const Session& s, const doc::Pos& p);

// The range of the unit around the position; (p, p) when there is none.
std::pair<doc::Pos, doc::Pos> unit_range(Session& s, const doc::Pos& p, Unit unit);

// ---- moves ----

// The common ending of a move: the focus (and, unless extending, the anchor) goes to the new
// position and the pending typing properties are cleared.
void apply(Session& s, const doc::Pos& to, bool extend);
using Step = doc::Pos (*)(const Session&, const doc::Pos&);
// Applies a step function to the focus, then the common ending.
CmdResult mv(Session& s, const Json& args, Step step);
// Left and Right: collapse a selection, else a logical or visual step.
CmdResult lr(Session& s, const Json& args, bool leftward);
// Home and End.
CmdResult line(Session& s, const Json& args, bool start);
// Up (-1) and Down (+1), keeping the remembered x.
CmdResult vert(Session& s, const Json& args, int direction);
// Page Up (-1) and Page Down (+1).
CmdResult page(Session& s, const Json& args, int direction);
// caret.set: to a position or to a point of a page.
CmdResult set(Session& s, const Json& args);

// ---- selecting ----

// Selects the unit around the focus.
CmdResult select_unit(Session& s, Unit unit);
CmdResult select_all(Session& s, const Json& args);
CmdResult select_range(Session& s, const Json& args);
CmdResult select_zuva(Session& s);
CmdResult select_sentence(Session& s);
CmdResult select_paragraph(Session& s);
CmdResult drag_unit(Session& s, const Json& args);
CmdResult select_line(Session& s, const Json& args);
CmdResult select_text(Session& s, const Json& args);
CmdResult collapse(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::caret
