/*
 * Pins down when two equation trees are equal, that a copy shares no nodes with its source, and
 * which values new equations, equation settings and content controls start with. Trees are built
 * by hand as rows of MNode, each holding one structure in its variant v, so nested rows are
 * reached through std::get. Equality descends through the nested rows, so one differing member or
 * one NaN size deep inside makes whole trees unequal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc/control/content_control.hpp"
#include "doc/eq/math.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::math;

TEST(Math, EqualityIsStructuralAndCopiesAreDeep) {
    Frac f;
    f.num = {MNode{MRun("a")}};
    f.den = {MNode{MRun("b")}};
    Math m;
    m.nodes = {MNode{f}};
    Math copy = m;
    EXPECT_EQ(copy, m);
    // Changes the denominator of the copy alone; m must still read b, which would fail if the two
    // shared their nodes.
    std::get<Frac>(copy.nodes[0].v).den[0] = MNode{MRun("c")};
    EXPECT_NE(copy, m);
    EXPECT_EQ(std::get<MRun>(std::get<Frac>(m.nodes[0].v).den[0].v).text, "b");

    Math j = m;
    j.jc = MathJc::left;
    EXPECT_NE(j, m);
    Math o = m;
    o.omml = "<m:oMath/>";
    EXPECT_NE(o, m);
    // A NaN size compares unequal to itself, so even two nodes built from the same run differ.
    MRun r("x");
    r.size = NAN;
    EXPECT_NE(MNode{r}, MNode{r});
    EXPECT_NE(MNode{Boxed{}}, MNode{Phant{}});  // different kinds with no arguments
}

// Every member counts and nothing is normalised: the presence of an optional character, the
// length of a list, the kind of node; only the two zeros of a size are one value.
TEST(Math, NodesDifferInAnyMember) {
    auto run_sized = [](float size) {
        MRun r("x");
        r.size = size;
        return MNode{r};
    };
    Delim open;
    Delim with_beg = open;
    with_beg.beg = U'(';
    Matrix m;
    // One row with one cell that holds one node. Only the alignment list is lengthened below, so
    // wider differs from m in nothing but col_jc.
    m.rows = {{{MNode{MRun("a")}}}};
    m.col_jc = {ColJc::center};
    Matrix wider = m;
    wider.col_jc.push_back(ColJc::center);
    Bar bar;
    bar.top = true;
    GroupChr group;
    group.top = true;
    MRun fontless("x");
    MRun empty_font = fontless;
    // An empty font is still a present one, unlike a font that was never set.
    empty_font.font = "";
    const Row one = {MNode{MRun("a")}};
    Row two = one;
    two.push_back(MNode{MRun("b")});
    const struct {
        const char* what;
        MNode a, b;
        bool equal;
    } cases[] = {
        {"+0 and -0 sizes", run_sized(0.0f), run_sized(-0.0f), true},
        {"absent and present opening", MNode{open}, MNode{with_beg}, false},
        {"column alignments of another length", MNode{m}, MNode{wider}, false},
        {"a bar and a group character alike", MNode{bar}, MNode{group}, false},
        {"absent and empty font", MNode{fontless}, MNode{empty_font}, false},
        {"empty argument rows", MNode{Boxed{}}, MNode{Boxed{}}, true},
        {"one node more", MNode{Boxed{one}}, MNode{Boxed{two}}, false},
        {"nested difference", MNode{Frac{FracKind::bar, one, one}}, MNode{Frac{FracKind::bar, one, two}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    // A NaN deep inside makes the whole equation unequal to its copy.
    Math nan;
    nan.nodes = {MNode{Frac{FracKind::bar, one, Row{run_sized(NAN)}}}};
    EXPECT_NE(nan, Math(nan));
}

TEST(Math, Defaults) {
    Math m;
    EXPECT_TRUE(m.nodes.empty());
    EXPECT_EQ(m.jc, MathJc::centerGroup);
    MathProps p;
    EXPECT_EQ(p.wrapIndent, 72);
    EXPECT_EQ(p.brkBin, BrkBin::before);
    EXPECT_TRUE(Delim{}.grow);
    EXPECT_TRUE(Phant{}.show);
}

TEST(ContentControl, NewByKind) {
    struct Case {
        control::ControlKind kind;
        const char* text;
    } cases[] = {
        {control::ControlKind::richText, "Type here."},
        {control::ControlKind::comboBox, "Pick an option."},
        {control::ControlKind::dropDown, "Pick an option."},
        {control::ControlKind::date, "Pick a date."},
        {control::ControlKind::checkBox, ""},
        {control::ControlKind::repeatingSection, ""},
        {control::ControlKind::Type::gallery, "Type here."},
    };
    for (const auto& c : cases) {
        // The kind decides the placeholder: gallery shares the text of richText and comboBox that
        // of dropDown, while checkBox and repeatingSection get an empty one. Each of these kinds
        // starts unlocked, without tag or title.
        control::ContentControl cc(c.kind);
        EXPECT_EQ(cc.placeholderText, c.text);
        EXPECT_EQ(cc.kind, c.kind);
        EXPECT_EQ(cc.lock, control::ControlLock::unlocked);
        EXPECT_TRUE(cc.tag.empty() && cc.title.empty());
    }
}
