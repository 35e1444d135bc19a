#include "interface/canvas/table_resize.hpp"

#include <SDL_scancode.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/theme.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::table_resize {

namespace detail {
// The drawn rows whose cells a column border move changes, in their order: every drawn row for a
// move of the whole grid, the rows listed in the plan for a move limited to selected rows, none
// for a move that changes nothing. The column border's guide stands where the first of them puts
// the border.
std::vector<engine::cmd::table_resize::DrawnRow> guide_rows(const engine::cmd::table_resize::ResizeTarget& target,
                                                            const engine::cmd::table_resize::Plan& plan);
// How the drag shares a column border's move: while the primary modifier is held the columns right
// of it share in proportion; otherwise only the column left of it changes when exactly one of
// Shift and a ruler start says so, else its neighbour gives or takes the difference.
engine::cmd::table_resize::Share share(bool command, bool shift, bool from_ruler);
}  // namespace detail
using detail::guide_rows;
using detail::share;

using engine::Json;
namespace tr = engine::cmd::table_resize;
using Kind = tr::ResizeTarget::Kind;

namespace {

constexpr float kReachPx = 4.0f;

Json number(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

bool pointer_known(const ImGuiIO& io) {
    return std::isfinite(io.MousePos.x) && std::isfinite(io.MousePos.y) && io.MousePos.x > -1e6f;
}

// A positive normal page scale of a shown page; none for another.
std::optional<float> scale_of(const canvas::CanvasState& c, const layout::DocLayout& laid, std::size_t page,
                              float fallback) {
    if (page >= c.page_rects.size()) return std::nullopt;
    const float s = canvas::page_scale(c.page_rects[page], laid, page, fallback);
    if (!std::isnormal(s) || s < 0) return std::nullopt;
    return s;
}

bool escape_pressed(const canvas::CanvasContext& ctx) {
    return std::any_of(ctx.frame_events.begin(), ctx.frame_events.end(), [](const InputEvent& e) {
        return e.kind == InputEvent::Kind::key && e.pressed && e.key == SDL_SCANCODE_ESCAPE;
    });
}

// The border under a page point, with the canvas's reach of 4 px.
std::optional<tr::ResizeTarget> target_under(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                                             float scale) {
    const ImGuiIO& io = ImGui::GetIO();
    const canvas::CanvasState& c = ctx.canvas;
    auto at = canvas::page_at(c.page_rects, laid, scale, io.MousePos.x, io.MousePos.y);
    if (!at) return std::nullopt;
    auto s = scale_of(c, laid, at->page, scale);
    if (!s) return std::nullopt;
    return tr::resize_target(laid, ctx.session.doc, at->page, at->x, at->y, kReachPx / *s);
}

int cursor_of(Kind k) {
    switch (k) {
    case Kind::Column:
        return ImGuiMouseCursor_ResizeEW;
    case Kind::Row:
        return ImGuiMouseCursor_ResizeNS;
    case Kind::Corner:
        return ImGuiMouseCursor_ResizeNWSE;
    }
    return ImGuiMouseCursor_Arrow;
}

void dashed(ImDrawList* dl, ImVec2 a, ImVec2 b, uint32_t color) {
    for (const auto& d : dashes(a.x, a.y, b.x, b.y)) dl->AddLine(ImVec2(d[0], d[1]), ImVec2(d[2], d[3]), color, 1.0f);
}

}  // namespace

tr::Share detail::share(bool command, bool shift, bool from_ruler) {
    if (command) return tr::Share::Proportional;
    return shift != from_ruler ? tr::Share::Alone : tr::Share::Neighbour;
}

namespace {

// Whether border drags may start: no other tool or drag is at work.
bool idle(const canvas::CanvasContext& ctx) {
    const canvas::CanvasState& c = ctx.canvas;
    return c.table_pen_mode == canvas::TablePen::none && !c.object_drag && !c.table_drag && !c.crop_drag &&
           !c.text_drag_active && ctx.session.view.draw.mode.kind == engine::cmd::draw::DrawMode::select;
}

}  // namespace

bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale) {
    canvas::CanvasState& c = ctx.canvas;
    const ImGuiIO& io = ImGui::GetIO();
    const bool known = pointer_known(io);
    if (!c.resize_drag) {
        if (!idle(ctx) || !io.MouseClicked[0] || !hovered || !known) return false;
        auto page = canvas::nearest_page(c.page_rects, io.MousePos.x, io.MousePos.y);
        if (!page) return false;
        auto s = scale_of(c, laid, *page, scale);
        if (!s) return false;
        const ScreenRect& r = c.page_rects[*page];
        const float x = (io.MousePos.x - r.x) / *s, y = (io.MousePos.y - r.y) / *s;
        auto target = tr::resize_target(laid, ctx.session.doc, *page, x, y, kReachPx / *s);
        if (!target) return false;
        target->limit_to_selection(ctx.session, y);
        c.resize_drag = std::make_shared<ResizeDrag>(ResizeDrag{std::move(*target), *page, {x, y}, {x, y}, false});
        return true;
    }
    std::shared_ptr<ResizeDrag> drag = std::move(c.resize_drag);
    const auto s = scale_of(c, laid, drag->page, scale);
    if (known && s) {
        const ScreenRect& r = c.page_rects[drag->page];
        drag->now.x = (io.MousePos.x - r.x) / *s;
        drag->now.y = (io.MousePos.y - r.y) / *s;
    }
    if (escape_pressed(ctx)) return true;
    if (io.MouseDown[0]) {
        c.resize_drag = std::move(drag);
        return true;
    }
    const float reach = s ? kReachPx / *s : kReachPx;
    Json args{
        {"page", drag->page}, {"x", number(drag->start.x)}, {"y", number(drag->start.y)}, {"reach", number(reach)}};
    std::expected<Json, UiError> r = Json(nullptr);
    if (std::fabs(drag->now.x - drag->start.x) <= 0.5f && std::fabs(drag->now.y - drag->start.y) <= 0.5f) {
        // A click: a double click on a column border fits the column to its contents. The count
        // of the press stays with the button after its release (scripted clicks set it too).
        const bool double_click = io.MouseReleased[0] && io.MouseClickedLastCount[0] == 2;
        if (double_click && drag->target.kind == Kind::Column) r = ctx.run("table.fitColumn", args);
    } else {
        const tr::Share mode = share(io.KeyCtrl, io.KeyShift, drag->from_ruler);
        args["toX"] = number(drag->now.x);
        args["toY"] = number(drag->now.y);
        args["shift"] = mode == tr::Share::Alone;
        args["ctrl"] = mode == tr::Share::Proportional;
        r = ctx.run("table.resizeDrag", args);
    }
    if (!r) ctx.status(r.error().message());
    return true;
}

