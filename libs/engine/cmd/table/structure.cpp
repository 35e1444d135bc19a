// Rows, columns and cells inserted, deleted, merged and split.
#include "engine/cmd/table/structure.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/table/pen.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table {
namespace {

constexpr std::size_t kMaxGridColumns = 63;

doc::Path extended(const doc::Path& table, std::initializer_list<uint32_t> tail) {
    doc::Path p = table;
    p.ix.insert(p.ix.end(), tail);
    return p;
}

// The caret's table, row and cell, or the not-available error.
std::expected<doc::PathCell, CmdError> caret_in_table(const Session& s) {
    auto c = s.selection.focus.path.cell();
    if (!c) return std::unexpected(not_in_table_error());
    return *c;
}

std::expected<doc::table::Table*, CmdError> writable(Session& s, const doc::Path& table) {
    auto t = s.doc.table_mut(s.selection.focus.story, table);
    if (!t) return std::unexpected(CmdError::from(t.error()));
    return *t;
}

// With changes tracked, rows whose text the guard has just marked deleted are marked deleted
// themselves, so that accepting the change takes them away (and the table with its last row)
// rather than leaving them empty. `rows` empty: every row of the table.
std::expected<void, CmdError> mark_rows_deleted(Session& s, const doc::Path& table, const std::set<uint32_t>& rows) {
    doc::table::Table* w = QW_TRY(writable(s, table));
    const uint32_t revision = new_revision(s, doc::RevisionKind::delete_);
    for (std::size_t r = 0; r < w->rows.size(); ++r)
        if (rows.empty() || rows.contains(static_cast<uint32_t>(r))) {
            auto& props = w->rows[r].props;
            if (!props->ins && !props->del) props.mut().del = revision;
        }
    return {};
}

// Removes the table at the path after the guard let it go; the caret goes where the table was.
CmdResult remove_table(Session& s, const doc::Path& table) {
    const doc::StoryRef story = s.selection.focus.story;
    if (auto guarded = QW_TRY(guard_delete(s, text_spans(s, story, {table})))) {
        QW_TRY(mark_rows_deleted(s, table, {}));
        return *guarded;
    }
    if (auto removed = s.doc.remove_block(story, table); !removed)
        return std::unexpected(CmdError::from(removed.error()));
    s.selection = Selection::caret(s.doc.clamp(doc::Pos{story, table, 0}));
    return sel_result(s);
}

}  // namespace

CmdResult row(Session& s, bool below) {
    const doc::PathCell c = QW_TRY(caret_in_table(s));
    std::set<std::size_t> rows;
    for (const auto& pair : selected_cells(s)) rows.insert(pair.first);
    const std::size_t n = std::max<std::size_t>(rows.size(), 1);
    doc::table::Table* t = QW_TRY(writable(s, c.table));
    // A caret cell merged down covers all its rows: the new rows go past its top or its bottom,
    // since rows put in inside the merge would cut it in two, its lower part left without its start.
    const auto [first, last] = table_draw::vgroup(t->rows, c.row, c.cell);
    const std::size_t at = below ? last + std::size_t{1} : first;
    const std::size_t rows_before = t->rows.size();
    for (std::size_t i = 0; i < n; ++i) t->insert_row(at, first);
    const std::size_t added = t->rows.size() - rows_before;
    // New rows that stand between the rows of another column's merge continue it there, or the
    // merge would be cut in two with its lower part left without its start.
    if (const std::size_t after = at + added; added > 0 && after < t->rows.size())
        for (std::size_t r = at; r < after; ++r)
            for (std::size_t k = 0; k < t->rows[r].cells.size(); ++k) {
                const std::size_t g = t->grid_col(r, k);
                const auto below = t->cell_at_grid(after, g);
                if (below && t->grid_col(after, *below) == g &&
                    t->rows[after].cells[*below].props->vmerge == doc::props::VMerge::continue_)
                    t->rows[r].cells[k].props.mut().vmerge = doc::props::VMerge::continue_;
            }
    mark_new_rows(s, *t, at, added);
    return fix_caret(s, c.table, at, c.cell);
}

CmdResult col(Session& s, bool right) {
    const doc::PathCell c = QW_TRY(caret_in_table(s));
    doc::table::Table* t = QW_TRY(writable(s, c.table));
    const auto [first, span] = cell_columns(*t, c.row, c.cell);
    const std::size_t k = right ? first + span : first;
    if (t->grid.size() < kMaxGridColumns) {
        t->insert_col(k);
        // The new column's width comes out of all the others, so the table keeps its width.
        double total = 0;
        for (float w : t->grid) total += w;
        const double added = k < t->grid.size() ? t->grid[k] : 0.0;
        if (total - added > 0) {
            const double factor = (total - added) / total;
            for (float& w : t->grid) w = static_cast<float>(w * factor);
        }
    }
    return fix_caret(s, c.table, c.row, right ? c.cell + std::size_t{1} : c.cell);
}

