// Cell selections: the cell range record, the four select commands, and the growth of Shift
// moves and Select All through tables.
#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table {
namespace {

// The larger of the grid's column count and the widest row's sum of spans.
uint64_t column_count(const doc::table::Table& t) {
    uint64_t n = t.grid.size();
    for (const auto& row : t.rows) {
        uint64_t sum = 0;
        for (const auto& c : row.cells) sum += clamped_span(c);
        n = std::max(n, sum);
    }
    return n;
}
uint64_t last_col(const doc::table::Table& t) {
    const uint64_t n = column_count(t);
    // Zero columns give 0 instead of wrapping below zero, so a table without columns reads like
    // one with a single column.
    return n ? n - 1 : 0;
}
uint64_t last_row(const doc::table::Table& t) { return t.rows.empty() ? 0 : t.rows.size() - 1; }

bool starts_with(const doc::Path& p, const std::vector<uint32_t>& prefix) {
    // The length test must come first: std::equal reads as many elements of the path as the prefix
    // has.
    return p.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), p.ix.begin());
}

doc::Path prefix(const doc::Path& p, std::size_t n) {
    // Needs n to be at most the path's length; callers make sure of that with has_cell_at or a
    // size test before they cut.
    return doc::Path(std::vector<uint32_t>(p.ix.begin(), p.ix.begin() + static_cast<std::ptrdiff_t>(n)));
}

// The index at position i of a path; the empty path stands for [0].
uint32_t at(const doc::Path& p, std::size_t i) { return i < p.size() ? p.ix[i] : 0; }

// Whether the path continues after element i with a row, a cell and a further block.
bool has_cell_at(const doc::Path& p, std::size_t i) { return p.size() >= i + 4; }

CmdResult not_in_table() { return std::unexpected(CmdError::not_available("the cursor isn't in a table")); }

// The working table of the focus and the caret's row and cell; none outside a table cell.
std::optional<doc::PathCell> caret_cell(const Session& s) { return s.selection.focus.path.cell(); }

}  // namespace

// Gives (row, cell index) pairs, not grid columns. A recorded cell range wins while the focus sits
// in its table; otherwise the two ends of the selection span a block of cells, and an end outside
// a table gives an empty list.
std::vector<CellPair> selected_cells(const Session& s) {
    const doc::Pos& focus = s.selection.focus;
    if (auto range = s.cell_range()) {
        // A paragraph directly in a cell has the table's path plus row, cell and block, hence the
        // 3. A focus in a nested table has a longer path and doesn't use the range.
        if (focus.path.size() == range->table.size() + 3 && starts_with(focus.path, range->table.ix))
            if (const auto* t = s.doc.table(range->story, range->table)) return range->cells(*t);
    }
    auto [start, end] = s.selection.ordered();
    auto a = start.path.cell(), b = end.path.cell();
    if (!a || !b) return {};
    // The rectangle is counted in cell indices: ends in row 2, cell 0 and row 1, cell 1 give
    // (1,0), (1,1), (2,0), (2,1).
    if (start.story == end.story && start.path.size() == end.path.size() && a->table == b->table) {
        std::vector<CellPair> out;
        const auto [r0, r1] = std::minmax(a->row, b->row);
        const auto [c0, c1] = std::minmax(a->cell, b->cell);
        for (std::size_t r = r0; r <= r1; ++r)
            for (std::size_t c = c0; c <= c1; ++c) out.emplace_back(r, c);
        return out;
    }
    // The ends lie in different tables or at different depths: the cell of the later end stands
    // for the selection.
    return {{b->row, b->cell}};
}

