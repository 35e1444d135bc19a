/*
 * Turns a section's page borders into rule items in page coordinates and supplies the thin default
 * line used for column and note separators.
 */
#include "layout/page/borders.hpp"
#include "layout/page/pass_internal.hpp"

namespace quirewell::layout {

doc::props::Border hairline() {
    doc::props::Border b;
    b.style = doc::props::BorderStyle::single;
    b.width = 0.5f;
    return b;
}

std::vector<Placed> page_border_rules(const doc::section::SectionProps& s) {
    std::vector<Placed> out;
    if (!s.pageBorders) return out;
    const auto& b = *s.pageBorders;
    auto inset = [](const std::optional<doc::props::Border>& side) { return side ? side->space : 24.0f; };
    float x0 = inset(b.left), y0 = inset(b.top), x1 = s.pageW - inset(b.right), y1 = s.pageH - inset(b.bottom);
    // A present side with style none or no width draws nothing, yet its space still sets the
    // corner where the neighbouring rules end.
    auto draw = [&](const std::optional<doc::props::Border>& side, float ax, float ay, float bx, float by) {
        if (side && side->style != doc::props::BorderStyle::none && side->width > 0)
            out.push_back(placed::Rule{ax, ay, bx, by, *side});
    };
    draw(b.top, x0, y0, x1, y0);
    draw(b.bottom, x0, y1, x1, y1);
    draw(b.left, x0, y0, x0, y1);
    draw(b.right, x1, y0, x1, y1);
    return out;
}

}  // namespace quirewell::layout
