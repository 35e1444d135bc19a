/*
 * Classifies a pen stroke by trying figures from the strictest test to the loosest. `recognise`
 * filters the points, measures box, path length and end gap, then tries a line, an arrow from
 * either end, and, for closed strokes only, an ellipse, a cornered outline and a less exact
 * ellipse. The first match wins, so the order of the tests decides between figures that could both
 * fit. Most limits scale with the stroke's size, with small absolute floors for short strokes.
 * `name` and `bounds` read the finished shape and depend on the exact equal sides that
 * `snap_square` sets.
 */
#include "engine/cmd/ink_shape/recognise.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quirewell::engine::cmd::ink_shape {

namespace {

constexpr std::size_t kMaxInput = 5000;
constexpr float kMaxCoord = 1000000;
constexpr float kDegrees = 57.29578f;
constexpr float kInf = std::numeric_limits<float>::infinity();

float dist(geom::Point a, geom::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The distance from p to the segment a→b (to a when the segment has no length).
float segment_dist(geom::Point p, geom::Point a, geom::Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    if (!(len2 > 0)) return dist(p, a);
    // Clamping keeps the nearest point on the segment. For a (0,0), b (10,0) and p (14,3), t is
    // 1.4 and becomes 1, so the result is the distance to b, 5.
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f);
    return dist(p, {a.x + t * dx, a.y + t * dy});
}

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
};

// Needs at least one point, as the first one seeds both extremes.
Box box_of(std::span<const geom::Point> pts) {
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (const geom::Point& p : pts) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Near-equal sides become equal, about the same centre.
Box snap_square(Box b) {
    // A box of 100 by 90 differs by 10, within the allowed 12, and becomes 95 by 95, with x moved
    // by 2.5 and y by -2.5. Both sides get the same value, which `name` later compares exactly.
    if (std::abs(b.w - b.h) <= 0.12f * std::max(b.w, b.h)) {
        const float side = (b.w + b.h) / 2;
        b.x += (b.w - side) / 2;
        b.y += (b.h - side) / 2;
        b.w = b.h = side;
    }
    return b;
}

// The angle the outline turns by at corner i of a closed outline, in degrees.
float turning(const std::vector<geom::Point>& c, std::size_t i) {
    const std::size_t n = c.size();
    const geom::Point prev = c[(i + n - 1) % n], here = c[i], next = c[(i + 1) % n];
    const float ax = here.x - prev.x, ay = here.y - prev.y, bx = next.x - here.x, by = next.y - here.y;
    const float la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // An edge without length counts as no turn, so `corners` removes such a point among the
    // flattest.
    if (!(la > 0) || !(lb > 0)) return 0;
    // Going straight on gives 0, a square corner 90 and doubling back 180. Rounding can push the
    // cosine just past 1, where acos would return NaN, hence the clamp.
    return std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0f, 1.0f)) * kDegrees;
}

// The root-mean-square distance of the points from the ellipse inscribed in their box, in
// radii; infinite for a box without width or height.
float ellipse_error(std::span<const geom::Point> pts, const Box& b) {
    const float rx = b.w / 2, ry = b.h / 2;
    if (!(rx > 0) || !(ry > 0)) return kInf;
    const float cx = b.x + rx, cy = b.y + ry;
    float sum = 0;
    for (const geom::Point& p : pts) {
        // Scaled by the radii, a point on the ellipse lies at distance 1, so e is its relative
        // error: a tenth outside gives 0.1.
        const float e = std::hypot((p.x - cx) / rx, (p.y - cy) / ry) - 1;
        sum += e * e;
    }
    return std::sqrt(sum / static_cast<float>(pts.size()));
}

Ellipse ellipse_of(const Box& b) {
    const Box s = snap_square(b);
    return {s.x, s.y, s.w, s.h};
}

}  // namespace

std::string_view name(const InkShape& shape) {
    // The case numbers follow the order of the alternatives in `InkShape`; reordering the variant
    // would mislabel shapes or make `std::get` throw.
    switch (shape.index()) {
    case 0:
        return "line";
    case 1:
        return "arrow";
    case 2: {
        const auto& r = std::get<Rectangle>(shape);
        return r.w == r.h ? "square" : "rectangle";
    }
    case 3: {
        const auto& e = std::get<Ellipse>(shape);
        return e.w == e.h ? "circle" : "ellipse";
    }
    default:
        return std::get<Polygon>(shape).pts.size() == 3 ? "triangle" : "polygon";
    }
}