// Turns two corners, given in either order and in grid columns, into a cell range and selects it
// with one text segment per paragraph. The session changes only after the last failure test, so an
// error leaves the old selection standing.
CmdResult select_range(Session& s, doc::StoryRef story, const doc::Path& table_path, uint64_t row_a, uint64_t row_b,
                       uint64_t col_a, uint64_t col_b) {
    const doc::table::Table* t = s.doc.table(story, table_path);
    if (!t) return std::unexpected(CmdError::plain("there's no table there"));
    const uint64_t lr = last_row(*t), lc = last_col(*t);
    CellRange range;
    range.story = story;
    range.table = table_path;
    // Both ends are cut to the table: rows 5 and 2 in a table of four rows (lr = 3) give first_row
    // 2 and last_row 3.
    range.first_row = static_cast<uint32_t>(std::min({row_a, row_b, lr}));
    range.last_row = static_cast<uint32_t>(std::min(std::max(row_a, row_b), lr));
    range.first_col = static_cast<uint32_t>(std::min({col_a, col_b, lc}));
    range.last_col = static_cast<uint32_t>(std::min(std::max(col_a, col_b), lc));
    // True for a single row of whatever width, and for several rows when the range takes in the
    // full width.
    range.rows = range.first_row == range.last_row || (range.first_col == 0 && range.last_col == lc);
    const auto pairs = range.cells(*t);
    const std::set<CellPair> chosen(pairs.begin(), pairs.end());
    const std::size_t n = table_path.size();
    std::vector<std::pair<doc::Pos, doc::Pos>> segments;
    std::optional<doc::Pos> focus;
    for (const doc::Path& p : s.doc.para_paths(story)) {
        // Paragraphs of nested tables pass too, since their paths continue below a chosen cell.
        // The two elements after the table's path are the row and cell to look up.
        if (p.size() < n + 3 || !starts_with(p, table_path.ix) || !chosen.contains({p.ix[n], p.ix[n + 1]})) continue;
        const doc::para::Paragraph* para = s.doc.para(story, p);
        const doc::Pos end{story, p, para ? para->text.size() : 0};
        segments.emplace_back(doc::Pos{story, p, 0}, end);
        // The focus goes to the last paragraph that sits directly in a cell of this table, because
        // selected_cells accepts the range only with a focus at that depth.
        if (p.size() == n + 3) focus = end;
    }
    if (segments.empty()) return std::unexpected(CmdError::plain("there are no cells to select there"));
    s.selection = Selection{segments.front().first, focus ? *focus : segments.back().second};
    // The block stores a copy of the selection, so the selection has to be set first. The segments
    // and the range are moved from here and mustn't be read below.
    s.column_block = ColumnBlock{s.selection, std::move(segments), std::move(range), 0, 0};
    s.column_mode = false;
    s.widened.reset();
    s.goal_x.reset();
    s.typing_props.reset();
    return sel_result(s);
}

CmdResult select_cells(Session& s, const doc::Path& table_path, Pick pick) {
    const doc::StoryRef story = s.selection.focus.story;
    const doc::table::Table* t = s.doc.table(story, table_path);
    if (!t) return sel_result(s);
    switch (pick.kind) {
    case Pick::Kind::table:
        return select_range(s, story, table_path, 0, last_row(*t), 0, last_col(*t));
    case Pick::Kind::row:
        return select_range(s, story, table_path, pick.row, pick.row, 0, last_col(*t));
    case Pick::Kind::cell: {
        const auto [first, span] = cell_columns(*t, pick.row, pick.cell);
        // The range takes grid columns, both ends included: a cell that starts at column 2 with
        // span 3 gives 2 to 4.
        return select_range(s, story, table_path, pick.row, pick.row, first, first + span - 1);
    }
    }
    return sel_result(s);
}

std::optional<std::pair<doc::Pos, doc::Pos>> row_ends(const doc::Document& d, doc::StoryRef story,
                                                      const doc::Path& table_path, uint64_t row) {
    // Path elements have 32 bits; a larger row would be cut by the cast below and name a different
    // row.
    if (row >= (uint64_t{1} << 32)) return std::nullopt;
    std::vector<uint32_t> row_prefix = table_path.ix;
    row_prefix.push_back(static_cast<uint32_t>(row));
    std::optional<doc::Path> first, last;
    for (const doc::Path& p : d.para_paths(story)) {
        // Paragraphs of tables nested in the row count as well, so the ends can lie deeper than
        // the row's own cells.
        if (p.size() <= row_prefix.size() || !starts_with(p, row_prefix)) continue;
        if (!first) first = p;
        last = p;
    }
    if (!first) return std::nullopt;
    const doc::para::Paragraph* para = d.para(story, *last);
    return std::pair{doc::Pos{story, *first, 0}, doc::Pos{story, *last, para ? para->text.size() : 0}};
}

