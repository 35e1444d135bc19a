/*
 * Turns mouse input over laid-out pages into table commands and draws the aids that go with it. A
 * press is converted from screen pixels to page points, looked up as a spot on a table, and then
 * either runs an insert command at once or leaves a drag in the canvas state's `table_drag`. Later
 * frames feed that drag until the button goes up, while `cursor` and `paint` read it to choose the
 * pointer shape and the picture. Without a drag, `cursor` and `paint` look up the spot under the
 * pointer afresh, and stay out of the way while another tool is at work.
 */
#include "interface/canvas/table_mouse.hpp"

#include <SDL_scancode.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/canvas/table_resize.hpp"
#include "interface/chrome/theme.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::table_mouse {

using engine::Json;
namespace mouse = engine::cmd::table_mouse;
using Kind = Spot::Kind;

namespace {

// Screen pixels, divided by the page's scale before use, so the catch distance looks the same at
// every zoom: at 4/3 px per point it is 3 pt, at 2 px per point 2 pt.
constexpr float kReachPx = 4.0f;
constexpr float kMoved = 0.5f;  // pt a move-handle drag must go to move the table

// JSON has no NaN or infinity, so such a coordinate is passed as null.
Json number(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// ImGui reports a missing mouse as -FLT_MAX, which is finite, so the finiteness tests alone would
// let it through; the -1e6 bound catches it.
bool pointer_known(const ImGuiIO& io) {
    return std::isfinite(io.MousePos.x) && std::isfinite(io.MousePos.y) && io.MousePos.x > -1e6f;
}

// Gives a scale that is fit to divide by, or nothing: `isnormal` rejects zero, NaN and infinity,
// and negatives are refused too. A result also proves that `page` has a rectangle, which callers
// rely on when they index `page_rects` afterwards. A held drag may name a page that a new layout
// no longer has.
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

bool selection_kind(Kind k) { return k == Kind::SelectColumn || k == Kind::SelectRow || k == Kind::SelectCell; }

// For the selection kinds the system pointer is hidden, so `paint` has to draw the arrow in the
// same frame or no pointer would be seen.
int cursor_of(Kind k) {
    switch (k) {
    case Kind::MoveHandle:
        return ImGuiMouseCursor_ResizeAll;
    case Kind::InsertRow:
    case Kind::InsertColumn:
        return ImGuiMouseCursor_Arrow;
    default:
        return ImGuiMouseCursor_None;  // the selection arrow is painted
    }
}

// The pointer on the page under it: the page, its scale and the page point.
struct Under {
    std::size_t page = 0;
    float scale = 1, x = 0, y = 0;
};
// Finds the page with the caller's scale, then takes that page's own scale for the result, since
// `page_scale` is asked page by page. Empty when the pointer is unknown or on no page.
std::optional<Under> under_pointer(const canvas::CanvasContext& ctx, const layout::DocLayout& laid, float scale) {
    const ImGuiIO& io = ImGui::GetIO();
    if (!pointer_known(io)) return std::nullopt;
    const auto at = canvas::page_at(ctx.canvas.page_rects, laid, scale, io.MousePos.x, io.MousePos.y);
    if (!at) return std::nullopt;
    const auto s = scale_of(ctx.canvas, laid, at->page, scale);
    if (!s) return std::nullopt;
    return Under{at->page, *s, at->x, at->y};
}

// The point and reach are those of the press, so scrolling or zooming during a drag does not
// change which spot the command is given; only `toX` and `toY` follow the pointer.
Json args_of(const TableMouseDrag& d, bool with_end) {
    Json a{{"page", d.page}, {"x", number(d.start.x)}, {"y", number(d.start.y)}, {"reach", number(d.reach)}};
    if (with_end) {
        a["toX"] = number(d.now.x);
        a["toY"] = number(d.now.y);
    }
    return a;
}

// A failed command is shown as status text and goes no further; the gesture carries on as if it
// had succeeded.
void report(canvas::CanvasContext& ctx, const std::expected<Json, UiError>& r) {
    if (!r) ctx.status(r.error().message());
}

ImVec2 v(float x, float y) { return ImVec2(x, y); }

// The move handle's square in page points: 8 × 8, its bottom-right corner 2 pt above and left
// of the table's top-left corner (first column border, first row top; a missing one counts as 0).
std::array<float, 4> handle_square(const engine::cmd::table_resize::ResizeTarget& g) {
    // The 10 is the 8 pt side plus the 2 pt gap: a table at (72, 100) gives x 62, y 90, so the
    // square ends at (70, 98). The result is x, y, width, height.
    const float left = g.borders.empty() ? 0.0f : g.borders.front();
    const float top = g.rows.empty() ? 0.0f : g.rows.front().top;
    return {left - 10, top - 10, 8, 8};
}

}  // namespace

namespace {

// Whether the table aids react: no other tool or drag is at work.
bool idle(const canvas::CanvasContext& ctx) {
    const canvas::CanvasState& c = ctx.canvas;
    return c.table_pen_mode == canvas::TablePen::none && !c.object_drag && !c.resize_drag && !c.text_drag_active &&
           !c.crop_drag && ctx.session.view.draw.mode.kind == engine::cmd::draw::DrawMode::select;
}

}  // namespace

// Returns true when the table aids have used the pointer in this frame, including the frame of the
// release. The press is looked up on the nearest page, so its point may lie outside that page and
// even be negative.
bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale) {
    canvas::CanvasState& c = ctx.canvas;
    const ImGuiIO& io = ImGui::GetIO();
    const bool known = pointer_known(io);
    if (!c.table_drag) {
        if (!idle(ctx) || !io.MouseClicked[0] || !hovered || !known) return false;
        const auto page = canvas::nearest_page(c.page_rects, io.MousePos.x, io.MousePos.y);
        if (!page) return false;
        const auto s = scale_of(c, laid, *page, scale);
        if (!s) return false;
        const ScreenRect& r = c.page_rects[*page];
        const float x = (io.MousePos.x - r.x) / *s, y = (io.MousePos.y - r.y) / *s, reach = kReachPx / *s;
        auto target = mouse::target_at(laid, ctx.session.doc, ctx.session.selection.focus.story, *page, x, y, reach);
        if (!target) return false;
        TableMouseDrag d{std::move(*target), *page, {x, y}, {x, y}, {x, y}, reach};
        const Kind kind = d.target.spot.kind;
        // Inserting is finished with the press. No drag is stored, so holding the button does not
        // insert again.
        if (kind == Kind::InsertRow || kind == Kind::InsertColumn) {
            report(ctx, ctx.run("table.insertAt", args_of(d, false)));
            return true;
        }
        // Selection shows at the press, before any movement; a move handle runs nothing until its
        // release.
        if (selection_kind(kind)) report(ctx, ctx.run("table.selectAt", args_of(d, false)));
        c.table_drag = std::make_shared<TableMouseDrag>(std::move(d));
        return true;
    }
    // Taking the drag out of the state ends it by default. Branches that go on must put it back,
    // and each other return leaves the state clear for the next press.
    std::shared_ptr<TableMouseDrag> d = std::move(c.table_drag);
    // When the pointer is unknown or the page has no usable scale, `now` keeps its last good point
    // and the drag survives the frame.
    if (const auto s = scale_of(c, laid, d->page, scale); known && s) {
        const ScreenRect& r = c.page_rects[d->page];
        d->now.x = (io.MousePos.x - r.x) / *s;
        d->now.y = (io.MousePos.y - r.y) / *s;
    }
    const Kind kind = d->target.spot.kind;
    if (kind == Kind::MoveHandle) {
        // Escape drops the drag without running a command. The button may still be down, but a new
        // drag needs a fresh click.
        if (escape_pressed(ctx)) return true;
        if (io.MouseDown[0]) {
            c.table_drag = std::move(d);
            return true;
        }
        // Either axis alone is enough. At 4/3 px per point, one pixel is 0.75 pt and already
        // counts as a move.
        const bool moved = std::fabs(d->now.x - d->start.x) >= kMoved || std::fabs(d->now.y - d->start.y) >= kMoved;
        const auto& g = d->target.table;
        // Only a table in the body story whose path has a single entry is moved. For other tables,
        // as for a click without movement, the release selects at the press point instead.
        if (moved && g.story.is_body() && g.path.size() == 1)
            report(ctx, ctx.run("table.moveDrag", args_of(*d, true)));
        else
            report(ctx, ctx.run("table.selectAt", args_of(*d, false)));
        return true;
    }
    if (io.MouseDown[0]) {
        // Compared in page points, so a still pointer sends nothing, but pages scrolling beneath
        // it do extend the selection.
        if (d->now.x != d->sent.x || d->now.y != d->sent.y) {
            d->sent = d->now;
            (void)ctx.run("table.selectAt", args_of(*d, true));  // a growing drag drops its errors
        }
        c.table_drag = std::move(d);
        return true;
    }
    // The release of a press that the pointer counted as the second of a double click.
    if (kind == Kind::SelectCell && io.MouseClickedLastCount[0] == 2)
        report(ctx, ctx.run("table.selectRow", Json::object()));
    return true;
}