geom::Rect bounds(const InkShape& shape) {
    // A stroke may run in any direction, so the ends are sorted first: (10,5) to (4,9) gives x 4,
    // y 5, width 6, height 4.
    auto span = [](geom::Point a, geom::Point b) {
        const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        return geom::Rect{x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
    };
    if (const auto* l = std::get_if<Line>(&shape)) return span(l->from, l->to);
    if (const auto* a = std::get_if<Arrow>(&shape)) return span(a->from, a->to);
    if (const auto* r = std::get_if<Rectangle>(&shape)) return {r->x, r->y, r->w, r->h};
    if (const auto* e = std::get_if<Ellipse>(&shape)) return {e->x, e->y, e->w, e->h};
    const auto& pts = std::get<Polygon>(shape).pts;
    if (pts.empty()) return {};
    const Box b = box_of(pts);
    return {b.x, b.y, b.w, b.h};
}

std::vector<geom::Point> rdp(std::span<const geom::Point> pts, float tolerance) {
    if (pts.size() < 3) return {pts.begin(), pts.end()};
    std::vector<bool> keep(pts.size(), false);
    keep.front() = keep.back() = true;
    // The ranges still to split wait on an explicit stack, so a long stroke causes no deep
    // recursion. Their order does not matter, since `keep` restores stroke order at the end.
    std::vector<std::pair<std::size_t, std::size_t>> work{{0, pts.size() - 1}};
    while (!work.empty()) {
        const auto [a, b] = work.back();
        work.pop_back();
        // Starting below zero lets the first inner point count even at distance 0. A range without
        // inner points leaves `at` equal to a and is finished.
        float far = -1;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const float d = segment_dist(pts[i], pts[a], pts[b]);
            if (d > far) far = d, at = i;
        }
        if (at != a && far > tolerance) {
            keep[at] = true;
            work.push_back({a, at});
            work.push_back({at, b});
        }
    }
    std::vector<geom::Point> out;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (keep[i]) out.push_back(pts[i]);
    return out;
}

bool upright(std::span<const geom::Point> c) {
    enum class Dir { horizontal, vertical, neither };
    const std::size_t n = c.size();
    if (n == 0) return false;
    std::vector<Dir> dirs;
    for (std::size_t i = 0; i < n; ++i) {
        const geom::Point a = c[i], b = c[(i + 1) % n];
        // Folding into 0 to 180 ignores which way an edge is drawn: -10° and 170° both become 170
        // and count as horizontal.
        float deg = std::fmod(std::atan2(b.y - a.y, b.x - a.x) * kDegrees, 180.0f);
        if (deg < 0) deg += 180;
        dirs.push_back(deg <= 15 || deg >= 165   ? Dir::horizontal
                       : deg >= 75 && deg <= 105 ? Dir::vertical
                                                 : Dir::neither);
    }
    // The comparison wraps round to the first edge, so an outline with an odd number of edges
    // can't pass.
    for (std::size_t i = 0; i < n; ++i)
        if (dirs[i] == Dir::neither || dirs[i] == dirs[(i + 1) % n]) return false;
    return true;
}

std::vector<geom::Point> corners(std::span<const geom::Point> pts, float diagonal) {
    if (pts.empty()) return {};
    // The chord between the nearly touching ends of a closed stroke is no useful baseline. Cutting
    // at the point farthest from the start gives `rdp` two open halves with long chords.
    std::size_t far = 0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (dist(pts[i], pts[0]) > dist(pts[far], pts[0])) far = i;
    const float tolerance = 0.05f * diagonal;
    const std::vector<geom::Point> first = rdp(pts.subspan(0, far + 1), tolerance);
    std::vector<geom::Point> back(pts.begin() + static_cast<std::ptrdiff_t>(far), pts.end());
    back.push_back(pts[0]);
    const std::vector<geom::Point> second = rdp(back, tolerance);
    // Each half leaves out its last point, because the other half begins with it; otherwise the
    // cut point and the start would appear twice.
    std::vector<geom::Point> c(first.begin(), first.end() - 1);
    c.insert(c.end(), second.begin(), second.end() - 1);
    if (c.size() < 4) return c;

    const float min_edge = 0.1f * diagonal;
    while (c.size() > 3) {
        std::size_t flattest = 0;
        float least = turning(c, 0);
        for (std::size_t i = 1; i < c.size(); ++i)
            if (const float t = turning(c, i); t < least) least = t, flattest = i;
        // Flat corners go one at a time, as each removal changes the turns of its neighbours.
        // Short edges are looked at only once every corner turns by at least 30°.
        if (least < 30) {
            c.erase(c.begin() + static_cast<std::ptrdiff_t>(flattest));
            continue;
        }
        std::optional<std::size_t> drop;
        for (std::size_t j = 0; j < c.size(); ++j) {
            const std::size_t k = (j + 1) % c.size();
            if (dist(c[j], c[k]) < min_edge) {
                // Of the two ends of a short edge the one that turns less goes, keeping the
                // sharper corner. With a diagonal of 100, edges under 10 count as short.
                drop = turning(c, j) < turning(c, k) ? j : k;
                break;
            }
        }
        if (!drop) break;
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(*drop));
    }
    return c;
}

