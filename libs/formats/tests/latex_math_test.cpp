// LaTeX math to the linear equation text and back.
#include <gtest/gtest.h>

#include <string>

#include "formats/latex/latex.hpp"
#include "formats/latex/reader.hpp"

namespace quirewell::formats::latex {
namespace {

// Serves both directions: for the reading test "in" is LaTeX and "out" is linear text, for the
// writing test it is the other way round.
struct Case {
    const char* in;
    const char* out;
};

TEST(LatexMath, ReadsStructures) {
    // Parentheses mark a part that is not a single unit: 10 stays bare in 10/(ab), while ab gets a
    // pair, and so does an empty numerator. A stray closing brace ends the reading, so "a } b"
    // gives just "a".
    const Case cases[] = {
        {"\\frac{a+b}{2}", "(a+b)/2"},
        {"\\frac12", "1/2"},
        {"\\frac{}{x}", "()/x"},
        {"\\dfrac{10}{ab}", "10/(ab)"},
        {"x^{10}", "x^10"},
        {"x^{ab}", "x^(ab)"},
        {"x_\\alpha", "x_\u03B1"},
        {"e^{-x^2}", "e^(-x^2)"},
        {"\\sqrt[3]{x}", "\u221A(3&x)"},
        {"\\sqrt {x}", "\u221A(x)"},
        {"\\sqrt x", "\u221A(x)"},
        {"\\left( x \\right.", "( x"},
        {"\\left[ x \\right]", "[ x ]"},
        {"\\sin x", "sin x"},
        {"\\foo", "\\foo"},
        {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "a b c d"},
        {"\\begin{aligned}[t] x \\end{aligned}", "x"},
        {"\\binom{n}{k}", "(n\u00A6k)"},
        {"\\hat{x}", "x\u0302"},
        {"\\bar{xy}", "(xy)\u00AF"},
        {"\\vec v", "v\u20D7"},
        {"\\text{if } x", "if x"},
        {"\\mathbb R", "R"},
        {"\\displaystyle x", "x"},
        {"a } b", "a"},
        {"a % note\n+ b", "a + b"},
        {"a % the rest", "a"},
        {"a\\,b\\!c\\quad d", "a bc d"},
        {"\\{ x \\} \\% \\$", "{ x } % $"},
        {"a \\leq b \\le c \\neq d", "a \u2264 b \u2264 c \u2260 d"},
        {"\\cdot \\circ", "\u22C5 \u2218"},
        {"\\label{eq:1} x \\tag{2} \\nonumber", "x"},
        {"x \\", "x"},
        {"", ""},
        {"\\left. \\right.", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(latex_to_linear(c.in), c.out) << c.in;
}

TEST(LatexMath, WritesStructures) {
    // A slash becomes \frac only with parentheses on both sides, so (a)/b stays as it is. A
    // backslash before an unknown name is written as \backslash, while \alpha, \sin and \mathbb
    // pass through. The literal with \x01 is split in two because the hex escape would otherwise
    // take the b as another digit.
    const Case cases[] = {
        {"(a+b)/(c)", "\\frac{a+b}{c}"},
        {"(a)/b", "(a)/b"},
        {"((a)/(b))/(c)", "\\frac{\\frac{a}{b}}{c}"},
        {"x^(2n)", "x^{2n}"},
        {"x_(i+1)^2", "x_{i+1}^2"},
        {"x^^2", "x^{}^2"},
        {"\u221A(3&x)", "\\sqrt[3]{x}"},
        {"\u221A(x+1)", "\\sqrt{x+1}"},
        {"\u221Ax", "\\surd x"},
        {"\u03B1x", "\\alpha x"},
        {"\u03B12", "\\alpha2"},
        {"\u00B7", "\\cdot"},
        {"\u22C5", "\\cdot"},
        {"\u00B0", "\\circ"},
        {"50%", "50\\%"},
        {"{a} # $ &", "\\{a\\} \\# \\$ \\&"},
        {"a~b", "a\\sim b"},
        {"\\foo", "\\backslash foo"},
        {"\\alpha", "\\alpha"},
        {"\\sin x", "\\sin x"},
        {"\\mathbb R", "\\mathbb R"},
        {"\\ x", "\\backslash  x"},
        {"a\x01"
         "b",
         "ab"},
        {"  x  ", "x"},
        {"(a", "(a"},
    };
    for (const auto& c : cases) EXPECT_EQ(linear_to_latex_at(c.in, 0), c.out) << c.in;
}

TEST(LatexMath, WhatIsWrittenReadsBack) {
    // For example x^(ab) goes out as x^{ab}, and reading puts the parentheses back because two
    // letters are not a single unit.
    for (const char* linear : {"(a+b)/2", "x^(ab)", "\u221A(3&x)", "\u03B1+\u03B2=\u03B3", "sin x", "x_i^2"})
        EXPECT_EQ(latex_to_linear(linear_to_latex_at(linear, 0)), linear) << linear;
}

TEST(LatexMath, DeepNestingStops) {
    // Reading must get through 100,000 nested braces and still return the x inside them.
    std::string braces(100000, '{');
    EXPECT_EQ(latex_to_linear(braces + "x" + std::string(100000, '}')), "x");
    std::string fracs;
    for (int i = 0; i < 2000; ++i) fracs += "\\frac{";
    // These fractions are never closed. The check is that reading returns without an exception,
    // whatever the text.
    EXPECT_NO_THROW((void)latex_to_linear(fracs));

    std::string parens;
    for (int i = 0; i < 2000; ++i) parens += "x^(";
    parens += "y";
    for (int i = 0; i < 2000; ++i) parens += ")";
    // The second argument is the depth to start from, so the last checks can begin next to the
    // limit of 32 without building long input.
    const std::string out = linear_to_latex_at(parens, 0);
    EXPECT_TRUE(out.starts_with("x^{x^{")) << out.substr(0, 40);
    // Past the limit the rest is plain text with nothing active left in it.
    EXPECT_EQ(out.find("{y"), std::string::npos);
    // At the limit itself a part is escaped, not converted.
    EXPECT_EQ(linear_to_latex_at("a&{b}", 32), "ab");
    // A part one level below is escaped and trimmed like any converted part.
    EXPECT_EQ(linear_to_latex_at("x^( y )", 31), "x^{y}");
    // From 30 the exponent is at level 31 and is still converted; the result equals the escaped
    // one.
    EXPECT_EQ(linear_to_latex_at("x^( y )", 30), "x^{y}");
}

TEST(LatexMath, SymbolsAndBrackets) {
    EXPECT_EQ(math_symbol("alpha"), U'\u03B1');
    EXPECT_EQ(math_symbol("cdot"), U'\u22C5');
    EXPECT_EQ(math_symbol("degree"), U'\u00B0');
    EXPECT_EQ(math_symbol("lbrace"), U'{');
    // A function name is no symbol: \sin reads as the plain word.
    EXPECT_FALSE(math_symbol("sin"));
    EXPECT_FALSE(math_symbol("Alpha"));

    // There is one entry per character: for a matched opener the index of its partner, otherwise
    // nothing. In "(()" the bracket at 0 stays open and the one at 1 pairs with 2.
    const auto c = closers(U"(()", U'(', U')');
    ASSERT_EQ(c.size(), 3u);
    EXPECT_FALSE(c[0]);
    EXPECT_EQ(c[1], 2u);
    EXPECT_FALSE(c[2]);
    // With the same character as opener and closer no pair is formed.
    const auto q = closers(U"$a$", U'$', U'$');
    EXPECT_FALSE(q[0]);
    EXPECT_FALSE(q[2]);
}

}  // namespace
}  // namespace quirewell::formats::latex
