#pragma once
// Path ops of the metafile canvas and the figures that records draw: ellipses, elliptical
// arcs, rounded rectangles, arcs, chords and pies, and runs of sub-paths.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace quirewell::metafile::geom {

using Pt = std::pair<double, double>;

// One path op; the kinds are in the order of the picture's segments (move, line, cubic, close).
struct Op {
    enum Kind : std::uint8_t { Move, Line, Cubic, Close };
    Kind kind = Move;
    Pt p[3]{};  // move/line: p[0]; cubic: p[0], p[1] controls, p[2] end

    static Op move(Pt p) { return {Move, {p, {}, {}}}; }
    static Op line(Pt p) { return {Line, {p, {}, {}}}; }
    static Op cubic(Pt c1, Pt c2, Pt p) { return {Cubic, {c1, c2, p}}; }
    static Op close() { return {Close, {}}; }
    // The end point of a move, line or cubic.
    Pt end() const { return kind == Cubic ? p[2] : p[0]; }
    friend bool operator==(const Op&, const Op&) = default;
};

// The ellipse inscribed in the box (x0, y0)–(x1, y1): move, a full turn of cubics, close.
std::vector<Op> ellipse(double x0, double y0, double x1, double y1);

// Cubic ops (no move) of the arc of centre c and radii r from `start` sweeping `sweep`
// radians; positive sweeps run from +x towards +y. At most 8 cubics.
std::vector<Op> arc(Pt c, Pt r, double start, double sweep);

// The rectangle with corner ellipses of width w and height h.
std::vector<Op> round_rect(double x0, double y0, double x1, double y1, double w, double h);

enum class ArcKind : std::uint8_t { arc, chord, pie };
// An arc, chord or pie of the ellipse in the box from the direction of `start` to that of
// `end`, counter-clockwise on a y-down device; a full ellipse when the directions coincide.
std::vector<Op> arc_shape(ArcKind kind, double x0, double y0, double x1, double y1, Pt start, Pt end);

// Sub-paths of consecutive runs of the points, `counts` points each.
std::vector<Op> subpaths(std::span<const Pt> points, std::span<const std::uint32_t> counts, bool close);

}  // namespace quirewell::metafile::geom
