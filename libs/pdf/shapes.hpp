#pragma once
// Vector shapes for PDF output: the outline of each preset shape, the path of a rectangle, path
// elements added to the writer's path builder, and a shape's shadow and glow drawn as stacks of
// grown or shrunk copies of its outline with falling opacity.
#include <cstdint>
#include <optional>
#include <span>

#include "doc/drawing/shape_kinds.hpp"
#include "doc/forward.hpp"
#include "fonts/path.hpp"
#include "geom/geometry.hpp"
#include "pdf/writer/writer.hpp"

namespace quirewell::pdf {

using Rect = geom::Rect;

// The outline of a preset shape in the rectangle; `corner` is a rounded rectangle's corner size
// in hundred-thousandths of the shorter side. None for an unusable rectangle.
std::optional<writer::Path> shape_path(doc::para::ShapeKind kind, const Rect& r, std::optional<uint32_t> corner);

// A closed rectangle; none when a value is not finite or 1,000,000 or more in size, or w, h ≤ 0.
std::optional<writer::Path> rect_path(const Rect& r);

// Adds the elements (64-bit points) to the builder, narrowing to 32 bits.
void append_path(writer::PathBuilder& b, std::span<const fonts::PathElement> elems);

// Draws the shadow, then the glow, of a shape; leaves the fill and stroke unset.
void shape_effects(writer::Surface& s, doc::para::ShapeKind kind, std::optional<uint32_t> corner, const Rect& r,
                   const doc::effects::ShapeEffects& effects, float stroke_width, bool filled, bool stroked);

// Opacity: clamped to 0 to 1, a value that is not finite counting as 1.
float unit_opacity(float v);

}  // namespace quirewell::pdf