// When a selection held within one cell is extended forward out of that cell, selects the whole
// cell first and returns true. In the other cases it returns false and leaves the selection alone.
bool select_cell_first(Session& s, const Selection& before, const doc::Pos& focus,
                       const std::optional<CellRange>& cells) {
    const doc::Pos &a = before.anchor, &f = before.focus;
    if (!(a.story == f.story && f.story == focus.story)) return false;
    if (!(f < focus)) return false;
    // The innermost cell that holds both ends of the earlier selection.
    std::optional<std::size_t> level;
    // Each table level takes three path elements: block, row, cell. For the path [4, 1, 0, 2]
    // level 0 compares [4, 1, 0], and the table's own path is [4].
    for (std::size_t i = 0; has_cell_at(a.path, i) && has_cell_at(f.path, i); i += 3) {
        if (!std::equal(a.path.ix.begin(), a.path.ix.begin() + static_cast<std::ptrdiff_t>(i + 3), f.path.ix.begin()))
            break;
        level = i;
    }
    if (!level) return false;
    const std::size_t i = *level;
    if (starts_with(focus.path, prefix(f.path, i + 3).ix)) return false;
    const doc::Path table_path = prefix(f.path, i + 1);
    const uint32_t row = f.path.ix[i + 1], cell = f.path.ix[i + 2];
    const doc::table::Table* t = s.doc.table(focus.story, table_path);
    if (!t) return false;
    const auto [first, span] = cell_columns(*t, row, cell);
    // The cell is already selected exactly, so selecting it again would keep the selection from
    // ever getting past it.
    if (cells && cells->story == focus.story && cells->table == table_path && cells->first_row == row &&
        cells->last_row == row && cells->first_col == first && cells->last_col == first + span - 1)
        return false;
    return select_range(s, focus.story, table_path, row, row, first, first + span - 1).has_value();
}

// Moves the focus and keeps the anchor, then widens the result where tables are involved: to a
// cell range when the ends lie in two cells of one table, to whole rows when an end lies in a
// table that the other end is outside of.
void extend_selection(Session& s, const doc::Pos& focus) {
    const doc::Pos asked_anchor = s.selection.anchor;
    const std::optional<float> goal = s.goal_x;
    const Selection asked{asked_anchor, focus};
    s.selection = asked;
    // Must precede the walk below, in which select_range may set a new block.
    s.column_block.reset();
    const doc::Pos& A = asked.anchor;
    const doc::Pos& F = asked.focus;
    if (A.story == F.story) {
        // The test for i == 0 lets an empty path through once, since it stands for [0].
        for (std::size_t i = 0; i < F.path.size() || i == 0; i += 3) {
            const bool a_cell = has_cell_at(A.path, i), f_cell = has_cell_at(F.path, i);
            const bool same_block = at(A.path, i) == at(F.path, i);
            if (a_cell && f_cell && same_block) {
                const uint32_t ar = A.path.ix[i + 1], ac = A.path.ix[i + 2];
                const uint32_t fr = F.path.ix[i + 1], fc = F.path.ix[i + 2];
                // Both ends share this cell, so the decision falls one table level deeper, if
                // there is one.
                if (ar == fr && ac == fc) continue;
                const doc::Path table_path = prefix(F.path, i + 1);
                if (const auto* t = s.doc.table(F.story, table_path)) {
                    // Works in grid columns so that merged cells are taken in whole: columns 1 to
                    // 2 and column 3 give 1 to max(3, 4) - 1 = 3.
                    const auto [a_first, a_span] = cell_columns(*t, ar, ac);
                    const auto [f_first, f_span] = cell_columns(*t, fr, fc);
                    (void)select_range(s, F.story, table_path, ar, fr, std::min(a_first, f_first),
                                       std::max(a_first + a_span, f_first + f_span) - 1);
                }
                break;
            }
            // The ends are in different blocks, so each end inside a table moves to the outer edge
            // of its row. With the anchor in row 1 of a table and the focus in a later paragraph,
            // the anchor goes to the start of row 1; going backward it goes to that row's end.
            if ((a_cell || f_cell) && !same_block) {
                const bool forward = at(A.path, i) < at(F.path, i);
                if (a_cell)
                    if (auto ends = row_ends(s.doc, A.story, prefix(A.path, i + 1), A.path.ix[i + 1]))
                        s.selection.anchor = forward ? ends->first : ends->second;
                if (f_cell)
                    if (auto ends = row_ends(s.doc, F.story, prefix(F.path, i + 1), F.path.ix[i + 1]))
                        s.selection.focus = forward ? ends->second : ends->first;
            }
            break;
        }
    }
    // Records the widened selection next to the one asked for. This has to follow select_range,
    // which clears both widened and goal_x.
    if (s.selection == asked)
        s.widened.reset();
    else
        s.widened = Widened{s.selection, asked};
    s.goal_x = goal;
}

