// LaTeX math source: reading it into trees, writing trees, and the round trip of the two.
#include <gtest/gtest.h>

#include "doc/eq/math.hpp"
#include "doc/eq/math_latex.hpp"
#include "math_test_trees.hpp"

namespace quirewell::doc::math {
namespace {

using math_latex::parse_latex;
using math_latex::to_latex;
using test::dump;

using test::run;
MNode styled(const char* t, MSty sty) {
    MRun r(t);
    r.sty = sty;
    return MNode{r};
}

struct Case {
    const char* source;
    const char* tree;
};

TEST(MathLatexReader, ReadsTheGrammar) {
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"x^2_1", "subsup('x','1','2')"},
        {"x_1^2", "subsup('x','1','2')"},
        {"x^2^3", "sup(sup('x',,'2'),,'3')"},
        {"x_1_2", "sub(sub('x','1',),'2',)"},
        {"^2", "sup(,,'2')"},
        // An empty group before a script mark is the script's empty base: the mark never reaches
        // back to what stands before the group.
        {"{}_{n}^{m}C", "subsup(,'n','m') 'C'"},
        {"a+{}_{n}^{m}C", "'a+' subsup(,'n','m') 'C'"},
        {"a+{}^{2}", "'a+' sup(,,'2')"},
        {"a{}b", "'ab'"},
        {"x^", "sup('x',,)"},
        {"x^}", "sup('x',,)"},
        {"{x", "'x'"},
        {"x}", "'x'"},
        {"\\right)", "')'"},
        {"\\end{foo}", "'foo'"},
        {"a & b", "'a&b'"},
        {"a \\\\ b", "'ab'"},
        {"a#b", "eqarr('a#b')"},
        {"\\text{a#b}", "'a#b'!"},
        {"\\sum x + y", "nary\u2211--(,,'x') '+y'"},
        {"\\sum \\frac{a}{b} = c", "nary\u2211--(,,frac('a','b')) '=c'"},
    };
    for (const Case& c : cases) EXPECT_EQ(dump(parse_latex(c.source)), c.tree) << c.source;
}