std::optional<int> cursor(const canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale) {
    // A held drag keeps its shape wherever the pointer goes, even off the pages, so this comes
    // before the hover test.
    if (const auto& d = ctx.canvas.table_drag) return cursor_of(d->target.spot.kind);
    if (!idle(ctx) || !hovered) return std::nullopt;
    const auto at = under_pointer(ctx, laid, scale);
    if (!at) return std::nullopt;
    const auto t = mouse::target_at(laid, ctx.session.doc, ctx.session.selection.focus.story, at->page, at->x, at->y,
                                    kReachPx / at->scale);
    if (!t) return std::nullopt;
    return cursor_of(t->spot.kind);
}

void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           float scale) {
    const canvas::CanvasState& c = ctx.canvas;
    const ImGuiIO& io = ImGui::GetIO();
    const bool dark_pages = ctx.session.view.darkMode;
    // While a drag is held only its own feedback is drawn: a dashed outline of the table at its
    // new place, or the selection arrow. The return below keeps the hover aids from appearing as
    // well.
    if (const auto& d = c.table_drag) {
        if (d->target.spot.kind == Kind::MoveHandle) {
            const auto s = scale_of(c, laid, d->page, scale);
            if (!s) return;
            const auto& g = d->target.table;
            // The corner comes from the distance dragged, not from the pointer itself, so the
            // outline does not jump to the pointer when the handle is grabbed off-centre.
            const auto [x, y] = mouse::moved_to(laid.pages, d->page, g, d->now.x - d->start.x, d->now.y - d->start.y);
            const float w = g.borders.empty() ? 0.0f : g.borders.back() - g.borders.front();
            const float h = g.rows.empty() ? 0.0f : g.rows.back().bottom - g.rows.front().top;
            const ScreenRect& p = c.page_rects[d->page];
            const float x0 = p.x + x * *s, y0 = p.y + y * *s, x1 = x0 + w * *s, y1 = y0 + h * *s;
            const uint32_t ink = t.text.packed();
            for (const auto& [ax, ay, bx, by] :
                 {std::array<float, 4>{x0, y0, x1, y0}, std::array<float, 4>{x1, y0, x1, y1},
                  std::array<float, 4>{x1, y1, x0, y1}, std::array<float, 4>{x0, y1, x0, y0}})
                for (const auto& dash : table_resize::dashes(ax, ay, bx, by))
                    dl->AddLine(v(dash[0], dash[1]), v(dash[2], dash[3]), ink, 1.0f);
        } else if (pointer_known(io)) {
            arrow(dl, d->target.spot.kind, dark_pages, io.MousePos.x, io.MousePos.y);
        }
        return;
    }
    if (!idle(ctx)) return;
    const auto at = under_pointer(ctx, laid, scale);
    if (!at) return;
    const doc::StoryRef story = ctx.session.selection.focus.story;
    const float reach = kReachPx / at->scale;
    const ScreenRect& p = c.page_rects[at->page];
    // The handle is looked up separately from the spot, so it can show together with an insert
    // button or a selection arrow.
    if (const auto g = mouse::handle_table(laid, ctx.session.doc, story, at->page, at->x, at->y, reach)) {
        const auto h = handle_square(*g);
        move_handle(dl, ScreenRect{p.x + h[0] * at->scale, p.y + h[1] * at->scale, h[2] * at->scale, h[3] * at->scale},
                    t.text.packed(), t.text_muted.packed());
    }
    const auto target = mouse::target_at(laid, ctx.session.doc, story, at->page, at->x, at->y, reach);
    if (!target) return;
    if (const auto mark = mouse::insert_mark(*target)) {
        auto sx = [&](float x) { return p.x + x * at->scale; };
        auto sy = [&](float y) { return p.y + y * at->scale; };
        insert_button(dl, t.accent.packed(), sx(mark->x), sy(mark->y), sx(mark->x0), sy(mark->y0), sx(mark->x1),
                      sy(mark->y1), at->scale);
    } else if (selection_kind(target->spot.kind)) {
        arrow(dl, target->spot.kind, dark_pages, io.MousePos.x, io.MousePos.y);
    }
}

