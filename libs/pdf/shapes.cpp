/*
 * Builds outlines in a given rectangle and paints a shape's shadow and glow from them.
 * shape_effects reduces the style values to usable ranges, asks doc::effects::bands for offsets
 * and opacities, and calls shape_path again for each band, so the effects follow the same geometry
 * as the shape. A band whose rectangle is refused is skipped while the others are still drawn.
 * Fill and stroke are state held on the surface, so each band sets both before it draws, and the
 * shape itself is not painted here.
 */
#include "pdf/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/drawing/effects.hpp"

namespace quirewell::pdf {

using doc::para::ShapeKind;

namespace {

// The limit is exclusive: 999,999 passes, while 1,000,000, NaN and both infinities do not.
bool usable(float v) { return std::isfinite(v) && std::abs(v) < 1e6f; }

// These kinds may have one zero side. The list has to match the last case group of shape_path,
// which draws them as an open segment.
bool line_like(ShapeKind k) {
    return k == ShapeKind::line || k == ShapeKind::straightConnector || k == ShapeKind::elbowConnector ||
           k == ShapeKind::curvedConnector;
}

writer::Rgb rgb(doc::props::Rgb c) { return {c.r, c.g, c.b}; }

}  // namespace

// The finite test comes first because std::clamp hands NaN back unchanged. Negative infinity also
// gives 1, not 0.
float unit_opacity(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

std::optional<writer::Path> shape_path(ShapeKind kind, const Rect& rc, std::optional<uint32_t> corner) {
    const float x = rc.x, y = rc.y, w = rc.w, h = rc.h;
    if (!usable(x) || !usable(y) || !usable(w) || !usable(h)) return std::nullopt;
    if (line_like(kind)) {
        // A horizontal or vertical line has one zero side and passes; with both sides zero there
        // is no length to draw.
        if (!(w >= 0 && h >= 0 && (w > 0 || h > 0))) return std::nullopt;
    } else if (!(w > 0 && h > 0)) {
        return std::nullopt;
    }
    const float r = x + w, b = y + h, cx = x + w / 2, cy = y + h / 2;
    writer::PathBuilder p;
    auto polygon = [&](std::initializer_list<std::pair<float, float>> pts) {
        bool first = true;
        for (auto [px, py] : pts) {
            if (first)
                p.move_to(px, py);
            else
                p.line_to(px, py);
            first = false;
        }
        p.close();
    };
    switch (kind) {
    case ShapeKind::rectangle:
    case ShapeKind::textBox:
    case ShapeKind::freeform:
        polygon({{x, y}, {r, y}, {r, b}, {x, b}});
        break;
    case ShapeKind::roundedRectangle: {
        // The cap of 50000 is half the shorter side, where neighbouring corners meet without
        // overlapping. In a 100 by 40 rectangle, corner 25000 gives f 0.25 and rho 10; no corner
        // gives rho 6.4. k, here about 4.48, is how far the curve's control points stand from the
        // square corner.
        float f = corner ? float(std::min<uint32_t>(*corner, 50000)) / 100000.0f : 0.16f;
        float rho = std::max(std::min(w, h), 0.0f) * f, k = 0.44771522f * rho;
        p.move_to(x + rho, y);
        p.line_to(r - rho, y);
        p.cubic_to(r - k, y, r, y + k, r, y + rho);
        p.line_to(r, b - rho);
        p.cubic_to(r, b - k, r - k, b, r - rho, b);
        p.line_to(x + rho, b);
        p.cubic_to(x + k, b, x, b - k, x, b - rho);
        p.line_to(x, y + rho);
        p.cubic_to(x, y + k, x + k, y, x + rho, y);
        p.close();
        break;
    }
    case ShapeKind::ellipse: {
        // K is the usual handle length, as a share of the radius, for drawing a quarter ellipse
        // with one cubic.
        const float a = w / 2, c = h / 2, K = 0.5522847f;
        p.move_to(cx + a, cy);
        p.cubic_to(cx + a, cy + K * c, cx + K * a, cy + c, cx, cy + c);
        p.cubic_to(cx - K * a, cy + c, cx - a, cy + K * c, cx - a, cy);
        p.cubic_to(cx - a, cy - K * c, cx - K * a, cy - c, cx, cy - c);
        p.cubic_to(cx + K * a, cy - c, cx + a, cy - K * c, cx + a, cy);
        p.close();
        break;
    }
    case ShapeKind::triangle:
        polygon({{cx, y}, {r, b}, {x, b}});
        break;
    case ShapeKind::rightTriangle:
        polygon({{x, y}, {r, b}, {x, b}});
        break;
    case ShapeKind::diamond:
        polygon({{cx, y}, {r, cy}, {cx, b}, {x, cy}});
        break;
    case ShapeKind::arrow:
        // The head is half the height long and the shaft 0.4 of the height thick: at 100 by 40, 20
        // and 16.
        polygon({{x, cy - 0.2f * h},
                 {r - 0.5f * h, cy - 0.2f * h},
                 {r - 0.5f * h, y},
                 {r, cy},
                 {r - 0.5f * h, b},
                 {r - 0.5f * h, cy + 0.2f * h},
                 {x, cy + 0.2f * h}});
        break;
    case ShapeKind::star:
        for (int i = 0; i < 10; ++i) {
            // Points are 36 degrees apart, starting at the middle of the y edge; odd ones are
            // pulled in to 0.4 of the radius. Separate half width and half height stretch the star
            // to the rectangle.
            double th = i * std::numbers::pi / 5 - std::numbers::pi / 2, m = i % 2 ? 0.4 : 1.0;
            float px = float(cx + std::cos(th) * (w / 2) * m), py = float(cy + std::sin(th) * (h / 2) * m);
            if (i == 0)
                p.move_to(px, py);
            else
                p.line_to(px, py);
        }
        p.close();
        break;
    case ShapeKind::heart:
        // The path starts and ends at the notch. The lobes' control points lie on the y edge, but
        // the curves peak 0.075 of the height below it.
        p.move_to(cx, y + 0.3f * h);
        p.cubic_to(cx, y, x, y, x, y + 0.3f * h);
        p.cubic_to(x, y + 0.6f * h, cx - 0.1f * w, y + 0.75f * h, cx, b);
        p.cubic_to(cx + 0.1f * w, y + 0.75f * h, r, y + 0.6f * h, r, y + 0.3f * h);
        p.cubic_to(r, y, cx, y, cx, y + 0.3f * h);
        p.close();
        break;
    case ShapeKind::line:
    case ShapeKind::straightConnector:
    case ShapeKind::elbowConnector:
    case ShapeKind::curvedConnector:
        p.move_to(x, y);
        p.line_to(r, b);
        break;
    }
    return p.finish();
}

std::optional<writer::Path> rect_path(const Rect& r) {
    if (!usable(r.x) || !usable(r.y) || !usable(r.w) || !usable(r.h)) return std::nullopt;
    return writer::rect_path(r.x, r.y, r.w, r.h);
}

// The builder is neither reset nor finished, so successive calls add to one path. The kind decides
// how many entries of p are read: one for move and line, two for quad, three for cubic, none for
// close.
void append_path(writer::PathBuilder& b, std::span<const fonts::PathElement> elems) {
    using K = fonts::PathElement::Kind;
    for (const auto& e : elems) {
        auto f = [](double v) { return float(v); };
        switch (e.kind) {
        case K::move:
            b.move_to(f(e.p[0].x), f(e.p[0].y));
            break;
        case K::line:
            b.line_to(f(e.p[0].x), f(e.p[0].y));
            break;
        case K::quad:
            b.quad_to(f(e.p[0].x), f(e.p[0].y), f(e.p[1].x), f(e.p[1].y));
            break;
        case K::cubic:
            b.cubic_to(f(e.p[0].x), f(e.p[0].y), f(e.p[1].x), f(e.p[1].y), f(e.p[2].x), f(e.p[2].y));
            break;
        case K::close:
            b.close();
            break;
        }
    }
}

void shape_effects(writer::Surface& s, ShapeKind kind, std::optional<uint32_t> corner, const Rect& r,
                   const doc::effects::ShapeEffects& effects, float stroke_width, bool filled, bool stroked) {
    const float W = std::isfinite(stroke_width) ? std::clamp(stroke_width, 0.25f, 200.0f) : 0.75f;
    auto band = [&](doc::props::Rgb colour, float rho, float alpha, float dx, float dy) {
        if (filled) {
            // Half the stroke lies outside the outline, so a band must clear it before spreading.
            // With rho 3 and W 2, t is 4 and a 100 by 50 rectangle becomes 108 by 58. A negative t
            // shrinks it, and shape_path returns none once a side reaches zero.
            float t = rho + (stroked ? W / 2 : 0);
            auto p = shape_path(kind, {r.x + dx - t, r.y + dy - t, r.w + 2 * t, r.h + 2 * t}, corner);
            if (!p) return;
            s.set_stroke(std::nullopt);
            s.set_fill(writer::Fill{rgb(colour), unit_opacity(alpha), writer::FillRule::nonZero});
            s.draw_path(*p);
        } else {
            // An unfilled shape keeps its outline and varies the pen instead, by rho on both
            // sides: W 2 with rho 3 gives 8, while rho -1 leaves nothing and is skipped.
            if (!(W + 2 * rho > 0.05f)) return;
            auto p = shape_path(kind, {r.x + dx, r.y + dy, r.w, r.h}, corner);
            if (!p) return;
            s.set_fill(std::nullopt);
            s.set_stroke(writer::Stroke{rgb(colour), W + 2 * rho, 10, writer::LineCap::butt, writer::LineJoin::miter,
                                        unit_opacity(alpha), std::nullopt});
            s.draw_path(*p);
        }
    };
    if (effects.shadow) {
        const auto& sh = *effects.shadow;
        // NaN is replaced before clamping; infinities need no such test, as the clamp brings them
        // to a bound.
        float d = std::isnan(sh.distance) ? 0 : std::clamp(sh.distance, 0.0f, 200.0f);
        float a = std::isnan(sh.angle) ? 45 : std::clamp(sh.angle, -1e6f, 1e6f);
        a = std::fmod(a, 360.0f);
        // fmod keeps the sign, so -90 becomes 270.
        if (a < 0) a += 360;
        // A tiny negative angle plus 360 can round to exactly 360 in a float; that counts as 0.
        if (!std::isfinite(a) || a >= 360) a = 0;
        double rad = a * std::numbers::pi / 180;
        float dx = float(std::cos(rad) * d), dy = float(std::sin(rad) * d);
        float t = std::isnan(sh.transparency) ? 60 : std::clamp(sh.transparency, 0.0f, 100.0f);
        float blur = std::isnan(sh.blur) ? 0 : sh.blur;
        // The blur straddles the outline: blur 8 asks for bands from -4 to 4, and transparency 60
        // passes an opacity of about 0.4.
        for (const auto& bd : doc::effects::bands(-blur / 2, blur / 2, 1 - t / 100))
            band(sh.color, bd.offset, bd.alpha, dx, dy);
    }
    if (effects.glow) {
        const auto& g = *effects.glow;
        float t = std::isnan(g.transparency) ? 60 : std::clamp(g.transparency, 0.0f, 100.0f);
        // Glow starts at the outline, has no shift, and is painted over the shadow where they
        // overlap.
        for (const auto& bd : doc::effects::bands(0, g.size, 1 - t / 100)) band(g.color, bd.offset, bd.alpha, 0, 0);
    }
    // Without this, the last band's paint would stay set for whatever the caller draws next.
    s.set_fill(std::nullopt);
    s.set_stroke(std::nullopt);
}

}  // namespace quirewell::pdf