// Grows one step per call: text in a cell to the cell, the cell to its row, the row to the table,
// and a whole nested table to the cell around it. None means that there is no table step to take.
std::optional<CmdResult> grow_select_all(Session& s) {
    const doc::Pos focus = s.selection.focus;
    if (auto range = s.cell_range(); range && range->story == focus.story) {
        const doc::table::Table* t = s.doc.table(range->story, range->table);
        if (!t) return std::nullopt;
        const uint64_t lc = last_col(*t);
        const bool all_cols = range->first_col == 0 && range->last_col == lc;
        if (all_cols && range->first_row == 0 && range->last_row == last_row(*t)) {
            const doc::Path& tp = range->table;
            // A nested table's path has at least four elements. For [2, 1, 0, 3] the outer table
            // is [2] and the cell to select is row 1, cell 0.
            if (tp.size() < 4) return std::nullopt;
            const std::size_t n = tp.size();
            return select_cells(s, prefix(tp, n - 3), Pick{Pick::Kind::cell, tp.ix[n - 3], tp.ix[n - 2]});
        }
        if (range->first_row == range->last_row) {
            // Tested before the single cell: where one cell fills its row, selecting the row would
            // give the same range again and the growth would stall.
            if (all_cols) return select_cells(s, range->table, Pick{});
            if (range->first_row < t->rows.size()) {
                const auto& cells = t->rows[range->first_row].cells;
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    const auto [first, span] = cell_columns(*t, range->first_row, c);
                    // Just one whole cell grows to its row; a range over several cells of a row
                    // goes straight to the table.
                    if (first == range->first_col && first + span - 1 == range->last_col)
                        return select_cells(s, range->table, Pick{Pick::Kind::row, range->first_row, 0});
                }
            }
        }
        return select_cells(s, range->table, Pick{});
    }
    auto [start, end] = s.selection.ordered();
    auto cell = start.path.cell();
    if (!cell) return std::nullopt;
    // Paths that differ at most in their last element lie in the same cell. A selection that
    // leaves the cell isn't grown here.
    if (!(end.story == start.story && end.path.size() == start.path.size() &&
          std::equal(start.path.ix.begin(), start.path.ix.end() - 1, end.path.ix.begin())))
        return std::nullopt;
    return select_cells(s, cell->table, Pick{Pick::Kind::cell, cell->row, cell->cell});
}

CmdResult select_column(Session& s, const Json&) {
    auto c = caret_cell(s);
    if (!c) return not_in_table();
    const doc::StoryRef story = s.selection.focus.story;
    const doc::table::Table* t = s.doc.table(story, c->table);
    if (!t) return not_in_table();
    auto [first, span] = cell_columns(*t, c->row, c->cell);
    uint64_t last = first + span - 1;
    // Widens the span to the columns of the other selected cells: a caret cell at column 2 and a
    // selected cell over columns 0 to 1 give 0 to 2.
    for (const auto& [r, cell] : selected_cells(s)) {
        const auto [f, n] = cell_columns(*t, r, cell);
        first = std::min(first, f);
        last = std::max(last, f + n - 1);
    }
    return select_range(s, story, c->table, 0, last_row(*t), first, last);
}

}  // namespace quirewell::engine::cmd::table
