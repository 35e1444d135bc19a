// Equations written as presentation MathML: each structure's markup, runs split into numbers,
// identifiers and operators, the linear-text annotation, and our HTML of equations read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "doc/eq/math_linear.hpp"
#include "formats/html/html.hpp"
#include "formats/html/mathml.hpp"
#include "formats/html/reader.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats::mathml::write_test {
namespace {

namespace dm = doc::math;
using dm::MNode;
using dm::MRun;
using dm::Row;

// The text goes into a single run with no parsing, so "a&=b" stays four characters and "x+1"
// three; the split into numbers, identifiers and operators seen below is the writer's work.
Row row(std::string text) { return Row{MNode{MRun{std::move(text)}}}; }

// Appends at depth 0 with nothing around the list, so the expected strings show just what the
// nodes themselves give. With amp false an ampersand is an ordinary operator; with amp true it
// marks an alignment point and is left out.
std::string markup(const Row& nodes, bool amp = false) {
    std::string out;
    arg(nodes, out, 0, amp);
    return out;
}

std::string markup(MNode node) { return markup(Row{std::move(node)}); }

// A null sty leaves the run's style unset, which is not the same as italic or plain: the writer
// then goes by the alphabet in scr alone.
MRun styled(std::string text, std::optional<dm::MSty> sty, dm::MScr scr = dm::MScr::roman) {
    MRun r{std::move(text)};
    r.sty = sty;
    r.scr = scr;
    return r;
}

TEST(MathmlWrite, WholeElement) {
    const std::string ns = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"";
    // Empty input still gives a whole math element with an empty row, but no annotation, since
    // there is no text to carry.
    EXPECT_EQ(linear_to_mathml("", false), ns + "><semantics><mrow></mrow></semantics></math>");
    EXPECT_EQ(linear_to_mathml("x+1", true),
              ns + " display=\"block\"><semantics><mrow><mi>x</mi><mo>+</mo><mn>1</mn></mrow>"
                   "<annotation encoding=\"application/x-unicodemath\">x+1</annotation></semantics></math>");
    // The annotation carries the text as given, escaped; without one it is rebuilt from the nodes.
    EXPECT_EQ(linear_to_mathml("a<b", false),
              ns + "><semantics><mrow><mi>a</mi><mo>&lt;</mo><mi>b</mi></mrow>"
                   "<annotation encoding=\"application/x-unicodemath\">a&lt;b</annotation></semantics></math>");
    EXPECT_EQ(to_mathml(Row{MNode{dm::Frac{dm::FracKind::bar, row("a"), row("b")}}}, false, ""),
              ns + "><semantics><mrow><mfrac><mrow><mi>a</mi></mrow><mrow><mi>b</mi></mrow></mfrac></mrow>"
                   "<annotation encoding=\"application/x-unicodemath\">a/b</annotation></semantics></math>");
    // Past the parser's 20,000 characters the markup stops; the annotation keeps it all.
    const std::string lng = std::string(20'000, 'a') + "+b";
    const std::string m = linear_to_mathml(lng, false);
    // The first 20,000 characters are all a, so the plus is character 20,001 and the b character
    // 20,002: the b can show up as an identifier only if parsing went past the limit.
    EXPECT_EQ(m.find("<mi>b</mi>"), std::string::npos);
    // The bracket in front and the end tag behind pin both ends of the annotation, so a text
    // shortened at either end would not match.
    EXPECT_NE(m.find(">" + lng + "</annotation>"), std::string::npos);
}

TEST(MathmlWrite, Runs) {
    // A point or comma between digits belongs to the number, so 12.5,3 is one mn, and a point also
    // stays when it begins or ends the number, as in .5 and 1. with its point. After a letter the
    // point is an operator, and so is the comma in "1, 2", which has a space behind it. Spaces,
    // the no-break and em space among them, write nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"x+1", "<mi>x</mi><mo>+</mo><mn>1</mn>"},
        {"12.5,3", "<mn>12.5,3</mn>"},
        {"1, 2", "<mn>1</mn><mo>,</mo><mn>2</mn>"},
        {".5", "<mn>.5</mn>"},
        {"a.", "<mi>a</mi><mo>.</mo>"},
        {"1.", "<mn>1.</mn>"},
        {"\u03B1\u2264\u221E", "<mi>\u03B1</mi><mo>\u2264</mo><mi>\u221E</mi>"},
        {"a&b", "<mi>a</mi><mo>&amp;</mo><mi>b</mi>"},
        {"\u00B1\u00D7\u2202\u2207", "<mo>\u00B1</mo><mo>\u00D7</mo><mi>\u2202</mi><mi>\u2207</mi>"},
        {"x\u00A0\u2003y", "<mi>x</mi><mi>y</mi>"},
        {"\u00AA", "<mi>\u00AA</mi>"},
    };
    for (auto [text, want] : cases) EXPECT_EQ(markup(row(text)), want) << text;
    // A one-letter mi is italic by default in MathML, so upright has to be stated with
    // mathvariant, while italic on the next line needs no attribute.
    EXPECT_EQ(markup(MNode{styled("x", dm::MSty::plain)}), "<mi mathvariant=\"normal\">x</mi>");
    EXPECT_EQ(markup(MNode{styled("x", dm::MSty::italic)}), "<mi>x</mi>");
    // Bold is written by swapping characters for the mathematical alphabets, not by an attribute:
    // bold digits start at U+1D7CE, so 2 becomes U+1D7D0, and bold x is U+1D431.
    EXPECT_EQ(markup(MNode{styled("2x", dm::MSty::bold)}), "<mn>\U0001D7D0</mn><mi>\U0001D431</mi>");
    // The point has no bold form and stays as it is, yet the number must not break apart around
    // it: 1, 2 and 5 are mapped and all four characters share one mn.
    EXPECT_EQ(markup(MNode{styled("12.5", dm::MSty::bold)}), "<mn>\U0001D7CF\U0001D7D0.\U0001D7D3</mn>");
    // Unicode has no bold italic digits, so the bold ones stand in; in the italic case below the
    // digits are left unchanged.
    EXPECT_EQ(markup(MNode{styled("1,5", dm::MSty::boldItalic)}), "<mn>\U0001D7CF,\U0001D7D3</mn>");
    EXPECT_EQ(markup(MNode{styled("12.5", dm::MSty::italic)}), "<mn>12.5</mn>");
    EXPECT_EQ(markup(MNode{styled("x", dm::MSty::boldItalic)}), "<mi>\U0001D499</mi>");
    // An alphabet maps each letter; what it leaves as it is stays upright.
    EXPECT_EQ(markup(MNode{styled("R", std::nullopt, dm::MScr::doubleStruck)}), "<mi>\u211D</mi>");
    // Alpha has no double-struck form and is left as it is; without the normal variant a renderer
    // would slant it like any one-letter identifier.
    EXPECT_EQ(markup(MNode{styled("\u03B1", std::nullopt, dm::MScr::doubleStruck)}),
              "<mi mathvariant=\"normal\">\u03B1</mi>");
    // The Fraktur letter already carries its look, so the plain style adds no mathvariant here.
    EXPECT_EQ(markup(MNode{styled("x", dm::MSty::plain, dm::MScr::fraktur)}), "<mi>\U0001D535</mi>");
    MRun text{"if x"};
    // Normal text is not split: the whole run, its space included, goes into one mtext.
    text.nor = true;
    EXPECT_EQ(markup(MNode{text}), "<mtext>if x</mtext>");
    // An empty run leaves no empty token element behind.
    EXPECT_EQ(markup(MNode{MRun{""}}), "");
    MRun coloured{"x+1"};
    // The colour is repeated on each token the run splits into, as two uppercase hex digits per
    // channel: 0, 128, 255 gives 0080FF.
    coloured.color = doc::props::Rgb{0, 128, 255};
    EXPECT_EQ(markup(MNode{coloured}),
              "<mi mathcolor=\"#0080FF\">x</mi><mo mathcolor=\"#0080FF\">+</mo>"
              "<mn mathcolor=\"#0080FF\">1</mn>");
    coloured.nor = true;
    EXPECT_EQ(markup(MNode{coloured}), "<mtext mathcolor=\"#0080FF\">x+1</mtext>");
    // An ampersand marks an alignment point only in the rows of an equation array.
    EXPECT_EQ(markup(row("a&=b"), true), "<mi>a</mi><mo>=</mo><mi>b</mi>");
}

// Whether a run of the one character is written as an operator.
bool is_operator(char32_t c) { return markup(row(base::utf8::encode(c))).starts_with("<mo>"); }

TEST(MathmlWrite, OperatorCharacters) {
    // Starts after the space, which writes nothing. A lone point or comma has no digit beside it
    // and so counts as an operator, and the ampersand does too because amp is false.
    for (char32_t c = 0x21; c < 0x7F; ++c) EXPECT_EQ(is_operator(c), !base::is_ascii_alnum(char(c))) << char(c);
    // Several of these sit right at the edge of a range whose neighbour is in the list below:
    // U+27FC against U+27FB, U+2A0C against U+2A0B, U+3009 against U+300A. A range moved by one
    // fails on one side or the other.
    for (char32_t c : {0xB1, 0xB7, 0xD7, 0xF7, 0x2061, 0x2190, 0x2211, 0x2212, 0x222B, 0x2264, 0x22C3, 0x27FC, 0x2A0C,
                       0x2A3F, 0x2A7E, 0x3009})
        EXPECT_TRUE(is_operator(c)) << std::hex << std::uint32_t(c);
    for (char32_t c :
         {0x20, 0xA0, 0xB0, 0x219A, 0x2202, 0x2207, 0x221A, 0x221E, 0x2258, 0x27FB, 0x2A03, 0x2A05, 0x2A0B, 0x300A})
        EXPECT_FALSE(is_operator(c)) << std::hex << std::uint32_t(c);
}

TEST(MathmlWrite, Structures) {
    // Elements with a fixed number of children, such as mfrac, need each argument in a row of its
    // own, or an argument of several tokens would count as several children.
    const std::string a = "<mrow><mi>a</mi></mrow>", b = "<mrow><mi>b</mi></mrow>", x = "<mrow><mi>x</mi></mrow>";
    EXPECT_EQ(markup(MNode{dm::Frac{dm::FracKind::linear, row("a"), row("b")}}),
              "<mrow>" + a + "<mo>/</mo>" + b + "</mrow>");
    EXPECT_EQ(markup(MNode{dm::Frac{dm::FracKind::skewed, row("a"), row("b")}}),
              "<mrow>" + a + "<mo>\u2044</mo>" + b + "</mrow>");
    EXPECT_EQ(markup(MNode{dm::Frac{dm::FracKind::noBar, row("a"), row("b")}}),
              "<mfrac linethickness=\"0\">" + a + b + "</mfrac>");
    EXPECT_EQ(markup(MNode{dm::Script{dm::ScriptKind::sup, row("x"), {}, row("a")}}), "<msup>" + x + a + "</msup>");
    EXPECT_EQ(markup(MNode{dm::Script{dm::ScriptKind::sub, row("x"), row("a"), {}}}), "<msub>" + x + a + "</msub>");
    EXPECT_EQ(markup(MNode{dm::Script{dm::ScriptKind::subSup, row("x"), row("a"), row("b")}}),
              "<msubsup>" + x + a + b + "</msubsup>");
    // The base comes first, and the pair after mprescripts is the lower script, then the upper
    // one, which MathML sets to the left of the base.
    EXPECT_EQ(markup(MNode{dm::Script{dm::ScriptKind::pre, row("x"), row("a"), row("b")}}),
              "<mmultiscripts>" + x + "<mprescripts/>" + a + b + "</mmultiscripts>");
    // A hidden degree wins over the 3 that is still stored, and an empty degree gives a square
    // root even when it is not hidden. The msqrt takes its content without a row because MathML
    // lets it have several children.
    EXPECT_EQ(markup(MNode{dm::Rad{row("3"), true, row("x")}}), "<msqrt><mi>x</mi></msqrt>");
    EXPECT_EQ(markup(MNode{dm::Rad{{}, false, row("x")}}), "<msqrt><mi>x</mi></msqrt>");
    // The base goes before the degree, the reverse of the field order in Rad.
    EXPECT_EQ(markup(MNode{dm::Rad{row("3"), false, row("x")}}), "<mroot>" + x + "<mrow><mn>3</mn></mrow></mroot>");
    // The name stays whole in one mi, whereas sin2 below falls apart into single letters and a
    // number, with a row around them so that the application sign follows one element.
    EXPECT_EQ(markup(MNode{dm::Func{row("sin"), row("x")}}), "<mrow><mi>sin</mi><mo>\u2061</mo>" + x + "</mrow>");
    EXPECT_EQ(markup(MNode{dm::Func{row("sin2"), row("x")}}),
              "<mrow><mrow><mi>s</mi><mi>i</mi><mi>n</mi><mn>2</mn></mrow><mo>\u2061</mo>" + x + "</mrow>");
    // The flag says where the limit goes: false is below, true is above.
    EXPECT_EQ(markup(MNode{dm::Lim{false, row("lim"), row("x")}}), "<munder><mi>lim</mi>" + x + "</munder>");
    EXPECT_EQ(markup(MNode{dm::Lim{true, row("max"), row("x")}}), "<mover><mi>max</mi>" + x + "</mover>");
    // A combining accent is written as its spacing character where the writer has one, U+0302 as ^
    // and U+20D7 as an arrow, which combining_accent in the reader maps back. U+0331 goes out as
    // itself.
    EXPECT_EQ(markup(MNode{dm::Acc{0x302, row("x")}}), "<mover accent=\"true\">" + x + "<mo>^</mo></mover>");
    EXPECT_EQ(markup(MNode{dm::Acc{0x20D7, row("x")}}), "<mover accent=\"true\">" + x + "<mo>\u2192</mo></mover>");
    EXPECT_EQ(markup(MNode{dm::Acc{0x331, row("x")}}), "<mover accent=\"true\">" + x + "<mo>\u0331</mo></mover>");
    EXPECT_EQ(markup(MNode{dm::Bar{false, row("x")}}), "<munder accentunder=\"true\">" + x + "<mo>_</mo></munder>");
    EXPECT_EQ(markup(MNode{dm::Bar{true, row("x")}}), "<mover accent=\"true\">" + x + "<mo>\u203E</mo></mover>");
    // The box leaves no trace but the row, so the markup alone cannot bring it back.
    EXPECT_EQ(markup(MNode{dm::Boxed{row("x")}}), x);
    EXPECT_EQ(markup(MNode{dm::GroupChr{0x23DF, false, row("x")}}),
              "<munder>" + x + "<mo stretchy=\"true\">\u23DF</mo></munder>");
    EXPECT_EQ(markup(MNode{dm::GroupChr{0x23DE, true, row("x")}}),
              "<mover>" + x + "<mo stretchy=\"true\">\u23DE</mo></mover>");
}

TEST(MathmlWrite, LargeOperators) {
    const std::string s = "<mrow><mi>s</mi></mrow>", t = "<mrow><mi>t</mi></mrow>", e = "<mrow><mi>e</mi></mrow>";
    // Continues the opening mo tag, hence the leading space and the closing bracket. With
    // movablelimits false a renderer keeps limits above and below the sign in inline formulas too,
    // where it could otherwise move them to the side.
    const std::string op = " largeop=\"true\" movablelimits=\"false\">";
    // With no location given the sign decides: a sum takes its limits above and below, an integral
    // beside it. A given location overrides that, as the undOvr integral and the subSup sum show.
    auto nary = [](char32_t chr, std::optional<dm::LimLoc> loc, bool sub_hide, Row sub, Row sup) {
        dm::Nary n;
        n.chr = chr;
        n.lim_loc = loc;
        n.sub_hide = sub_hide;
        n.sub = std::move(sub);
        n.sup = std::move(sup);
        n.e = row("e");
        return markup(MNode{n});
    };
    EXPECT_EQ(nary(0x2211, {}, false, row("s"), row("t")),
              "<mrow><munderover><mo" + op + "\u2211</mo>" + s + t + "</munderover>" + e + "</mrow>");
    EXPECT_EQ(nary(0x222B, {}, false, {}, row("t")),
              "<mrow><msup><mo" + op + "\u222B</mo>" + t + "</msup>" + e + "</mrow>");
    EXPECT_EQ(nary(0x222B, {}, false, row("s"), row("t")),
              "<mrow><msubsup><mo" + op + "\u222B</mo>" + s + t + "</msubsup>" + e + "</mrow>");
    EXPECT_EQ(nary(0x222B, dm::LimLoc::undOvr, false, row("s"), {}),
              "<mrow><munder><mo" + op + "\u222B</mo>" + s + "</munder>" + e + "</mrow>");
    EXPECT_EQ(nary(0x2211, dm::LimLoc::subSup, false, row("s"), {}),
              "<mrow><msub><mo" + op + "\u2211</mo>" + s + "</msub>" + e + "</mrow>");
    EXPECT_EQ(nary(0x2211, {}, false, {}, row("t")),
              "<mrow><mover><mo" + op + "\u2211</mo>" + t + "</mover>" + e + "</mrow>");
    // Hidden or empty limits: no wrapper.
    EXPECT_EQ(nary(0x2211, {}, true, row("s"), {}), "<mrow><mo" + op + "\u2211</mo>" + e + "</mrow>");
}

TEST(MathmlWrite, DelimitersAndTables) {
    const std::string a = "<mrow><mi>a</mi></mrow>", b = "<mrow><mi>b</mi></mrow>";
    dm::Delim d;
    d.beg = U'(';
    d.end = U')';
    d.elems = {row("a"), row("b")};
    // No separator is set, so a vertical bar is written between the elements.
    EXPECT_EQ(markup(MNode{d}), "<mrow><mo fence=\"true\" form=\"prefix\">(</mo>" + a +
                                    "<mo separator=\"true\">|</mo>" + b +
                                    "<mo fence=\"true\" form=\"postfix\">)</mo></mrow>");
    d.grow = false;
    d.sep = U',';
    // A missing bracket writes no operator at all, and turning grow off marks the remaining
    // bracket and the separator as not stretchy.
    d.end.reset();
    EXPECT_EQ(markup(MNode{d}), "<mrow><mo fence=\"true\" form=\"prefix\" stretchy=\"false\">(</mo>" + a +
                                    "<mo separator=\"true\" stretchy=\"false\">,</mo>" + b + "</mrow>");
    dm::BorderBox box;
    box.e = row("x");
    EXPECT_EQ(markup(MNode{box}), "<menclose notation=\"box\"><mi>x</mi></menclose>");
    // Once a side is hidden the short name box no longer fits, and the remaining sides are named
    // one by one. Index 0 is the top edge in hide and the horizontal line in strike.
    box.hide[0] = true;
    box.strike[0] = true;
    EXPECT_EQ(markup(MNode{box}), "<menclose notation=\"bottom left right horizontalstrike\"><mi>x</mi></menclose>");
    box.hide = {true, true, true, true};
    box.strike = {false, true, true, true};
    EXPECT_EQ(markup(MNode{box}),
              "<menclose notation=\"verticalstrike updiagonalstrike downdiagonalstrike\"><mi>x</mi></menclose>");
    box.strike = {};
    // The empty attribute has to be written: MathML takes a menclose without notation to be a long
    // division sign.
    EXPECT_EQ(markup(MNode{box}), "<menclose notation=\"\"><mi>x</mi></menclose>");
    dm::Phant ph;
    ph.show = false;
    ph.zero_wid = true;
    ph.e = row("x");
    EXPECT_EQ(markup(MNode{ph}), "<mpadded width=\"0\"><mphantom><mi>x</mi></mphantom></mpadded>");
    ph.show = true;
    // The zero width is still set from the case before, so all three sizes appear: ascent becomes
    // height and descent becomes depth.
    ph.zero_asc = ph.zero_desc = true;
    EXPECT_EQ(markup(MNode{ph}), "<mpadded width=\"0\" height=\"0\" depth=\"0\"><mrow><mi>x</mi></mrow></mpadded>");
    ph.zero_wid = ph.zero_asc = ph.zero_desc = false;
    EXPECT_EQ(markup(MNode{ph}), "<mrow><mi>x</mi></mrow>");
    // The displaystyle attribute is what makes the reader build an equation array and not a
    // matrix; the ampersand is an alignment mark here and is dropped.
    EXPECT_EQ(markup(MNode{dm::EqArr{{row("a&=b"), row("c")}}}),
              "<mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi><mo>=</mo><mi>b</mi></mtd></mtr>"
              "<mtr><mtd><mi>c</mi></mtd></mtr></mtable>");
    dm::Matrix m;
    m.rows = {{row("a"), row("b"), row("c")}};
    // The list of alignments may be shorter than the row: columns past its end get no attribute,
    // and neither do centred ones, as centre is the MathML default.
    m.col_jc = {dm::ColJc::left};
    EXPECT_EQ(markup(MNode{m}),
              "<mtable><mtr><mtd columnalign=\"left\"><mi>a</mi></mtd><mtd><mi>b</mi></mtd><mtd><mi>c</mi></mtd></mtr>"
              "</mtable>");
    m.col_jc = {dm::ColJc::center, dm::ColJc::right};
    EXPECT_EQ(markup(MNode{m}),
              "<mtable><mtr><mtd><mi>a</mi></mtd><mtd columnalign=\"right\"><mi>b</mi></mtd><mtd><mi>c</mi></mtd></mtr>"
              "</mtable>");
}

TEST(MathmlWrite, DeepNestingIsCut) {
    // Lists below 64 levels are dropped; the structures around them are still written.
    Row r = row("x");
    // The outer list is depth 0 and each box goes one deeper. Depths 0 to 64 are written, which
    // makes 65 rows; the list at depth 65 and all inside it, the x included, is left out.
    for (int i = 0; i < 70; ++i) r = Row{MNode{dm::Boxed{std::move(r)}}};
    const std::string m = markup(r);
    EXPECT_EQ(m.find("<mi>"), std::string::npos);
    std::string want;
    for (int i = 0; i < 65; ++i) want += "<mrow>";
    for (int i = 0; i < 65; ++i) want += "</mrow>";
    EXPECT_EQ(m, want);
    Row shallow = row("x");
    // With 64 boxes the x lies in the list at depth 64, the last one still written.
    for (int i = 0; i < 64; ++i) shallow = Row{MNode{dm::Boxed{std::move(shallow)}}};
    EXPECT_NE(markup(shallow).find("<mi>x</mi>"), std::string::npos);
}

// Linear texts of every structure the equation galleries offer, and some of their own.
std::vector<std::string> linear_texts() {
    // The linear text is all that follows the first tab. Blank lines, lines starting with # and
    // lines without a tab are passed over, and a file that cannot be opened gives an empty list.
    std::vector<std::string> out;
    std::ifstream in(std::filesystem::path(testing::testdata_dir()) / "math" / "gallery.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab != std::string::npos) out.push_back(line.substr(tab + 1));
    }
    return out;
}

TEST(MathmlWrite, OurHtmlReadsBackToTheSameText) {
    auto texts = linear_texts();
    // Keeps the test from passing on a missing or shortened gallery, when the loops would have
    // next to nothing to compare.
    ASSERT_GT(texts.size(), 200u);
    // Holds the characters that HTML must escape, quotes included.
    texts.push_back("a<b&c>\"d\"");
    model::Flow f;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        model::Para p;
        p.push_text("eq ", {});
        // Odd entries are display equations and even ones inline, so the flag has to survive the
        // trip as well. The text pushed first makes the equation the second inline of its
        // paragraph.
        p.inlines.emplace_back(model::Equation{texts[i], i % 2 == 1});
        f.blocks.emplace_back(p);
    }
    const auto back = html::parse(html::export_flow(f, "en"));
    ASSERT_EQ(back.blocks.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& in = back.blocks[i].para()->inlines;
        ASSERT_EQ(in.size(), 2u) << texts[i];
        // The match is exact because the annotation carries the text; the markup alone would
        // change some of it, such as the separator of a bracketed list.
        EXPECT_EQ(std::get<model::Equation>(in[1]), (model::Equation{texts[i], i % 2 == 1}));
    }
}

