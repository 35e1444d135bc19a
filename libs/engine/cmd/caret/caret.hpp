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

// ---- handlers ----
CmdResult left_cmd(Session& s, const Json& args);
CmdResult right_cmd(Session& s, const Json& args);
CmdResult up(Session& s, const Json& args);
CmdResult down(Session& s, const Json& args);
CmdResult zuva_left_cmd(Session& s, const Json& args);
CmdResult zuva_right_cmd(Session& s, const Json& args);
CmdResult home(Session& s, const Json& args);
CmdResult end(Session& s, const Json& args);
CmdResult para_up_cmd(Session& s, const Json& args);
CmdResult para_down_cmd(Session& s, const Json& args);
CmdResult doc_start(Session& s, const Json& args);
CmdResult doc_end(Session& s, const Json& args);
CmdResult page_up(Session& s, const Json& args);
CmdResult page_down(Session& s, const Json& args);
CmdResult set(Session& s, const Json& args);

CmdResult select_all(Session& s, const Json& args);
CmdResult select_range(Session& s, const Json& args);
CmdResult select_zuva(Session& s, const Json& args);
CmdResult select_sentence(Session& s, const Json& args);
CmdResult select_paragraph(Session& s, const Json& args);
CmdResult drag_unit(Session& s, const Json& args);
CmdResult select_line(Session& s, const Json& args);
CmdResult select_text(Session& s, const Json& args);
CmdResult collapse(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::caret
