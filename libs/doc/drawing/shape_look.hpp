#pragma once
// The drawing settings of a shape that most shapes leave at their defaults — effects, the extra
// settings (drawing id, glue, arrowheads, corner, warp, rule width) and a gradient fill — as a
// placed shape holds them, through one shared record (placed::Shape::look).
#include <optional>

#include "base/shared.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/shape_extra.hpp"

namespace quirewell::doc::para {

struct ShapeLook {
    effects::ShapeEffects effects;
    ShapeExtra extra;
    std::optional<base::Shared<fill::Gradient>> gradient;  // painted in place of the shape's fill

    bool is_default() const { return effects.is_empty() && extra.is_empty() && !gradient; }
    bool operator==(const ShapeLook&) const = default;
};

}  // namespace quirewell::doc::para
