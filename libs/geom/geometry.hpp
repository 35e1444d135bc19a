#pragma once
// Points, rectangles and rotations. Lengths are points (1/72 inch) as 32-bit floats; y grows
// downward and angles turn clockwise from the positive x axis.
#include <array>

namespace quirewell::geom {

struct Point {
    float x = 0;
    float y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// An axis-aligned rectangle: (x, y) is the corner with the smallest coordinates.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    friend bool operator==(const Rect&, const Rect&) = default;

    // Whether (px, py) lies inside, edges included.
    bool contains(float px, float py) const { return x <= px && px <= x + w && y <= py && py <= y + h; }

    // Grown by `m` on every side (a negative margin shrinks it, never below zero size); every
    // non-finite result becomes 0.
    Rect expand(float m) const;
};

// Rotation and flips of an object.
struct Spin {
    float deg = 0;  // degrees in [0, 360)
    bool flip_h = false;
    bool flip_v = false;

    Spin() = default;
    // The angle is reduced to [0, 360); a non-finite angle becomes 0.
    Spin(float deg, bool flip_h = false, bool flip_v = false);

    friend bool operator==(const Spin&, const Spin&) = default;

    // True when the object is neither rotated nor flipped.
    bool is_identity() const;

    // The affine transform {a, b, c, d, e, f} that mirrors and then rotates about (cx, cy),
    // mapping (x, y) to (a·x + c·y + e, b·x + d·y + f).
    std::array<float, 6> matrix(float cx, float cy) const;
};

}  // namespace quirewell::geom
