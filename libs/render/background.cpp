/*
 * Finds the colour behind a point by walking the display list in drawing order and blending what
 * covers the point over the page colour. background_of sets up three float channels and hands them
 * to blend_backgrounds, which changes them in place and calls itself for nested graphics and
 * clips. Rectangles are tested directly, shapes by the winding number of their outline. Because
 * each blend builds on the one before, the commands must be visited in list order.
 */
#include "render/background.hpp"
#include "render/render_internal.hpp"

#include <algorithm>
#include <cmath>

#include "render/limits.hpp"
#include "render/shape_path.hpp"

namespace quirewell::render {
namespace {

// The winding number of the point about a flattened path.
int winding(const fonts::GlyphPath& path, double px, double py) {
    int w = 0;
    double sx = 0, sy = 0, cx = 0, cy = 0;
    // An edge counts from its lower end up to, but not including, its upper end, so a vertex
    // shared by two edges is not counted twice. For the square (0,0), (10,0), (10,10), (0,10) and
    // the point (5,5), the right edge adds 1 and the left edge adds nothing, giving 1.
    auto edge = [&](double x0, double y0, double x1, double y1) {
        if (y0 <= py) {
            if (y1 > py && (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0) > 0) ++w;
        } else if (y1 <= py && (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0) < 0) {
            --w;
        }
    };
    using K = fonts::PathElement::Kind;
    bool open = false;
    for (const auto& e : path) {
        switch (e.kind) {
        case K::move:
            // A subpath left open is closed back to its start, as filling does; without this edge
            // the count would be wrong for points beside the gap.
            if (open) edge(cx, cy, sx, sy);
            sx = cx = e.p[0].x, sy = cy = e.p[0].y, open = true;
            break;
        case K::line:
            edge(cx, cy, e.p[0].x, e.p[0].y);
            cx = e.p[0].x, cy = e.p[0].y;
            break;
        case K::quad:
        case K::cubic: {
            const bool q = e.kind == K::quad;
            const auto& end = q ? e.p[1] : e.p[2];
            double lx = cx, ly = cy;
            // The curve is replaced by 16 chords. cx and cy must keep the curve's start until the
            // loop is done, since each point is computed from it; lx and ly follow the chords.
            for (int i = 1; i <= 16; ++i) {
                double t = i / 16.0, u = 1 - t, nx, ny;
                if (q) {
                    nx = u * u * cx + 2 * u * t * e.p[0].x + t * t * end.x;
                    ny = u * u * cy + 2 * u * t * e.p[0].y + t * t * end.y;
                } else {
                    nx = u * u * u * cx + 3 * u * u * t * e.p[0].x + 3 * u * t * t * e.p[1].x + t * t * t * end.x;
                    ny = u * u * u * cy + 3 * u * u * t * e.p[0].y + 3 * u * t * t * e.p[1].y + t * t * t * end.y;
                }
                edge(lx, ly, nx, ny);
                lx = nx, ly = ny;
            }
            cx = end.x, cy = end.y;
            break;
        }
        case K::close:
            edge(cx, cy, sx, sy);
            cx = sx, cy = sy, open = false;
            break;
        }
    }
    if (open) edge(cx, cy, sx, sy);
    return w;
}

Rgb mapped(Rgb c, bool dark, std::uint8_t floor) {
    RenderOptions o;
    o.dark = dark;
    o.floor = floor;
    return o.ink(c);
}

// Moves each channel towards the colour by the share a: 200 blended with 100 at 0.25 gives 175.
void blend(float acc[3], Rgb c, float a) {
    acc[0] += (c.r - acc[0]) * a;
    acc[1] += (c.g - acc[1]) * a;
    acc[2] += (c.b - acc[2]) * a;
}

}  // namespace

void blend_backgrounds(const layout::display::DrawList& commands, bool dark, std::uint8_t floor, float acc[3],
                       int depth, float x, float y) {
    namespace ld = layout::display;
    // Bounds the recursion on deeply nested lists; what lies deeper adds nothing to the colour.
    if (depth > limits::kBackgroundGroupDepth) return;
    for (const auto& cmd : commands) {
        if (const auto* f = std::get_if<ld::Fill>(&cmd)) {
            if (f->rect.x <= x && x <= f->rect.x + f->rect.w && f->rect.y <= y && y <= f->rect.y + f->rect.h)
                blend(acc, mapped(f->color, dark, floor),
                      std::isfinite(f->opacity) ? std::clamp(f->opacity, 0.0f, 1.0f) : 1.0f);
        } else if (const auto* s = std::get_if<ld::Shape>(&cmd)) {
            if (!s->fill || s->kind == doc::para::ShapeKind::line) continue;
            // The box test comes first, so that no outline is built for a shape whose box misses
            // the point.
            if (!(s->rect.x <= x && x <= s->rect.x + s->rect.w && s->rect.y <= y && y <= s->rect.y + s->rect.h))
                continue;
            auto path = shape_path(
                s->kind, {s->rect.x, s->rect.y, double(s->rect.x) + s->rect.w, double(s->rect.y) + s->rect.h}, s->adj);
            if (winding(path, x, y) != 0) blend(acc, mapped(*s->fill, dark, floor), 1);
        } else if (const auto* g = std::get_if<ld::Graphic>(&cmd)) {
            blend_backgrounds(g->items, dark, floor, acc, depth + 1, x, y);
        } else if (const auto* c = std::get_if<ld::Clip>(&cmd)) {
            if (c->rect.x <= x && x <= c->rect.x + c->rect.w && c->rect.y <= y && y <= c->rect.y + c->rect.h)
                blend_backgrounds(c->items, dark, floor, acc, depth + 1, x, y);
        }
    }
}

Rgb background_of(const layout::display::DrawList& commands, Rgb page, const RenderOptions& options, float x, float y) {
    // A point that is not finite gets the page colour. The page colour is the starting value as
    // given; the fills alone go through the dark mapping.
    if (!std::isfinite(x) || !std::isfinite(y)) return page;
    float acc[3] = {float(page.r), float(page.g), float(page.b)};
    blend_backgrounds(commands, options.dark, options.floor, acc, 0, x, y);
    // Rounding happens once at the end, so that several translucent fills do not add up rounding
    // errors.
    auto ch = [](float v) { return std::uint8_t(std::clamp(std::round(v), 0.0f, 255.0f)); };
    return {ch(acc[0]), ch(acc[1]), ch(acc[2])};
}

}  // namespace quirewell::render
