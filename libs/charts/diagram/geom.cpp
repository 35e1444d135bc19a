// Outlines of the preset geometries diagrams use, as straight segments in the shape's own box.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/white_space.hpp"
#include "charts/diagram/diagram.hpp"

namespace quirewell::charts::diagram {

using Pts = std::vector<std::pair<double, double>>;
using doc::para::ShapeKind;

namespace {

constexpr double kDeg = 0.017453292519943295;

// v raised to at least 0, then lowered to at most max(m, 0).
double clamp0(double v, double m) { return std::min(std::max(v, 0.0), std::max(m, 0.0)); }

// A floating remainder in [0, 360).
double sweep_of(double start, double end) {
    // `fmod` keeps the sign of the difference, so a sweep past 0 degrees needs the correction:
    // from 270 to 0 gives -270, then 90. Equal angles give 0, not a full turn.
    double s = std::fmod(end - start, 360.0);
    if (s < 0) s += 360.0;
    return s;
}

}  // namespace

PresetKind kind_of(std::string_view prst) {
    static constexpr std::pair<std::string_view, ShapeKind> kinds[] = {
        {"roundRect", ShapeKind::roundedRectangle},
        {"ellipse", ShapeKind::ellipse},
        {"triangle", ShapeKind::triangle},
        {"diamond", ShapeKind::diamond},
        {"rightArrow", ShapeKind::arrow},
        {"star4", ShapeKind::star},
        {"star5", ShapeKind::star},
        {"star6", ShapeKind::star},
        {"heart", ShapeKind::heart},
    };
    // Each name here needs its own branch in `outline`, or it would fall through to the rectangle
    // there.
    static constexpr std::string_view outlined[] = {
        "line",           "straightConnector1", "pie",           "blockArc",   "pentagon",  "hexagon", "chevron",
        "homePlate",      "trapezoid",          "parallelogram", "rtTriangle", "leftArrow", "upArrow", "downArrow",
        "leftRightArrow", "upDownArrow",
    };
    for (const auto& [name, kind] : kinds)
        if (name == prst) return {kind, false};
    for (std::string_view name : outlined)
        if (name == prst) return {std::nullopt, true};
    // Unlisted presets get neither a kind nor an outline. Names are compared exactly, including
    // case.
    return {};
}

double raw_adj(const El* prst_geom, std::string_view name, double dflt) {
    if (!prst_geom) return dflt;
    const El* av = prst_geom->child("a:avLst");
    if (!av) return dflt;
    for (const El* gd : av->children("a:gd")) {
        // The first guide with the name decides: if its formula cannot be used, the default is
        // returned and later guides are not tried.
        if (gd->attr("name") != std::optional<std::string_view>(name)) continue;
        auto fmla = gd->attr("fmla");
        if (!fmla || !fmla->starts_with("val ")) return dflt;
        std::string_view rest = base::trim_white_space(fmla->substr(4));
        // A number may carry a plus sign, which the conversion below does not take.
        if (rest.size() > 1 && rest[0] == '+' && rest[1] != '-' && rest[1] != '+') rest.remove_prefix(1);
        double v = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
        // The whole text must be a number: "val 25000" gives 25000, while "val 25000x" or any
        // formula other than "val" gives the default.
        if (ec != std::errc() || end != rest.data() + rest.size() || !std::isfinite(v)) return dflt;
        return std::clamp(v, -1e9, 1e9);
    }
    return dflt;
}

// Thirty-six equal steps with both ends included make 37 points. From 0 with a sweep of 90, the
// steps are 2.5 degrees and run from the right end (cx + rx, cy) to the bottom (cx, cy + ry). On
// an unequal ellipse the angle is the curve's parameter, not the direction seen from the centre.
Pts sector(double start, double sweep, double cx, double rx, double cy, double ry) {
    Pts out;
    out.reserve(37);
    for (int i = 0; i <= 36; ++i) {
        const double t = (start + i * sweep / 36.0) * kDeg;
        out.emplace_back(cx + rx * std::cos(t), cy + ry * std::sin(t));
    }
    return out;
}

// `a1` is the shaft's share of the thickness and `a2` the head's length as a share of the shorter
// of l and t. For l = 100, t = 40 and both 0.5, the shaft runs from y = 10 to 30, the head starts
// at x = 80 and the tip is (100, 20). The caps keep the shaft within the thickness and the head
// within half the length.
std::array<std::pair<double, double>, 7> arrow(double l, double t, double a1, double a2) {
    const double half = t / 2;
    const double s = clamp0(a1 * t * 0.5, half);
    const double m = std::isnan(t) ? l : std::min(l, t);
    const double head = clamp0(m * a2, l / 2);
    const double xh = l - head;
    return {{{0, half - s}, {xh, half - s}, {xh, 0}, {l, half}, {xh, t}, {xh, half + s}, {0, half + s}}};
}

Outline outline(std::string_view prst, double w, double h, const El* geom) {
    // The shorter side is the base for corner radii, slants and points, so these keep their size
    // when only the longer side grows. The triangle's apex is measured along the width instead.
    const double ss = std::isnan(h) ? w : std::min(w, h);
    auto adj = [&](std::string_view name, double dflt) { return raw_adj(geom, name, dflt); };
    Outline o;
    Pts& p = o.points;
    if (prst == "line" || prst == "straightConnector1") {
        p = {{0, 0}, {w, h}};
        o.closed = false;
    } else if (prst == "roundRect") {
        const double r = clamp0(ss * adj("adj", 16667) / 100000.0, ss / 2);
        const std::pair<double, double> centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
        // Goes clockwise from the top right corner, seven points per quarter circle in steps of 15
        // degrees. The straight sides need no points of their own: they are the segments joining
        // one corner's last point to the next corner's first.
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i <= 6; ++i) {
                const double t = (-90.0 + 90.0 * q + 15.0 * i) * kDeg;
                p.emplace_back(centres[q].first + r * std::cos(t), centres[q].second + r * std::sin(t));
            }
    } else if (prst == "triangle") {
        const double a = clamp0(w * adj("adj", 50000) / 100000.0, w);
        p = {{a, 0}, {w, h}, {0, h}};
    } else if (prst == "rtTriangle") {
        p = {{0, 0}, {0, h}, {w, h}};
    } else if (prst == "diamond") {
        p = {{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}};
    } else if (prst == "parallelogram") {
        const double a = clamp0(ss * adj("adj", 25000) / 100000.0, w);
        p = {{0, h}, {a, 0}, {w, 0}, {w - a, h}};
    } else if (prst == "trapezoid") {
        // At the cap of half the width the top edge shrinks to a point; beyond it the slanted
        // sides would cross.
        const double a = clamp0(ss * adj("adj", 25000) / 100000.0, w / 2);
        p = {{0, h}, {a, 0}, {w - a, 0}, {w, h}};
    } else if (prst == "pentagon") {
        // The corners lie on the ellipse inscribed in the box, starting at the top middle. The
        // lower two are at about 0.9 of the height, so the figure does not reach the bottom edge.
        for (int i = 0; i < 5; ++i) {
            const double t = (72.0 * i - 90.0) * kDeg;
            p.emplace_back(w / 2 + w / 2 * std::cos(t), h / 2 + h / 2 * std::sin(t));
        }
    } else if (prst == "hexagon") {
        const double a = clamp0(ss * adj("adj", 25000) / 100000.0, w / 2);
        p = {{0, h / 2}, {a, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {a, h}};
    } else if (prst == "chevron") {
        // The notch is as deep as the point is long. For w = 100, h = 40 and the default, a is 20:
        // the upper edge ends at x = 80, the tip is (100, 20) and the notch (20, 20).
        const double a = clamp0(ss * adj("adj", 50000) / 100000.0, w);
        p = {{0, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {0, h}, {a, h / 2}};
    } else if (prst == "homePlate") {
        const double a = clamp0(ss * adj("adj", 50000) / 100000.0, w);
        p = {{0, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {0, h}};
    } else if (prst == "rightArrow" || prst == "leftArrow" || prst == "upArrow" || prst == "downArrow") {
        const double a1 = adj("adj1", 50000) / 100000.0, a2 = adj("adj2", 50000) / 100000.0;
        const bool vertical = prst == "upArrow" || prst == "downArrow";
        // The arrow is built pointing right and then mapped, so for the vertical ones the length
        // is the box height. The tip (l, t / 2) lands at (w / 2, 0) for upArrow and at (w / 2, h)
        // for downArrow.
        for (auto [u, v] : arrow(vertical ? h : w, vertical ? w : h, a1, a2)) {
            if (prst == "rightArrow")
                p.emplace_back(u, v);
            else if (prst == "leftArrow")
                p.emplace_back(w - u, v);
            else if (prst == "upArrow")
                p.emplace_back(v, h - u);
            else
                p.emplace_back(v, u);
        }
    } else if (prst == "leftRightArrow" || prst == "upDownArrow") {
        const double a1 = adj("adj1", 50000) / 100000.0, a2 = adj("adj2", 50000) / 100000.0;
        const bool vertical = prst == "upDownArrow";
        const double L = vertical ? h : w, T = vertical ? w : h;
        // Each head may take at most half the length, so at the cap the two meet in the middle
        // instead of overlapping.
        const double head = clamp0(ss * a2, L / 2), s = clamp0(a1 * T / 2, T / 2);
        const Pts d = {{0, T / 2}, {head, 0},     {head, T / 2 - s},     {L - head, T / 2 - s}, {L - head, 0},
                       {L, T / 2}, {L - head, T}, {L - head, T / 2 + s}, {head, T / 2 + s},     {head, T}};
        for (auto [u, v] : d) vertical ? p.emplace_back(v, u) : p.emplace_back(u, v);
    } else if (prst == "pie") {
        // Angles count 60000ths of a degree; the defaults run from 0 to 270. The centre comes
        // first, so closing the path draws the second straight edge back to it.
        const double start = adj("adj1", 0) / 60000.0, end = adj("adj2", 16200000) / 60000.0;
        p.emplace_back(w / 2, h / 2);
        for (auto pt : sector(start, sweep_of(start, end), w / 2, w / 2, h / 2, h / 2)) p.push_back(pt);
    } else if (prst == "blockArc") {
        const double start = adj("adj1", 10800000) / 60000.0, end = adj("adj2", 0) / 60000.0;
        const double sweep = sweep_of(start, end);
        const double t = clamp0(ss * adj("adj3", 25000) / 100000.0, ss / 2);
        p = sector(start, sweep, w / 2, w / 2, h / 2, h / 2);
        Pts inner = sector(start, sweep, w / 2, w / 2 - t, h / 2, h / 2 - t);
        // The inner arc is appended backwards, so the outline goes out along the outer edge and
        // returns along the inner one without crossing itself. The default angles, 180 to 0, sweep
        // 180 degrees clockwise over the top half.
        p.insert(p.end(), inner.rbegin(), inner.rend());
    } else if (prst == "ellipse" || prst == "heart" || prst == "star4" || prst == "star5" || prst == "star6") {
        // Drawn as shape items of their kind; no outline.
    } else {
        p = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    }
    return o;
}

}  // namespace quirewell::charts::diagram