TEST(MathLatexReader, ReadsTheVocabulary) {
    const Case cases[] = {
        {"\\frac12", "frac('1','2')"},
        {"\\frac{a}", "frac('a',)"},
        {"\\sqrt[3]{x}", "rad*('3','x')"},
        {"\\sqrt{x}", "rad(,'x')"},
        {"\\sqrt[]{x}", "rad(,'x')"},
        {"\\sum_{i=1}^{n} i^2 = S", "nary\u2211('i=1','n',sup('i',,'2')) '=S'"},
        {"\\int\\limits_0^1 x\\,dx", "nary\u222B('0','1','x\u2009dx')"},
        {"\\sin x", "func('sin'!,'x')"},
        {"\\sin", "'sin'!"},
        {"\\sin^2 x", "func(sup('sin'!,,'2'),'x')"},
        {"\\lim_{x\\to 0} f", "func(limlow('lim'!,'x\u21920'),'f')"},
        {"\\sin{xy}^2", "func('sin'!,sup(delim--('xy'),,'2'))"},
        {"\\operatorname{Tr} A", "func('Tr'!,'A')"},
        {"\\left( a \\middle| b \\right.", "delim(-('a','b')"},
        {"\\left\\langle x \\right\\rangle", "delim\u27E8\u27E9('x')"},
        {"\\left\\lvert x \\right|", "delim-|('x')"},
        {"\\begin{pmatrix} a & b \\\\ c & d \\\\ \\end{pmatrix}", "delim()(matrix('a','b';'c','d'))"},
        {"\\begin{cases} x & y \\\\ z \\end{cases}", "delim{-(eqarr('x&y','z'))"},
        {"\\begin{aligned} a &= b \\end{aligned}", "eqarr('a&=b')"},
        {"\\text{a  b}", "'a b'!"},
        {"\\text{\\alpha}", "'\u03B1'!"},
        {"\\text{\\ }", "'  '!"},
        {"\\mathbf{x+y}", "'x+y'"},
        {"\\overbrace{a+b}^{n}", "limupp(group\u23DE^('a+b'),'n')"},
        {"\\underbrace{a}_{k}", "limlow(group\u23DF_('a'),'k')"},
        {"\\foo", "'\\foo'"},
        {"\\(", "'\\('"},
        {"\\#1", "eqarr('#' '1')"},
        {"\\big(", "'('"},
        {"\\big.", ""},
        {"\\binom{n}{k}", "delim()(frac~('n','k'))"},
        // The general fraction, as the writer gives a fraction without a bar: a zero rule
        // thickness draws none, delimiters enclose it.
        {"\\genfrac{}{}{0pt}{}{a}{b}", "frac~('a','b')"},
        {"\\genfrac{(}{)}{0pt}{}{n}{k}", "delim()(frac~('n','k'))"},
        {"\\genfrac{}{}{}{}{a}{b}", "frac('a','b')"},
        {"\\genfrac{[}{.}{1pt}{0}{a}{b}", "delim[-(frac('a','b'))"},
        {"\\hat{x}+\\vec v", "acc\u0302('x') '+' acc\u20D7('v')"},
        {"\\boxed{x}\\phantom{y}", "border('x') phant('y')"},
        {"\\overset{a}{b}", "limupp('b','a')"},
    };
    for (const Case& c : cases) EXPECT_EQ(dump(parse_latex(c.source)), c.tree) << c.source;

    Row bold = parse_latex("\\mathbf{x+y}");
    ASSERT_EQ(bold.size(), 1u);
    EXPECT_EQ(std::get<MRun>(bold[0].v).sty, MSty::bold);
    Row mixed = parse_latex("\\mathrm{\\mathcal{A}}");
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(std::get<MRun>(mixed[0].v).sty, MSty::plain);
    EXPECT_EQ(std::get<MRun>(mixed[0].v).scr, MScr::script);
    Row limits = parse_latex("\\int\\nolimits_0^1 x");
    EXPECT_EQ(std::get<Nary>(limits[0].v).lim_loc, LimLoc::subSup);
    EXPECT_EQ(std::get<Nary>(parse_latex("\\int\\limits_0^1 x")[0].v).lim_loc, LimLoc::undOvr);
    Row lit = parse_latex("\\#1");
    EXPECT_TRUE(std::get<MRun>(std::get<EqArr>(lit[0].v).rows[0][0].v).lit);
}

// Optional arguments, raw text arguments, delimiters and text mode at their edges.
TEST(MathLatexReader, ReadsArgumentsAtTheirEdges) {
    const Case cases[] = {
        // A bracket inside braces does not close the optional argument; without a closing
        // bracket it takes everything to the end.
        {"\\sqrt[{]}]{x}", "rad*(']','x')"},
        {"\\sqrt[n x", "rad*('nx',)"},
        {"\\sqrt[a]b", "rad*('a','b')"},
        // Raw text: commands without letters give their name, "\ " two spaces, an empty group
        // after a letter command is dropped, and nested braces are kept.
        {"\\operatorname{a\\,b} x", "func('a,b'!,'x')"},
        {"\\text{x\\alpha{}y}", "'x\u03B1y'!"},
        {"\\text{a{b}c}", "'a{b}c'!"},
        {"\\text{p^q_r&s}", "'p^q_r&s'!"},
        {"\\operatorname x", "'x'!"},
        // White space between a text command and its brace still enters text mode; a text
        // command inside text mode enters nothing more and is read as its name.
        {"\\text {a  b}", "'a b'!"},
        {"\\mbox{a \\text{b  c} d}", "'a text{b c} d'!"},
        {"x \\textit{a   b}", "'x' 'a b'"},
        // Delimiters: a dot is none, \{ \} and \| name their characters, and a
        // closing token where a delimiter should be gives none.
        {"\\left\\{ x \\right\\}", "delim{}('x')"},
        {"\\left\\| x \\right.", "delim\u2016-('x')"},
        {"\\left. x \\right]", "delim-]('x')"},
        {"\\left\\foo x \\right)", "delim-)('x')"},
    };
    for (const Case& c : cases) EXPECT_EQ(dump(parse_latex(c.source)), c.tree) << c.source;
    const Row italic = parse_latex("\\textit{a b}");
    ASSERT_EQ(italic.size(), 1u);
    EXPECT_TRUE(std::get<MRun>(italic[0].v).nor);
    EXPECT_EQ(std::get<MRun>(italic[0].v).sty, MSty::italic);
}

