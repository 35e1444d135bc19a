#include "engine/cmd/equation/templates.hpp"

#include <string>
#include <variant>
#include <vector>

#include "doc/eq/math_linear.hpp"

namespace quirewell::engine::cmd::equation {

namespace {

using doc::math::LimLoc;

struct OwnedTemplate {
    std::string id, label, linear;
    std::optional<LimLoc> lim;
};

// U+2061 FUNCTION APPLICATION between a function name and its argument.
constexpr std::string_view kApply = "\u2061";

void add_integrals(std::vector<OwnedTemplate>& out) {
    struct Sign {
        std::string_view base, sign, label;
    };
    static constexpr Sign signs[] = {{"", "∫", "Integral"},
                                     {"double", "∬", "Double Integral"},
                                     {"triple", "∭", "Triple Integral"},
                                     {"contour", "∮", "Contour Integral"},
                                     {"surface", "∯", "Surface Integral"},
                                     {"volume", "∰", "Volume Integral"}};
    for (const Sign& s : signs) {
        const std::string b(s.base.empty() ? "" : s.base);
        const std::string sign(s.sign), label(s.label);
        out.push_back({"int." + (b.empty() ? std::string("plain") : b), label, sign + "▒⬚", std::nullopt});
        out.push_back({"int." + (b.empty() ? std::string("limits") : b + "Limits"), label + " with Limits",
                       sign + "_⬚^⬚▒⬚", LimLoc::subSup});
        out.push_back({"int." + (b.empty() ? std::string("stacked") : b + "Stacked"), label + " with Stacked Limits",
                       sign + "_⬚^⬚▒⬚", LimLoc::undOvr});
    }
    out.push_back({"int.dx", "Differential x", "dx", std::nullopt});
    out.push_back({"int.dy", "Differential y", "dy", std::nullopt});
    out.push_back({"int.dtheta", "Differential theta", "dθ", std::nullopt});
}

void add_large_operators(std::vector<OwnedTemplate>& out) {
    struct Op {
        std::string_view base, sign, label;
        std::string_view variants;  // P plain, L Limits, S Scripts, W Lower, B Sub
    };
    static constexpr Op ops[] = {
        {"sum", "∑", "Summation", "PLSWB"},
        {"prod", "∏", "Product", "PLSW"},
        {"coprod", "∐", "Coproduct", "PLSW"},
        {"union", "⋃", "Union", "PLSW"},
        {"intersection", "⋂", "Intersection", "PLSW"},
        {"or", "⋁", "Logical OR", "PL"},
        {"and", "⋀", "Logical AND", "PL"},
        {"oplus", "⨁", "Circled Plus", "P"},
        {"otimes", "⨂", "Circled Times", "P"},
        {"odot", "⨀", "Circled Dot", "P"},
        {"uplus", "⨄", "Union with Plus", "P"},
        {"sqcup", "⨆", "Square Union", "P"},
    };
    for (const Op& o : ops) {
        const std::string id = "nary." + std::string(o.base), sign(o.sign), label(o.label);
        for (char v : o.variants) switch (v) {
            case 'P':
                out.push_back({id, label, sign + "▒⬚", std::nullopt});
                break;
            case 'L':
                out.push_back({id + "Limits", label + " with Limits", sign + "_⬚^⬚▒⬚", LimLoc::undOvr});
                break;
            case 'S':
                out.push_back(
                    {id + "Scripts", label + " with Subscript-Superscript Limits", sign + "_⬚^⬚▒⬚", LimLoc::subSup});
                break;
            case 'W':
                out.push_back({id + "Lower", label + " with Lower Limit", sign + "_⬚▒⬚", LimLoc::undOvr});
                break;
            default:
                out.push_back({id + "Sub", label + " with Subscript Limit", sign + "_⬚▒⬚", LimLoc::subSup});
                break;
            }
    }
    out.push_back({"nary.binomial", "Summation over binomials", "∑_k▒〖(n¦k)〗", LimLoc::undOvr});
    out.push_back({"nary.sum0n", "Summation from 0 to n", "∑_(i=0)^n▒⬚", LimLoc::undOvr});
    out.push_back({"nary.double", "Double summation", "∑_(0≤i≤m,0<j<n)▒P(i,j)", LimLoc::undOvr});
    out.push_back({"nary.prodA", "Product of A", "∏_(k=1)^n▒A_k", LimLoc::undOvr});
    out.push_back({"nary.unionXY", "Union of intersections", "⋃_(n=1)^m▒〖(X_n∩Y_n)〗", LimLoc::undOvr});
}

void add_functions(std::vector<OwnedTemplate>& out) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {{"sin", "Sine"},    {"cos", "Cosine"},
                                                                              {"tan", "Tangent"}, {"csc", "Cosecant"},
                                                                              {"sec", "Secant"},  {"cot", "Cotangent"}};
    const std::string apply(kApply);
    for (const auto& [n, w] : names)
        out.push_back(
            {"fn." + std::string(n), std::string(w) + " Function", std::string(n) + apply + "⬚", std::nullopt});
    for (const auto& [n, w] : names)
        out.push_back({"fn.a" + std::string(n), "Inverse " + std::string(w) + " Function",
                       std::string(n) + "^(−1)" + apply + "⬚", std::nullopt});
    for (const auto& [n, w] : names)
        out.push_back({"fn." + std::string(n) + "h", "Hyperbolic " + std::string(w) + " Function",
                       std::string(n) + "h" + apply + "⬚", std::nullopt});
    for (const auto& [n, w] : names)
        out.push_back({"fn.a" + std::string(n) + "h", "Inverse Hyperbolic " + std::string(w) + " Function",
                       std::string(n) + "h^(−1)" + apply + "⬚", std::nullopt});
    out.push_back({"fn.sintheta", "Sine theta", "sin" + apply + "θ", std::nullopt});
    out.push_back({"fn.cos2x", "Cosine 2x", "cos" + apply + "2x", std::nullopt});
    out.push_back(
        {"fn.tanIdentity", "Tangent formula", "tan" + apply + "θ=sin" + apply + "θ/cos" + apply + "θ", std::nullopt});
}

void add_matrices(std::vector<OwnedTemplate>& out) {
    static constexpr std::pair<int, int> sizes[] = {{1, 2}, {2, 1}, {1, 3}, {3, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}};
    for (auto [r, c] : sizes) {
        std::string text = "■(";
        for (int i = 0; i < r; ++i) {
            if (i) text += "@";
            for (int j = 0; j < c; ++j) text += j ? "&⬚" : "⬚";
        }
        text += ")";
        const std::string rc = std::to_string(r) + "x" + std::to_string(c);
        out.push_back({"mat." + rc, std::to_string(r) + "×" + std::to_string(c) + " Empty Matrix", text, std::nullopt});
    }
}

// Templates without a limit placement, as (id, label, linear text).
struct Plain {
    std::string_view id, label, linear;
};

void add_plain(std::vector<OwnedTemplate>& out, std::initializer_list<Plain> list) {
    for (const Plain& p : list)
        out.push_back({std::string(p.id), std::string(p.label), std::string(p.linear), std::nullopt});
}

std::vector<OwnedTemplate> build_templates() {
    std::vector<OwnedTemplate> out;
    add_plain(out, {{"frac.stacked", "Stacked Fraction", "⬚/⬚"},
                    {"frac.skewed", "Skewed Fraction", "⬚⁄⬚"},
                    {"frac.linear", "Linear Fraction", "⬚∕⬚"},
                    {"frac.nobar", "Stacked, no bar", "⬚¦⬚"},
                    {"frac.dydx", "Differential", "dy/dx"},
                    {"frac.DyDx", "Change in y over change in x", "Δy/Δx"},
                    {"frac.partial", "Partial Differential", "∂y/∂x"},
                    {"frac.delta", "Small change", "δy/δx"},
                    {"frac.pi2", "Pi Over 2", "π/2"},
                    {"frac.half", "One half", "1/2"},
                    {"script.sup", "Superscript", "⬚^⬚"},
                    {"script.sub", "Subscript", "⬚_⬚"},
                    {"script.subsup", "Subscript-Superscript", "⬚_⬚^⬚"},
                    {"script.pre", "Left Subscript-Superscript", "_⬚^⬚▒⬚"},
                    {"script.xy2", "Subscript-Superscript", "x_y^2"},
                    {"script.eiwt", "Exponential", "e^(−iωt)"},
                    {"script.x2", "Square", "x^2"},
                    {"script.pre1n", "Left Subscript-Superscript", "_1^n▒Y"},
                    {"rad.sqrt", "Square Root", "√⬚"},
                    {"rad.nth", "Radical with Degree", "√(⬚&⬚)"},
                    {"rad.sqrt2", "Square Root with Degree", "√(2&⬚)"},
                    {"rad.cbrt", "Cube Root", "√(3&⬚)"},
                    {"rad.quadratic", "Quadratic Root", "(−b±√(b^2−4ac))/2a"},
                    {"rad.hyp", "Hypotenuse", "√(a^2+b^2)"}});
    add_integrals(out);
    add_large_operators(out);
    add_plain(out, {{"brk.paren", "Parentheses", "(⬚)"},
                    {"brk.square", "Brackets", "[⬚]"},
                    {"brk.brace", "Braces", "{⬚}"},
                    {"brk.angle", "Angle Brackets", "⟨⬚⟩"},
                    {"brk.floor", "Floor", "⌊⬚⌋"},
                    {"brk.ceil", "Ceiling", "⌈⬚⌉"},
                    {"brk.abs", "Vertical Bars", "|⬚|"},
                    {"brk.norm", "Double Vertical Bars", "‖⬚‖"},
                    {"brk.dbl", "Double Square Brackets", "⟦⬚⟧"},
                    {"brk.leftSquare", "Left Bracket Twice", "├[⬚[┤"},
                    {"brk.rightSquare", "Right Bracket Twice", "├]⬚]┤"},
                    {"brk.outward", "Outward Brackets", "├]⬚[┤"},
                    {"brk.parenSep", "Parentheses with Separator", "(⬚│⬚)"},
                    {"brk.braceSep", "Braces with Separator", "{⬚│⬚}"},
                    {"brk.angleSep", "Angle Brackets with Separator", "⟨⬚│⬚⟩"},
                    {"brk.angleSep2", "Angle Brackets with Two Separators", "⟨⬚│⬚│⬚⟩"},
                    {"brk.leftParen", "Single Left Parenthesis", "(⬚┤"},
                    {"brk.rightParen", "Single Right Parenthesis", "├⬚)"},
                    {"brk.leftSquareOnly", "Single Left Bracket", "[⬚┤"},
                    {"brk.rightSquareOnly", "Single Right Bracket", "├⬚]"},
                    {"brk.leftBrace", "Single Left Brace", "{⬚┤"},
                    {"brk.rightBrace", "Single Right Brace", "├⬚}"},
                    {"brk.leftBar", "Single Left Bar", "├|⬚┤"},
                    {"brk.leftAngle", "Single Left Angle", "⟨⬚┤"},
                    {"brk.cases2", "Cases (Two Conditions)", "{█(⬚@⬚)┤"},
                    {"brk.cases3", "Cases (Three Conditions)", "{█(⬚@⬚@⬚)┤"},
                    {"brk.stack2", "Stack Object", "█(⬚@⬚)"},
                    {"brk.stack3", "Stack Object (Three)", "█(⬚@⬚@⬚)"},
                    {"brk.binom", "Binomial Coefficient", "(⬚¦⬚)"},
                    {"brk.binomAngle", "Binomial Coefficient with Angle Brackets", "⟨⬚¦⬚⟩"},
                    {"brk.casesAbs", "Absolute value cases", "f(x)={█(−x,&x<0@x,&x≥0)┤"},
                    {"brk.nk", "Binomial Coefficient", "(n¦k)"},
                    {"brk.nk2", "Binomial Coefficient (angle)", "⟨n¦k⟩"}});
    add_functions(out);
    add_plain(out, {{"acc.dot", "Dot", "⬚\u0307"},
                    {"acc.ddot", "Double Dot", "⬚\u0308"},
                    {"acc.dddot", "Triple Dot", "⬚\u20DB"},
                    {"acc.hat", "Hat", "⬚\u0302"},
                    {"acc.check", "Check", "⬚\u030C"},
                    {"acc.acute", "Acute", "⬚\u0301"},
                    {"acc.grave", "Grave", "⬚\u0300"},
                    {"acc.breve", "Breve", "⬚\u0306"},
                    {"acc.tilde", "Tilde", "⬚\u0303"},
                    {"acc.bar", "Bar", "⬚\u0305"},
                    {"acc.dbar", "Double Bar", "⬚\u033F"},
                    {"acc.overbrace", "Overbrace", "⏞⬚"},
                    {"acc.underbrace", "Underbrace", "⏟⬚"},
                    {"acc.braceAbove", "Grouping Character Above", "⏞(⬚)┴⬚"},
                    {"acc.braceBelow", "Grouping Character Below", "⏟(⬚)┬⬚"},
                    {"acc.leftArrow", "Leftwards Arrow Above", "⬚\u20D6"},
                    {"acc.rightArrow", "Rightwards Arrow Above", "⬚\u20D7"},
                    {"acc.bothArrow", "Left Right Arrow Above", "⬚\u20E1"},
                    {"acc.leftHarpoon", "Leftwards Harpoon Above", "⬚\u20D0"},
                    {"acc.rightHarpoon", "Rightwards Harpoon Above", "⬚\u20D1"},
                    {"acc.boxed", "Boxed Formula", "▭(⬚)"},
                    {"acc.boxedPythagoras", "Boxed Formula (example)", "▭(a^2=b^2+c^2)"},
                    {"acc.overbar", "Overbar", "¯(⬚)"},
                    {"acc.underbar", "Underbar", "▁(⬚)"},
                    {"acc.vecA", "Vector A", "A\u20D7"},
                    {"acc.vecAB", "Vector AB", "(AB)\u20E1"},
                    {"acc.xbar", "x bar", "x\u0305"},
                    {"acc.notAxorB", "A xor B", "¯(A⊕B)"},
                    {"lim.logBase", "Logarithm with Base", "log_⬚\u2061⬚"},
                    {"lim.log", "Logarithm", "log\u2061⬚"},
                    {"lim.lim", "Limit", "lim┬⬚\u2061⬚"},
                    {"lim.min", "Minimum", "min┬⬚\u2061⬚"},
                    {"lim.max", "Maximum", "max┬⬚\u2061⬚"},
                    {"lim.ln", "Natural Logarithm", "ln\u2061⬚"},
                    {"lim.e", "Limit Example", "lim┬(n→∞)\u2061〖(1+1/n)^n〗"},
                    {"lim.maxExample", "Maximum Example", "max┬(0≤x≤1)\u2061〖xe^(−x^2)〗"},
                    {"op.colonEq", "Colon Equal", "≔"},
                    {"op.eqeq", "Equal Equal", "=="},
                    {"op.plusEq", "Plus Equal", "+="},
                    {"op.minusEq", "Minus Equal", "−="},
                    {"op.defEq", "Equal by Definition", "≝"},
                    {"op.measured", "Measured By", "≞"},
                    {"op.delta", "Delta Equal To", "≜"},
                    {"op.leftArrowBelow", "Left Arrow with Text Below", "⟵┬⬚"},
                    {"op.rightArrowBelow", "Right Arrow with Text Below", "⟶┬⬚"},
                    {"op.leftArrowAbove", "Left Arrow with Text Above", "⟵┴⬚"},
                    {"op.rightArrowAbove", "Right Arrow with Text Above", "⟶┴⬚"},
                    {"op.LeftArrowBelow", "Double Left Arrow with Text Below", "⟸┬⬚"},
                    {"op.RightArrowBelow", "Double Right Arrow with Text Below", "⟹┬⬚"},
                    {"op.LeftArrowAbove", "Double Left Arrow with Text Above", "⟸┴⬚"},
                    {"op.RightArrowAbove", "Double Right Arrow with Text Above", "⟹┴⬚"},
                    {"op.bothArrowBelow", "Left Right Arrow with Text Below", "⟷┬⬚"},
                    {"op.bothArrowAbove", "Left Right Arrow with Text Above", "⟷┴⬚"},
                    {"op.BothArrowBelow", "Double Left Right Arrow with Text Below", "⟺┬⬚"},
                    {"op.BothArrowAbove", "Double Left Right Arrow with Text Above", "⟺┴⬚"},
                    {"op.colonEqAbove", "Text over Colon Equal", "≔┴⬚"},
                    {"op.eqAbove", "Text over Equal", "=┴⬚"},
                    {"op.yields", "Yields", "⟶┴(yields)"},
                    {"op.deltaArrow", "Delta over arrow", "⟶┴∆"}});
    add_matrices(out);
    add_plain(out, {{"mat.cdots", "Midline Dots", "⋯"},
                    {"mat.ldots", "Baseline Dots", "…"},
                    {"mat.vdots", "Vertical Dots", "⋮"},
                    {"mat.ddots", "Diagonal Dots", "⋱"},
                    {"mat.adots", "Up Diagonal Dots", "⋰"},
                    {"mat.id2", "2×2 Identity Matrix", "■(1&0@0&1)"},
                    {"mat.id2zeros", "2×2 Identity Matrix (sparse)", "■(1&⬚@⬚&1)"},
                    {"mat.id3", "3×3 Identity Matrix", "■(1&0&0@0&1&0@0&0&1)"},
                    {"mat.id3zeros", "3×3 Identity Matrix (sparse)", "■(1&⬚&⬚@⬚&1&⬚@⬚&⬚&1)"},
                    {"mat.paren", "2×2 Matrix in Parentheses", "(■(⬚&⬚@⬚&⬚))"},
                    {"mat.square", "2×2 Matrix in Brackets", "[■(⬚&⬚@⬚&⬚)]"},
                    {"mat.det", "2×2 Determinant", "|■(⬚&⬚@⬚&⬚)|"},
                    {"mat.norm", "2×2 Matrix in Double Bars", "‖■(⬚&⬚@⬚&⬚)‖"},
                    {"mat.sparse", "n×n Matrix", "(■(a_11&⋯&a_(1n)@⋮&⋱&⋮@a_(m1)&⋯&a_(mn)))"},
                    {"mat.identityN", "n×n Identity Matrix", "[■(1&0&⋯&0@0&1&⋯&0@⋮&⋮&⋱&⋮@0&0&⋯&1)]"}});
    return out;
}

const std::vector<Template>& all_templates() {
    static const std::vector<OwnedTemplate> owned = build_templates();
    static const std::vector<Template> views = [] {
        std::vector<Template> v;
        v.reserve(owned.size());
        for (const OwnedTemplate& t : owned) v.push_back({{t.id, t.label, t.linear}, t.lim});
        return v;
    }();
    return views;
}

}  // namespace

const Template* template_(std::string_view id) {
    for (const Template& t : all_templates())
        if (t.id == id) return &t;
    return nullptr;
}

const TemplateText* template_text(std::string_view id) { return template_(id); }

doc::math::Row template_nodes(const Template& t) {
    doc::math::Row nodes = doc::math_linear::parse(t.linear);
    if (t.lim)
        for (doc::math::MNode& n : nodes)
            if (auto* nary = std::get_if<doc::math::Nary>(&n.v)) nary->lim_loc = t.lim;
    return nodes;
}

}  // namespace quirewell::engine::cmd::equation
