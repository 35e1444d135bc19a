#pragma once
// The outline of a preset shape kind in a rectangle (x0, y0, x1, y1), page points, y down.
// Free-form shapes and connectors arrive as paths of their own; here they get the simple
// fallback geometry (a rectangle, or a line from corner to corner).
#include <array>
#include <cstdint>
#include <optional>

#include "doc/drawing/shape_kinds.hpp"
#include "fonts/path.hpp"

namespace quirewell::render {

// `adj`: the rounded rectangle's corner adjustment in 1/100,000 of its smaller side.
fonts::GlyphPath shape_path(doc::para::ShapeKind kind, const std::array<double, 4>& rect,
                            std::optional<std::uint32_t> adj);

}  // namespace quirewell::render
