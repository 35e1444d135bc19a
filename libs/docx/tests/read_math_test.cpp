// Equations: Office Math markup into equation trees.
#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

namespace obj = doc::para::obj;
using namespace doc::math;

// The reference points into the document passed in, so a test keeps that document in a named
// variable for as long as it uses the result. Only the first body block is looked at, and i picks
// among the objects of that paragraph. A missing block or object throws through at(), while the
// block being a paragraph and the object being an equation are preconditions.
const obj::Equation& equation(const doc::Document& d, std::size_t i = 0) {
    return *d.body.at(0)->para()->objects.at(i).as<obj::Equation>();
}

// The inner markup is pasted in unescaped, so it must be well-formed XML. The result holds one
// paragraph with one equation, which equation() then finds at index 0.
doc::Document eq(const std::string& inner) { return read_body("<w:p><m:oMath>" + inner + "</m:oMath></w:p>"); }

// The properties are raw markup placed ahead of the text element, and the text is not escaped
// either.
std::string r(const std::string& t, const std::string& pr = "") { return "<m:r>" + pr + "<m:t>" + t + "</m:t></m:r>"; }

TEST(ReadMath, RunsMergeAndSplitByProperties) {
    auto d = eq(r("x") + r("+") + r("1"));
    const auto& n = equation(d).math.nodes;
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(std::get<MRun>(n[0].v).text, "x+1");
    EXPECT_EQ(equation(d).linear, "x+1") << "no parentheses that would read back as brackets of the equation";
    // The style on "+" alone makes it differ from both neighbours, so neither side can merge with
    // it and three nodes remain.
    auto d2 = eq(r("x") + r("+", R"(<m:rPr><m:sty m:val="p"/></m:rPr>)") + r("1"));
    EXPECT_EQ(equation(d2).math.nodes.size(), 3u);
    // A run with empty text leaves no node behind, and a tab element between two texts becomes a
    // tab character inside the one run.
    auto d3 = eq(R"(<m:r><m:t></m:t></m:r><m:r><m:t>a</m:t><w:tab/><m:t>b</m:t></m:r>)");
    ASSERT_EQ(equation(d3).math.nodes.size(), 1u);
    EXPECT_EQ(std::get<MRun>(equation(d3).math.nodes[0].v).text, "a\tb");
}

TEST(ReadMath, StructuresAndDefaults) {
    // The seven structures stand in the order in which n[0] to n[6] are checked below, so
    // inserting one shifts the later indices.
    auto d = eq(
        R"(<m:f><m:fPr><m:type m:val="lin"/></m:fPr><m:num>)" + r("a") + "</m:num><m:den>" + r("b") +
        "</m:den></m:f>"
        R"(<m:d><m:e>)" +
        r("x") + "</m:e><m:e>" + r("y") +
        "</m:e></m:d>"
        R"(<m:d><m:dPr><m:begChr/><m:grow m:val="0"/></m:dPr></m:d><m:nary><m:e/></m:nary><m:acc><m:e/></m:acc><m:groupChr><m:e/></m:groupChr>)"
        R"(<m:m><m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val="3"/><m:mcJc m:val="left"/></m:mcPr></m:mc></m:mcs></m:mPr><m:mr><m:e/></m:mr></m:m>)");
    const auto& n = equation(d).math.nodes;
    ASSERT_EQ(n.size(), 7u);
    EXPECT_EQ(std::get<Frac>(n[0].v).kind, FracKind::linear);
    const auto& d0 = std::get<Delim>(n[1].v);
    EXPECT_EQ(d0.beg, U'(');
    EXPECT_EQ(d0.end, U')');
    EXPECT_EQ(d0.sep, U'|');
    EXPECT_TRUE(d0.grow);
    EXPECT_EQ(d0.elems.size(), 2u);
    // An opening character element without a value means no character at all, unlike a missing
    // element, which gives "(" as in d0. A delimiter without any content element still gets one
    // element.
    const auto& d1 = std::get<Delim>(n[2].v);
    EXPECT_EQ(d1.beg, std::nullopt);
    EXPECT_FALSE(d1.grow);
    EXPECT_EQ(d1.elems.size(), 1u);
    // Growing is off by default here, whereas a delimiter grows by default. The limit location
    // stays unset, so a reader of the tree can tell "not given" from a chosen place.
    const auto& nary = std::get<Nary>(n[3].v);
    EXPECT_EQ(nary.chr, U'\u222B');
    EXPECT_FALSE(nary.grow);
    EXPECT_EQ(nary.lim_loc, std::nullopt);
    EXPECT_EQ(std::get<Acc>(n[4].v).chr, U'\u0302');
    EXPECT_EQ(std::get<GroupChr>(n[5].v).chr, U'\u23DF');
    // The column list follows the declared count of 3, even though the only row has a single cell.
    EXPECT_EQ(std::get<Matrix>(n[6].v).col_jc, std::vector<ColJc>(3, ColJc::left));
}

