/*
 * Finds the table cell holding the caret, picks that table's laid-out cells on one page and puts a
 * draggable marker on a ruler at each border they yield. `columns` and `rows` follow the same
 * path: cells, then border positions, then `table_resize::moved` for a drag in progress, then
 * scale and offset to the screen. The markers are drawn first and the invisible grips laid after
 * them; a press on a grip hands its border to `table_resize::grab`. No state is kept here:
 * selection, layout and drag are read anew on each call.
 */
#include "interface/canvas/table_ruler.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <compare>
#include <optional>

#include "engine/session.hpp"
#include "geom/units.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/canvas/table_resize.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/pass.hpp"
#include "layout/page/records.hpp"
#include "layout/table/table.hpp"

namespace quirewell::interface::table_ruler {

namespace detail {
std::string width_label(float points, geom::Unit unit, char32_t decimal);
// The cells of one row, by their left edge in the total order of floats (equal edges keep their order).
std::vector<CellRect> row_of(const std::vector<CellRect>& cells, uint32_t row);
// A row's column borders: the left edge of its first cell, then the right edge of every cell.
std::vector<float> borders(const std::vector<geom::Rect>& row);
// Each row of the cells represented by its cell that ends highest (further left on a tie).
std::vector<CellRect> row_ends(const std::vector<CellRect>& cells);
}  // namespace detail
using detail::borders;
using detail::row_ends;
using detail::row_of;
using detail::width_label;
namespace {

struct CaretCell {
    doc::StoryRef story;
    doc::Path table;
    uint32_t row = 0, cell = 0;
};

// The caret's table, row and cell: a path of more than three elements ends in (row, cell, block).
std::optional<CaretCell> caret_cell(const canvas::CanvasContext& ctx) {
    const doc::Pos& caret = ctx.session.selection.focus;
    const auto& ix = caret.path.ix;
    // Three elements go to row, cell and block, so at least one more must remain as the table's
    // own path. {4, 2, 1, 0} gives table {4}, row 2, cell 1. For a table inside a cell the path is
    // longer, and cutting from its end yields the innermost table.
    if (ix.size() <= 3) return std::nullopt;
    return CaretCell{caret.story, doc::Path(std::vector<uint32_t>(ix.begin(), ix.end() - 3)), ix[ix.size() - 3],
                     ix[ix.size() - 2]};
}

struct Colours {
    uint32_t fill, line, text, label_bg;
};
// The initialisers below are positional and all of one type: reordering the fields of `Colours`
// would swap colours without a compile error.
Colours colours() {
    const bool dark = theme::Tokens::get().dark;
    return dark ? Colours{IM_COL32(0x2E, 0x2E, 0x2E, 255), IM_COL32(0xC8, 0xC8, 0xC8, 255),
                          IM_COL32(0xEE, 0xEE, 0xEE, 255), IM_COL32(0x45, 0x45, 0x45, 255)}
                : Colours{IM_COL32(0xD4, 0xD4, 0xD4, 255), IM_COL32(0x61, 0x61, 0x61, 255),
                          IM_COL32(0x24, 0x24, 0x24, 255), IM_COL32_WHITE};
}

// The interactive grip over a marker: a drag starting on it drags the border it stands for.
void grip(canvas::CanvasContext& ctx, const layout::DocLayout& laid, const ScreenRect& r, bool column,
          std::size_t index, std::size_t page, float px, float py) {
    // This moves the window's layout cursor and does not put it back, so whatever is laid out
    // after the grips must set its own position.
    ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
    ImGui::PushID(column ? "ruler_column" : "ruler_row");
    // Every grip has the same label, so the axis and the index together make its ID. The index
    // must name the same border from frame to frame, or a held grip would lose its active state.
    ImGui::PushID(static_cast<int>(index));
    // The toolkit asserts on a button of zero size, hence the floor of one pixel on each side.
    ImGui::InvisibleButton("##grip", ImVec2(std::max(r.w, 1.0f), std::max(r.h, 1.0f)));
    ImGui::PopID();
    ImGui::PopID();
    const std::string name = i18n::t(column ? "Table Column Width" : "Table Row Height");
    // Screen readers see the grip as a control of no specific kind, named by what it sets.
    if (a11y::noting()) a11y::note_item({.role = a11y::Role::unknown, .name = name});
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) {
        ImGui::SetMouseCursor(column ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
        if (!ImGui::IsItemActive()) widgets::tooltip("%s", name.c_str());
    }
    // True just in the frame of the press, so one press asks for one drag. The point passed is in
    // page points, not the mouse position: `grab` looks for a border close to it.
    if (ImGui::IsItemActivated()) table_resize::grab(ctx, laid, page, px, py);
}

}  // namespace

std::vector<CellRect> cells(const canvas::CanvasContext& ctx, const std::vector<layout::Page>& pages,
                            std::size_t page) {
    std::vector<CellRect> out;
    const auto at = caret_cell(ctx);
    // A page index past the end gives an empty result, the same as a caret outside a table, so
    // callers have one case to test.
    if (!at || page >= pages.size()) return out;
    for (const layout::Placed& item : pages[page].items.get())
        if (const auto* c = item.get<layout::placed::Cell>())
            if (c->story == at->story && c->table == at->table)
                out.push_back(CellRect{static_cast<uint32_t>(c->row), static_cast<uint32_t>(c->cell), c->rect});
    return out;
}

std::vector<geom::Rect> caret_row(const canvas::CanvasContext& ctx, const std::vector<layout::Page>& pages,
                                  std::size_t page) {
    const auto at = caret_cell(ctx);
    if (!at) return {};
    std::vector<geom::Rect> out;
    // Empty too when the table is on this page but the caret's row is not.
    for (const CellRect& c : row_of(cells(ctx, pages, page), at->row)) out.push_back(c.rect);
    return out;
}

std::vector<CellRect> detail::row_of(const std::vector<CellRect>& all, uint32_t row) {
    std::vector<CellRect> out;
    for (const CellRect& c : all)
        if (c.row == row) out.push_back(c);
    // A plain `<` is no valid ordering for a sort once a NaN is among the edges; the total order
    // places every value.
    std::stable_sort(out.begin(), out.end(),
                     [](const CellRect& a, const CellRect& b) { return std::strong_order(a.rect.x, b.rect.x) < 0; });
    return out;
}

std::vector<float> detail::borders(const std::vector<geom::Rect>& row) {
    std::vector<float> out;
    if (row.empty()) return out;
    // Expects the cells from left to right. Cells at 72 (100 wide) and 172 (80 wide) give 72, 172
    // and 252: one border more than there are cells, with a shared edge listed once.
    out.push_back(row.front().x);
    for (const geom::Rect& c : row) out.push_back(c.x + c.w);
    return out;
}

std::vector<CellSpan> spans(const std::vector<geom::Rect>& row, const std::function<float(float)>& moved) {
    std::vector<CellSpan> out;
    for (const geom::Rect& c : row) {
        // Both edges go through `moved`, so a dragged border changes the cells on either side of
        // it. With 172 dragged to 190, the cell 72 to 172 becomes 118 wide around 131, and its
        // neighbour 172 to 252 becomes 62 wide around 221.
        const float l = moved(c.x), r = moved(c.x + c.w);
        out.push_back({(l + r) / 2, r - l});
    }
    return out;
}

std::vector<CellRect> detail::row_ends(const std::vector<CellRect>& all) {
    std::vector<CellRect> out;
    for (const CellRect& c : all) {
        auto kept = std::find_if(out.begin(), out.end(), [&](const CellRect& k) { return k.row == c.row; });
        if (kept == out.end()) {
            out.push_back(c);
            continue;
        }
        const float bottom = c.rect.y + c.rect.h, kept_bottom = kept->rect.y + kept->rect.h;
        // A cell reaching further down than its neighbours must not stand for the row: of bottoms
        // at 180 and 120 the one at 120 is kept. Bottoms within 0.01 pt count as equal, so
        // rounding noise does not decide and the leftmost cell wins.
        if (bottom < kept_bottom - 0.01f || (std::fabs(bottom - kept_bottom) <= 0.01f && c.rect.x < kept->rect.x))
            *kept = c;
    }
    return out;
}

std::optional<TextArea> text_area(const canvas::CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page) {
    const auto at = caret_cell(ctx);
    if (!at) return std::nullopt;
    for (const CellRect& c : cells(ctx, laid.pages, page)) {
        if (c.row != at->row || c.cell != at->cell) continue;
        const doc::Document& d = ctx.session.doc;
        const doc::table::Table* table = d.table(at->story, at->table);
        if (!table) return std::nullopt;
        // Local to the call, so no cached layout outlives a change to the document.
        layout::LayoutCache cache;
        const layout::Ctx lctx(d, cache, {});
        const auto m = layout::table::cell_margins(lctx, *table, at->row, at->cell);  // top, left, bottom, right
        // A cell at 100, 80 wide, with margins of 5 gives x 105 and width 70. The width below
        // stops at zero when the margins are wider than the cell.
        const float left = std::max(m[1], 0.0f), right = std::max(m[3], 0.0f);
        return TextArea{c.rect.x + left, std::max(c.rect.w - left - right, 0.0f)};
    }
    return std::nullopt;
}

std::string detail::width_label(float points, geom::Unit unit, char32_t decimal) {
    return unit.format_with(decimal, points);
}

void marker(ImDrawList* dl, const ScreenRect& r, uint32_t line, uint32_t fill) {
    const ImVec2 a(r.x, r.y), b(r.x + r.w, r.y + r.h);
    dl->AddRectFilled(a, b, fill, 1.0f);
    dl->AddRect(a, b, line, 1.0f, 0, 1.0f);
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    for (float d : {-3.0f, 0.0f, 3.0f}) {
        // The lines run across the longer side: a tall column marker gets three short horizontal
        // lines stacked 3 pixels apart, a wide row marker three vertical ones side by side. A
        // square counts as wide.
        if (r.h > r.w)
            dl->AddLine(ImVec2(cx - 1.5f, cy + d), ImVec2(cx + 1.5f, cy + d), line, 1.0f);
        else
            dl->AddLine(ImVec2(cx + d, cy - 1.5f), ImVec2(cx + d, cy + 1.5f), line, 1.0f);
    }
}

void columns(canvas::CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page, const ScreenRect& ruler,
             float offset, float scale) {
    const std::vector<geom::Rect> row = caret_row(ctx, laid.pages, page);
    if (row.empty()) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Colours k = colours();
    const std::vector<float> edges = borders(row);
    // Halfway down the row's first cell, so that the point given to `grab` lies beside this row
    // and not another.
    const float grip_y = row.front().y + row.front().h / 2;
    dl->PushClipRect(ImVec2(ruler.x - 1, ruler.y - 1), ImVec2(ruler.x + ruler.w + 1, ruler.y + ruler.h + 1), true);
    for (const float b : edges) {
        // A border at 172 with scale 1.5 and offset 40 lands at 298, and its marker covers 294.5
        // to 301.5. Without a drag `moved` returns the border unchanged.
        const float x = table_resize::moved(ctx, page, true, b) * scale + offset;
        marker(dl, ScreenRect{x - 3.5f, ruler.y + 1, 7, ruler.h - 2}, k.line, k.fill);
    }
    // Drawn after the markers and inside the same clip, so a label covers a marker it meets and
    // stays within the ruler.
    if (table_resize::measuring(ctx, page)) {
        ImFont* font = ImGui::GetFont();
        // Cell widths read in inches, whatever unit the interface measures in.
        for (const CellSpan& cell : spans(row, [&](float x) { return table_resize::moved(ctx, page, true, x); })) {
            const std::string text = width_label(cell.width, geom::Unit::inches, U'.');
            const ImVec2 size = font->CalcTextSizeA(9.5f, FLT_MAX, 0, text.c_str());
            const float cx = cell.centre * scale + offset, cy = ruler.y + ruler.h / 2;
            const ImVec2 at(cx - size.x / 2, cy - size.y / 2);
            dl->AddRectFilled(ImVec2(at.x - 2, at.y - 2), ImVec2(at.x + size.x + 2, at.y + size.y + 2), k.label_bg,
                              1.0f);
            dl->AddText(font, 9.5f, at, k.text, text.c_str());
        }
    }
    dl->PopClipRect();
    // The grip follows the moved border on the screen but passes on the unmoved `edges[i]`,
    // because `grab` searches the layout, which still has the border at its old place.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const float x = table_resize::moved(ctx, page, true, edges[i]) * scale + offset;
        grip(ctx, laid, ScreenRect{x - 4, ruler.y, 8, ruler.h}, true, i, page, edges[i], grip_y);
    }
}

void rows(canvas::CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page, const ScreenRect& ruler,
          float offset, float scale) {
    const std::vector<CellRect> ends = row_ends(cells(ctx, laid.pages, page));
    if (ends.empty()) return;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Colours k = colours();
    dl->PushClipRect(ImVec2(ruler.x - 1, ruler.y - 1), ImVec2(ruler.x + ruler.w + 1, ruler.y + ruler.h + 1), true);
    for (const CellRect& c : ends) {
        const float y = table_resize::moved(ctx, page, false, c.rect.y + c.rect.h) * scale + offset;
        marker(dl, ScreenRect{ruler.x + 1, y - 3.5f, ruler.w - 2, 7}, k.line, k.fill);
    }
    dl->PopClipRect();
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const geom::Rect& c = ends[i].rect;
        const float y = table_resize::moved(ctx, page, false, c.y + c.h) * scale + offset;
        // The page point is the middle of the bottom edge of the cell that stands for the row,
        // again taken from the layout without the drag's shift.
        grip(ctx, laid, ScreenRect{ruler.x, y - 4, ruler.w, 8}, false, i, page, c.x + c.w / 2, c.y + c.h);
    }
}

}  // namespace quirewell::interface::table_ruler