std::optional<int> cursor(const canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale) {
    const canvas::CanvasState& c = ctx.canvas;
    if (c.resize_drag) return cursor_of(c.resize_drag->target.kind);
    if (!idle(ctx) || !hovered || !pointer_known(ImGui::GetIO())) return std::nullopt;
    if (auto t = target_under(ctx, laid, scale)) return cursor_of(t->kind);
    return std::nullopt;
}

bool grab(canvas::CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page, float x, float y) {
    if (!idle(ctx) || ctx.canvas.resize_drag) return false;
    auto target = tr::resize_target(laid, ctx.session.doc, page, x, y, 1.0f);
    if (!target) return false;
    target->limit_to_selection(ctx.session, y);
    ctx.canvas.resize_drag = std::make_shared<ResizeDrag>(ResizeDrag{std::move(*target), page, {x, y}, {x, y}, true});
    return true;
}

const ResizeDrag* caret_drag(const canvas::CanvasContext& ctx, std::size_t page) {
    const ResizeDrag* d = ctx.canvas.resize_drag.get();
    if (!d || d->page != page) return nullptr;
    const doc::Pos& caret = ctx.session.selection.focus;
    if (caret.story != d->target.story || caret.path.size() <= 3) return nullptr;
    const std::vector<uint32_t> table(caret.path.ix.begin(), caret.path.ix.end() - 3);
    return table == d->target.path.ix ? d : nullptr;
}

float moved(const canvas::CanvasContext& ctx, std::size_t page, bool column, float pos) {
    const ResizeDrag* d = caret_drag(ctx, page);
    if (!d) return pos;
    const ImGuiIO& io = ImGui::GetIO();
    const tr::ResizeTarget& g = d->target;
    const tr::Plan plan =
        g.plan(d->now.x - d->start.x, d->now.y - d->start.y, share(io.KeyCtrl, io.KeyShift, d->from_ruler));
    if (column) {
        // The ruler shows the caret's row: in a move limited to selected rows, its borders as planned for it.
        const doc::Path& caret = ctx.session.selection.focus.path;
        const uint32_t row = caret.ix[caret.ix.size() - 3];
        for (uint32_t i = 0; i < g.borders.size(); ++i)
            if (std::fabs(g.borders[i] - pos) <= 0.5f) return g.planned_x(plan, row, i);
        return pos;
    }
    const auto row = std::find_if(g.rows.begin(), g.rows.end(), [&](const engine::cmd::table_resize::DrawnRow& r) {
        return std::fabs(r.bottom - pos) <= 0.5f;
    });
    if (row == g.rows.end()) return pos;
    float shift = 0;
    for (const auto& r : g.rows) {
        if (r.row > row->row) continue;
        for (const auto& [index, h] : plan.heights)
            if (index == r.row) shift += h - (r.bottom - r.top);
    }
    return pos + shift;
}

bool measuring(const canvas::CanvasContext& ctx, std::size_t page) {
    const ResizeDrag* d = caret_drag(ctx, page);
    return d && ImGui::GetIO().KeyAlt && d->target.kind == Kind::Column;
}

