#pragma once
// Shape effects: outer shadow, glow and soft edge, with the clamping every consumer applies,
// the room the effects take beyond a shape's box, and the bands that draw a fading edge.
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/props/color.hpp"

namespace quirewell::doc::effects {

struct Shadow {
    props::Rgb color{0, 0, 0};
    float transparency = 60;  // percent
    float blur = 4;           // pt
    float distance = 3;       // pt
    float angle = 45;         // degrees, clockwise from +x with y downward
    bool rotWithShape = false;

    // Displacement (dx, dy) in points.
    std::pair<float, float> offset() const;
    // A named preset ("offsetBottomRight", "offsetTop", ...), or nothing.
    static std::optional<Shadow> preset(std::string_view name);

    bool operator==(const Shadow&) const = default;
};

struct Glow {
    props::Rgb color = props::Rgb::from_u32(0x156082);
    float size = 5;           // pt beyond the outline
    float transparency = 60;  // percent

    bool operator==(const Glow&) const = default;
};

struct ShapeEffects {
    std::optional<Shadow> shadow;
    std::optional<Glow> glow;
    std::optional<float> softEdge;  // pt

    // Every value brought into range; effects that would draw nothing removed.
    ShapeEffects sanitized() const;
    // How far the effects reach beyond the box: left, top, right, bottom, rounded to 0.01 pt.
    std::array<float, 4> extent() const;

    bool operator==(const ShapeEffects&) const = default;
};

struct Band {
    float offset;  // pt from the outline, positive outward
    float alpha;   // 0 to 1
    bool operator==(const Band&) const = default;
};

// The stacked bands that draw a fade from `outer` (transparent) to `inner` (opacity), outermost first.
std::vector<Band> bands(float inner, float outer, float opacity);

}  // namespace quirewell::doc::effects
