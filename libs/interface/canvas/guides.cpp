/*
 * Collects the vertical and horizontal lines a moving box may align with, then finds the shift
 * that puts one of the box's three marks on an axis onto the nearest line. The list that
 * candidates builds is the one snap takes, and nothing is kept between calls. The axes are solved
 * apart, so a box can snap in one and stay free in the other.
 */
#include "interface/canvas/guides.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace quirewell::interface::guides {

namespace {

void add_box(std::vector<Guide>& out, float x, float y, float w, float h) {
    for (float v : {x, x + w / 2, x + w})
        if (std::isfinite(v)) out.push_back({v, Axis::x});
    for (float v : {y, y + h / 2, y + h})
        if (std::isfinite(v)) out.push_back({v, Axis::y});
}

std::array<float, 3> marks(const geom::Rect& b, Axis axis) {
    return axis == Axis::x ? std::array<float, 3>{b.x, b.x + b.w / 2, b.x + b.w}
                           : std::array<float, 3>{b.y, b.y + b.h / 2, b.y + b.h};
}

}  // namespace

std::vector<Guide> candidates(const geom::Rect& margins, std::vector<geom::Rect> others, float page_w, float page_h) {
    std::vector<Guide> out;
    // A size that is not finite or not positive becomes 0, so the page's three guides all fall at
    // 0.
    const float w = std::isfinite(page_w) && page_w > 0 ? page_w : 0;
    const float h = std::isfinite(page_h) && page_h > 0 ? page_h : 0;
    add_box(out, 0, 0, w, h);
    add_box(out, margins.x, margins.y, margins.w, margins.h);
    for (const geom::Rect& b : others) add_box(out, b.x, b.y, b.w, b.h);
    return out;
}

Snap snap(const geom::Rect& moving, const std::vector<Guide>& cands, float threshold) {
    Snap out;
    if (!std::isfinite(threshold) || threshold < 0) return out;
    // The x guides first, then the y ones; an axis that did not snap touches nothing.
    for (Axis axis : {Axis::x, Axis::y}) {
        const auto edges = marks(moving, axis);
        std::optional<float> best;
        for (const Guide& g : cands) {
            if (g.axis != axis) continue;
            for (float e : edges) {
                // Edges 10, 30, 50 against guides 28 and 53 with threshold 5 give -2 and 3; -2
                // wins. On a tie the earlier guide stays.
                const float d = g.pos - e;
                if (std::fabs(d) <= threshold && (!best || std::fabs(d) < std::fabs(*best))) best = d;
            }
        }
        if (!best) continue;
        (axis == Axis::x ? out.dx : out.dy) = *best;
        for (const Guide& g : cands) {
            if (g.axis != axis || !std::isfinite(g.pos)) continue;
            const bool touches =
                std::any_of(edges.begin(), edges.end(), [&](float e) { return std::fabs(e + *best - g.pos) <= 0.01f; });
            if (touches && std::find(out.touched.begin(), out.touched.end(), g) == out.touched.end())
                out.touched.push_back(g);
        }
    }
    return out;
}

}  // namespace quirewell::interface::guides
