// Equations in stories: Office Math markup as inline equation objects.
#include "docx/common/omml.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

std::optional<InlineObject> Reader::read_math(const El& el, bool display, std::optional<doc::math::MathJc> jc) {
    auto m = math::read_omath(el.to_el(), jc.value_or(doc::math::MathJc::centerGroup));
    doc::para::obj::Equation eq;
    eq.display = display;
    if (display)
        eq.linear = doc::math::to_linear(m.nodes);
    else
        doc::math::lin_arg(m.nodes, eq.linear);
    lifted_color = math::lift_color(m);
    eq.math = std::move(m);
    return InlineObject(std::move(eq));
}

doc::math::MathJc math::para_jc(const El& omath_para) {
    const El* pr = omath_para.child("m:oMathParaPr");
    const El* jc = pr ? pr->child("m:jc") : nullptr;
    auto v = jc ? jc->attr("m:val") : std::nullopt;
    if (v == std::optional<std::string_view>("center")) return doc::math::MathJc::center;
    if (v == std::optional<std::string_view>("left")) return doc::math::MathJc::left;
    if (v == std::optional<std::string_view>("right")) return doc::math::MathJc::right;
    return doc::math::MathJc::centerGroup;
}

}  // namespace quirewell::docx::read
