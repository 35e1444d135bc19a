#include "layout/math/math_layout.hpp"

#include <algorithm>
#include <cmath>

#include "base/utf8.hpp"
#include "layout/para/face.hpp"

namespace quirewell::layout::math {

std::optional<doc::math_edit::MathPos> MathLayout::hit(float x, float) const {
    doc::math_edit::MathPos pos;
    if (stops > 0 && width > 0 && std::isfinite(x)) {
        float f = std::clamp(x / width, 0.0f, 1.0f);
        pos.off = std::min(stops, std::size_t(std::lround(f * float(stops))));
    }
    return pos;
}

MathLayout layout_equation(const doc::math::Math& tree, std::string_view linear, const doc::resolve::ResolvedChar& rc,
                           bool, float, const doc::math::MathProps&, std::uint32_t) {
    float size = std::isfinite(rc.size) ? std::clamp(rc.size, 1.0f, 1638.0f) : 12.0f;
    auto r = fontsvc::resolve("Cambria Math", false, false);
    double k = size / std::max(r.face.upem, 1.0);
    double w = 0;
    for (const auto& g : fontsvc::shape(
             r.face, linear, {}, [](char32_t c) { return c; }, std::nullopt, ""))
        w += g.x_advance * k;
    auto [asc, desc] = fontsvc::line_metrics(r.face);
    return MathLayout{static_cast<float>(w), static_cast<float>(asc * k), static_cast<float>(desc * k),
                      tree.nodes.size()};
}

}  // namespace quirewell::layout::math
