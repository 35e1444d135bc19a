/*
 * Grows rectangles and turns an object's rotation and flips into an affine matrix, with non-finite
 * angles, centres and rectangle results replaced by 0 so that they do not spread.
 */
#include "geom/geometry.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"

namespace quirewell::geom {

Rect Rect::expand(float m) const {
    return Rect{
        base::finite_or_zero(x - m),
        base::finite_or_zero(y - m),
        base::finite_or_zero(std::max(w + 2 * m, 0.0f)),
        base::finite_or_zero(std::max(h + 2 * m, 0.0f)),
    };
}

namespace {

// `deg` reduced to [0, 360); 0 for a non-finite angle.
float normalize_degrees(float deg) {
    if (!std::isfinite(deg)) return 0;
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder raised by 360 can round up to 360 itself.
    if (!(r < 360.0f)) r = 0;
    return r;
}

}  // namespace

Spin::Spin(float deg, bool flip_h, bool flip_v) : deg(normalize_degrees(deg)), flip_h(flip_h), flip_v(flip_v) {}

// `deg` is a public field that can be assigned past the constructor, so it is reduced again here:
// 720 counts as unrotated.
bool Spin::is_identity() const {
    const float r = normalize_degrees(deg);
    const bool rotated = r > 0 && r < 360;
    return !rotated && !flip_h && !flip_v;
}

std::array<float, 6> Spin::matrix(float cx, float cy) const {
    const float theta = normalize_degrees(deg) * 0.017453292f;
    const float sx = flip_h ? -1.0f : 1.0f;
    const float sy = flip_v ? -1.0f : 1.0f;
    const float cos_t = std::cos(theta);
    const float sin_t = std::sin(theta);
    const float a = sx * cos_t;
    const float b = sx * sin_t;
    const float c = -sy * sin_t;
    const float d = sy * cos_t;
    cx = base::finite_or_zero(cx);
    cy = base::finite_or_zero(cy);
    // The last two terms keep the centre fixed: 90 degrees about (10, 0) gives roughly {0, 1, -1,
    // 0, 10, -10}, which maps (10, 0) to itself.
    return {a, b, c, d, cx - (a * cx + c * cy), cy - (b * cx + d * cy)};
}

}  // namespace quirewell::geom
