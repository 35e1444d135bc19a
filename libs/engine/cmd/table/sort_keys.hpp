#pragma once
// Calculations of the table commands over text and rows: the text of a cell, the column count
// of text, the paths of rows and the cell boundaries of rows (table-style use is
// `table_style::uses_style`).
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/position.hpp"

namespace quirewell::engine::cmd::table {

// The plain text of a cell: its paragraphs' plain texts joined with line feeds.
std::string cell_text(const doc::table::Cell& cell);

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

}  // namespace quirewell::engine::cmd::table
