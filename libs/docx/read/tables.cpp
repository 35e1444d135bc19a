// Tables: properties, grid, rows and cells with their merges and wrapping controls.
#include <algorithm>
#include <cmath>
#include <utility>

#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

// Builds one table in a single pass over the element's children. Each child goes to table_child,
// which gathers properties, grid and rows in a shared TableRead. Rows go on to table_row, which
// appends to the same table and reports how many cells it was given. table_done must come last: it
// fills in a missing grid, records a table that was too wide, and moves the table out, or returns
// nothing when no row was kept.
std::optional<doc::table::Table> Reader::read_table(StoryCtx& ctx, const El& el, const Rels& rels, int depth) {
    TableRead read;
    for (const El* c : el.elements()) table_child(read, ctx, *c, rels, depth);
    return table_done(read);
}

void Reader::table_child(TableRead& read, StoryCtx& ctx, const El& child, const Rels& rels, int depth) {
    using namespace doc::table;
    using doc::props::PropChange;
    // The first properties and grid count; rows come from the other children, in order.
    if (is(child.name, "w:tblPr")) {
        // The flag is set even for an element that changes nothing, and a repeated one returns
        // here, so it is not searched for rows.
        if (std::exchange(read.props_seen, true)) return;
        const El* pr = &child;
        doc::props::TableProps tp = pc.tblpr(*pr);
        if (const El* ch = pr->child("w:tblPrChange")) {
            // Stays at the defaults when the change carries no earlier properties, so the revision
            // is still recorded.
            doc::props::TableProps old;
            if (const El* o = ch->child("w:tblPr")) old = pc.tblpr(*o);
            auto rev = revision_named(doc::RevisionKind::format, *ch, {});
            tp.fmtChange = PropChange<doc::props::TableProps>{rev, std::move(old)};
        }
        read.table.props = std::move(tp);
        return;
    }
    if (is(child.name, "w:tblGrid")) {
        if (std::exchange(read.grid_seen, true)) return;
        const El* grid = &child;
        // Counts every column given while the grid stops at 63: with 70 columns, 63 widths are
        // kept and 70 goes into read.columns for table_done to report.
        std::uint32_t given = 0;
        for (const El* col : grid->children("w:gridCol")) {
            if (given < UINT32_MAX) ++given;
            if (read.table.grid.size() >= 63) continue;
            read.table.grid.push_back(std::clamp(units::tw(*col, "w:w").value_or(0), 0.0f, 14400.0f));
        }
        read.columns = std::max(read.columns, given);
        return;
    }
    std::vector<story::Collected> rows;
    story::collect_child(*this, child, "w:tr", rows, read.wrappers, 0);
    for (auto& item : rows) {
        // Rows are counted before table_row runs, so a row it drops for having no cells still uses
        // up part of the limit.
        if (read.rows >= 32767) return;
        ++read.rows;
        const std::size_t cells = table_row(read.table, ctx, item, rels, depth);
        read.columns = std::max(read.columns, static_cast<std::uint32_t>(std::min<std::size_t>(cells, UINT32_MAX)));
    }
}

