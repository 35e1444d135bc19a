/*
 * Turns mouse gestures into table commands while one of two table tools is on. The tool's mode and
 * its single stroke live in the canvas state: toggle() sets the mode and drops the stroke,
 * pointer() starts, extends and finishes the stroke, and paint() only reads both to show the
 * result ahead of time. A stroke is kept in the coordinates of the page it began on, so each
 * frame's page rectangles and scale convert it from and to the screen. Edits go through ctx.run,
 * and a failed one ends up in the status line.
 */
#include "interface/canvas/table_pen.hpp"

#include <SDL_scancode.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/cmd/table/pen.hpp"
#include "engine/cmd/table/pointer.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::table_pen {

namespace detail {
std::vector<std::vector<std::pair<float, float>>> dashes(const ScreenRect& r);
}  // namespace detail

using canvas::TablePen;
using engine::Json;

namespace {

// JSON has no NaN or infinity, so such a coordinate goes out as null.
Json number(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// ImGui reports a missing mouse as -FLT_MAX, which is finite; the last comparison is what catches
// it.
bool pointer_known(const ImGuiIO& io) {
    return std::isfinite(io.MousePos.x) && std::isfinite(io.MousePos.y) && io.MousePos.x > -1e6f;
}

// A page point of this frame's page `page` for a screen point; none without the page.
std::optional<std::pair<float, float>> to_page(std::span<const ScreenRect> rects, const layout::DocLayout& laid,
                                               std::size_t page, float scale, float x, float y) {
    if (page >= rects.size()) return std::nullopt;
    const ScreenRect& r = rects[page];
    const float s = canvas::page_scale(r, laid, page, scale);
    // Written as a negation so that a NaN scale is turned away along with zero and negative ones
    // before the division.
    if (!(s > 0)) return std::nullopt;
    // With the page's left edge at 100 and a scale of 2, screen x 150 gives page x 25. Nothing is
    // clamped: a point left of or above the page comes out negative.
    return std::make_pair((x - r.x) / s, (y - r.y) / s);
}

}  // namespace

std::optional<Json> toggle(canvas::CanvasContext& ctx, std::string_view id, const Json& args) {
    TablePen tool;
    if (id == "table.draw")
        tool = TablePen::draw;
    else if (id == "table.eraser")
        tool = TablePen::eraser;
    else
        return std::nullopt;
    // The commands pointer() sends at the end of a stroke carry a page; they are edits and must
    // not flip the tool.
    if (args.is_object() && args.contains("page")) return std::nullopt;
    canvas::CanvasState& c = ctx.canvas;
    // An explicit "on": false switches off whichever tool is active, even the other one. Without
    // "on", asking for the active tool ends it, and asking for the other changes over directly.
    TablePen next;
    if (args.is_object() && args.contains("on") && args["on"].is_boolean())
        next = args["on"].get<bool>() ? tool : TablePen::none;
    else
        next = c.table_pen_mode == tool ? TablePen::none : tool;
    c.table_pen_mode = next;
    // A stroke still held would otherwise be finished as a gesture of the new mode.
    c.table_pen_stroke.reset();
    if (next == tool) {
        c.focus_request = true;
        ctx.status(i18n::t(tool == TablePen::draw
                               ? "Drag a rectangle to draw a table, or a line across cells to split them. Esc stops."
                               : "Click a border between two cells to merge them. Esc stops."));
    }
    // The window draws frames only on input: a tool switched by a script or a key tip would show
    // its pointer feedback only at the next pointer move.
    if (ctx.host) ctx.host->request_repaint();
    if (next == TablePen::none) return Json{{"tool", nullptr}};
    return Json{{"tool", next == TablePen::draw ? "table.draw" : "table.eraser"}};
}

// While a tool is on every path returns true, also for frames with no press or with the pointer
// elsewhere. A stroke starts on a press inside the page area, follows the pointer while the button
// is down and runs its command in the first later frame that finds the button up.
bool pointer(canvas::CanvasContext& ctx, bool hovered, std::span<const ScreenRect> page_rects,
             const layout::DocLayout& laid, float scale) {
    canvas::CanvasState& c = ctx.canvas;
    if (c.table_pen_mode == TablePen::none) return false;
    const ImGuiIO& io = ImGui::GetIO();
    if (!c.had_focus)
        for (const InputEvent& e : ctx.frame_events)
            if (e.kind == InputEvent::Kind::key && e.pressed && e.key == SDL_SCANCODE_ESCAPE) {
                c.table_pen_mode = TablePen::none;
                c.table_pen_stroke.reset();
                return true;
            }
    const bool known = pointer_known(io);
    if (io.MouseClicked[0] && hovered) {
        if (!known) return true;
        // The press goes to the nearest page rather than one strictly under the pointer. A new
        // press replaces a stroke still held.
        if (auto page = canvas::nearest_page(page_rects, io.MousePos.x, io.MousePos.y))
            if (auto p = to_page(page_rects, laid, *page, scale, io.MousePos.x, io.MousePos.y))
                c.table_pen_stroke = canvas::PenStroke{*page, p->first, p->second, p->first, p->second};
        return true;
    }
    if (!c.table_pen_stroke) return true;
    canvas::PenStroke& stroke = *c.table_pen_stroke;
    // The end is measured on the page of the press even when the pointer has moved over another
    // page. With no known pointer the last end stays.
    if (known)
        if (auto p = to_page(page_rects, laid, stroke.page, scale, io.MousePos.x, io.MousePos.y)) {
            stroke.x1 = p->first;
            stroke.y1 = p->second;
        }
    // The button's state decides, without regard to `hovered`, so letting go outside the page area
    // finishes the stroke too.
    if (io.MouseDown[0]) return true;
    // `stroke` refers into the optional that is reset next, so its values are copied first.
    const canvas::PenStroke done = stroke;
    c.table_pen_stroke.reset();
    std::expected<Json, UiError> r = Json(nullptr);
    if (c.table_pen_mode == TablePen::eraser) {
        // The point of release counts, not the press; it is also where paint() marks the border.
        r = ctx.run("table.eraser", Json{{"page", done.page}, {"x", number(done.x1)}, {"y", number(done.y1)}});
    } else {
        // Both extents must be under 2 page units to drop the stroke as a mere click: 1 by 1 is
        // dropped, 0 by 30 is a line and goes through.
        if (std::fabs(done.x1 - done.x0) < 2 && std::fabs(done.y1 - done.y0) < 2) return true;
        r = ctx.run("table.draw", Json{{"page", done.page},
                                       {"x0", number(done.x0)},
                                       {"y0", number(done.y0)},
                                       {"x1", number(done.x1)},
                                       {"y1", number(done.y1)}});
    }
    if (!r) ctx.status(r.error().message());
    return true;
}

// The dashes of a rectangle's outline: 5 px dashes with 3 px gaps running around it from the
// top-left corner clockwise, a dash first; each dash a list of points (a dash may turn a corner).
std::vector<std::vector<std::pair<float, float>>> detail::dashes(const ScreenRect& r) {
    std::vector<std::vector<std::pair<float, float>>> out;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return out;
    const std::pair<float, float> corners[] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    const float sides[] = {std::fabs(r.w), std::fabs(r.h), std::fabs(r.w), std::fabs(r.h)};
    const float total = 2 * (sides[0] + sides[1]);
    // A flat rectangle still passes, as its outline runs there and back. The upper limit keeps the
    // loop below to at most 125,000 dashes.
    if (!(total > 0) || total > 1e6f) return out;
    // The point at a distance along the closed path.
    auto at = [&](float d) {
        // Takes off whole sides until the rest falls within one. The last side accepts whatever is
        // left, capped at its end, so rounding cannot run past the starting corner.
        for (int k = 0; k < 4; ++k) {
            if (d <= sides[k] || k == 3) {
                const auto [ax, ay] = corners[k];
                const auto [bx, by] = corners[(k + 1) % 4];
                const float t = sides[k] > 0 ? std::min(d / sides[k], 1.0f) : 0.0f;
                return std::make_pair(ax + (bx - ax) * t, ay + (by - ay) * t);
            }
            d -= sides[k];
        }
        return corners[0];
    };
    // For a 10 by 6 rectangle the corners lie at 0, 10, 16 and 26 of 32. The dash from 8 to 13
    // bends at 10, the one from 24 to 29 at 26, and the one from 16 merely starts on a corner.
    float corner_at[4] = {0, sides[0], sides[0] + sides[1], sides[0] + sides[1] + sides[2]};
    for (float d = 0; d < total; d += 8) {
        const float e = std::min(d + 5, total);
        std::vector<std::pair<float, float>> dash{at(d)};
        // Strict comparisons leave out a corner at either end of the dash, which would double a
        // point.
        for (float k : corner_at)
            if (k > d && k < e) dash.push_back(at(k));
        dash.push_back(at(e));
        out.push_back(std::move(dash));
    }
    return out;
}

// Each dash is one open polyline, so a dash that turns a corner is joined there.
void dashed_rect(ImDrawList* dl, const ScreenRect& r, float width, uint32_t color) {
    for (const auto& dash : detail::dashes(r)) {
        std::vector<ImVec2> points;
        for (const auto& [x, y] : dash) points.emplace_back(x, y);
        dl->AddPolyline(points.data(), static_cast<int>(points.size()), color, ImDrawFlags_None, width);
    }
}

void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           std::span<const ScreenRect> page_rects, float scale) {
    const canvas::CanvasState& c = ctx.canvas;
    if (c.table_pen_mode == TablePen::none) return;
    const ImGuiIO& io = ImGui::GetIO();
    const bool known = pointer_known(io);
    // The reverse of to_page(), but without its page check: callers must have a valid page index
    // first.
    auto screen = [&](std::size_t page, float x, float y) {
        const ScreenRect& r = page_rects[page];
        const float s = canvas::page_scale(r, laid, page, scale);
        return ImVec2(r.x + x * s, r.y + y * s);
    };
    // Finds the point the same way as pointer() does at release, and needs no button held.
    if (c.table_pen_mode == TablePen::eraser && known) {
        if (auto page = canvas::nearest_page(page_rects, io.MousePos.x, io.MousePos.y))
            if (auto p = to_page(page_rects, laid, *page, scale, io.MousePos.x, io.MousePos.y))
                if (auto seg = engine::cmd::table_draw::erase_target(laid.pages, *page, p->first, p->second))
                    dl->AddLine(screen(*page, seg->x0, seg->y0), screen(*page, seg->x1, seg->y1), t.red.packed(), 3.0f);
    }
    if (c.table_pen_mode == TablePen::draw && c.table_pen_stroke && c.table_pen_stroke->page < page_rects.size()) {
        const canvas::PenStroke& k = *c.table_pen_stroke;
        using Kind = engine::cmd::table_draw::PenStroke::Kind;
        // Planned anew each frame from the stroke so far; the plan is in page coordinates.
        const auto plan = engine::cmd::table_draw::stroke(laid.pages, k.page, k.x0, k.y0, k.x1, k.y1);
        const uint32_t accent = t.accent.packed();
        if (!plan) {
            // The stroke may run in any direction, so its ends are sorted into top-left and
            // bottom-right.
            const ImVec2 a = screen(k.page, std::min(k.x0, k.x1), std::min(k.y0, k.y1));
            const ImVec2 b = screen(k.page, std::max(k.x0, k.x1), std::max(k.y0, k.y1));
            dashed_rect(dl, ScreenRect{a.x, a.y, b.x - a.x, b.y - a.y}, 1.0f, t.text_muted.packed());
        } else if (plan->kind == Kind::NewTable) {
            dl->AddRect(screen(k.page, plan->table.x, plan->table.y),
                        screen(k.page, plan->table.x + plan->table.w, plan->table.y + plan->table.h), accent, 0.0f, 0,
                        1.5f);
        } else if (plan->kind == Kind::SplitColumns) {
            dl->AddLine(screen(k.page, plan->at, plan->from), screen(k.page, plan->at, plan->to), accent, 1.5f);
        } else {
            dl->AddLine(screen(k.page, plan->from, plan->at), screen(k.page, plan->to, plan->at), accent, 1.5f);
        }
    }
    // Drawn last, over the other feedback, and only with the pointer on a page. The icon is 16 px
    // square, set 8 px right of and 6 px below the pointer.
    if (known) {
        bool on_page = false;
        for (const ScreenRect& r : page_rects) on_page = on_page || r.contains(io.MousePos.x, io.MousePos.y);
        if (on_page)
            icons::paint(
                dl,
                icons::IconRect{io.MousePos.x + 8, io.MousePos.y + 6, io.MousePos.x + 8 + 16, io.MousePos.y + 6 + 16},
                c.table_pen_mode == TablePen::draw ? "pencil" : "eraser", t.icon, t.accent);
    }
}

}  // namespace quirewell::interface::table_pen