// What the reader makes of our markup when the annotation is gone, as a renderer sees it.
std::string markup_only(std::string_view linear) {
    // A bare math element without semantics, so the reader finds no annotation to prefer and has
    // to work from the elements.
    std::string m = "<math>";
    arg(doc::math_linear::parse(linear), m, 0, false);
    m += "</math>";
    html::Lexer lexer(m);
    const auto tag = std::get<html::StartTag>(*lexer.next());
    // The start tag is already taken from the lexer, and collect reads on from there to the end
    // tag, so the same lexer must be passed.
    const auto r = read(collect(lexer, tag));
    return r ? r->first : "";
}

TEST(MathmlWrite, MarkupAloneCarriesTheStructure) {
    // The same linear text comes back from the presentation markup alone.
    for (const char* t : {"x+1", "a/b", "(a+b)/2", "x^2", "x_i^2", "_1^n\u2592Y", "\u221A(x+1)", "\u221A(3&x)",
                          "\u2211_(i=1)^n\u2592i", "\u222B_0^1\u2592f", "sin\u2061x", "lim\u252C(n\u2192\u221E)",
                          "x\u0302", "\u2592x", "\u25A0(a&b@c&d)", "\u2588(a@b)", "\u25ADx", "\u27E1x", "1/2"}) {
        // Compared with the parsed text written out again and not with the literal, since
        // to_linear may spell the same structure in another way.
        const std::string want = doc::math::to_linear(doc::math_linear::parse(t));
        EXPECT_EQ(markup_only(t), want) << t;
    }
    // Brackets written as operators come back as their characters, the operand of a limit
    // function as plain text after the application sign, an overline accent as a bar.
    EXPECT_EQ(markup_only("(a\u2502b)"), "(a|b)");
    EXPECT_EQ(markup_only("lim\u252C(n\u2192\u221E)\u2061a_n"), "lim\u252C(n\u2192\u221E)\u2061a_n");
    EXPECT_EQ(markup_only("x\u0305"), "\u00AFx");
}