TEST(MathLatexReader, StopsAtTheLimits) {
    std::string nested31 = std::string(31, '{') + "x" + std::string(31, '}');
    EXPECT_EQ(dump(parse_latex(nested31)), "'x'");
    std::string nested32 = std::string(32, '{') + "x" + std::string(32, '}');
    EXPECT_EQ(dump(parse_latex(nested32)), "");
    std::string long_source(20'001, 'x');
    Row row = parse_latex(long_source);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(std::get<MRun>(row[0].v).text.size(), 20'000u);
    for (const char* unit : {"\\frac{", "\\sqrt[", "x^{", "\\left(", "\\begin{matrix}", "\\sum_", "\\sin", "{"}) {
        std::string text;
        while (text.size() < 19'000) text += unit;
        (void)parse_latex(text);
    }
    EXPECT_EQ(dump(parse_latex("\\begin{matrix} \\left( a \\end{matrix}")), "matrix(delim(-('a') 'matrix')");
}

TEST(MathLatexWriter, WritesRunsAndStructures) {
    MRun normal("a_b#c");
    normal.nor = true;
    MRun slash("a\\b");
    slash.nor = true;
    Nary integral;
    integral.chr = U'\u222B';
    integral.lim_loc = LimLoc::subSup;
    Nary sum;
    sum.chr = U'\u2211';
    sum.lim_loc = LimLoc::subSup;
    Delim paren;
    paren.beg = U'(';
    paren.end = U')';
    paren.elems = {{run("x")}};
    Delim none;
    none.elems = {{run("x")}};
    Delim two = paren;
    two.sep = U';';
    two.elems = {{run("a")}, {run("b")}};
    struct WriteCase {
        Row row;
        const char* latex;
    } cases[] = {
        {{}, ""},
        {{styled("sin", MSty::plain)}, "\\sin"},
        {{run("x")}, "x"},
        {{styled("2", MSty::plain)}, "2"},
        {{styled("d", MSty::plain)}, "\\mathrm{d}"},
        {{styled("sin", MSty::plain), run("x")}, "\\sin x"},
        {{run("\u03B1+1")}, "\\alpha +1"},
        {{run("\u2264")}, "\\le"},
        {{run("\u221A")}, "\u221A"},
        {{run("a\u2009b\u251Cc")}, "a\u2009b\u251Cc"},
        {{run("a_b#c")}, "a\\_b\\#c"},
        {{run("a\\b")}, "a\\backslash b"},
        {{MNode{normal}}, "\\text{a\\_b\\#c}"},
        {{MNode{slash}}, "\\text{a\\backslash{}b}"},
        {{MNode{Frac{FracKind::bar, {run("1")}, {run("2")}}}}, "\\frac{1}{2}"},
        {{MNode{Frac{FracKind::linear, {run("1")}, {run("2")}}}}, "{1}/{2}"},
        {{MNode{Script{ScriptKind::subSup, {run("x")}, {run("1")}, {run("2")}}}}, "{x}_{1}^{2}"},
        {{MNode{Rad{{run("3")}, true, {run("x")}}}}, "\\sqrt{x}"},
        {{MNode{Rad{{}, false, {run("x")}}}}, "\\sqrt{x}"},
        {{MNode{integral}}, "\\int {}"},
        {{MNode{sum}}, "\\sum\\nolimits {}"},
        {{MNode{paren}}, "\\left(x\\right)"},
        {{MNode{none}}, "\\left.x\\right."},
        {{MNode{two}}, "\\left(a\\middle|b\\right)"},
        {{MNode{EqArr{{{run("a#1")}}}}}, "a\\#1"},
        {{MNode{EqArr{{{run("a&b")}, {run("c")}}}}}, "\\begin{aligned}a&b\\\\c\\end{aligned}"},
        {{MNode{Matrix{{{{run("a")}, {run("b")}}, {{run("c")}, {run("d")}}}, {}}}},
         "\\begin{matrix}a&b\\\\c&d\\end{matrix}"},
        {{MNode{Lim{false, {styled("lim", MSty::plain)}, {run("x")}}}}, "\\lim _{x}"},
        {{MNode{Lim{false, {styled("foo", MSty::plain)}, {run("x")}}}}, "\\underset{x}{\\mathrm{foo}}"},
        {{MNode{GroupChr{U'\u23DC', true, {run("x")}}}}, "\\overbrace{x}"},
        {{MNode{Acc{U'\u030A', {run("x")}}}}, "\\vec{x}"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_latex(c.row), c.latex) << dump(c.row);
}

// A limit over a group character writes the group's argument as one of its own: at the deepest
// level written, the argument is still there; one level deeper, only its braces are.
TEST(MathLatexWriter, ALimitOverAGroupCharacterKeepsItsArgumentToTheDeepestLevel) {
    for (const auto& [wraps, latex] : {std::pair{62, "\\overbrace{x}^{y}"}, std::pair{63, "\\overbrace{x}^{y}"},
                                       std::pair{64, "\\overbrace{}^{}"}}) {
        Row row{MNode{Lim{true, {MNode{GroupChr{U'\u23DE', true, {run("x")}}}}, {run("y")}}}};
        for (int i = 0; i < wraps; ++i) row = Row{MNode{Boxed{std::move(row)}}};
        EXPECT_EQ(to_latex(row), std::string(wraps, '{') + latex + std::string(wraps, '}')) << wraps;
    }
}

// Sources in the writer's own form read back and write out unchanged.
TEST(MathLatex, RoundTripsSourceThroughTheTree) {
    const char* sources[] = {
        "\\frac{a}{b}",
        "{x}_{1}^{2}",
        "{x}^{2}+{y}^{2}={z}^{2}",
        "\\sqrt[3]{x}",
        "\\sqrt{x+1}",
        "\\sum_{i=1}^{n} {i}",
        "\\int\\limits_{0}^{1} {x}",
        "\\left(a\\middle|b\\right)",
        "\\left[x\\right)",
        "\\left\\langle x\\right\\rangle ",
        "\\sin {x}",
        "\\lim _{n\\rightarrow \\infty }{{a}_{n}}",
        "\\hat{x}",
        "\\overline{x}",
        "\\underline{x}",
        "\\boxed{x}",
        "\\overbrace{a+b}",
        "\\overbrace{a+b}^{n}",
        "\\underset{x}{y}",
        "\\begin{matrix}a&b\\\\c&d\\end{matrix}",
        "\\begin{aligned}a&=b\\\\c&=d\\end{aligned}",
        "\\text{if }x\\ge 0",
        "\\mathbf{v}\\cdot \\mathbf{w}",
        "\\mathbb{R}",
        "\\alpha \\beta \\gamma",
        "E=m{c}^{2}",
        "a+{}_{n}^{m}C",
        "\\genfrac{}{}{0pt}{}{a}{b}",
        "\\left(\\genfrac{}{}{0pt}{}{n}{k}\\right)",
        "a\u2009b\u2005c",
        "\u251Cx\u3016",
    };
    for (const char* s : sources) {
        std::string back = to_latex(parse_latex(s));
        std::string want = s;
        while (!want.empty() && want.back() == ' ') want.pop_back();
        EXPECT_EQ(back, want) << dump(parse_latex(s));
    }
}

}  // namespace
}  // namespace quirewell::doc::math