// Appends the row unless it has no cells, and returns the number of cells found before the cut to
// 63 and before merging.
std::size_t Reader::table_row(doc::table::Table& table, StoryCtx& ctx, story::Collected& item, const Rels& rels,
                              int depth) {
    using namespace doc::table;
    using doc::props::PropChange;
    Row row;
    doc::props::RowProps rp;
    if (const El* pr = item.el->child("w:trPr")) {
        rp = props::trpr(*pr);
        if (const El* ch = pr->child("w:trPrChange")) {
            doc::props::RowProps old;
            if (const El* o = ch->child("w:trPr")) old = props::trpr(*o);
            auto rev = revision_named(doc::RevisionKind::format, *ch, {});
            rp.fmtChange = PropChange<doc::props::RowProps>{rev, std::move(old)};
        }
        // A row deleted or inserted with changes tracked: without these, accepting the deletion
        // leaves the row behind, empty, and rejecting the insertion leaves its cells.
        if (const El* ins = pr->child("w:ins")) rp.ins = revision_named(doc::RevisionKind::insert, *ins, {});
        if (const El* del = pr->child("w:del")) rp.del = revision_named(doc::RevisionKind::delete_, *del, {});
    }
    // The properties are moved away here, so every change to rp has to come before this.
    row.props = row_pool.share_value(std::move(rp));
    std::vector<story::Collected> cells;
    std::vector<doc::control::ContentControl> cell_wrappers;
    cells.reserve(item.el->nodes.size());
    story::collect(*this, *item.el, "w:tc", cells, cell_wrappers, 0);
    const std::size_t given = cells.size();
    // Continuing cells count towards the 63, because the cut comes before they are merged.
    if (cells.size() > 63) cells.resize(63);
    row.cells.reserve(cells.size());
    for (auto& ci : cells) {
        // Made in its place in the row (room for every cell is there), dropped again when it
        // continues the cell before it.
        Cell& cell = row.cells.emplace_back();
        bool continuation = false;
        if (const El* pr = ci.el->child("w:tcPr")) {
            auto [props, hcont] = memo.tcpr(pc, *pr);
            cell.props = std::move(props);
            continuation = hcont;
            if (const El* ch = pr->child("w:tcPrChange")) {
                doc::props::CellProps old;
                if (const El* o = ch->child("w:tcPr")) old = pc.tcpr(*o).first;
                auto rev = revision_named(doc::RevisionKind::format, *ch, {});
                cell.props.mut().fmtChange = PropChange<doc::props::CellProps>{rev, std::move(old)};
            }
        } else {
            cell.props = cell_pool.share_value(doc::props::CellProps{});
        }
        // A continuing cell only widens the one before it: a span of 2 followed by a one-column
        // continuation becomes 3, and an unset span of 0 counts as 1. The first cell has nothing
        // to continue and stays a cell.
        if (continuation && row.cells.size() > 1) {
            auto& prev = row.cells[row.cells.size() - 2].props.mut().span;
            prev = std::min<std::uint32_t>(63, std::max<std::uint32_t>(prev, 1) + cell.props->columns());
            row.cells.pop_back();
            continue;
        }
        read_blocks(ctx, *ci.el, rels, cell.blocks, depth + 4);
        flush_pending(ctx, cell.blocks);
        cell.controls.open = std::move(ci.open);
        cell.controls.close = ci.close;
    }
    // Only a row without any cells is empty here, since its first cell is never merged away.
    if (row.cells.empty()) return given;
    row.controls.open = std::move(item.open);
    row.controls.close = item.close;
    table.rows.push_back(std::move(row));
    return given;
}

std::optional<doc::table::Table> Reader::table_done(TableRead& read) {
    using namespace doc::table;
    Table& table = read.table;
    if (table.rows.empty()) return std::nullopt;
    if (table.grid.empty()) {
        // Without a grid, the widest row by summed spans sets the columns: rows of 2+1 and 1+1
        // give three columns of 72.
        std::uint32_t cols = 1;
        for (const Row& r : table.rows) {
            std::uint32_t sum = 0;
            for (const Cell& c : r.cells) sum += std::min<std::uint32_t>(c.props->columns(), 63);
            cols = std::max(cols, sum);
        }
        table.grid.assign(std::min<std::uint32_t>(cols, 63), 72.0f);
    }
    table_pool.share(table.props);
    // The rows and grid columns came one by one: the room a vector grows by would stay unused for
    // as long as the table lives.
    table.rows.shrink_to_fit();
    table.grid.shrink_to_fit();
    // Needs the finished table for its name, so it must run before the move below.
    if (read.columns > 63) losses.tables.push_back({read.ordinal, read.columns, doc::table_name_text(table)});
    // The table is a reference into read, so without the move it would be copied.
    return std::move(table);
}

}  // namespace quirewell::docx::read
