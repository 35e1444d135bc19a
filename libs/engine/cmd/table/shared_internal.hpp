#pragma once
// Steps the table commands share, beside their common functions: the refusal outside a table,
// the text width of the section, the sort keys of rows, the column count of text, the paths and
// cell boundaries of rows, the grid columns of a cell, the marks of copied rows and the
// paragraphs of a table among paths. Internal to the commands.
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "doc/model/position.hpp"
#include "doc/text/collate.hpp"
#include "engine/cmd_error.hpp"
#include "engine/command.hpp"

namespace quirewell::doc::para {
struct Paragraph;
}  // namespace quirewell::doc::para
namespace quirewell::doc::table {
struct Cell;
struct Row;
struct Table;
}  // namespace quirewell::doc::table
namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::table {

// "the cursor isn't in a table", of the not-available kind.
CmdError not_in_table_error();

// The limits of column widths and row heights that the size commands set, pt.
inline constexpr float kMinColumnWidth = 6.0f;
inline constexpr float kMinRowHeight = 1.0f;
inline constexpr float kMaxCellSize = 1584.0f;

// The width of the text area of the caret's section: page width less margins and gutter, at
// least 18 pt.
float section_text_width(const Session& s);

// A row's key: a number, or the collation key of its text.
struct RowKey {
    std::optional<double> number;
    doc::collate::SortKey key;
};
using LangOf = std::function<std::optional<std::string>(const doc::para::Paragraph&)>;
// The key of a row from its cell number `column` (counted in its cell list), in the language
// of the cell's first paragraph with text (`lang_of`), else the table's default language.
RowKey row_key(const doc::table::Row& row, std::size_t column, const std::optional<std::string>& table_lang,
               const LangOf& lang_of);
// Whether a sorts strictly before b: numbers first and by value, then texts by their keys;
// descending reverses the whole order.
bool row_before(const RowKey& a, const RowKey& b, bool descending);

// The column count that lines of text give when split at `separator`: the most separators
// in a line, plus one.
std::size_t column_count(const std::vector<std::string>& lines, char separator);

// Each row index once, ascending, as the table's path followed by the index.
std::vector<doc::Path> row_paths(const doc::Path& table, const std::set<uint32_t>& rows);

// For each row, 0 and then the right edge of each of its cells, from the first grid line;
// `override` gives the cell widths of one row being dragged.
std::vector<std::vector<float>> row_boundaries(const std::vector<doc::table::Row>& rows,
                                               const std::vector<float>& grid_lines,
                                               const std::optional<std::pair<uint32_t, std::vector<float>>>& override);

// The grid columns a cell covers: its stored span with 0 counted as 1 and at most 63.
std::size_t clamped_span(const doc::table::Cell& cell);
// A cell's first grid column and span; a missing row gives (0, 1), a cell past the row's end
// the sum of the row's spans and 1.
std::pair<std::size_t, std::size_t> cell_columns(const doc::table::Table& t, std::size_t row, std::size_t cell);

// Rows [first, first + count) of the table, just made as copies of a neighbouring row, keep none
// of its tracked marks; with changes tracked they are marked inserted, so that rejecting the
// change takes them away again.
void mark_new_rows(Session& s, doc::table::Table& t, std::size_t first, std::size_t count);

// The work of records that have no named function of their own.
// "table.deleteCells": the caret cell leaves its row, the rest of the row shifting left.
CmdResult delete_cells(Session& s, const Json& args);
// "table.split": the caret cell into {"columns"?: n} columns, 2 by default.
CmdResult split(Session& s, const Json& args);
// "table.style": {"style": id or name}, the table's style.
CmdResult set_style(Session& s, const Json& args);
// "table.look": {"headerRow"?, "totalRow"?, "bandedRows"?, "firstColumn"?, "lastColumn"?,
// "bandedColumns"?}.
CmdResult set_look(Session& s, const Json& args);
// "table.shading": {"color": "RRGGBB" | null}, the selected cells; anything but a colour clears.
CmdResult shading(Session& s, const Json& args);
// "table.repeatHeader": {"value"?: bool}, the caret row's header flag, toggled without a value.
CmdResult repeat_header(Session& s, const Json& args);
// "table.rtl": {"value"?: bool}, right-to-left columns, toggled without a value.
CmdResult rtl(Session& s, const Json& args);
// "table.cellAlign": the paragraphs' alignment and the cells' vertical alignment.
CmdResult cell_align(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table

namespace quirewell::engine::cmd::table_resize {

// The table's own paragraphs among the paths: those of which the table's path is a proper
// prefix, in their order (neither the table's own path nor a path outside it).
std::vector<doc::Path> paragraphs_inside(std::vector<doc::Path> paths, const doc::Path& table);

}  // namespace quirewell::engine::cmd::table_resize