TEST(MathmlWrite, PeersParseOurMarkup) {
    // The process number keeps test runs going on at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("qw_mathml_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // html5lib parses the MathML of every gallery structure without a parse error.
    model::Flow gallery;
    for (const std::string& t : linear_texts()) {
        model::Para p;
        p.inlines.emplace_back(model::Equation{t, false});
        gallery.blocks.emplace_back(p);
    }
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before another program opens it.
    std::ofstream(dir / "gallery.html") << html::export_flow(gallery, "en");
    // Without the Python module this part is passed over silently and the pandoc part still runs.
    if (std::system("/usr/bin/python3 -c 'import html5lib' 2>/dev/null") == 0) {
        // In strict mode html5lib raises an exception at the first parse error, which ends Python
        // with a non-zero status.
        const std::string strict =
            "/usr/bin/python3 -c \"import html5lib,sys; p=html5lib.HTMLParser(strict=True); "
            "p.parse(open(sys.argv[1],'rb').read())\" " +
            (dir / "gallery.html").string();
        EXPECT_EQ(std::system(strict.c_str()), 0);
    }
    // pandoc's HTML reader takes our MathML as TeX math.
    if (std::system("pandoc --version >/dev/null 2>&1") != 0) {
        // Has to come before the skip, which returns from the test at once.
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "pandoc is not installed";
    }
    model::Flow f;
    model::Para p;
    p.inlines.emplace_back(model::Equation{"(a+b)/2+x^2", false});
    f.blocks.emplace_back(p);
    std::ofstream(dir / "eq.html") << html::export_flow(f, "en");
    const std::string cmd =
        "pandoc -f html -t latex " + (dir / "eq.html").string() + " > " + (dir / "eq.tex").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "eq.tex");
    std::stringstream s;
    s << in.rdbuf();
    // The output is already held in the string stream, so the directory can go before the check.
    std::filesystem::remove_all(dir);
    EXPECT_NE(s.str().find("\\frac{a + b}{2} + x^{2}"), std::string::npos) << s.str();
}

}  // namespace
}  // namespace quirewell::formats::mathml::write_test