std::optional<InkShape> arrow(std::span<const geom::Point> pts) {
    if (pts.empty()) return std::nullopt;
    const geom::Point tail = pts[0];
    float far = 0;
    for (const geom::Point& p : pts) far = std::max(far, dist(p, tail));
    // The shaft's end is sought near the greatest distance from the tail, not exactly at it: for
    // 100 the search accepts 97, for 50 it accepts 48.
    const float reach = far - std::max(0.03f * far, 2.0f);
    std::size_t k = pts.size();
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (dist(pts[i], tail) >= reach) {
            k = i;
            break;
        }
    if (k == pts.size()) return std::nullopt;

    // From there the tip follows the stroke outwards and stops once it falls back by more than
    // 0.5. Points from a later return to the tip, between the barbs, are thus not taken for it.
    std::size_t tip = k;
    float r = dist(pts[k], tail);
    for (std::size_t i = k + 1; i < pts.size(); ++i) {
        const float d = dist(pts[i], tail);
        if (d >= r)
            tip = i, r = d;
        else if (d < r - 0.5f)
            break;
    }

    const geom::Point end = pts[tip];
    const float shaft = dist(end, tail);
    if (shaft < 6) return std::nullopt;
    // A shaft of 100 may stray by 6, one of 20 by 1.5.
    const float wobble = std::max(0.06f * shaft, 1.5f);
    for (std::size_t i = 0; i <= tip; ++i)
        if (segment_dist(pts[i], tail, end) > wobble) return std::nullopt;

    float head_far = 0;
    for (std::size_t i = tip; i < pts.size(); ++i) head_far = std::max(head_far, dist(pts[i], end));
    struct Barb {
        float length;
        geom::Point at;
    };
    std::vector<Barb> barbs;
    float gap = kInf;
    bool was_out = false;
    for (std::size_t i = tip; i < pts.size(); ++i) {
        const float d = dist(pts[i], end);
        // A barb is one trip beyond a quarter of the head's reach, remembered by its farthest
        // point. With a reach of 20, passing 5 starts a barb and coming back within 5 ends it; a
        // third trip rules the arrow out.
        const bool out = d > 0.25f * head_far;
        if (out && !was_out) {
            if (barbs.size() == 2) return std::nullopt;
            barbs.push_back({d, pts[i]});
        } else if (out) {
            if (d > barbs.back().length) barbs.back() = {d, pts[i]};
        } else if (barbs.size() == 1) {
            // How close the pen came back to the tip between the barbs; it must be within 0.35 of
            // the shorter barb.
            gap = std::min(gap, d);
        }
        was_out = out;
    }
    if (barbs.size() != 2) return std::nullopt;
    const float l1 = barbs[0].length, l2 = barbs[1].length;
    const float shorter = std::min(l1, l2), longer = std::max(l1, l2);
    if (gap > 0.35f * shorter) return std::nullopt;

    // Barb angles are measured against the direction back to the tail: 0° lies along the shaft,
    // 90° stands straight out from it.
    const float back_x = tail.x - end.x, back_y = tail.y - end.y;
    float angle[2], side[2];
    for (int i = 0; i < 2; ++i) {
        const float bx = barbs[i].at.x - end.x, by = barbs[i].at.y - end.y;
        const float cosine = std::clamp((bx * back_x + by * back_y) / (barbs[i].length * shaft), -1.0f, 1.0f);
        angle[i] = std::acos(cosine) * kDegrees;
        const float cross = by * back_x - bx * back_y;
        side[i] = cross > 0 ? 1.0f : cross < 0 ? -1.0f : 0.0f;
    }
    for (int i = 0; i < 2; ++i) {
        if (angle[i] < 15 || angle[i] > 75) return std::nullopt;
        if (barbs[i].length < 0.05f * shaft || barbs[i].length > 0.5f * shaft) return std::nullopt;
    }
    // The signs tell the barbs' sides of the shaft. A product below zero needs opposite sides, and
    // a barb exactly on the shaft line fails too.
    if (!(side[0] * side[1] < 0)) return std::nullopt;
    if (longer > 2.5f * shorter) return std::nullopt;
    if (std::abs(angle[0] - angle[1]) > 35) return std::nullopt;
    return Arrow{true, false, tail, end};
}

