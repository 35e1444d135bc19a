/*
 * Bends glyph outlines into preset shapes and stacks the paint layers that draw them. glyph_path
 * collects a run's outlines in page coordinates, warp_path cuts them into short lines and sends
 * the points, as fractions of the text's bounds, through Warp::map, and art_layers wraps a path in
 * painted copies ordered from back to front. Warp::new_ decides whether a warp follows a pair of
 * edge profiles or an elliptical arc. Y grows downwards, so a top edge has the smaller value.
 */
#include "layout/wordart/wordart.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "doc/drawing/effects.hpp"
#include "fonts/fontdb.hpp"

namespace quirewell::layout::wordart {
namespace {

using fonts::GlyphPath;
using fonts::PathElement;
using fonts::PathPoint;
using Kind = fonts::PathElement::Kind;

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// Gives 1 at both ends of the text and 0 in the middle; the chevrons and triangles are built on
// it.
float p_of(float t) { return std::fabs(2 * t - 1); }

struct CurvePreset {
    std::string_view name;
    Profile profile;
    // `amount` applies when the preset carries no adjustment, `largest` caps one that does. The
    // caps keep the two edges from crossing: inflate at 0.45 still leaves its ends a band from
    // 0.45 to 0.55.
    float amount, largest;
};

const CurvePreset kCurves[] = {
    {"textWave1", wave, 0.125f, 0.3f},
    {"textChevron", chevron_up, 0.4f, 0.9f},
    {"textChevronInverted", chevron_down, 0.4f, 0.9f},
    {"textTriangle", triangle_up, 0.5f, 0.9f},
    {"textTriangleInverted", triangle_down, 0.5f, 0.9f},
    {"textSlantUp", slant_up, 0.4f, 0.9f},
    {"textSlantDown", slant_down, 0.4f, 0.9f},
    {"textInflate", inflate, 0.3f, 0.45f},
    {"textDeflate", deflate, 0.3f, 0.45f},
};

PathElement element(Kind k, PathPoint p) {
    PathElement e;
    e.kind = k;
    e.p[0] = p;
    return e;
}

// The path as moves, lines and closes within 0.05 pt of its curves.
GlyphPath flatten(const GlyphPath& path) {
    constexpr double kTol = 0.05;
    GlyphPath out;
    PathPoint cur{}, start{};
    // Cutting a curve into n pieces divides its distance from the chords by n squared, hence the
    // square root: a deviation of 5 against the tolerance of 0.05 gives 10 pieces. A non-finite
    // deviation gives a single line.
    auto pieces = [](double d) {
        if (!std::isfinite(d)) return 1;
        return std::clamp(int(std::ceil(std::sqrt(d / kTol))), 1, 1000);
    };
    auto len = [](double x, double y) { return std::hypot(x, y); };
    for (const auto& e : path) {
        switch (e.kind) {
        case Kind::move:
            cur = start = e.p[0];
            out.push_back(e);
            break;
        case Kind::line:
            cur = e.p[0];
            out.push_back(e);
            break;
        case Kind::quad: {
            const PathPoint a = cur, b = e.p[0], c = e.p[1];
            // A quadratic strays from its chord by at most a quarter of the length of a - 2b + c.
            int n = pieces(len(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y) / 4);
            for (int i = 1; i <= n; ++i) {
                double t = double(i) / n, s = 1 - t;
                out.push_back(element(Kind::line, {s * s * a.x + 2 * s * t * b.x + t * t * c.x,
                                                   s * s * a.y + 2 * s * t * b.y + t * t * c.y}));
            }
            cur = c;
            break;
        }
        case Kind::cubic: {
            const PathPoint a = cur, b = e.p[0], c = e.p[1], d = e.p[2];
            // For a cubic, three quarters of its larger second difference bounds the distance from
            // the chord.
            double dd =
                std::max(len(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y), len(b.x - 2 * c.x + d.x, b.y - 2 * c.y + d.y));
            int n = pieces(dd * 3 / 4);
            for (int i = 1; i <= n; ++i) {
                double t = double(i) / n, s = 1 - t;
                double k0 = s * s * s, k1 = 3 * s * s * t, k2 = 3 * s * t * t, k3 = t * t * t;
                out.push_back(element(Kind::line, {k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x,
                                                   k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y}));
            }
            cur = d;
            break;
        }
        case Kind::close:
            out.push_back(e);
            // Closing returns the pen to the start of the subpath, so a curve that follows without
            // a move begins there.
            cur = start;
            break;
        }
    }
    return out;
}

GlyphPath moved(const GlyphPath& path, double dx, double dy) {
    GlyphPath out = path;
    for (auto& e : out)
        for (auto& p : e.p) {
            p.x += dx;
            p.y += dy;
        }
    return out;
}

float unit(float v, float dflt) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : dflt; }
// Transparency and its default are percentages, the result a fraction: 60 at opacity 0.5 gives
// 0.2.
float percent_alpha(float transparency, float dflt, float opacity) {
    float t = std::isfinite(transparency) ? std::clamp(transparency, 0.0f, 100.0f) : dflt;
    return (1 - t / 100) * opacity;
}

}  // namespace

