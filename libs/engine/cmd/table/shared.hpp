#pragma once
// What the table commands do around a change of a table: renew the stamps of its paragraphs,
// put the caret back into it, guard the deletion of its text, keep cell widths in step with
// the grid, and read a cell's text and language.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/position.hpp"
#include "engine/cmd/table/resize.hpp"
#include "engine/cmd/table/sort_keys.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::doc::table {
struct Cell;
struct Table;
}  // namespace quirewell::doc::table
namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::table {

using Json = nlohmann::json;

// A text range of one story: the start of a first paragraph and the end of a last one.
using TextSpan = std::pair<doc::Pos, doc::Pos>;

// Renews the change stamp of every paragraph of the table at that path in the focus's story
// (nested tables included), so that everything kept per paragraph is made again.
std::expected<void, CmdError> touch_cells(Session& s, const doc::Path& table);

// Collapses the selection to the start of cell (row, cell) of the table, both clamped; with the
// table gone, to the nearest position at or before the table's old place. Gives `sel_result`.
Json fix_caret(Session& s, const doc::Path& table, std::size_t row, std::size_t cell);

// One span per path with a paragraph under it, in the order of the paths: from the start of its
// first paragraph to the end of its last.
std::vector<TextSpan> text_spans(const Session& s, doc::StoryRef story, const std::vector<doc::Path>& paths);

// Before table structure is deleted: none to go ahead; a result when the text of the spans was
// marked deleted as a tracked change instead (the structure stays); or the refusal of a content
// control, or of text already marked deleted.
std::expected<std::optional<Json>, CmdError> guard_delete(Session& s, const std::vector<TextSpan>& spans);

// Whether some run between the positions has text (with `live_only`, text not marked deleted).
bool has_text(const Session& s, const doc::Pos& start, const doc::Pos& end, bool live_only);

// Cell widths from the grid columns each cell covers.
using table_resize::sync_cell_widths;

// The language of the first paragraph directly in the cell whose text is not blank.
std::optional<std::string> cell_lang(const Session& s, const doc::table::Cell& cell);

}  // namespace quirewell::engine::cmd::table
