#pragma once
// Gradient fills of drawn shapes: colour stops along a line at an angle, or spreading outward
// from a focus rectangle in a circle, a rectangle or the shape's own outline.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/keywords.hpp"
#include "doc/props/color.hpp"

namespace quirewell::doc::fill {

// How the colours spread: along a line, or outward from the focus rectangle to the edges of a
// circle, a rectangle or the shape's outline.
enum class GradientPath : std::uint8_t { linear, circle, rect, shape };

struct GradientStop {
    float pos = 0;       // percent along the gradient, 0 to 100
    props::Rgb color{};  // the stop's drawing colour, theme colours and their modifiers applied
    float alpha = 1;     // opacity, 0 to 1
    bool operator==(const GradientStop&) const = default;
};

struct Gradient {
    static constexpr std::size_t kMaxStops = 10;

    std::vector<GradientStop> stops;  // in position order
    GradientPath path = GradientPath::linear;
    // Linear: degrees clockwise from the +x axis (y downward) along which the colours change;
    // absent when the fill gives no direction, which draws as 90 (top to bottom).
    std::optional<float> angle;
    bool scaled = false;  // linear: the angle is taken in the box squashed to a square
    // Circle, rect and shape: the focus rectangle as insets from the left, top, right and bottom
    // edges of the box, in percent of its width or height; 50 on every side is the centre.
    std::array<float, 4> focus{50, 50, 50, 50};
    bool rotWithShape = true;  // the fill turns with the shape
    // The rectangle the gradient spans, as insets from the left, top, right and bottom edges of
    // the box in percent of its width or height (negative reaches beyond the box); the focus is
    // taken in it. Absent: the box itself.
    std::optional<std::array<float, 4>> tile;

    // The direction a linear gradient is drawn in, degrees in [0, 360).
    float drawn_angle() const;
    // The fill with every value in range: at most the first ten stops, positions clamped to
    // 0-100 and sorted (equal positions keep their order), opacities to 0-1, the angle reduced
    // into [0, 360), the focus insets to 0-100, the tile insets to -1000-100 (none when they
    // leave it no width or height); nothing when no stop is left.
    std::optional<Gradient> sanitized() const;

    bool operator==(const Gradient&) const = default;
};

}  // namespace quirewell::doc::fill

namespace quirewell::doc {
template <>
struct Keywords<fill::GradientPath> {
    static constexpr std::array<std::string_view, 4> names{"linear", "circle", "rect", "shape"};
};
}  // namespace quirewell::doc