std::vector<tr::DrawnRow> detail::guide_rows(const tr::ResizeTarget& target, const tr::Plan& plan) {
    if (plan.grid_widths) return target.rows;
    std::vector<tr::DrawnRow> out;
    for (const tr::DrawnRow& row : target.rows)
        if (std::any_of(plan.row_widths.begin(), plan.row_widths.end(),
                        [&](const auto& changed) { return changed.first == row.row; }))
            out.push_back(row);
    return out;
}

std::vector<std::array<float, 4>> dashes(float ax, float ay, float bx, float by) {
    std::vector<std::array<float, 4>> out;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return out;
    const float len = std::hypot(bx - ax, by - ay);
    if (!(len > 0) || len > 1e5f) return out;
    const float ux = (bx - ax) / len, uy = (by - ay) / len;
    for (float d = 0; d < len; d += 6) {
        const float e = std::min(d + 3, len);
        out.push_back({ax + ux * d, ay + uy * d, ax + ux * e, ay + uy * e});
    }
    return out;
}

void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           float scale) {
    const canvas::CanvasState& c = ctx.canvas;
    const ImGuiIO& io = ImGui::GetIO();
    if (!c.resize_drag) {
        if (!idle(ctx) || !pointer_known(io)) return;
        auto at = canvas::page_at(c.page_rects, laid, scale, io.MousePos.x, io.MousePos.y);
        if (!at) return;
        auto s = scale_of(c, laid, at->page, scale);
        if (!s) return;
        auto table = tr::table_under(laid, ctx.session.doc, at->page, at->x, at->y, kReachPx / *s);
        if (!table) return;
        const auto h = table->handle();
        const ScreenRect& r = c.page_rects[at->page];
        const ImVec2 a(r.x + h[0] * *s, r.y + h[1] * *s), b(r.x + (h[0] + h[2]) * *s, r.y + (h[1] + h[3]) * *s);
        dl->AddRectFilled(a, b, IM_COL32_WHITE);
        dl->AddRect(a, b, t.text_muted.packed(), 0.0f, 0, 1.0f);
        return;
    }
    const ResizeDrag& d = *c.resize_drag;
    const auto s = scale_of(c, laid, d.page, scale);
    if (!s) return;
    const tr::ResizeTarget& g = d.target;
    const tr::Plan plan =
        g.plan(d.now.x - d.start.x, d.now.y - d.start.y, share(io.KeyCtrl, io.KeyShift, d.from_ruler));
    const ScreenRect& r = c.page_rects[d.page];
    auto screen = [&](float x, float y) { return ImVec2(r.x + x * *s, r.y + y * *s); };
    if (g.rows.empty() || g.borders.empty()) return;
    // Each drawn row's planned bottom: rows the plan changes move the rows below them.
    std::vector<float> bottoms;
    float shift = 0;
    for (const auto& row : g.rows) {
        const auto planned =
            std::find_if(plan.heights.begin(), plan.heights.end(), [&](const auto& h) { return h.first == row.row; });
        if (planned != plan.heights.end()) shift += planned->second - (row.bottom - row.top);
        bottoms.push_back(row.bottom + shift);
    }
    const float left = g.borders.front();
    float right = g.borders.back();
    if (plan.grid_widths) {
        right = left;
        for (float w : *plan.grid_widths) right += w;
    }
    const float top = g.rows.front().top;
    const uint32_t color = t.text.packed();
    switch (g.kind) {
    case Kind::Column: {
        // From the top of the highest to the bottom of the lowest row of the table on the page,
        // where the first row the move changes puts the border (a move limited to selected rows
        // leaves the others' borders where they are).
        float from = g.rows.front().top, to = g.rows.front().bottom;
        for (const tr::DrawnRow& row : g.rows) from = std::min(from, row.top), to = std::max(to, row.bottom);
        const std::vector<tr::DrawnRow> changed = guide_rows(g, plan);
        const float x =
            g.planned_x(plan, changed.empty() ? std::nullopt : std::optional<uint32_t>(changed.front().row), g.index);
        dashed(dl, screen(x, from), screen(x, to), color);
        break;
    }
    case Kind::Row:
        for (std::size_t i = 0; i < g.rows.size(); ++i)
            if (g.rows[i].row == g.index) dashed(dl, screen(left, bottoms[i]), screen(right, bottoms[i]), color);
        break;
    case Kind::Corner: {
        const float bottom = bottoms.back();
        dashed(dl, screen(left, top), screen(right, top), color);
        dashed(dl, screen(right, top), screen(right, bottom), color);
        dashed(dl, screen(right, bottom), screen(left, bottom), color);
        dashed(dl, screen(left, bottom), screen(left, top), color);
        break;
    }
    }
}

}  // namespace quirewell::interface::table_resize