CmdResult delete_cells(Session& s, const Json&) {
    const doc::PathCell c = QW_TRY(caret_in_table(s));
    const doc::StoryRef story = s.selection.focus.story;
    const doc::table::Table* t = s.doc.table(story, c.table);
    if (t && c.row < t->rows.size() && t->rows[c.row].cells.size() > 1 && c.cell < t->rows[c.row].cells.size()) {
        // A cell merged down goes whole: its part in each row it covers, so that no row keeps a
        // piece of the merge without its start.
        const auto [first, last] = table_draw::vgroup(t->rows, c.row, c.cell);
        const std::size_t g = t->grid_col(c.row, c.cell);
        std::vector<std::pair<uint32_t, uint32_t>> doomed;
        std::vector<doc::Path> paths;
        for (std::size_t r = first; r <= last; ++r) {
            const auto k = r == c.row ? std::optional<std::size_t>(c.cell) : t->cell_at_grid(r, g);
            if (!k || t->rows[r].cells.size() < 2 || t->grid_col(r, *k) != g) continue;
            doomed.emplace_back(static_cast<uint32_t>(r), static_cast<uint32_t>(*k));
            paths.push_back(extended(c.table, {static_cast<uint32_t>(r), static_cast<uint32_t>(*k)}));
        }
        const auto spans = text_spans(s, story, paths);
        if (auto guarded = QW_TRY(guard_delete(s, spans))) return *guarded;
        doc::table::Table* w = QW_TRY(writable(s, c.table));
        for (const auto& [r, k] : doomed) {
            if (r >= w->rows.size() || k >= w->rows[r].cells.size()) continue;
            auto& cells = w->rows[r].cells;
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    return fix_caret(s, c.table, c.row, 0);
}

CmdResult del_table(Session& s, const Json&) {
    const doc::PathCell c = QW_TRY(caret_in_table(s));
    return remove_table(s, c.table);
}

CmdResult del_row(Session& s, const Json&) {
    const doc::PathCell c = QW_TRY(caret_in_table(s));
    const doc::StoryRef story = s.selection.focus.story;
    const doc::table::Table* t = s.doc.table(story, c.table);
    // The rows of the selected cells. A removed row that starts a merge down hands the start and
    // the merged text to the row below it, so the rest of the merge stays whole.
    std::set<uint32_t> rows;
    for (const auto& pair : selected_cells(s)) rows.insert(static_cast<uint32_t>(pair.first));
    if (rows.empty()) rows.insert(c.row);
    if (!t || rows.size() >= t->rows.size()) return remove_table(s, c.table);
    if (auto guarded = QW_TRY(guard_delete(s, text_spans(s, story, row_paths(c.table, rows))))) {
        QW_TRY(mark_rows_deleted(s, c.table, rows));
        return *guarded;
    }
    doc::table::Table* w = QW_TRY(writable(s, c.table));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) w->delete_row(*it);
    return fix_caret(s, c.table, c.row, 0);
}

CmdResult del_col(Session& s, const Json&) {
    const doc::PathCell c = QW_TRY(caret_in_table(s));
    const doc::StoryRef story = s.selection.focus.story;
    const auto pairs = selected_cells(s);
    const doc::table::Table* t = s.doc.table(story, c.table);
    if (!t) return std::unexpected(CmdError::plain("no table"));
    const std::size_t grid = t->grid.size();
    if (grid <= 1) return remove_table(s, c.table);
    std::set<std::size_t> columns;
    for (const auto& [r, cell] : pairs) {
        const auto [first, span] = cell_columns(*t, r, cell);
        for (std::size_t g = first; g < first + span && g < grid; ++g) columns.insert(g);
    }
    if (columns.empty()) columns.insert(cell_columns(*t, c.row, c.cell).first);
    if (columns.size() >= grid) return remove_table(s, c.table);
    // The cells whose every grid column goes; cells that only narrow keep their text.
    std::vector<doc::Path> doomed;
    for (std::size_t r = 0; r < t->rows.size(); ++r) {
        std::size_t first = 0;
        for (std::size_t i = 0; i < t->rows[r].cells.size(); ++i) {
            const std::size_t span = clamped_span(t->rows[r].cells[i]);
            bool all = first < grid;
            for (std::size_t g = first; g < first + span && g < grid; ++g) all = all && columns.contains(g);
            if (all) doomed.push_back(extended(c.table, {static_cast<uint32_t>(r), static_cast<uint32_t>(i)}));
            first += span;
        }
    }
    if (auto guarded = QW_TRY(guard_delete(s, text_spans(s, story, doomed)))) return *guarded;
    doc::table::Table* w = QW_TRY(writable(s, c.table));
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) w->delete_col(*it);
    if (w->rows.empty()) return remove_table(s, c.table);
    return fix_caret(s, c.table, c.row, c.cell == 0 ? 0 : c.cell - 1);
}

CmdResult merge(Session& s, const Json&) {
    const doc::PathCell c = QW_TRY(caret_in_table(s));
    const auto pairs = selected_cells(s);
    if (pairs.size() < 2) return std::unexpected(CmdError::plain("select two or more cells to merge"));
    std::size_t r0 = pairs.front().first, r1 = r0, c0 = pairs.front().second, c1 = c0;
    for (const auto& [r, cell] : pairs) {
        r0 = std::min(r0, r), r1 = std::max(r1, r);
        c0 = std::min(c0, cell), c1 = std::max(c1, cell);
    }
    doc::table::Table* t = QW_TRY(writable(s, c.table));
    std::size_t g0 = 0, g1 = 0;
    if (r0 < t->rows.size()) {
        g0 = cell_columns(*t, r0, c0).first;
        const auto [last_first, last_span] = cell_columns(*t, r0, c1);
        g1 = last_first + last_span - 1;
    }
    t->merge(r0, r1, g0, g1);
    return fix_caret(s, c.table, r0, c0);
}

CmdResult split(Session& s, const Json& args) {
    std::size_t columns = 2;
    if (const auto n = p::u64(args, "columns")) columns = static_cast<std::size_t>(std::clamp<uint64_t>(*n, 1, 63));
    const doc::PathCell c = QW_TRY(caret_in_table(s));
    doc::table::Table* t = QW_TRY(writable(s, c.table));
    t->split_cell(c.row, c.cell, columns);
    return fix_caret(s, c.table, c.row, c.cell);
}

}  // namespace quirewell::engine::cmd::table
