/*
 * Draws an object's selection frame, finds the handle under the pointer and turns a pointer drag
 * into a new box or angle. Points are placed on the upright rectangle and then turned about its
 * centre; painting and hit testing share these functions, so a handle is grabbed where it is
 * drawn. During a drag the start box, start page and press point stay fixed, and each call works
 * from them, so rounding errors do not add up. Moving and resizing go through `update`, turning
 * through `turn_to`. Frames are in screen pixels, drag boxes in page points, with `scale`
 * converting between them.
 */
#include "interface/canvas/frame.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <imgui.h>

#include "base/numeric.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/frame_internal.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/theme.hpp"

namespace quirewell::interface::frame {

// The handle's point on a screen rectangle (x0, y0)–(x1, y1), turned about its centre.
static Point handle_point(const ScreenRect& r, Handle h, float degrees);

using base::finite_or_zero;

namespace {

// Grab radius in pixels, wider than the 4.5 px handle that is drawn, so a near miss still grabs
// it.
constexpr float kReach = 8.0f;
constexpr float kKnobRise = 22.0f;
constexpr float kStroke = 1.25f;
constexpr float kDeadZone = 3.0f;

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }
ImVec2 v(Point p) { return ImVec2(p.x, p.y); }
float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
Point centre(const ScreenRect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The four corners, turned.
std::vector<ImVec2> corners(const ScreenRect& r, float degrees) {
    const Point c = centre(r);
    std::vector<ImVec2> out;
    // The order runs round the perimeter, clockwise on screen; the closed outlines and the convex
    // fill both depend on it.
    for (Point p : {Point{r.x, r.y}, Point{r.x + r.w, r.y}, Point{r.x + r.w, r.y + r.h}, Point{r.x, r.y + r.h}})
        out.push_back(v(turned(p, c, degrees)));
    return out;
}

// A closed path drawn as dashes of `on` px with `off` px gaps.
void dashed_path(ImDrawList* dl, const std::vector<ImVec2>& pts, uint32_t colour, float on, float off, float width) {
    // It carries over from side to side, so the pattern runs on round corners: with 4 on and 3
    // off, a 10 px side ends 3 px into a dash and the next side begins with its last 1 px.
    float phase = 0;  // distance into the current dash-and-gap period
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const ImVec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= 0) continue;
        float at = 0;
        while (at < len) {
            const bool drawing = phase < on;
            const float step = std::min(len - at, drawing ? on - phase : on + off - phase);
            if (drawing) {
                const float t0 = at / len, t1 = (at + step) / len;
                dl->AddLine(ImVec2(a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0),
                            ImVec2(a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1), colour, width);
            }
            at += step;
            phase += step;
            if (phase >= on + off) phase = 0;
        }
    }
}

// Takes edges, not sizes; crossed edges give a width or height of 0, never a negative one.
Box finite_box(float left, float top, float right, float bottom) {
    Box b{finite_or_zero(left), finite_or_zero(top), finite_or_zero(right - left), finite_or_zero(bottom - top)};
    b.w = std::max(b.w, 0.0f);
    b.h = std::max(b.h, 0.0f);
    return b;
}

// Turns an anchor at fractions (u, v) of a box about its centre.
Point anchor(const Box& b, float u, float w, float degrees) {
    return turned({b.x + u * b.w, b.y + w * b.h}, {b.x + b.w / 2, b.y + b.h / 2}, degrees);
}

}  // namespace

float normalized(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    // `fmod` keeps the sign of its input, so -30 stays -30 here and becomes 330 on the next line.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float; that case becomes 0 to
    // keep the range half-open.
    return a >= 0 && a < 360.0f ? a : 0.0f;
}

Point turned(Point p, Point c, float degrees) {
    const float a = radians(degrees), cs = std::cos(a), sn = std::sin(a);
    const float x = p.x - c.x, y = p.y - c.y;
    return {c.x + x * cs - y * sn, c.y + x * sn + y * cs};
}

static Point handle_point(const ScreenRect& r, Handle h, float degrees) {
    const Point p{r.x + (h.dx + 1) / 2.0f * r.w, r.y + (h.dy + 1) / 2.0f * r.h};
    return turned(p, centre(r), normalized(degrees));
}

Point knob_point(const ScreenRect& r, float degrees) {
    return turned({r.x + r.w / 2, r.y - kKnobRise}, centre(r), normalized(degrees));
}

// The top and bottom handles depend on the width, the left and right ones on the height: a 30 by
// 100 frame loses top and bottom but keeps left and right. Corners are offered at any size.
bool shown(Handle h, const ScreenRect& r) { return !((h.dx == 0 && r.w < 40) || (h.dy == 0 && r.h < 40)); }