void move_handle(ImDrawList* dl, const ScreenRect& r, uint32_t arrow_colour, uint32_t outline) {
    dl->AddRectFilled(v(r.x, r.y), v(r.x + r.w, r.y + r.h), IM_COL32_WHITE, 1.0f);
    dl->AddRect(v(r.x, r.y), v(r.x + r.w, r.y + r.h), outline, 1.0f, 0, 1.0f);
    // `len` reaches from the centre to each tip and `arm` sizes the arrowheads: in a 10 px square
    // they are 3.4 and 1.7 px.
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, len = 0.34f * r.w, arm = 0.5f * len;
    dl->AddLine(v(cx - len, cy), v(cx + len, cy), arrow_colour, 1.0f);
    dl->AddLine(v(cx, cy - len), v(cx, cy + len), arrow_colour, 1.0f);
    for (const auto& [dx, dy] :
         {std::pair{1.0f, 0.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{0.0f, -1.0f}}) {
        const ImVec2 tip(cx + dx * len, cy + dy * len);
        // For the right-hand tip (dx 1, dy 0) the outer points lie `arm` to the left of it, one
        // above and one below; swapping dx and dy turns the same formula for the vertical tips.
        const ImVec2 pts[3] = {v(tip.x - dx * arm - dy * arm, tip.y - dy * arm - dx * arm), tip,
                               v(tip.x - dx * arm + dy * arm, tip.y - dy * arm + dx * arm)};
        dl->AddPolyline(pts, 3, arrow_colour, 0, 1.0f);
    }
}

void insert_button(ImDrawList* dl, uint32_t colour, float cx, float cy, float x0, float y0, float x1, float y1,
                   float scale) {
    dl->AddLine(v(cx, cy), v(x0, y0), colour, 1.0f);
    dl->AddLine(v(x0, y0), v(x1, y1), colour, 2.0f);
    // The radius grows with the zoom between 4 and 12 px: scale 4/3 gives 6, scale 3 would give
    // 13.5 and is held at 12. A NaN would pass through `clamp`, hence the fallback to 1. The disc
    // is painted after the connecting line and covers its inner end.
    const float r = std::clamp(4.5f * (std::isfinite(scale) ? scale : 1.0f), 4.0f, 12.0f);
    dl->AddCircleFilled(v(cx, cy), r, IM_COL32_WHITE, 24);
    dl->AddCircle(v(cx, cy), r, colour, 24, 1.0f);
    const float arm = 0.55f * r;
    dl->AddLine(v(cx - arm, cy), v(cx + arm, cy), colour, 1.5f);
    dl->AddLine(v(cx, cy - arm), v(cx, cy + arm), colour, 1.5f);
}

// The tip sits exactly on the pointer position. At 180 degrees the body extends upwards, so the
// column arrow points down; at 45 degrees it extends down and to the left, so the arrow points up
// and to the right.
void arrow(ImDrawList* dl, Kind kind, bool dark_pages, float x, float y) {
    const float theta = (kind == Kind::SelectColumn ? 180.0f : 45.0f) * 3.14159265f / 180.0f;
    const ImVec2 a(std::cos(theta), std::sin(theta)), n(-std::sin(theta), std::cos(theta));
    auto at = [&](float across, float back) { return v(x + across * a.x + back * n.x, y + across * a.y + back * n.y); };
    const ImVec2 outline[7] = {at(0, 0),   at(5.5f, 6.5f), at(2, 6.5f),    at(2, 13),
                               at(-2, 13), at(-2, 6.5f),   at(-5.5f, 6.5f)};
    uint32_t fill = IM_COL32(0, 0, 0, 255), edge = IM_COL32_WHITE;
    // Rows get a white arrow with a black edge on light and dark pages alike; the dark-page
    // colours apply to the other kinds.
    if (kind == Kind::SelectRow)
        std::swap(fill, edge);
    else if (dark_pages)
        fill = IM_COL32_WHITE, edge = IM_COL32(0x33, 0x33, 0x33, 255);
    // The whole outline is concave and `AddConvexPolyFilled` takes convex shapes, so the head and
    // shaft are filled separately and the edge is drawn last over their seam. Both lists keep the
    // clockwise order ImGui expects for its smoothed edges.
    const ImVec2 head[3] = {outline[0], outline[1], outline[6]};
    const ImVec2 shaft[4] = {outline[2], outline[3], outline[4], outline[5]};
    dl->AddConvexPolyFilled(head, 3, fill);
    dl->AddConvexPolyFilled(shaft, 4, fill);
    dl->AddPolyline(outline, 7, edge, ImDrawFlags_Closed, 1.0f);
}

}  // namespace quirewell::interface::table_mouse