// The band keeps the height 1 - a while its middle is raised: with a = 0.4 it spans 0.4 to 1 at
// the ends and 0 to 0.6 in the middle.
std::pair<float, float> chevron_up(float t, float a) {
    float p = p_of(t);
    return {a * p, 1 - (1 - p) * a};
}
// The mirror image: the ends sit high and the middle is lowered by a.
std::pair<float, float> chevron_down(float t, float a) {
    float p = p_of(t);
    return {(1 - p) * a, 1 - p * a};
}
// The bottom edge stays flat and the top edge peaks in the middle, so letters at the ends are
// squeezed to a height of 1 - a.
std::pair<float, float> triangle_up(float t, float a) { return {a * p_of(t), 1}; }
std::pair<float, float> triangle_down(float t, float a) { return {0, 1 - p_of(t) * a}; }
// Both edges climb by a from left to right, so the band keeps its height of 1 - a.
std::pair<float, float> slant_up(float t, float a) { return {(1 - t) * a, 1 - t * a}; }
std::pair<float, float> slant_down(float t, float a) { return {t * a, 1 - (1 - t) * a}; }
// One full sine period shifts both edges together. With a = 0.125 the band is 0.75 high, spanning
// 0 to 0.75 a quarter of the way along and 0.25 to 1 at three quarters.
std::pair<float, float> wave(float t, float a) {
    float s = std::sin(kTwoPi * t);
    return {a - s * a, 1 - a - s * a};
}
// Full height in the middle, narrowed by a at top and bottom towards the ends; deflate does the
// opposite.
std::pair<float, float> inflate(float t, float a) {
    float s = std::sin(-kPi * t);
    return {(1 + s) * a, 1 - (1 + s) * a};
}
std::pair<float, float> deflate(float t, float a) {
    float s = std::sin(kPi * t);
    return {s * a, 1 - s * a};
}