std::optional<Handle> handle_at(const ScreenRect& r, float degrees, float px, float py) {
    std::optional<Handle> best;
    float best_d = 0;
    for (Handle h : kHandles) {
        if (!shown(h, r)) continue;
        const float d = distance(handle_point(r, h, degrees), {px, py});
        // The nearest handle within reach wins; at equal distance the earlier one in `kHandles`
        // stays.
        if (d <= kReach && (!best || d < best_d)) {
            best = h;
            best_d = d;
        }
    }
    return best;
}

void paint(ImDrawList* dl, const theme::Tokens& t, const ScreenRect& r, bool dashed, bool handles, bool knob,
           float degrees) {
    const float a = normalized(degrees);
    const uint32_t accent = t.accent.packed();
    const auto pts = corners(r, a);
    if (dashed)
        dashed_path(dl, pts, accent, 4.0f, 3.0f, kStroke);
    else if (a != 0)
        dl->AddPolyline(pts.data(), 4, accent, ImDrawFlags_Closed, kStroke);
    else
        dl->AddRect(ImVec2(r.x, r.y), ImVec2(r.x + r.w, r.y + r.h), accent, 0, 0, kStroke);
    // Without handles the knob is left out too, whatever `knob` says.
    if (!handles) return;
    const uint32_t fill = t.handle.packed(), shadow = t.handle_shadow.packed();
    if (knob) {
        const Point k = knob_point(r, a);
        dl->AddCircleFilled(ImVec2(k.x, k.y + 0.75f), 6.5f, shadow);
        dl->AddCircleFilled(v(k), 5.5f, fill);
        dl->AddCircle(v(k), 5.5f, accent, 0, kStroke);
        ImVec2 arc[11];
        for (int i = 0; i < 11; ++i) {
            // Runs from -90 to 180 degrees, a three-quarter circle clockwise from the top to the
            // left, where the dot marks its end.
            const float ang = radians((i * 1.8f - 6.0f) * 15.0f);
            arc[i] = ImVec2(k.x + 2.475f * std::cos(ang), k.y + 2.475f * std::sin(ang));
        }
        dl->AddPolyline(arc, 11, accent, ImDrawFlags_None, 1.0f);
        dl->AddCircleFilled(arc[10], 1.3f, accent);
    }
    for (Handle h : kHandles) {
        if (!shown(h, r)) continue;
        const Point p = handle_point(r, h, a);
        dl->AddCircleFilled(ImVec2(p.x, p.y + 0.75f), 5.5f, shadow);
        dl->AddCircleFilled(v(p), 4.5f, fill);
        dl->AddCircle(v(p), 4.5f, accent, 0, kStroke);
    }
}

void paint_outline(ImDrawList* dl, const theme::Tokens& t, const ScreenRect& r, float degrees) {
    const auto pts = corners(r, normalized(degrees));
    dl->AddConvexPolyFilled(pts.data(), 4, t.accent.dimmed(0.08f).packed());
    dl->AddPolyline(pts.data(), 4, t.accent.packed(), ImDrawFlags_Closed, kStroke);
}

void paint_turning(ImDrawList* dl, const theme::Tokens& t, const ScreenRect& r, float degrees) {
    const float a = normalized(degrees);
    paint_outline(dl, t, r, a);
    // Normalised again after rounding, so 359.6 reads as 0 and not 360.
    const std::string label = fmt::format("{}\u00b0", static_cast<int>(normalized(std::round(degrees))));
    const Point k = knob_point(r, a);
    // Pushed before measuring, because `CalcTextSize` uses the current font and the label is
    // centred on the knob by that height.
    fonts::push(fonts::Family::proportional, 11.0f);
    const float h = ImGui::CalcTextSize(label.c_str()).y;
    dl->AddText(ImGui::GetFont(), 11.0f, ImVec2(k.x + 10.5f, k.y - h / 2), t.accent.packed(), label.c_str());
    fonts::pop();
}

// Moves only the sides the handle names and holds the opposite ones. A moved side stops `m` short
// of the opposite side, so the box cannot flip over. `keep_aspect` matters only for corner
// handles.
Box resized(const Box& s, Handle h, bool keep_aspect, float ddx, float ddy, float m) {
    const float left = s.x, top = s.y, right = s.x + s.w, bottom = s.y + s.h;
    // A limit that is not a number does not hold the moved side back.
    auto at_least = [](float v, float limit) { return std::isnan(limit) ? v : std::max(v, limit); };
    auto at_most = [](float v, float limit) { return std::isnan(limit) ? v : std::min(v, limit); };
    float l = left, t = top, r = right, b = bottom;
    if (h.dx == 1) r = at_least(right + ddx, left + m);
    if (h.dx == -1) l = at_most(left + ddx, right - m);
    if (h.dy == 1) b = at_least(bottom + ddy, top + m);
    if (h.dy == -1) t = at_most(top + ddy, bottom - m);
    if (keep_aspect && h.dx != 0 && h.dy != 0 && s.w > 0 && s.h > 0) {
        const float sx = (r - l) / s.w, sy = (b - t) / s.h;
        // The side whose scale changed more sets both: a 200 by 100 box dragged by (20, 30) at the
        // bottom right has scales 1.1 and 1.3 and becomes 260 by 130.
        float k = std::fabs(sy - 1) > std::fabs(sx - 1) ? sy : sx;
        // Raises the common scale until both sides reach the minimum, since the shorter side could
        // otherwise fall below it.
        k = std::max({k, m / s.w, m / s.h});
        const float w = s.w * k, hh = s.h * k;
        if (h.dx == 1)
            r = left + w;
        else
            l = right - w;
        if (h.dy == 1)
            b = top + hh;
        else
            t = bottom - hh;
    }
    return finite_box(l, t, r, b);
}

