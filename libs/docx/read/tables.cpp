// Tables: properties, grid, rows and cells with their merges and wrapping controls.
#include <algorithm>

#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

std::optional<doc::table::Table> Reader::read_table(StoryCtx& ctx, const El& el, const Rels& rels, int depth) {
    using namespace doc::table;
    using doc::props::PropChange;
    Table t;
    if (const El* pr = el.child("w:tblPr")) {
        t.props = pc.tbl_pr(*pr);
        if (const El* ch = pr->child("w:tblPrChange")) {
            doc::props::TableProps old;
            if (const El* o = ch->child("w:tblPr")) old = pc.tbl_pr(*o);
            auto rev = revision_named(doc::RevisionKind::format, *ch, {});
            t.props.fmtChange = PropChange<doc::props::TableProps>{rev, std::move(old)};
        }
    }
    if (const El* grid = el.child("w:tblGrid")) {
        for (const El* col : grid->children("w:gridCol")) {
            if (t.grid.size() >= 63) break;
            t.grid.push_back(std::clamp(units::tw(*col, "w:w").value_or(0), 0.0f, 14400.0f));
        }
    }
    std::vector<story::Collected> rows;
    std::vector<doc::control::ContentControl> wrappers;
    story::collect(*this, el, "w:tr", rows, wrappers, 0);
    if (rows.size() > 32767) rows.resize(32767);
    for (auto& item : rows) {
        Row row;
        if (const El* ex = item.el->child("w:tblPrEx")) row.props.exceptions = pc.tbl_pr(*ex);
        if (const El* pr = item.el->child("w:trPr")) {
            auto exceptions = std::move(row.props.exceptions);
            row.props = pc.tr_pr(*pr);
            row.props.exceptions = std::move(exceptions);
            if (const El* ch = pr->child("w:trPrChange")) {
                doc::props::RowProps old;
                if (const El* o = ch->child("w:trPr")) old = pc.tr_pr(*o);
                auto rev = revision_named(doc::RevisionKind::format, *ch, {});
                row.props.fmtChange = PropChange<doc::props::RowProps>{rev, std::move(old)};
            }
            if (const El* ins = pr->child("w:ins")) row.props.ins = revision_named(doc::RevisionKind::insert, *ins, {});
            if (const El* del = pr->child("w:del"))
                row.props.del = revision_named(doc::RevisionKind::delete_, *del, {});
        }
        std::vector<story::Collected> cells;
        std::vector<doc::control::ContentControl> cell_wrappers;
        story::collect(*this, *item.el, "w:tc", cells, cell_wrappers, 0);
        if (cells.size() > 63) cells.resize(63);
        for (auto& ci : cells) {
            Cell cell;
            cell.props.span = 1;
            bool continuation = false;
            if (const El* pr = ci.el->child("w:tcPr")) {
                auto [props, hcont] = pc.tc_pr(*pr);
                cell.props = std::move(props);
                continuation = hcont;
                if (const El* ch = pr->child("w:tcPrChange")) {
                    doc::props::CellProps old;
                    old.span = 1;
                    if (const El* o = ch->child("w:tcPr")) old = pc.tc_pr(*o).first;
                    auto rev = revision_named(doc::RevisionKind::format, *ch, {});
                    cell.props.fmtChange = PropChange<doc::props::CellProps>{rev, std::move(old)};
                }
            }
            if (continuation && !row.cells.empty()) {
                auto& prev = row.cells.back().props.span;
                prev = std::min<std::uint32_t>(63, std::max<std::uint32_t>(prev, 1) + cell.props.columns());
                continue;
            }
            read_blocks(ctx, *ci.el, rels, cell.blocks, depth + 4);
            flush_pending(ctx, cell.blocks);
            cell.controls.open = std::move(ci.open);
            cell.controls.close = ci.close;
            row.cells.push_back(std::move(cell));
        }
        if (row.cells.empty()) continue;
        row.controls.open = std::move(item.open);
        row.controls.close = item.close;
        t.rows.push_back(std::move(row));
    }
    if (t.rows.empty()) return std::nullopt;
    if (t.grid.empty()) {
        std::uint32_t cols = 1;
        for (const Row& r : t.rows) {
            std::uint32_t sum = 0;
            for (const Cell& c : r.cells) sum += std::min<std::uint32_t>(c.props.columns(), 63);
            cols = std::max(cols, sum);
        }
        t.grid.assign(std::min<std::uint32_t>(cols, 63), 72.0f);
    }
    return t;
}

}  // namespace quirewell::docx::read