std::optional<InkShape> recognise(std::span<const geom::Point> input) {
    std::vector<geom::Point> pts;
    // The cap counts raw input points, including those skipped below.
    for (std::size_t i = 0; i < input.size() && i < kMaxInput; ++i) {
        const geom::Point p = input[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) >= kMaxCoord || std::abs(p.y) >= kMaxCoord)
            continue;
        if (!pts.empty() && pts.back() == p) continue;
        pts.push_back(p);
    }
    if (pts.size() < 2) return std::nullopt;

    const Box b = box_of(pts);
    const float size = std::max(b.w, b.h), diagonal = std::hypot(b.w, b.h);
    float length = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) length += dist(pts[i - 1], pts[i]);
    const float gap = dist(pts.front(), pts.back());
    if (size < 6) return std::nullopt;

    // A path of 100 needs ends more than 85 apart. A stroke that bends too much is not refused
    // here but goes on to the arrow tests.
    if (gap > 0.85f * length && gap >= 6) {
        float wobble = 0;
        for (const geom::Point& p : pts) wobble = std::max(wobble, segment_dist(p, pts.front(), pts.back()));
        if (wobble <= std::max(0.06f * gap, 1.5f)) return Line{pts.front(), pts.back()};
    }

    if (auto a = arrow(pts)) return a;
    // Reversing the points finds arrows drawn head first. Both attempts must precede the closure
    // test, which would turn away an arrow's distant ends.
    const std::vector<geom::Point> reversed(pts.rbegin(), pts.rend());
    if (auto a = arrow(reversed)) return a;

    // A closed outline runs at least out and back across its larger side, and its ends nearly
    // meet: for a side of 100, a path of 200 or more and a gap of at most 20.
    if (2 * size > length || gap > 0.2f * size) return std::nullopt;

    const float error = ellipse_error(pts, b);
    const bool round_enough = b.w > 0.2f * size && b.h > 0.2f * size;
    // An evenly drawn square has an error of about 0.19, so this limit leaves it to the corner
    // search.
    if (round_enough && error < 0.06f) return ellipse_of(b);

    const std::vector<geom::Point> c = corners(pts, diagonal);
    if (c.size() >= 3) {
        const float reach = 0.08f * diagonal;
        bool close = true;
        // Simplifying may have dropped points that matter, so each stroke point must lie near some
        // edge of the outline, within 8 for a diagonal of 100.
        for (const geom::Point& p : pts) {
            float nearest = kInf;
            for (std::size_t i = 0; i < c.size(); ++i)
                nearest = std::min(nearest, segment_dist(p, c[i], c[(i + 1) % c.size()]));
            if (!(nearest <= reach)) {
                close = false;
                break;
            }
        }
        if (close) {
            if (c.size() == 4 && upright(c)) {
                // The rectangle is the upright box of the corners, which straightens a slight
                // tilt. A diamond fails `upright` and stays a polygon.
                const Box s = snap_square(box_of(c));
                return Rectangle{s.x, s.y, s.w, s.h};
            }
            if (c.size() <= 8) return Polygon{c};
        }
    }

    // Round strokes too rough for the first ellipse test, and not matched by an outline of up to
    // eight corners, get a second chance.
    if (round_enough && error < 0.1f) return ellipse_of(b);
    return std::nullopt;
}

}  // namespace quirewell::engine::cmd::ink_shape
