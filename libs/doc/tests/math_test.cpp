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
    std::get<Frac>(copy.nodes[0].v).den[0] = MNode{MRun("c")};
    EXPECT_NE(copy, m);
    EXPECT_EQ(std::get<MRun>(std::get<Frac>(m.nodes[0].v).den[0].v).text, "b");

    Math j = m;
    j.jc = MathJc::left;
    EXPECT_NE(j, m);
    Math o = m;
    o.omml = "<m:oMath/>";
    EXPECT_NE(o, m);
    MRun r("x");
    r.size = NAN;
    EXPECT_NE(MNode{r}, MNode{r});
    EXPECT_NE(MNode{Boxed{}}, MNode{Phant{}});  // different kinds with no arguments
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
        control::ContentControl cc(c.kind);
        EXPECT_EQ(cc.placeholderText, c.text);
        EXPECT_EQ(cc.kind, c.kind);
        EXPECT_EQ(cc.lock, control::ControlLock::unlocked);
        EXPECT_TRUE(cc.tag.empty() && cc.title.empty());
    }
}
