// Tables in the page flow: rows down the column, splitting rows that may split, repeating
// header rows, and reserving the footnotes the placed rows reference.
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "layout/page/floats.hpp"
#include "layout/page/pass.hpp"
#include "layout/table/table.hpp"
#include "layout/table/table_internal.hpp"

namespace quirewell::layout {
namespace {

// Where the fills of a table's rows go on the page being filled: beneath everything the table
// put on that page. Appended after the rows above, a white cell fill would cover the edge that a
// neighbour above draws on their common side.
struct Under {
    std::size_t page = 0;
    std::size_t at = 0;
};

void place_piece(PageBuilder& b, const table::RowLayout& row, float x, Under& under) {
    if (b.pages.empty()) return;
    auto& items = b.page().items;
    if (under.page != b.pages.size()) under = {b.pages.size(), items.size()};
    table::append_row(items.mut(), row, x, b.y, under.at);
    b.y += row.height;
    if (!std::isnan(b.y)) b.lowest = std::max(b.lowest, b.y);
}

// Reserves the footnotes the items reference at the foot of the page; gives the growth of the
// note area and the column bottom it leaves.
std::pair<float, float> table_notes(Ctx& ctx, PageBuilder& b, const std::vector<Placed>& items) {
    if (b.continuous) return {0.0f, b.content_limit};
    std::vector<std::uint32_t> ids;
    for (const auto& it : items) {
        const auto* l = it.get<placed::Lines>();
        if (!l || !l->story.body) continue;
        const auto& lines = l->para->lines;
        std::size_t last = l->l1 == 0 ? 0 : l->l1 - 1;
        if (l->l0 >= lines.size() || last >= lines.size()) continue;
        for (const auto& [c, id] : l->para->extras().notes) {
            if (c < lines[l->l0].c0 || c >= lines[last].c1) continue;
            if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
            if (std::any_of(b.page_notes.begin(), b.page_notes.end(), [&](const NoteBox& n) { return n.id == id; }))
                continue;
            ids.push_back(id);
        }
    }
    if (ids.empty()) return {0.0f, b.content_limit};
    float before = b.note_area();
    for (std::uint32_t id : ids) {
        auto part = ctx.doc.parts.find(id);
        if (part == ctx.doc.parts.end() || part->second.kind != doc::PartKind::footnote) continue;
        Boxed box = layout_box(ctx, doc::StoryRef::Part(id), part->second.blocks, {}, text_width(*b.sect), 0);
        b.page_notes.push_back(NoteBox{std::move(box.items), id, box.height, 0});
    }
    const float growth = b.note_area() - before;
    b.content_limit -= growth;
    return {growth, b.content_limit};
}

using base::finite_or_zero;

// The rectangle of a floating table of size W × H placed from the cursor of the flow.
Rect float_table_rect(const PageBuilder& b, const doc::props::TableFloat& fl, bool mirror, float W, float H,
                      float shift) {
    const SectionProps& s = *b.sect;
    float base, extent;
    if (fl.vRel == doc::para::Anchor::margin) {
        base = s.marginTop;
        extent = std::max(s.pageH - s.marginTop - s.marginBottom, 18.0f);
    } else if (fl.vRel == doc::para::Anchor::page) {
        base = 0;
        extent = s.pageH;
    } else {
        base = b.y;
        extent = 0;
    }
    float dy = std::isfinite(fl.y) ? std::clamp(fl.y, -31680.0f, 31680.0f) : 0.0f;
    float x = float_table_x(b, fl, mirror, W, shift), y = base + dy;
    if (fl.vAlign) switch (*fl.vAlign) {
        case doc::para::FloatAlign::center:
            y = base + (extent - H) / 2;
            break;
        case doc::para::FloatAlign::end:
        case doc::para::FloatAlign::outside:
            y = base + extent - H;
            break;
        default:
            y = base;
        }
    Rect r{finite_or_zero(x), finite_or_zero(y), W, H};
    doc::props::TableFloat edge = fl;  // the left edge of the area the table is placed from
    edge.hAlign.reset();
    edge.x = 0;
    return clear_of_float_tables(r, fl, b.float_tables, shift, float_table_x(b, edge, mirror, W, 0));
}

// A floating table at its own position: the cursor stays, the table becomes a wrap area.
void place_floating(Ctx& ctx, PageBuilder& b, const table::TableLayout& tl, const doc::props::TableFloat& fl,
                    float shift, float top, std::size_t index) {
    float W = std::clamp(finite_or_zero(tl.width), 1.0f, 100000.0f), H = 0;
    for (const auto& r : tl.rows) H += r->height;
    H = std::clamp(finite_or_zero(H), 0.0f, 100000.0f);
    Rect r = float_table_rect(b, fl, ctx.mirror, W, H, shift);
    bool overflow;
    if (fl.vRel == doc::para::Anchor::paragraph) {
        overflow = r.y + H > b.content_limit + 0.01f;
    } else {
        float cl = b.column_x(), cr = cl + b.column_width();
        overflow = r.y < b.y - 0.01f && r.y + H > b.col_top + 0.01f && r.x < cr && r.x + W > cl &&
                   b.y + H > b.content_limit + 0.01f;
    }
    if (overflow && !b.at_column_top()) {
        b.next_column(top, index);
        r = float_table_rect(b, fl, ctx.mirror, W, H, shift);
    }
    if (b.pages.empty()) return;
    auto& items = b.page().items;
    float y = r.y;
    std::size_t under = items.size();
    for (const auto& row : tl.rows) {
        table::append_row(items.mut(), *row, r.x, y, under);
        y += row->height;
    }
    Rect grown = float_table_box(r, fl);
    b.wraps.push_back(WrapArea{grown, nullptr, false, doc::para::WrapText::bothSides});
    b.float_tables.push_back(grown);
}

}  // namespace

void place_table(Ctx& ctx, PageBuilder& b, const doc::table::Table& t, std::size_t index, float top) {
    b.prev.reset();
    auto tl =
        table::layout_table(ctx, doc::StoryRef::Body(), t, doc::Path::top(std::uint32_t(index)), b.column_width(), 1);
    if (t.props->float_ && !b.continuous) {
        const auto& fl = *t.props->float_;
        float shift = ctx.doc.settings.compatMode < 15 ? table::first_cell_left_margin(ctx, t) : 0.0f;
        float H = 0;
        for (const auto& r : tl.rows) H += r->height;
        if (b.body_bottom - b.note_area() - b.col_top + 0.01f >= H) {
            place_floating(ctx, b, tl, fl, shift, top, index);
            return;
        }
        tl.x = float_table_x(b, fl, ctx.mirror, tl.width, shift) - b.column_x();
    }
    // Below the wrap areas that meet the table.
    float left = b.column_x() + tl.x, right = left + tl.width;
    for (int i = 0; i < 64; ++i) {
        float lowest = -kMaxF;
        for (const auto& w : b.wraps)
            if (w.rect.y <= b.y + 0.01f && w.rect.y + w.rect.h > b.y && w.rect.x < right && w.rect.x + w.rect.w > left)
                lowest = std::max(lowest, w.rect.y + w.rect.h);
        if (lowest == -kMaxF) break;
        b.y = lowest;
    }
    std::size_t headers = 0;
    while (headers < t.rows.size() && t.rows[headers].props->header) ++headers;
    std::size_t repeated = 0;
    Under under;
    for (std::size_t i = 0; i < tl.rows.size(); ++i) {
        const auto& rp = t.rows[i].props;
        bool is_header = i < headers;
        bool exact = rp->heightRule == doc::props::HeightRule::exact && rp->height && *rp->height > 0;
        bool may_split = !is_header && !rp->cantSplit && !exact;
        std::optional<table::RowLayout> rest;
        bool moved = false;
        int moves = 0;
        while (true) {
            const table::RowLayout& p = rest ? *rest : *tl.rows[i];
            if (b.y + p.height <= b.content_limit + 0.01f) break;
            float space = b.content_limit - b.y;
            bool split = may_split;
            if (!rest && rp->heightRule == doc::props::HeightRule::atLeast && rp->height && *rp->height > space + 0.01f)
                split = may_split && b.content_limit - top + 0.01f < *rp->height;
            bool advanced = false;
            if (split) {
                if (auto parts = table::split_row(p, space)) {
                    place_piece(b, parts->first, b.column_x() + tl.x, under);
                    table_notes(ctx, b, parts->first.items);
                    rest = std::move(parts->second);
                    advanced = true;
                }
            }
            // A row is placed all the same only at a column top that starts a column (not where
            // a continuous section begins part-way down the page, where it moves on as a line does).
            if (!advanced && (moved || b.at_forcing_top())) break;
            b.next_column(top, index);
            if (!is_header && headers > 0 && repeated < 200000)
                for (std::size_t h = 0; h < headers && h < tl.rows.size(); ++h) {
                    place_piece(b, *tl.rows[h], b.column_x() + tl.x, under);
                    ++repeated;
                }
            moved = true;
            if (++moves >= 1000) break;
        }
        const table::RowLayout& p = rest ? *rest : *tl.rows[i];
        place_piece(b, p, b.column_x() + tl.x, under);
        table_notes(ctx, b, p.items);
    }
}

}  // namespace quirewell::layout
