#pragma once
// The transform from page points to pixels (or from one drawing space to another) that the
// rendering entry points and the painter take.
#include <optional>

namespace quirewell::render {

// x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Affine operator*(const Affine& o) const;  // this after o: (this · o)(p) = this(o(p))
    bool finite() const;
    double det() const { return a * d - b * c; }
    std::optional<Affine> inverse() const;
    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
};

}  // namespace quirewell::render
