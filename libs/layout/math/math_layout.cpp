#include "layout/math/math_layout.hpp"

#include <algorithm>
#include <cmath>

#include "base/utf8.hpp"
#include "layout/para/face.hpp"

namespace quirewell::layout::math {

MathLayout layout_equation(const doc::math::Math&, std::string_view linear, const doc::resolve::ResolvedChar& rc,
                           bool, float, const doc::math::MathProps&, std::uint32_t) {
    float size = std::isfinite(rc.size) ? std::clamp(rc.size, 1.0f, 1638.0f) : 12.0f;
    auto r = fontsvc::resolve("Cambria Math", false, false);
    double k = size / std::max(r.face.upem, 1.0);
    double w = 0;
    for (const auto& g : fontsvc::shape(r.face, linear, {}, [](char32_t c) { return c; }, std::nullopt, ""))
        w += g.x_advance * k;
    auto [asc, desc] = fontsvc::line_metrics(r.face);
    return MathLayout{static_cast<float>(w), static_cast<float>(asc * k), static_cast<float>(desc * k)};
}

}  // namespace quirewell::layout::math
