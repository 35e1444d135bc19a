#pragma once
// Equations in paragraph text. Until the equation typesetter exists an equation is one box
// sized from its linear text, shown in the math font at the run's size.
#include <cstdint>
#include <string_view>

#include "doc/eq/math.hpp"
#include "doc/styles/resolve.hpp"

namespace quirewell::layout::math {

struct MathLayout {
    float width = 0;
    float ascent = 0;
    float descent = 0;
    bool operator==(const MathLayout&) const = default;
};

// Lays out an equation: its tree and linear text, the run's properties, whether it is a
// display equation, the available width, the document's math settings and the number of
// numbered equations before the paragraph.
MathLayout layout_equation(const doc::math::Math& tree, std::string_view linear, const doc::resolve::ResolvedChar& rc,
                           bool display, float width, const doc::math::MathProps& props, std::uint32_t eq_base);

}  // namespace quirewell::layout::math