Box resized_turned(const Box& s, Handle h, bool keep_aspect, float degrees, float ddx, float ddy, float m) {
    const float a = normalized(degrees);
    if (a == 0) return resized(s, h, keep_aspect, ddx, ddy, m);
    const float rad = radians(a), cs = std::cos(rad), sn = std::sin(rad);
    // The pointer displacement is turned back by the angle into the box's own axes: at 90 degrees,
    // dragging 20 down widens the box by 20.
    const Box r = resized(s, h, keep_aspect, ddx * cs + ddy * sn, -ddx * sn + ddy * cs, m);
    const float u = (1 - h.dx) / 2.0f, w = (1 - h.dy) / 2.0f;
    // Resizing shifts the centre of turning, which would make the opposite side or corner drift on
    // the page. The result is therefore moved by the difference between that anchor's old and new
    // turned places. For a 100 by 100 box at (0, 0) in the case above, the anchor goes from (50,
    // 0) to (60, -10), so the box moves by (-10, 10).
    const Point p = anchor(s, u, w, a), q = anchor(r, u, w, a);
    return finite_box(r.x + p.x - q.x, r.y + p.y - q.y, r.x + r.w + p.x - q.x, r.y + r.h + p.y - q.y);
}

void Drag::update(const std::vector<ScreenRect>& pages, bool keep_aspect, Point pointer, float scale, float min_side) {
    if (mode == Mode::turn) return;
    // The dead zone holds only until the drag has started; afterwards the pointer may come back
    // near the press point and is still followed.
    if (!moved && distance(pointer, grab) < kDeadZone) return;
    moved = true;
    scale = std::max(scale, 0.01f);
    if (mode == Mode::move) {
        if (start_page >= pages.size()) return;
        const auto to = canvas::nearest_page(pages, pointer.x, pointer.y);
        if (!to) return;
        page = *to;
        const ScreenRect& sp = pages[start_page];
        const ScreenRect& np = pages[*to];
        // Keeps the pointer at the same spot within the object, also across pages. At scale 2 with
        // the page at 100 px, a press at 300 px on a box at 80 pt is 20 pt into it; a pointer at
        // 340 px then gives 120 - 20 = 100 pt.
        const float x = (pointer.x - np.x) / scale - ((grab.x - sp.x) / scale - start.x);
        const float y = (pointer.y - np.y) / scale - ((grab.y - sp.y) / scale - start.y);
        rect = Box{finite_or_zero(x), finite_or_zero(y), std::max(finite_or_zero(start.w), 0.0f),
                   std::max(finite_or_zero(start.h), 0.0f)};
        return;
    }
    page = start_page;
    rect = resized_turned(start, handle, keep_aspect, angle, (pointer.x - grab.x) / scale, (pointer.y - grab.y) / scale,
                          min_side);
}

void Drag::turn_to(const std::vector<ScreenRect>& pages, bool snap, Point pointer, float scale) {
    if (!moved && distance(pointer, grab) < kDeadZone) return;
    if (start_page >= pages.size()) return;
    moved = true;
    const ScreenRect& sp = pages[start_page];
    const Point c{sp.x + scale * (start.x + start.w / 2), sp.y + scale * (start.y + start.h / 2)};
    // This close to the centre the direction is unreliable, so the last angle stays.
    if (distance(pointer, c) < 1.0f) return;
    // The knob sits above the box, so straight up must mean 0: `atan2` gives -90 there and the
    // added 90 cancels it.
    float deg = std::atan2(pointer.y - c.y, pointer.x - c.x) * 180.0f / std::numbers::pi_v<float> + 90.0f;
    // Snapping goes to the nearest 15 degrees, so 52 becomes 45; otherwise whole degrees are kept.
    deg = snap ? std::round(deg / 15.0f) * 15.0f : std::round(deg);
    angle = normalized(deg);
}

}  // namespace quirewell::interface::frame