// A matrix column's count repeats its justification: 0 and what is no unsigned decimal count
// once, a larger number is capped at 64, and so is the whole list.
TEST(ReadMath, MatrixColumnCounts) {
    auto mc = [](const std::string& count) {
        return "<m:mc><m:mcPr>" + count + R"(<m:mcJc m:val="right"/></m:mcPr></m:mc>)";
    };
    // Two columns of 40 add up to 80 and are cut to 64, so the cap covers the sum as well as a
    // single count. The twenty-digit count does not fit into 64 bits and must still end at 64, but
    // the same digits with a trailing "x" are no number and give 1.
    const struct {
        std::string columns;
        std::size_t size;
    } cases[] = {
        {mc(R"(<m:count m:val="3"/>)"), 3},
        {mc(R"(<m:count m:val="+2"/>)"), 2},
        {mc(R"(<m:count m:val="0"/>)"), 1},
        {mc(R"(<m:count m:val="x"/>)"), 1},
        {mc(R"(<m:count m:val="-4"/>)"), 1},
        {mc(""), 1},
        {mc(R"(<m:count m:val="40"/>)") + mc(R"(<m:count m:val="40"/>)"), 64},
        {mc(R"(<m:count m:val="65"/>)"), 64},
        {mc(R"(<m:count m:val="99999999999999999999"/>)"), 64},
        {mc(R"(<m:count m:val="99999999999999999999x"/>)"), 1},
    };
    for (const auto& c : cases) {
        auto d = eq("<m:m><m:mPr><m:mcs>" + c.columns + "</m:mcs></m:mPr><m:mr><m:e/></m:mr></m:m>");
        const auto& m = std::get<Matrix>(equation(d).math.nodes.at(0).v);
        EXPECT_EQ(m.col_jc, std::vector<ColJc>(c.size, ColJc::right)) << c.columns;
    }
}

// A manual break's alignment index: an unsigned decimal capped at 255, else 0.
TEST(ReadMath, BreakAlignmentIndex) {
    const std::pair<std::string, int> cases[] = {
        {"", 0},
        {R"( m:alnAt="7")", 7},
        {R"( m:alnAt="+9")", 9},
        {R"( m:alnAt="300")", 255},
        {R"( m:alnAt="99999999999999999999")", 255},
        {R"( m:alnAt="99999999999999999999x")", 0},
        {R"( m:alnAt="-1")", 0},
        {R"( m:alnAt="2x")", 0},
    };
    for (const auto& [attr, index] : cases) {
        auto d = eq("<m:r><m:rPr><m:brk" + attr + "/></m:rPr><m:t>a</m:t></m:r>");
        // The expected optional always holds a value: a break with index 0 is different from a run
        // without a break.
        EXPECT_EQ(std::get<MRun>(equation(d).math.nodes.at(0).v).brk, std::optional<std::uint8_t>(index)) << attr;
    }
}

TEST(ReadMath, RunPropertiesBreaksAndWrappers) {
    auto d = eq(R"(<m:r><m:rPr><m:brk m:alnAt="300"/></m:rPr><m:t>a</m:t></m:r>)"
                R"(<w:r><w:rPr><w:b/><w:sz w:val="24"/></w:rPr><w:t>b</w:t></w:r>)"
                R"(<m:r><w:rPr><w:b/><w:sz w:val="4000"/></w:rPr><m:t>c</m:t></m:r>)"
                R"(<w:del><m:r><m:t>gone</m:t></m:r></w:del><w:ins><m:r><m:t>d</m:t></m:r></w:ins>)");
    const auto& n = equation(d).math.nodes;
    ASSERT_EQ(n.size(), 3u);  // "c" and the inserted "d" have equal properties and merge
    EXPECT_EQ(std::get<MRun>(n[0].v).brk, 255);
    const auto& b = std::get<MRun>(n[1].v);
    // A word-processing run inside an equation becomes normal text and takes its bold and size
    // from its own properties; 24 half-points give 12 points.
    EXPECT_TRUE(b.nor);
    EXPECT_EQ(b.sty, MSty::bold);
    EXPECT_EQ(b.size, 12.0f);
    // Here the same bold element sets no style, because it sits in a math run, and the size of
    // 4000 stays unset too. Both must be unset for "c" to equal the plain "d" and merge with it.
    const auto& c = std::get<MRun>(n[2].v);
    EXPECT_EQ(c.sty, std::nullopt);
    EXPECT_EQ(c.size, std::nullopt);
    // The text also shows that deleted content is dropped and that the wrapper around an insertion
    // does not keep equal runs apart.
    EXPECT_EQ(c.text, "cd");
}

