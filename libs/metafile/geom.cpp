/*
 * Turns the figures of metafile records into path ops: straight edges, and cubics for curved
 * parts. Ellipses, rounded rectangles, arcs, chords and pies get their curves from one arc
 * routine, which emits no move, so each figure first puts the pen on the arc's start. Boxes may
 * come with their corners in any order. The functions keep no state.
 */
#include "metafile/geom.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quirewell::metafile::geom {
namespace {

constexpr double kPi = std::numbers::pi;

// `more` must be a different vector from `ops`, since inserting a vector's own range into itself
// is undefined.
void append(std::vector<Op>& ops, const std::vector<Op>& more) { ops.insert(ops.end(), more.begin(), more.end()); }

// min that lets a NaN second operand leave the first.
double min_keep(double a, double b) { return std::isnan(b) ? a : std::min(a, b); }

}  // namespace

std::vector<Op> arc(Pt c, Pt r, double start, double sweep) {
    std::vector<Op> out;
    // One piece for each quarter turn begun: a full turn gives 4, a sweep of 2 radians gives 2.
    const double q = std::ceil(std::abs(sweep) / (kPi / 2));
    // NaN and negative counts give one piece, counts past eight (infinite ones too) eight.
    const std::size_t n = q >= 8 ? 8 : q >= 1 ? static_cast<std::size_t>(q) : 1;
    const double d = sweep / double(n);
    // The handle length that makes a cubic follow a circular arc, about 0.5523 for a quarter turn.
    // A negative sweep makes k negative and so turns the handles round.
    const double k = 4.0 / 3.0 * std::tan(d / 4);
    const auto [cx, cy] = c;
    const auto [rx, ry] = r;
    for (std::size_t i = 0; i < n; ++i) {
        const double a0 = start + double(i) * d, a1 = a0 + d;
        const Pt p0{cx + rx * std::cos(a0), cy + ry * std::sin(a0)};
        const Pt p3{cx + rx * std::cos(a1), cy + ry * std::sin(a1)};
        const Pt c1{p0.first + k * (-rx * std::sin(a0)), p0.second + k * (ry * std::cos(a0))};
        const Pt c2{p3.first + k * (rx * std::sin(a1)), p3.second + k * (-ry * std::cos(a1))};
        out.push_back(Op::cubic(c1, c2, p3));
    }
    return out;
}

std::vector<Op> ellipse(double x0, double y0, double x1, double y1) {
    const Pt c{(x0 + x1) / 2, (y0 + y1) / 2};
    const Pt r{std::abs(x1 - x0) / 2, std::abs(y1 - y0) / 2};
    // The arc starts at angle 0, the rightmost point, so the move has to go there.
    std::vector<Op> ops{Op::move({c.first + r.first, c.second})};
    append(ops, arc(c, r, 0, 2 * kPi));
    ops.push_back(Op::close());
    return ops;
}

std::vector<Op> round_rect(double x0, double y0, double x1, double y1, double w, double h) {
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    // w and h are full corner widths, so they are halved, then capped at half the box: w = 40 in a
    // box 30 wide gives rx = 15 and no straight top edge.
    const double rx = min_keep(std::abs(w) / 2, (right - left) / 2);
    const double ry = min_keep(std::abs(h) / 2, (bottom - top) / 2);
    std::vector<Op> ops{Op::move({left + rx, top}), Op::line({right - rx, top})};
    append(ops, arc({right - rx, top + ry}, {rx, ry}, -kPi / 2, kPi / 2));
    ops.push_back(Op::line({right, bottom - ry}));
    append(ops, arc({right - rx, bottom - ry}, {rx, ry}, 0, kPi / 2));
    ops.push_back(Op::line({left + rx, bottom}));
    append(ops, arc({left + rx, bottom - ry}, {rx, ry}, kPi / 2, kPi / 2));
    ops.push_back(Op::line({left, top + ry}));
    append(ops, arc({left + rx, top + ry}, {rx, ry}, kPi, kPi / 2));
    ops.push_back(Op::close());
    return ops;
}

std::vector<Op> arc_shape(ArcKind kind, double x0, double y0, double x1, double y1, Pt s, Pt e) {
    constexpr double kTiny = 2.2250738585072014e-308;
    const Pt c{(x0 + x1) / 2, (y0 + y1) / 2};
    const Pt r{std::abs(x1 - x0) / 2, std::abs(y1 - y0) / 2};
    // A flat box has a zero radius; the tiny floor keeps the divisions below from being 0 / 0,
    // which would give NaN angles.
    const Pt rr{std::max(r.first, kTiny), std::max(r.second, kTiny)};
    const double as = std::atan2((s.second - c.second) / rr.second, (s.first - c.first) / rr.first);
    const double ae = std::atan2((e.second - c.second) / rr.second, (e.first - c.first) / rr.first);
    // Start direction 0 and end direction −π/2 (up, as y grows downwards) give d = π/2 and a sweep
    // of −π/2, from the right over to the top. fmod keeps the sign of its operand, hence the added
    // turn.
    double d = std::fmod(as - ae, 2 * kPi);
    if (d < 0) d += 2 * kPi;
    const double sweep = d < 1e-12 ? -2 * kPi : -d;
    const Pt ps{c.first + r.first * std::cos(as), c.second + r.second * std::sin(as)};
    std::vector<Op> ops;
    if (kind == ArcKind::pie) {
        ops.push_back(Op::move(c));
        ops.push_back(Op::line(ps));
    } else {
        ops.push_back(Op::move(ps));
    }
    append(ops, arc(c, r, as, sweep));
    if (kind == ArcKind::chord) ops.push_back(Op::close());
    if (kind == ArcKind::pie) {
        ops.push_back(Op::line(c));
        ops.push_back(Op::close());
    }
    return ops;
}

std::vector<Op> subpaths(std::span<const Pt> points, std::span<const std::uint32_t> counts, bool close) {
    std::vector<Op> ops;
    std::size_t s = 0;
    for (std::uint32_t count : counts) {
        // A run longer than the points left is cut to them: counts 3 and 5 over 6 points give two
        // runs of 3. Comparing with the remainder avoids overflow in s + count, and a zero count
        // yields no ops.
        const std::size_t e = count > points.size() - std::min(s, points.size()) ? points.size() : s + count;
        if (e > s) {
            ops.push_back(Op::move(points[s]));
            for (std::size_t i = s + 1; i < e; ++i) ops.push_back(Op::line(points[i]));
            if (close) ops.push_back(Op::close());
        }
        s = std::max(s, e);
    }
    return ops;
}

}  // namespace quirewell::metafile::geom
