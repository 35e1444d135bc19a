#pragma once
// Equations in paragraph text. Until the equation typesetter exists an equation is one box
// sized from its linear text, shown in the math font at the run's size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/eq/math.hpp"
#include "doc/eq/math_pos.hpp"
#include "doc/styles/resolve.hpp"

namespace quirewell::layout::math {

struct MathLayout {
    float width = 0;
    float ascent = 0;
    float descent = 0;
    std::size_t stops = 0;  // the top row's nodes: caret stops 0..stops

    // The editing slot nearest to a point (x from the left edge, y up from the baseline). While
    // an equation is one box, its slot is the top row, the stop taken in proportion to x.
    std::optional<doc::math_edit::MathPos> hit(float x, float y) const;
    bool operator==(const MathLayout&) const = default;
};

// Lays out an equation: its tree and linear text, the run's properties, whether it is a
// display equation, the available width, the document's math settings and the number of
// numbered equations before the paragraph.
MathLayout layout_equation(const doc::math::Math& tree, std::string_view linear, const doc::resolve::ResolvedChar& rc,
                           bool display, float width, const doc::math::MathProps& props, std::uint32_t eq_base);

}  // namespace quirewell::layout::math