// A switch's value is trimmed of any white space before it is read as a word for off.
TEST(ReadMath, SwitchValuesAreTrimmedOfWhiteSpace) {
    // The tab and line breaks are written as character references because an XML parser turns
    // literal ones in an attribute into spaces. The words for off also match in any case mix tried
    // here.
    for (const char* v : {"0", " off ", "&#9;false&#10;", "&#13;FALSE"}) {
        auto d = eq(std::string(R"(<m:nary><m:naryPr><m:grow m:val=")") + v + R"("/></m:naryPr><m:e>)" + r("x") +
                    "</m:e></m:nary>");
        EXPECT_FALSE(std::get<Nary>(equation(d).math.nodes.at(0).v).grow) << v;
    }
    // Without the switch an n-ary operator does not grow, so this opposite case shows that the
    // value is really read.
    auto d = eq(R"(<m:nary><m:naryPr><m:grow m:val="&#9;on"/></m:naryPr><m:e>)" + r("x") + "</m:e></m:nary>");
    EXPECT_TRUE(std::get<Nary>(equation(d).math.nodes.at(0).v).grow);
}

TEST(ReadMath, SharedColourIsLifted) {
    const std::string red = R"(<w:rPr><w:color w:val="FF0000"/></w:rPr>)";
    // All three runs are red, including those nested in the base and the superscript, so the
    // colour moves to the paragraph run and is cleared inside the tree.
    auto d = eq("<m:r>" + red + "<m:t>a</m:t></m:r><m:sSup><m:e><m:r>" + red + "<m:t>b</m:t></m:r></m:e><m:sup><m:r>" +
                red + "<m:t>2</m:t></m:r></m:sup></m:sSup>");
    const auto& para = *d.body[0]->para();
    EXPECT_EQ(para.runs.at(0).props->color, doc::props::TextColor::of(doc::props::Rgb{255, 0, 0}));
    EXPECT_EQ(std::get<MRun>(equation(d).math.nodes[0].v).color, std::nullopt);
    // One run without the colour is enough to stop the lift, and the paragraph run then has none.
    auto d2 = eq("<m:r>" + red + "<m:t>a</m:t></m:r><m:r><m:t>b</m:t></m:r>");
    EXPECT_EQ(d2.body[0]->para()->runs.at(0).props->color, std::nullopt);
}

TEST(ReadMath, DisplayParagraphsAndDepthLimit) {
    auto d = read_body(R"(<w:p><m:oMathPara><m:oMathParaPr><m:jc m:val="left"/></m:oMathParaPr><m:oMath>)" + r("a") +
                       "</m:oMath><m:oMath>" + r("b") + "</m:oMath></m:oMathPara></w:p>");
    ASSERT_EQ(d.body[0]->para()->objects.size(), 2u);
    // Checking the second equation shows that the display flag and the justification of the
    // enclosing paragraph element reach more than its first equation.
    EXPECT_TRUE(equation(d, 1).display);
    EXPECT_EQ(equation(d, 1).math.jc, MathJc::left);
    std::string nested = r("z");
    // Each round wraps the markup so far in the numerator of a new fraction, which puts "z" below
    // 33 of them.
    for (int i = 0; i < 33; ++i) nested = "<m:f><m:num>" + nested + "</m:num><m:den/></m:f>";
    auto deep = eq(nested);
    // The walk follows the first node of each numerator and ends at an empty row or at a node that
    // is no fraction; the empty test must come first because index 0 is read next.
    const Row* row = &equation(deep).math.nodes;
    int levels = 0;
    while (!row->empty() && std::holds_alternative<Frac>((*row)[0].v)) row = &std::get<Frac>((*row)[0].v).num, ++levels;
    // The fractions themselves all survive, and only what lies beneath the innermost one is
    // dropped.
    EXPECT_EQ(levels, 33);
    EXPECT_TRUE(row->empty());  // the run would sit deeper than the limit
}

TEST(ReadMath, RealEquations) {
    auto d = read::read(read_fixture("docx/equation.docx"));
    ASSERT_TRUE(d);
    std::size_t count = 0;
    // Only paragraphs directly in the body are searched, and other blocks and object kinds are
    // skipped by their null pointers.
    for (const auto& b : d->body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* e = o.as<obj::Equation>()) {
                    ++count;
                    EXPECT_FALSE(e->math.nodes.empty());
                    EXPECT_FALSE(e->linear.empty());
                    EXPECT_FALSE(e->math.omml.empty());
                }
    EXPECT_EQ(count, 8u);  // eight "m:oMath", one of them in an "m:oMathPara"
}

}  // namespace
}  // namespace quirewell::docx::testing
