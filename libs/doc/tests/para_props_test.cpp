/*
 * Checks the value behaviour of the paragraph, border, table and cell property types: how one set
 * is laid over another, what counts as equal, and that copies are independent. Many members are
 * optional, and unset is a state apart from false, zero or an empty list. The tests depend on that
 * difference, since overlay copies what is set and leaves the rest.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc/props/para_props.hpp"
#include "doc/props/table_props.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::props;

namespace {
Border line(float w, BorderStyle s = BorderStyle::single) { return Border{s, w, std::nullopt, 0}; }
}  // namespace

TEST(ParaProps, OverlayReplacesCompoundMembersWhole) {
    ParaProps base;
    base.tabs = std::vector<TabStop>{{36, TabAlign::left, TabLeader::none},
                                     {72, TabAlign::center, TabLeader::dot},
                                     {108, TabAlign::right, TabLeader::none}};
    base.borders = Borders{};
    base.borders->top = line(1);
    base.borders->bottom = line(1);
    base.lineSpacing = LineSpacing{LineSpacing::Rule::exactly, 14};
    base.indentLeft = 10;

    ParaProps top;
    // Set but empty, so it clears the three inherited tab stops; an unset member would have kept
    // them.
    top.tabs = std::vector<TabStop>{};
    top.borders = Borders{};
    top.borders->bottom = line(2);
    top.lineSpacing = LineSpacing{LineSpacing::Rule::multiple, 2};

    base.overlay(top);
    ASSERT_TRUE(base.tabs);
    EXPECT_TRUE(base.tabs->empty());
    // Borders are replaced as a unit, not merged edge by edge: the upper set has only a bottom
    // edge, so the inherited top edge is lost.
    EXPECT_FALSE(base.borders->top);
    EXPECT_EQ(base.borders->bottom, line(2));
    EXPECT_EQ(base.lineSpacing, (LineSpacing{LineSpacing::Rule::multiple, 2}));
    EXPECT_EQ(base.indentLeft, 10.0f);
}

// Tracked changes stay with their own paragraph: overlay neither adds them to a target without any
// nor replaces existing ones, so revision 1 is not turned into 3. keepNext shows that an explicit
// false is carried over.
TEST(ParaProps, OverlayNeverTakesTrackedChanges) {
    ParaProps target;
    ParaProps other;
    other.fmtChange.emplace().rev = 3;
    other.numChange.emplace(NumChange{4, "x"});
    other.keepNext = false;
    target.overlay(other);
    EXPECT_FALSE(target.fmtChange);
    EXPECT_FALSE(target.numChange);
    EXPECT_EQ(target.keepNext, false);

    ParaProps own;
    own.fmtChange.emplace().rev = 1;
    own.overlay(other);
    EXPECT_EQ(own.fmtChange->rev, 1u);
}

TEST(ParaProps, FormattingDropsBothChangeMembers) {
    ParaProps p;
    p.fmtChange.emplace();
    p.numChange.emplace();
    // An explicit false still counts as formatting, which is why the result differs from an empty
    // ParaProps.
    p.zuvaWrap = false;
    auto f = p.formatting();
    EXPECT_FALSE(f.fmtChange || f.numChange);
    EXPECT_EQ(f.zuvaWrap, false);
    EXPECT_NE(f, ParaProps{});
}

// Borders and the frame are held apart but keep the value behaviour of the optional they were:
// copies are independent, equality compares contents, and absence assigns and compares as nullopt.
TEST(ParaProps, BordersAndFrameAreValuesHeldApart) {
    ParaProps a;
    a.borders = Borders{};
    a.borders->top = line(1);
    a.frame = TextFrame{};
    a.frame->x = 5;
    ParaProps b = a;
    EXPECT_EQ(a, b);
    // Changing the copy must leave the source alone, so copying has to duplicate the held contents
    // and not share them.
    b.borders->top = line(2);
    b.frame->x = 6;
    EXPECT_EQ(a.borders->top, line(1));
    EXPECT_EQ(a.frame->x, 5.0f);
    EXPECT_NE(a, b);
    b.borders = a.borders;
    b.frame = a.frame;
    EXPECT_EQ(a, b);  // equal contents, separate values

    b.frame = std::nullopt;
    EXPECT_TRUE(b.frame == std::nullopt);
    EXPECT_FALSE(b.frame.optional());
    EXPECT_NE(a, b);
    const std::optional<TextFrame> read = a.frame.optional();
    ASSERT_TRUE(read);
    b.frame = read;
    EXPECT_EQ(a, b);
    // Assigning an empty optional clears the member, just as nullopt does.
    b.frame = std::optional<TextFrame>{};
    EXPECT_FALSE(b.frame);

    ParaProps over;
    over.overlay(a);
    EXPECT_EQ(over.borders, a.borders);
    EXPECT_EQ(over.frame, a.frame);
    EXPECT_FALSE(ParaProps{}.borders || ParaProps{}.frame);
}

// Floats compare by value, not by bits: a ParaProps holding NaN does not even equal its own copy,
// while 0 and -0 are equal.
TEST(ParaProps, EqualityFollowsFloatRules) {
    ParaProps a, b;
    a.indentLeft = NAN;
    b.indentLeft = NAN;
    EXPECT_NE(a, b);
    a.indentLeft = 0.0f;
    b.indentLeft = -0.0f;
    EXPECT_EQ(a, b);
    a.tabs = std::vector<TabStop>{{1, TabAlign::left, TabLeader::none}};
    b.tabs = std::vector<TabStop>{{1, TabAlign::left, TabLeader::dot}};
    EXPECT_NE(a, b);
    ParaProps n1, n2;
    n1.numChange.emplace(NumChange{1, "a"});
    n2.numChange.emplace(NumChange{1, "b"});
    EXPECT_NE(n1, n2);
}

// An edge is visible when its style is not none and its width is above zero. NaN fails that
// comparison and so counts as invisible. The inner edges are checked as well as the outer ones.
TEST(Borders, AnyVisible) {
    EXPECT_FALSE(Borders{}.any_visible());
    Borders b;
    b.left = line(0);
    EXPECT_FALSE(b.any_visible());
    b.left = line(0.25f);
    EXPECT_TRUE(b.any_visible());
    b.left = line(3, BorderStyle::none);
    EXPECT_FALSE(b.any_visible());
    b.inside_v = line(NAN);
    EXPECT_FALSE(b.any_visible());
    b.inside_v = line(1, BorderStyle::wave);
    EXPECT_TRUE(b.any_visible());
}

// Keywords are matched whole and with exact case: "lr" means up but "lrV" means down, so testing a
// prefix would be wrong. Unknown text gives horizontal.
TEST(TextDirection, FromOoxml) {
    struct Case {
        const char* k;
        TextDirection want;
    } cases[] = {
        {"tbRl", TextDirection::down},       {"rl", TextDirection::down},     {"tbLrV", TextDirection::down},
        {"tbRlV", TextDirection::down},      {"rlV", TextDirection::down},    {"lrV", TextDirection::down},
        {"btLr", TextDirection::up},         {"lr", TextDirection::up},       {"lrTb", TextDirection::horizontal},
        {"TBRL", TextDirection::horizontal}, {"", TextDirection::horizontal},
    };
    for (const auto& c : cases) EXPECT_EQ(text_direction_from_ooxml(c.k), c.want) << c.k;
}

TEST(TableProps, DefaultsAndEquality) {
    TableProps t;
    EXPECT_TRUE(t.look.headerRow && t.look.bandedRows && t.look.firstColumn);
    EXPECT_FALSE(t.look.totalRow || t.look.lastColumn || t.look.bandedColumns);
    EXPECT_FALSE(t.fixed || t.bidiVisual);
    TableProps u = t;
    u.float_ = TableFloat{};
    EXPECT_NE(t, u);
    u = t;
    u.fmtChange.emplace().old.fixed = true;
    TableProps v = u;
    EXPECT_EQ(u, v);
    // The recorded old properties are copied deeply and take part in equality, so this edit makes
    // the two differ without reaching u.
    v.fmtChange->old.fixed = false;
    EXPECT_NE(u, v);
    EXPECT_TRUE(u.fmtChange->old.fixed);
}

TEST(CellProps, SpanZeroCoversOneColumn) {
    CellProps c;
    EXPECT_EQ(c.columns(), 1u);
    c.span = 3;
    EXPECT_EQ(c.columns(), 3u);
    RowProps r;
    EXPECT_EQ(r.heightRule, HeightRule::auto_);
    // The enumerators end in an underscore because auto and continue are reserved words in C++;
    // the keyword text must not carry it.
    EXPECT_EQ(keyword(HeightRule::auto_), "auto");
    EXPECT_EQ(keyword(VMerge::continue_), "continue");
}
