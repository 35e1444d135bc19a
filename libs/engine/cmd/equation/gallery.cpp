#include "engine/cmd/equation/gallery.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

namespace quirewell::engine::cmd::equation {

const std::vector<Gallery>& structure_galleries() {
    static const std::vector<Gallery> galleries = {
        {"fraction",
         "Fraction",
         {{"Fraction", {"frac.stacked", "frac.skewed", "frac.linear", "frac.nobar"}},
          {"Common Fractions", {"frac.dydx", "frac.DyDx", "frac.partial", "frac.delta", "frac.pi2", "frac.half"}}}},
        {"script",
         "Script",
         {{"Subscripts and Superscripts", {"script.sup", "script.sub", "script.subsup", "script.pre"}},
          {"Common Subscripts and Superscripts", {"script.xy2", "script.eiwt", "script.x2", "script.pre1n"}}}},
        {"radical",
         "Radical",
         {{"Radicals", {"rad.sqrt", "rad.nth", "rad.sqrt2", "rad.cbrt"}},
          {"Common Radicals", {"rad.quadratic", "rad.hyp"}}}},
        {"integral",
         "Integral",
         {{"Integrals",
           {"int.plain", "int.limits", "int.stacked", "int.double", "int.doubleLimits", "int.doubleStacked",
            "int.triple", "int.tripleLimits", "int.tripleStacked"}},
          {"Contour Integrals",
           {"int.contour", "int.contourLimits", "int.contourStacked", "int.surface", "int.surfaceLimits",
            "int.surfaceStacked", "int.volume", "int.volumeLimits", "int.volumeStacked"}},
          {"Differentials", {"int.dx", "int.dy", "int.dtheta"}}}},
        {"largeOperator",
         "Large\nOperator",
         {{"Summations", {"nary.sum", "nary.sumLimits", "nary.sumScripts", "nary.sumLower", "nary.sumSub"}},
          {"Products and Coproducts",
           {"nary.prod", "nary.prodLimits", "nary.prodScripts", "nary.prodLower", "nary.coprod", "nary.coprodLimits",
            "nary.coprodScripts", "nary.coprodLower"}},
          {"Unions and Intersections",
           {"nary.union", "nary.unionLimits", "nary.unionScripts", "nary.unionLower", "nary.intersection",
            "nary.intersectionLimits", "nary.intersectionScripts", "nary.intersectionLower"}},
          {"Other Large Operators",
           {"nary.or", "nary.orLimits", "nary.and", "nary.andLimits", "nary.oplus", "nary.otimes", "nary.odot",
            "nary.uplus", "nary.sqcup"}},
          {"Common Large Operators", {"nary.binomial", "nary.sum0n", "nary.double", "nary.prodA", "nary.unionXY"}}}},
        {"bracket",
         "Bracket",
         {{"Brackets",
           {"brk.paren", "brk.square", "brk.brace", "brk.angle", "brk.floor", "brk.ceil", "brk.abs", "brk.norm",
            "brk.dbl", "brk.leftSquare", "brk.rightSquare", "brk.outward"}},
          {"Brackets with Separators", {"brk.parenSep", "brk.braceSep", "brk.angleSep", "brk.angleSep2"}},
          {"Single Brackets",
           {"brk.leftParen", "brk.rightParen", "brk.leftSquareOnly", "brk.rightSquareOnly", "brk.leftBrace",
            "brk.rightBrace", "brk.leftBar", "brk.leftAngle"}},
          {"Cases and Stacks", {"brk.cases2", "brk.cases3", "brk.stack2", "brk.stack3", "brk.binom", "brk.binomAngle"}},
          {"Common Brackets", {"brk.casesAbs", "brk.nk", "brk.nk2"}}}},
        {"function",
         "Function",
         {{"Trigonometric Functions", {"fn.sin", "fn.cos", "fn.tan", "fn.csc", "fn.sec", "fn.cot"}},
          {"Inverse Functions", {"fn.asin", "fn.acos", "fn.atan", "fn.acsc", "fn.asec", "fn.acot"}},
          {"Hyperbolic Functions", {"fn.sinh", "fn.cosh", "fn.tanh", "fn.csch", "fn.sech", "fn.coth"}},
          {"Inverse Hyperbolic Functions", {"fn.asinh", "fn.acosh", "fn.atanh", "fn.acsch", "fn.asech", "fn.acoth"}},
          {"Common Functions", {"fn.sintheta", "fn.cos2x", "fn.tanIdentity"}}}},
        {"accent",
         "Accent",
         {{"Accents", {"acc.dot",       "acc.ddot",       "acc.dddot",      "acc.hat",         "acc.check",
                       "acc.acute",     "acc.grave",      "acc.breve",      "acc.tilde",       "acc.bar",
                       "acc.dbar",      "acc.overbrace",  "acc.underbrace", "acc.braceAbove",  "acc.braceBelow",
                       "acc.leftArrow", "acc.rightArrow", "acc.bothArrow",  "acc.leftHarpoon", "acc.rightHarpoon"}},
          {"Boxed Formulas", {"acc.boxed", "acc.boxedPythagoras"}},
          {"Overbars and Underbars", {"acc.overbar", "acc.underbar"}},
          {"Common Accent Objects", {"acc.vecA", "acc.vecAB", "acc.xbar", "acc.notAxorB"}}}},
        {"limitLog",
         "Limit and\nLog",
         {{"Functions", {"lim.logBase", "lim.log", "lim.lim", "lim.min", "lim.max", "lim.ln"}},
          {"Common Functions", {"lim.e", "lim.maxExample"}}}},
        {"operator",
         "Operator",
         {{"Common Operators",
           {"op.colonEq", "op.eqeq", "op.plusEq", "op.minusEq", "op.defEq", "op.measured", "op.delta"}},
          {"Operator Structures",
           {"op.leftArrowBelow", "op.rightArrowBelow", "op.leftArrowAbove", "op.rightArrowAbove", "op.LeftArrowBelow",
            "op.RightArrowBelow", "op.LeftArrowAbove", "op.RightArrowAbove", "op.bothArrowBelow", "op.bothArrowAbove",
            "op.BothArrowBelow", "op.BothArrowAbove", "op.colonEqAbove", "op.eqAbove"}},
          {"Common Operator Structures", {"op.yields", "op.deltaArrow"}}}},
        {"matrix",
         "Matrix",
         {{"Empty Matrices", {"mat.1x2", "mat.2x1", "mat.1x3", "mat.3x1", "mat.2x2", "mat.2x3", "mat.3x2", "mat.3x3"}},
          {"Dots", {"mat.cdots", "mat.ldots", "mat.vdots", "mat.ddots", "mat.adots"}},
          {"Identity Matrices", {"mat.id2", "mat.id2zeros", "mat.id3", "mat.id3zeros"}},
          {"Matrices with Brackets", {"mat.paren", "mat.square", "mat.det", "mat.norm"}},
          {"Sparse Matrices", {"mat.sparse", "mat.identityN"}}}},
    };
    return galleries;
}

const std::vector<SymbolSet>& symbol_sets() {
    static const std::vector<SymbolSet> sets = {
        {"Basic Math", "±∞=≠~×÷!∝<≪>≫≤≥∓≅≈≡∀∁∂√∛∜∪∩∅%°℉℃∆∇∃∄∈∋←↑→↓↔∴+−¬αβγδεϵθϑμπρστφωω∗∙⋮⋯⋰⋱ℵℶ∎"},
        {"Greek Letters", "αβγδεϵζηθϑικλμνξοπϖρϱσςτυφϕχψωΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"},
        {"Letter-Like Symbols", "∀∁ℂ∂ðℇϝℱℊℋℌℍℎℏıℑȷℒℓℕ℘ℙℚℛℜℝℤ℧Åℬℭℰℯℳℴℵℶℷℸⅅⅆⅇⅈⅉ"},
        {"Operators",
         "+−÷×±∓∝∕∗∘∙√∛∜∩∪⊎⊓⊔∧∨⊕⊖⊗⊘⊙⊚⊛⊞⊟⊠⊡⋄⋅⋆⋉⋊∔∸∖≀=≠<>≤≥≮≰≯≱≡∼≃≈≅≢≄≉≇∝≪≫∈∋∉⊂⊃⊆⊇≺≻≼≽⊏⊐⊑⊒∥⊥⊢⊣⋈≍∴∵∷≐≑≒≓≔≕≖≗≜≝≞≟∑∫∬∭∮∯∰∏∐⋂⋃⋀⋁⨀⨁⨂⨄⨆"},
        {"Arrows", "←→↑↓↔↕⇐⇒⇑⇓⇔⇕⟵⟶⟷⟸⟹⟺↦⟼↩↪↼↽⇀⇁↿↾⇃⇂⇋⇌⇄⇆⇇⇉⇈⇊↖↗↘↙↶↷↺↻⊸↜↝↞↠↢↣↫↬↭⇚⇛↰↱⇝"},
        {"Negated Relations", "≠≮≯≰≱≢≁≄≉≇≭≨≩⊀⊁⋠⋡∉∌⊄⊅⊈⊉⊊⊋⋢⋣⋦⋧⋨⋩⋪⋫⋬⋭∤∦⊬⊭⊮⊯∄"},
        {"Scripts",
         "𝒜ℬ𝒞𝒟ℰℱ𝒢ℋℐ𝒥𝒦ℒℳ𝒩𝒪𝒫𝒬ℛ𝒮𝒯𝒰𝒱𝒲𝒳𝒴𝒵𝒶𝒷𝒸𝒹ℯ𝒻ℊ𝒽𝒾𝒿𝓀𝓁𝓂𝓃ℴ𝓅𝓆𝓇𝓈𝓉𝓊𝓋𝓌𝓍𝓎𝓏𝔄𝔅ℭ𝔇𝔈𝔉𝔊ℌℑ𝔍𝔎𝔏𝔐𝔑𝔒𝔓𝔔ℜ𝔖𝔗𝔘𝔙𝔚𝔛𝔜ℨ𝔸𝔹ℂ𝔻𝔼𝔽𝔾ℍ𝕀𝕁𝕂𝕃𝕄ℕ𝕆ℙℚℝ𝕊𝕋𝕌𝕍𝕎𝕏𝕐ℤ"},
        {"Geometry", "∟∠∡∢⊾⊿⋕⊥∤∥∦∶∷∴∵∎△▭▱○◊□◇⊡⊙"},
    };
    return sets;
}

const std::array<math_gallery::Template, 14> BUILTIN_EQUATIONS = {{
    {"pythagoras", "Sides of a right triangle", "a^2+b^2=c^2", std::nullopt},
    {"area", "Circle area from its radius", "A=πr^2", std::nullopt},
    {"quadratic", "Roots of ax²+bx+c", "x=(−b±√(b^2−4ac))/2a", std::nullopt},
    {"binomial", "Binomial expansion of (x+a)ⁿ", "(x+a)^n=∑_(k=0)^n▒〖(n¦k) x^k a^(n−k)〗", std::nullopt},
    {"expansion", "Power series of (1+x)ⁿ", "(1+x)^n=1+nx/1!+(n(n−1)x^2)/2!+⋯", std::nullopt},
    {"euler", "Euler's identity", "e^(iπ)+1=0", std::nullopt},
    {"derivative", "Derivative as a limit", "f'(x)=lim┬(h→0)\u2061〖(f(x+h)−f(x))/h〗", std::nullopt},
    {"taylor", "Exponential series", "e^x=1+x/1!+x^2/2!+x^3/3!+⋯,  −∞<x<∞", std::nullopt},
    {"gaussian", "Integral of e^(−x²)", "∫_(−∞)^∞▒e^(−x^2) dx=√π", std::nullopt},
    {"fourier", "Sine and cosine series of f(x)",
     "f(x)=a_0+∑_(n=1)^∞▒〖(a_n cos\u2061〖nπx/L〗+b_n sin\u2061〖nπx/L〗)〗", std::nullopt},
    {"trig1", "Sum or difference of sines", "sin\u2061α±sin\u2061β=2 sin\u2061〖1/2(α±β)〗 cos\u2061〖1/2(α∓β)〗",
     std::nullopt},
    {"trig2", "Sum of cosines", "cos\u2061α+cos\u2061β=2 cos\u2061〖1/2(α+β)〗 cos\u2061〖1/2(α−β)〗", std::nullopt},
    {"normal", "Normal probability density", "f(x)=1/(σ√(2π)) e^(−(x−μ)^2/(2σ^2))", std::nullopt},
    {"bayes", "Bayes' rule", "P(A|B)=(P(B|A)P(A))/P(B)", std::nullopt},
}};

namespace {
nlohmann::json template_json(const math_gallery::Template& t) {
    return {{"id", t.id}, {"label", t.label}, {"linear", t.linear}};
}
}  // namespace

nlohmann::json gallery_listing() {
    nlohmann::json structures = nlohmann::json::array();
    for (const auto& g : structure_galleries()) {
        std::string label(g.label);
        std::replace(label.begin(), label.end(), '\n', ' ');
        nlohmann::json sections = nlohmann::json::array();
        for (const auto& s : g.sections) {
            nlohmann::json templates = nlohmann::json::array();
            for (auto id : s.templates) {
                const math_gallery::Template* t = math_gallery::template_(id);
                templates.push_back(t ? template_json(*t)
                                      : template_json(math_gallery::Template{id, "", "", std::nullopt}));
            }
            sections.push_back({{"name", s.name}, {"templates", std::move(templates)}});
        }
        structures.push_back({{"id", g.id}, {"label", label}, {"sections", std::move(sections)}});
    }
    nlohmann::json symbols = nlohmann::json::array();
    for (const auto& s : symbol_sets()) symbols.push_back({{"name", s.name}, {"chars", s.chars}});
    nlohmann::json builtins = nlohmann::json::array();
    for (const auto& t : BUILTIN_EQUATIONS) builtins.push_back(template_json(t));
    return {{"structures", std::move(structures)}, {"symbols", std::move(symbols)}, {"builtins", std::move(builtins)}};
}

}  // namespace quirewell::engine::cmd::equation
