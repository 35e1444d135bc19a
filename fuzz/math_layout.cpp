// Equation layout over any equation the linear reader makes of the input: the first byte picks
// display or inline, numbered or not, and the width; whatever the tree, the layout ends with
// finite extents, every item and caret slot at finite coordinates, and a hit test that answers.
// Seeds: the linear texts of the linear reader's seeds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doc/eq/math_linear.hpp"
#include "layout/math/math_layout.hpp"

namespace fuzz_math_layout {

namespace {

using namespace quirewell;

void check_finite(float v) {
    if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 14) return 0;
    const std::uint8_t mode = data[0];
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    doc::math::Math m;
    m.nodes = doc::math_linear::parse(text);
    doc::resolve::ResolvedChar rc;
    rc.size = 4 + (mode & 0x0F);
    doc::math::MathProps props;
    props.brkBin = static_cast<doc::math::BrkBin>((mode >> 4) % 3);
    const float width = (mode & 0x40) ? 30.0f : 400.0f;
    std::uint32_t counter = 0;
    auto ml = layout::math::layout_equation(m, text, rc, (mode & 0x80) != 0, width, props, counter);
    check_finite(ml.width), check_finite(ml.ascent), check_finite(ml.descent);
    auto item = [](const layout::math::MItem& it, auto& self) -> void {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, layout::math::Glyphs>) {
                    for (const auto& g : x.glyphs) check_finite(g.x), check_finite(g.y);
                } else if constexpr (std::is_same_v<T, layout::math::Rect>) {
                    check_finite(x.x), check_finite(x.y), check_finite(x.w), check_finite(x.h);
                } else if constexpr (std::is_same_v<T, layout::math::ScreenOnly>) {
                    if (x.item) self(*x.item, self);
                } else {
                    check_finite(x.x0), check_finite(x.y0), check_finite(x.x1), check_finite(x.y1);
                }
            },
            it);
    };
    for (const auto& it : ml.items) item(it, item);
    for (const auto& s : ml.slots) check_finite(s.x), check_finite(s.y), check_finite(s.a), check_finite(s.d);
    if (!ml.slots.empty() && !ml.hit(ml.width / 2, 0)) std::abort();
    return 0;
}

}  // namespace fuzz_math_layout
