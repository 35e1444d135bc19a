#pragma once
// New tables, shapes and text boxes at the caret: `insert.table`, `insert.shape` and
// `insert.textBox`. Shapes and text boxes go into the selected drawing canvas instead when one
// is selected.
#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::insert {

// {"rows"?: 1–1,000 (2), "cols"?: 1–63 (2), "style"?: a table style's id or name}: an empty
// table in style "TableGrid" (or the one named) whose equal columns fill the text width, put
// before the caret's paragraph at its start, else between the halves of the paragraph split at
// the caret; the caret goes into its first cell. {"table": path}.
CmdResult table(Session& s, const nlohmann::json& args);

// {"kind"?, "width"?, "height"?, "fill"?, "stroke"?, "arrow"?}: a shape in line with the text
// (connectors in front of it), selected after it goes in. The selection result.
CmdResult shape(Session& s, const nlohmann::json& args);

// {"text"?, "width"?: 18–2,000 (144), "height"?: 18–2,000 (72)}: a text box holding the text in
// one paragraph, the caret at the end of its text. {"story": part id}.
CmdResult text_box(Session& s, const nlohmann::json& args);

}  // namespace quirewell::engine::cmd::insert