std::optional<Warp> Warp::new_(const doc::wordart::TextWarp& tw, float x, float y, float w, float h, float aspect) {
    // Written as !(w > 0.5f) so that NaN is refused as well.
    if (!(w > 0.5f) || !(h > 0.5f) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    Warp out;
    out.x = x;
    out.y = y;
    out.w = w;
    out.h = h;
    auto adj = tw.adj_value("adj");
    float a = kPi;
    // The one adjustment value is read in two ways. For arches it is an angle in 60000ths of a
    // degree, so 10800000 is 180 degrees, the same as the default; for curves it is a strength in
    // 100000ths, so 50000 is 0.5 before the cap.
    if (adj) a = std::clamp(float(*adj) / 60000.0f, 10.0f, 350.0f) * 0.017453292f;
    for (const auto& c : kCurves)
        if (tw.preset == c.name) {
            out.shape = Shape::curve;
            out.profile = c.profile;
            out.amount = adj ? std::clamp(float(*adj) / 100000.0f, 0.0f, c.largest) : c.amount;
            return out;
        }
    out.shape = Shape::arch;
    if (tw.preset == "textArchUp") {
        out.outer = true;
        // The arc is centred on the top of the ellipse. With a of pi it starts at pi, the left
        // end, and the negative sweep carries it over the top to 0 on the right.
        out.start_angle = 1.5707964f + a / 2;
        out.sweep = -a;
    } else if (tw.preset == "textArchDown") {
        out.outer = false;
        // Centred on the bottom instead, sweeping the other way so that the text still reads left
        // to right. Its top edge lies on the inner ellipse, which keeps the letters upright.
        out.start_angle = 4.712389f - a / 2;
        out.sweep = a;
    } else if (tw.preset == "textCircle") {
        out.outer = true;
        // Starts 0.02 radians left of the lowest point and runs clockwise almost all the way
        // round, leaving a gap of 0.04 so that the first and last letters do not meet.
        out.start_angle = 4.692389f;
        out.sweep = -6.2431855f;
    } else {
        return std::nullopt;
    }
    float r = std::isfinite(aspect) ? std::clamp(aspect, 0.0f, 10.0f) : 0.2f;
    // The sweep is the arc's length at radius 1, so multiplying by height over width keeps the
    // text's proportions: a sweep of pi at aspect 0.1 gives about 0.31. The upper limit leaves the
    // inner ellipse at least 0.4 of the radii.
    out.thickness = std::clamp(std::fabs(out.sweep) * r, 0.08f, 0.6f);
    return out;
}

std::pair<float, float> Warp::map(float u, float v) const {
    if (!std::isfinite(u)) u = 0;
    if (!std::isfinite(v)) v = 0;
    if (shape == Shape::curve) {
        // u may run a little past the text, so the profile sees it limited to -1 to 2 while the x
        // position uses it as it is. Without a profile the edges are flat.
        auto [top, bottom] = profile ? profile(std::clamp(u, -1.0f, 2.0f), amount) : std::pair(0.0f, 1.0f);
        return {x + u * w, y + (top + v * (bottom - top)) * h};
    }
    float angle = start_angle + u * sweep;
    float r = outer ? 1 - v * thickness : (1 - thickness) + v * thickness;
    // The sine is subtracted because angles grow counter-clockwise while y grows downwards.
    return {x + w / 2 + std::cos(angle) * (w / 2) * r, y + h / 2 - std::sin(angle) * (h / 2) * r};
}

GlyphPath glyph_path(const fonts::FontFace& face, const std::vector<PlacedGlyph>& glyphs, bool synth_italic,
                     float size) {
    GlyphPath out;
    const double s = size / std::max(face.units_per_em, 1.0);
    // Outline y is added to the baseline without a change of sign, so points above it are negative
    // and the negative factor leans them right: a point 1000 units up moves 210 units.
    const double k = synth_italic ? -0.21 : 0.0;
    for (const auto& g : glyphs) {
        // A glyph with a non-finite position or no outline is left out; the rest of the run still
        // draws.
        if (!std::isfinite(g.x) || !std::isfinite(g.y)) continue;
        const auto outline = fonts::FontDb::global().outline(face, g.id);
        if (!outline) continue;
        // Each element is taken by value, so scaling it leaves the outline that was looked up
        // unchanged.
        for (auto e : *outline) {
            for (auto& p : e.p) p = {g.x + s * (p.x + k * p.y), g.y + s * p.y};
            out.push_back(e);
        }
    }
    return out;
}

GlyphPath warp_path(const GlyphPath& path, const Warp& warp, float x0, float y0, float width, float height) {
    // The lower limits keep the fractions below from dividing by zero for text without width or
    // height.
    const double W = std::max(double(width), 0.001), H = std::max(double(height), 0.001);
    // A straight line has to bend too, so it is cut into steps of 1/96 of the text's width, but
    // not below 0.25. At a width of 480 the step is 5, and a line of length 100 becomes 20 pieces.
    const double step = std::max(W / 96, 0.25);
    auto map = [&](PathPoint q) {
        auto f = [](double v) {
            float r = float(v);
            return std::isfinite(r) ? r : 0.0f;
        };
        auto [x, y] = warp.map(f((q.x - x0) / W), f((q.y - y0) / H));
        return PathPoint{x, y};
    };
    GlyphPath out;
    std::optional<PathPoint> cur;
    for (const auto& e : flatten(path)) {
        switch (e.kind) {
        case Kind::move:
            out.push_back(element(Kind::move, map(e.p[0])));
            cur = e.p[0];
            break;
        case Kind::line: {
            PathPoint p = e.p[0];
            // A path that opens with a line has no start to interpolate from, so its first point
            // becomes a move.
            if (!cur) {
                out.push_back(element(Kind::move, map(p)));
            } else {
                double d = std::hypot(p.x - cur->x, p.y - cur->y);
                int n = std::isfinite(d) ? std::clamp(int(std::ceil(d / step)), 1, 256) : 1;
                for (int i = 1; i <= n; ++i) {
                    double t = double(i) / n;
                    out.push_back(element(Kind::line, map({cur->x + (p.x - cur->x) * t, cur->y + (p.y - cur->y) * t})));
                }
            }
            // `cur` stays in unwarped coordinates, because the interpolation happens before
            // mapping.
            cur = p;
            break;
        }
        case Kind::close:
            out.push_back(e);
            break;
        default:
            break;
        }
    }
    return out;
}

std::vector<ArtLayer> art_layers(const GlyphPath& path, const doc::wordart::TextEffects& raw, doc::props::Rgb color,
                                 float opacity) {
    std::vector<ArtLayer> out;
    const doc::wordart::TextEffects fx = raw.sanitized();
    opacity = unit(opacity, 1);
    // An empty path, or one without finite bounds, gives no layers, since the reflection and
    // gradient geometry is computed from those bounds.
    if (path.empty()) return out;
    auto bounds = fonts::path_bounds(path);
    if (!bounds || !std::isfinite(bounds->x_min) || !std::isfinite(bounds->y_min) || !std::isfinite(bounds->x_max) ||
        !std::isfinite(bounds->y_max))
        return out;
    const double x0 = bounds->x_min, y0 = bounds->y_min, x1 = bounds->x_max, y1 = bounds->y_max;
    using Fill = doc::wordart::TextFill;
    const auto& fill = fx.fill;
    bool outlined = fx.outline && fx.outline->color;
    // The reflection has one colour: that of a solid fill, the middle stop of a gradient, or the
    // outline's when a fill of another kind is present. Otherwise the text colour remains.
    doc::props::Rgb reflect = color;
    const auto* gradient = fill ? fill->as<Fill::Gradient>() : nullptr;
    if (!fill)
        reflect = color;
    else if (const auto* solid = fill->as<Fill::Solid>())
        reflect = solid->color;
    else if (gradient && !gradient->stops.empty())
        reflect = gradient->stops[gradient->stops.size() / 2].color;
    else if (outlined)
        reflect = *fx.outline->color;
    // 1. Reflection.
    if (fx.reflection) {
        const auto& r = *fx.reflection;
        float d = std::isfinite(r.distance) ? r.distance : 0.0f;
        GlyphPath mirrored = path;
        // Mirrors about a line d / 2 below the text, which leaves a gap of d: with the bottom at
        // 100 and d = 4, y = 100 goes to 104 and y = 80 to 124.
        for (auto& e : mirrored)
            for (auto& p : e.p) p.y = 2 * y1 + d - p.y;
        float size = std::isfinite(r.size) ? r.size : 0.0f;
        // The fade reaches zero alpha after `size` percent of the text's height, at least 1
        // percent: text 20 high at 50 fades out over 10.
        float top = float(y1) + d, len = float(y1 - y0) * std::max(size / 100, 0.01f);
        LinearPaint g{{{0, reflect, percent_alpha(r.transparency, 0, opacity)}, {1, reflect, 0}},
                      {float(x0), top},
                      {float(x0), top + len}};
        out.push_back({std::move(mirrored), std::move(g), std::nullopt});
    }
    // 2. Shadow.
    if (fx.shadow) {
        const auto& s = *fx.shadow;
        float deg = std::isfinite(s.angle) ? std::clamp(s.angle, -1000000.0f, 1000000.0f) : 45.0f;
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360;
        // Adding 360 to a tiny negative angle can round to exactly 360, which is taken as 0 here.
        float th = std::isfinite(deg) && deg < 360 ? deg * 0.017453292f : 0.0f;
        float d = std::isfinite(s.distance) ? std::clamp(s.distance, 0.0f, 200.0f) : 0.0f;
        GlyphPath shifted = moved(path, d * std::cos(th), d * std::sin(th));
        float alpha = percent_alpha(s.transparency, 60, opacity);
        float blur = std::isfinite(s.blur) ? s.blur : 0.0f;
        for (const auto& band : doc::effects::bands(0, blur / 2, alpha)) {
            out.push_back({shifted, SolidPaint{s.color, band.alpha}, std::nullopt});
            // A stroke is centred on the outline, so a width of twice the offset reaches one
            // offset outwards.
            if (band.offset > 0.05f) out.push_back({shifted, SolidPaint{s.color, band.alpha}, 2 * band.offset});
        }
    }
    // 3. Glow.
    if (fx.glow) {
        const auto& g = *fx.glow;
        float alpha = percent_alpha(g.transparency, 60, opacity);
        float size = std::isfinite(g.size) ? g.size : 0.0f;
        // The glow consists of strokes alone. The fill comes later and covers the part that falls
        // inside the letters.
        for (const auto& band : doc::effects::bands(0, size, alpha))
            if (band.offset > 0.05f) out.push_back({path, SolidPaint{g.color, band.alpha}, 2 * band.offset});
    }
    // 4. Fill.
    if (!fill) {
        out.push_back({path, SolidPaint{color, opacity}, std::nullopt});
    } else if (const auto* solid = fill->as<Fill::Solid>()) {
        out.push_back({path, SolidPaint{solid->color, percent_alpha(solid->transparency, 0, opacity)}, std::nullopt});
    } else if (gradient) {
        LinearPaint g;
        for (const auto& st : gradient->stops)
            g.stops.push_back({st.pos / 100, st.color, percent_alpha(st.transparency, 0, opacity)});
        double phi = double(std::isfinite(gradient->angle) ? gradient->angle : 0.0f) * 0.017453292519943295;
        double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // L is half the box's extent along the gradient's direction, so the end stops fall on its
        // outermost corners: a box 100 by 20 gives 50 at 0 degrees and 10 at 90.
        double L = (std::fabs(std::cos(phi)) * (x1 - x0) + std::fabs(std::sin(phi)) * (y1 - y0)) / 2;
        g.start = {float(cx - L * std::cos(phi)), float(cy - L * std::sin(phi))};
        g.end = {float(cx + L * std::cos(phi)), float(cy + L * std::sin(phi))};
        out.push_back({path, std::move(g), std::nullopt});
    }
    // 5. Outline.
    if (outlined) {
        const auto& o = *fx.outline;
        float w = std::isfinite(o.width) ? std::max(o.width, 0.25f) : 0.25f;
        out.push_back({path, SolidPaint{*o.color, percent_alpha(o.transparency, 0, opacity)}, w});
    }
    return out;
}

}  // namespace quirewell::layout::wordart
