// Equations in stories: Office Math markup as inline equation objects.
#include "docx/common/omml.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

std::optional<InlineObject> Reader::read_math(const El& el, bool display, std::optional<doc::math::MathJc> jc) {
    auto m = omml::read_omath(el.to_el(), jc.value_or(doc::math::MathJc::centerGroup));
    doc::para::obj::Equation eq;
    eq.display = display;
    if (display)
        eq.linear = doc::math::to_linear(m.nodes);
    else
        doc::math::lin_arg(m.nodes, eq.linear);
    lifted_color = omml::lift_color(m);
    eq.math = std::move(m);
    return InlineObject(std::move(eq));
}

}  // namespace quirewell::docx::read
