#pragma once
// Steps the shape effects share with the other drawing records of the library: clamping a value
// and putting a shadow or a glow in range. Internal to the library.
#include <optional>

#include "doc/drawing/effects.hpp"

namespace quirewell::doc::effects {

// Clamps v to [lo, hi]; d when v is not finite.
float clamp_or(float v, float lo, float hi, float d);
// The shadow record with every value in range (the rule `ShapeEffects::sanitized` applies).
Shadow sanitized_shadow(const Shadow& s);
// The glow in range, or nothing when it has no size.
std::optional<Glow> sanitized_glow(const Glow& g);

}  // namespace quirewell::doc::effects
