/*
 * Checks how the final formatting of a paragraph or run is worked out from its layers: document
 * defaults, an optional extra layer, the style chain from its base upwards, then direct
 * formatting. The tests build a style sheet in memory, from empty() or builtin(), adjust it and
 * resolve against it; ResolvedChar::from turns a single record into resolved values without a
 * sheet. A later layer normally wins member by member, but tab lists merge across styles, and
 * character indents beat point indents. Out-of-range values are then limited or replaced, and
 * settings with no visible effect are dropped.
 */
#include "doc/styles/resolve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "doc/drawing/wordart.hpp"
#include "doc/styles/style_sheet.hpp"

namespace quirewell::doc::resolve {
namespace {

using props::CharProps;
using props::ParaProps;
using props::TabAlign;
using props::TabStop;
using styles::Style;
using styles::StyleKind;
using styles::StyleSheet;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity is not simply cut to the nearest limit. In the rows below an infinite kern gives 0, not
// 1638, and an infinite "at least" spacing gives 12.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds a stop without a leader, left-aligned unless told otherwise, as the merge tests look at
// position and alignment.
TabStop stop(float pos, TabAlign a = TabAlign::left) { return TabStop{pos, a, props::TabLeader::none}; }

// Keeps the order of the list, so comparing the result checks sorting as well as content.
// Alignment is lost and has to be checked separately.
std::vector<float> positions(const std::vector<TabStop>& tabs) {
    std::vector<float> out;
    for (const auto& t : tabs) out.push_back(t.pos);
    return out;
}

// The kind keeps its default, which the tests use as the paragraph kind; those that need a table
// or character style set it afterwards. Without a base the style is the root of its chain.
Style para_style(std::string id, std::optional<std::string> based = std::nullopt) {
    Style s;
    // The text is moved into the name first and the id is then copied from it, so both end up
    // holding it.
    s.id = s.name = std::move(id);
    s.basedOn = std::move(based);
    return s;
}

// A sheet with empty defaults and a "Normal" that sets the given tabs.
StyleSheet sheet_with_normal_tabs(std::vector<TabStop> tabs) {
    StyleSheet sh = StyleSheet::empty();
    Style normal = para_style("Normal");
    // The member is an optional list, so an empty argument still leaves a list that is present but
    // has no stops.
    normal.para.tabs = std::move(tabs);
    sh.styles.push_back(normal);
    return sh;
}

// ---- paragraphs ----

TEST(ResolvePara, LayersDefaultsExtraStyleChainAndDirectFormatting) {
    StyleSheet sh = StyleSheet::builtin();
    ParaProps own;
    own.style = "Heading2";
    own.spaceAfter = 30;
    ParaProps extra;
    extra.style = "Heading9";  // never used as the paragraph's style
    extra.spaceBefore = 100;   // the heading's own value wins
    extra.align = props::Align::right;
    // The expectations show which layer won. The extra layer's 100 before loses to the heading's
    // 8, the paragraph's own 30 after wins, and right alignment comes through from the extra layer
    // because no later layer sets it.
    const ResolvedPara r = sh.resolve_para_in(own, &extra);
    EXPECT_EQ(r.style, "Heading2");
    EXPECT_EQ(r.spaceBefore, 8);
    EXPECT_EQ(r.spaceAfter, 30);
    EXPECT_EQ(r.align, props::Align::right);
    EXPECT_EQ(r.lineSpacing, (props::LineSpacing{props::LineSpacing::Rule::multiple, 1.15f}));
    EXPECT_TRUE(r.keepNext && r.keepLines);
    // Levels count from 0, so the second heading level is 1.
    EXPECT_EQ(r.outlineLevel, 1);
}

TEST(ResolvePara, NoStyleMeansNormalAndAMissingStyleContributesNothing) {
    StyleSheet sh = StyleSheet::builtin();
    // The indent of 7 marks Normal: it shows up in a result just when that style was applied.
    sh.get_mut("Normal")->para.indentLeft = 7;
    const ResolvedPara plain = sh.resolve_para_in(ParaProps{});
    EXPECT_EQ(plain.style, "Normal");
    EXPECT_EQ(plain.indentLeft, 7);
    EXPECT_EQ(plain.spaceAfter, 8);

    ParaProps missing;
    missing.style = "NoSuchStyle";
    const ResolvedPara r = sh.resolve_para_in(missing);
    // The requested name is kept in the result even though the sheet has no such style.
    EXPECT_EQ(r.style, "NoSuchStyle");
    EXPECT_EQ(r.indentLeft, 0);  // Normal is not used in its place
    EXPECT_EQ(r.spaceAfter, 8);  // the document defaults still apply
}

TEST(ResolvePara, EveryDefaultWhenNothingIsSet) {
    // The sheet is a temporary that is gone after this statement, so the resolved paragraph must
    // not point into it.
    const ResolvedPara r = StyleSheet::empty().resolve_para_in(ParaProps{});
    EXPECT_EQ(r, ResolvedPara{});
    // Equality with a default ResolvedPara would still hold if a default were changed in the
    // struct itself. Naming the switches and the line spacing pins down their actual values.
    EXPECT_TRUE(r.widowControl && r.kinsoku && r.zuvaWrap && r.overflowPunct && r.autoSpaceDe && r.autoSpaceDn &&
                r.snapToGrid);
    EXPECT_EQ(r.lineSpacing, (props::LineSpacing{props::LineSpacing::Rule::multiple, 1.0f}));
}

TEST(ResolvePara, TabMerge) {
    struct Case {
        const char* what;
        std::vector<TabStop> inherited;
        // Absent and empty lead to the same merge, since neither has a stop to add or clear. An
        // empty list does not mean "no tabs"; removing an inherited stop takes a clear stop.
        std::optional<std::vector<TabStop>> own;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"direct stop within half a point replaces the inherited one", {stop(72)}, std::vector{stop(72.4f)}, {72.4f}},
        {"stops half a point apart both stay", {stop(72)}, std::vector{stop(72.5f)}, {72, 72.5f}},
        {"clear stop removes the inherited stop and itself",
         {stop(36), stop(90)},
         std::vector{stop(36.2f, TabAlign::clear)},
         {90}},
        {"direct stops come out sorted", {}, std::vector{stop(144), stop(36), stop(72)}, {36, 72, 144}},
        {"present but empty own list keeps the inherited stops",
         {stop(10), stop(20)},
         std::vector<TabStop>{},
         {10, 20}},
        {"absent own list keeps the inherited stops", {stop(20), stop(10)}, std::nullopt, {10, 20}},
        {"non-finite positions are dropped", {}, std::vector{stop(kNaN), stop(kInf), stop(5)}, {5}},
    };
    for (const auto& c : cases) {
        // The inherited stops sit in Normal, which applies because the paragraph built below names
        // no style.
        const StyleSheet sh = sheet_with_normal_tabs(c.inherited);
        ParaProps own;
        own.tabs = c.own;
        EXPECT_EQ(positions(sh.resolve_para_in(own).tabs), c.expected) << c.what;
    }
}

// Merging happens between the links of a style chain too, not just for direct formatting. Normal
// gives 36 and 72, the child's clear stop removes 72, and its right-aligned stop at 100 is added,
// leaving 36 and 100.
TEST(ResolvePara, StyleClearStopRemovesABaseStop) {
    StyleSheet sh = sheet_with_normal_tabs({stop(36), stop(72)});
    Style child = para_style("Child", "Normal");
    child.para.tabs = std::vector{stop(72, TabAlign::clear), stop(100, TabAlign::right)};
    sh.styles.push_back(child);
    ParaProps own;
    own.style = "Child";
    const auto tabs = sh.resolve_para_in(own).tabs;
    EXPECT_EQ(positions(tabs), (std::vector<float>{36, 100}));
    EXPECT_EQ(tabs[1].align, TabAlign::right);
}

TEST(ResolvePara, NegativeZeroSortsBeforePositiveZeroAndEqualStopsKeepOrder) {
    const StyleSheet sh = StyleSheet::empty();
    ParaProps own;
    // All three stops lie at zero, yet none replaces another, so the half-point rule does not
    // apply within one list. Alignment serves as a label: the centred stop at -0 moves to the
    // front, while right and decimal keep their given order. A plain less-than sees -0 and +0 as
    // equal and would leave the right-aligned stop first.
    own.tabs = std::vector{stop(0.0f, TabAlign::right), stop(-0.0f, TabAlign::center), stop(0.0f, TabAlign::decimal)};
    const auto tabs = sh.resolve_para_in(own).tabs;
    // The lines below index the list, so the test stops here if a stop was dropped or merged.
    ASSERT_EQ(tabs.size(), 3u);
    // The sign bit is read because a comparison with 0 holds for both zeros.
    EXPECT_TRUE(std::signbit(tabs[0].pos));
    EXPECT_EQ(tabs[1].align, TabAlign::right);
    EXPECT_EQ(tabs[2].align, TabAlign::decimal);
}

TEST(ResolvePara, ClampsAndCorrections) {
    using Rule = props::LineSpacing::Rule;
    struct Case {
        const char* what;
        ParaProps props;
        // A plain function pointer, so the check lambdas cannot capture anything and have to judge
        // by the resolved paragraph alone.
        void (*check)(const ResolvedPara&);
    };
    // Starts from a record with nothing set, so a row's result depends on the members it sets and
    // the defaults.
    auto with = [](auto set) {
        ParaProps p;
        set(p);
        return p;
    };
    const Case cases[] = {
        {"auto space before is 14 pt whatever the value says", with([](ParaProps& p) {
             p.spaceBeforeAuto = true;
             p.spaceBefore = 99;
         }),
         [](const ResolvedPara& r) {
             EXPECT_EQ(r.spaceBefore, 14);
             EXPECT_TRUE(r.beforeAuto);
         }},
        {"negative space after becomes 0", with([](ParaProps& p) { p.spaceAfter = -5; }),
         [](const ResolvedPara& r) { EXPECT_EQ(r.spaceAfter, 0); }},
        {"space after above the limit", with([](ParaProps& p) {
             p.spaceAfter = 5000;
             // A flag that is present but off leaves the point value in force, so 5000 is cut to
             // the limit of 1584.
             p.spaceAfterAuto = false;
         }),
         [](const ResolvedPara& r) { EXPECT_EQ(r.spaceAfter, 1584); }},
        {"indent limits", with([](ParaProps& p) {
             // Indents may be negative and are limited on both sides, from -1584 to 1584, whereas
             // spacing after a paragraph stops at 0.
             p.indentLeft = -9999;
             p.indentRight = 9999;
         }),
         [](const ResolvedPara& r) {
             EXPECT_EQ(r.indentLeft, -1584);
             EXPECT_EQ(r.indentRight, 1584);
         }},
        {"multiple 0.01", with([](ParaProps& p) {
             p.lineSpacing = props::LineSpacing{Rule::multiple, 0.01f};
         }),
         [](const ResolvedPara& r) {
             EXPECT_EQ(r.lineSpacing, (props::LineSpacing{Rule::multiple, 0.06f}));
         }},
        {"multiple NaN", with([](ParaProps& p) {
             // A value that is not a number is replaced according to its rule: 1.0 under multiple
             // here, and 0 under exactly further down.
             p.lineSpacing = props::LineSpacing{Rule::multiple, kNaN};
         }),
         [](const ResolvedPara& r) {
             EXPECT_EQ(r.lineSpacing, (props::LineSpacing{Rule::multiple, 1.0f}));
         }},
        {"multiple 500", with([](ParaProps& p) {
             p.lineSpacing = props::LineSpacing{Rule::multiple, 500};
         }),
         [](const ResolvedPara& r) { EXPECT_EQ(r.lineSpacing.value, 132); }},
        {"at least infinite", with([](ParaProps& p) {
             p.lineSpacing = props::LineSpacing{Rule::atLeast, kInf};
         }),
         [](const ResolvedPara& r) {
             EXPECT_EQ(r.lineSpacing, (props::LineSpacing{Rule::atLeast, 12}));
         }},
        {"at least 0.1", with([](ParaProps& p) {
             // The floor differs by rule: 0.7 for "at least", 0.06 for multiple, while "exactly"
             // may go down to 0.
             p.lineSpacing = props::LineSpacing{Rule::atLeast, 0.1f};
         }),
         [](const ResolvedPara& r) { EXPECT_EQ(r.lineSpacing.value, 0.7f); }},
        {"exactly NaN", with([](ParaProps& p) {
             p.lineSpacing = props::LineSpacing{Rule::exactly, kNaN};
         }),
         [](const ResolvedPara& r) {
             EXPECT_EQ(r.lineSpacing, (props::LineSpacing{Rule::exactly, 0}));
         }},
        {"exactly -3", with([](ParaProps& p) {
             p.lineSpacing = props::LineSpacing{Rule::exactly, -3};
         }),
         [](const ResolvedPara& r) { EXPECT_EQ(r.lineSpacing.value, 0); }},
        {"outline level 9 is none", with([](ParaProps& p) { p.outlineLevel = 9; }),
         [](const ResolvedPara& r) { EXPECT_FALSE(r.outlineLevel); }},
        {"outline level 8 stays", with([](ParaProps& p) { p.outlineLevel = 8; }),
         [](const ResolvedPara& r) { EXPECT_EQ(r.outlineLevel, 8); }},
        {"list id 0 is no numbering", with([](ParaProps& p) {
             // The list id comes first, then the level. Id 0 drops the whole reference, whatever
             // the level says.
             p.numbering = props::NumRef{0, 3};
         }),
         [](const ResolvedPara& r) { EXPECT_FALSE(r.numbering); }},
        {"list level copied unchanged", with([](ParaProps& p) {
             // Level 12 comes through as given, so code that uses the level as an index has to
             // check its range itself.
             p.numbering = props::NumRef{4, 12};
         }),
         [](const ResolvedPara& r) {
             EXPECT_EQ(r.numbering, (props::NumRef{4, 12}));
         }},
        {"drop cap drops the frame", with([](ParaProps& p) {
             p.dropCap = 3;
             p.frame = props::TextFrame{};
         }),
         [](const ResolvedPara& r) {
             EXPECT_EQ(r.dropCap, 3);
             EXPECT_FALSE(r.frame);
         }},
        {"drop cap 0 keeps the frame", with([](ParaProps& p) {
             // Zero means no drop cap, so whether the frame goes depends on the value and not on
             // the member being present.
             p.dropCap = 0;
             p.frame = props::TextFrame{};
         }),
         [](const ResolvedPara& r) { EXPECT_TRUE(r.frame); }},
        {"drop cap at most 10", with([](ParaProps& p) { p.dropCap = 25; }),
         [](const ResolvedPara& r) { EXPECT_EQ(r.dropCap, 10); }},
        {"invisible borders are none", with([](ParaProps& p) {
             p.borders.emplace();
             // A side can be invisible in two ways: the top has a style but no width, the left has
             // a width but style none. With no visible side left, the whole set becomes absent.
             p.borders->top = props::Border{props::BorderStyle::single, 0, std::nullopt, 0};
             p.borders->left = props::Border{props::BorderStyle::none, 2, std::nullopt, 0};
         }),
         [](const ResolvedPara& r) { EXPECT_FALSE(r.borders); }},
        {"one visible side keeps the whole set", with([](ParaProps& p) {
             p.borders.emplace();
             p.borders->top = props::Border{props::BorderStyle::single, 0, std::nullopt, 0};
             // The dotted bottom line is visible, so the set stays, and the zero-width top stays
             // with it. Finding a side present therefore does not prove that it can be seen.
             p.borders->bottom = props::Border{props::BorderStyle::dotted, 1, std::nullopt, 0};
         }),
         [](const ResolvedPara& r) {
             ASSERT_TRUE(r.borders);
             EXPECT_TRUE(r.borders->top);
         }},
        {"character indents: non-finite is 0, limits", with([](ParaProps& p) {
             p.indentLeftChars = kNaN;
             p.indentRightChars = 5000;
         }),
         [](const ResolvedPara& r) {
             EXPECT_EQ(r.indentChars[0], 0);
             EXPECT_EQ(r.indentChars[1], 1584);
         }},
    };
    // The sheet has no styles and empty defaults, so the outcome of a row comes from its own
    // record and the built-in fallbacks.
    const StyleSheet sh = StyleSheet::empty();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(sh.resolve_para_in(c.props));
    }
}

TEST(ResolvePara, CharacterIndentsUseTheParagraphMarkSize) {
    StyleSheet sh = StyleSheet::builtin();
    sh.get_mut("Normal")->chr.size = 10.5f;
    ParaProps own;
    own.indentLeftChars = 2;
    own.indentFirstChars = -2;
    // A character indent of 0 does not override the point value, so the right indent stays at 9.
    own.indentRightChars = 0;
    own.indentRight = 9;
    own.indentLeft = 50;  // the character value wins
    // One character counts as the font size of the paragraph mark: 2 x 10.5 gives a left indent of
    // 21, and -2 x 10.5 gives a first-line indent of -21.
    const ResolvedPara r = sh.resolve_para_in(own);
    EXPECT_EQ(r.indentLeft, 21);
    EXPECT_EQ(r.indentFirst, -21);
    EXPECT_EQ(r.indentRight, 9);
    // The array runs left, right, first line, which is not the order in which the members were set
    // above.
    EXPECT_EQ(r.indentChars, (std::array<float, 3>{2, 0, -2}));
}

TEST(ResolvePara, CharacterIndentFromAStyleBeatsAPointIndentOfTheParagraph) {
    StyleSheet sh = StyleSheet::builtin();  // Normal text is 12 pt
    Style s = para_style("Indented", "Normal");
    s.para.indentLeftChars = 2;
    s.chr.size = 20;  // the mark's size comes from the paragraph's style chain
    sh.styles.push_back(s);
    ParaProps own;
    own.style = "Indented";
    own.indentLeft = 10;
    // The style's 2 characters times its own 20 points give 40. Using Normal's 12 points would
    // give 24, and letting the direct point indent win would give 10.
    EXPECT_EQ(sh.resolve_para_in(own).indentLeft, 40);
}

TEST(ResolvePara, CharacterIndentUnitWhenTheMarkSizeIsNotANumber) {
    StyleSheet sh = StyleSheet::empty();
    // Character resolving lets a NaN size through, so the indent calculation has to catch it and
    // falls back to 12 points per character.
    sh.defaultChr.size = kNaN;
    ParaProps own;
    own.indentLeftChars = 1000;
    own.indentFirstChars = 1;
    const ResolvedPara r = sh.resolve_para_in(own);
    EXPECT_EQ(r.indentFirst, 12);
    // 1000 characters are within the limit for character counts, but 1000 x 12 = 12000 points are
    // not, so the product is limited as well.
    EXPECT_EQ(r.indentLeft, 1584);
}

TEST(ResolvePara, StyleChainSkipsOtherKindsAndDirectFormattingWins) {
    StyleSheet sh = StyleSheet::empty();
    Style tbl = para_style("Tbl");
    tbl.kind = StyleKind::table;
    // Were the table style taken into the chain, this 50 would appear as space before; the
    // expected 0 shows that it was passed over.
    tbl.para.spaceBefore = 50;
    Style p = para_style("P", "Tbl");
    p.para.spaceAfter = 6;
    p.para.align = props::Align::center;
    sh.styles = {tbl, p};
    ParaProps own;
    own.style = "P";
    own.align = props::Align::justify;
    const ResolvedPara r = sh.resolve_para_in(own);
    EXPECT_EQ(r.spaceBefore, 0);
    EXPECT_EQ(r.spaceAfter, 6);
    EXPECT_EQ(r.align, props::Align::justify);
}

TEST(ResolvePara, ExtraLayerTabsReplaceTheDefaultsAndMergeWithStyles) {
    StyleSheet sh = sheet_with_normal_tabs({stop(72)});
    sh.defaultPara.tabs = std::vector{stop(10)};
    ParaProps extra;
    // The default stop at 10 disappears because the extra layer replaces the default list
    // outright. Normal then merges with the extra stops: its 72 lies 0.2 from 72.2 and takes that
    // place, while 20 has no neighbour and stays.
    extra.tabs = std::vector{stop(20), stop(72.2f, TabAlign::center)};
    const auto tabs = sh.resolve_para_in(ParaProps{}, &extra).tabs;
    EXPECT_EQ(positions(tabs), (std::vector<float>{20, 72}));
    EXPECT_EQ(tabs[1].align, TabAlign::left);  // Normal's stop replaced the extra one
}

TEST(ParaStyleProps, LaysTheChainOverBothLayers) {
    const StyleSheet sh = StyleSheet::builtin();
    ParaProps para;
    para.spaceAfter = 1;
    para.align = props::Align::right;
    CharProps chr;
    chr.bold = true;
    chr.size = 3;
    // The given records are the bottom layer here. The chain overwrites what it sets, such as
    // spacing after from 1 to 4 and size from 3 to 20, and leaves the rest, such as right
    // alignment and bold.
    const auto [p, c] = sh.para_style_props_over("TOCHeading", para, chr);
    EXPECT_EQ(p.spaceAfter, 4.0f);    // Heading1
    EXPECT_EQ(p.spaceBefore, 12.0f);  // TOCHeading over Heading1
    // The layered record keeps the raw 9. Turning level 9 into "none" belongs to the later step
    // that makes a ResolvedPara.
    EXPECT_EQ(p.outlineLevel, 9);
    EXPECT_EQ(p.align, props::Align::right);
    EXPECT_EQ(c.bold, true);
    EXPECT_EQ(c.size, 20.0f);
    EXPECT_EQ(c.font, "Aptos Display");
    const auto [p2, c2] = sh.para_style_props_over("Strong", para, chr);  // a character style adds nothing
    EXPECT_EQ(p2, para);
    EXPECT_EQ(c2, chr);
}

// ---- characters ----

TEST(ResolveChar, LayersDefaultsExtraParagraphStyleRunStyleAndDirect) {
    StyleSheet sh = StyleSheet::builtin();
    CharProps extra;
    extra.style = "Strong";  // a style named by the extra layer is not followed
    extra.color = props::TextColor::of({1, 2, 3});
    extra.size = 50;
    CharProps run;
    run.style = "IntenseReference";
    run.italic = true;
    // The paragraph style is passed by id next to the run, because the style member of a run's
    // record names the run's own style. The layers apply in the order defaults, extra, paragraph
    // style, run style, direct formatting.
    const ResolvedChar r = sh.resolve_char_in("Heading1", &extra, run);
    EXPECT_EQ(r.font, "Aptos Display");  // Heading1
    EXPECT_EQ(r.size, 20);               // Heading1 over the extra layer
    EXPECT_EQ(r.color, props::TextColor::of({15, 71, 97}));
    EXPECT_TRUE(r.bold);       // IntenseReference
    EXPECT_TRUE(r.smallCaps);  // IntenseReference
    EXPECT_EQ(r.spacing, 0.25f);
    EXPECT_TRUE(r.italic);  // direct
    EXPECT_EQ(r.kern, 1);   // document defaults
    EXPECT_EQ(r.lang, "en-US");
}

TEST(ResolveChar, NoParagraphStyleMeansNormal) {
    StyleSheet sh = StyleSheet::builtin();
    // The changed font tells the two cases apart. No style id leads to Normal and gives "Body"; an
    // unknown id does not fall back to Normal and gives the default "Aptos".
    sh.get_mut("Normal")->chr.font = "Body";
    EXPECT_EQ(sh.resolve_char_in(std::nullopt, nullptr, CharProps{}).font, "Body");
    EXPECT_EQ(sh.resolve_char_in("Missing", nullptr, CharProps{}).font, "Aptos");
}

// A style of the wrong kind loses its own values but not its place in the chain. From CharTop the
// walk passes TableMid, ignoring its caps, and still reaches the underline of ParaBase.
TEST(ResolveChar, RunStyleChainTakesParagraphAndCharacterStylesOnly) {
    StyleSheet sh = StyleSheet::empty();
    Style para = para_style("ParaBase");
    para.chr.underline = props::Underline::double_;
    Style tbl = para_style("TableMid", "ParaBase");
    tbl.kind = StyleKind::table;
    tbl.chr.caps = true;
    Style chr = para_style("CharTop", "TableMid");
    chr.kind = StyleKind::character;
    chr.chr.strike = true;
    sh.styles = {para, tbl, chr};
    CharProps run;
    run.style = "CharTop";
    const ResolvedChar r = sh.resolve_char_in(std::nullopt, nullptr, run);
    EXPECT_EQ(r.underline, props::Underline::double_);
    EXPECT_FALSE(r.caps);
    EXPECT_TRUE(r.strike);

    CharProps tableRun;
    // Here the skipped style is the one the run names itself, so the rule holds for the start of
    // the chain as well as its middle.
    tableRun.style = "TableMid";
    const ResolvedChar t = sh.resolve_char_in(std::nullopt, nullptr, tableRun);
    EXPECT_FALSE(t.caps);
    EXPECT_EQ(t.underline, props::Underline::double_);  // its paragraph base still counts
}

TEST(ResolveChar, ParagraphStyleChainSkipsCharacterStyles) {
    StyleSheet sh = StyleSheet::empty();
    Style c = para_style("C");
    c.kind = StyleKind::character;
    // A run's style chain accepts character and paragraph styles, but a paragraph's chain does not
    // take in character styles, so this bold must not reach the result.
    c.chr.bold = true;
    Style p = para_style("P", "C");
    p.chr.italic = true;
    sh.styles = {c, p};
    const ResolvedChar r = sh.resolve_char_in("P", nullptr, CharProps{});
    EXPECT_FALSE(r.bold);
    EXPECT_TRUE(r.italic);
}

TEST(ResolveChar, DefaultsAndClamps) {
    struct Case {
        const char* what;
        CharProps props;
        void (*check)(const ResolvedChar&);
    };
    auto with = [](auto set) {
        CharProps c;
        set(c);
        return c;
    };
    // Non-finite input is not treated alike by all members: a NaN size comes through as NaN, while
    // a NaN or infinite kern becomes 0. Code that calculates with the resolved size has to allow
    // for that.
    const Case cases[] = {
        {"nothing set", CharProps{}, [](const ResolvedChar& r) { EXPECT_EQ(r, ResolvedChar{}); }},
        {"size 2000", with([](CharProps& c) { c.size = 2000; }),
         [](const ResolvedChar& r) {
             EXPECT_EQ(r.size, 1638);
             // Just the ordinary size was set, so this shows that an absent complex-script size
             // follows it and respects the same limit.
             EXPECT_EQ(r.sizeCs, 1638);
         }},
        {"size 0.5", with([](CharProps& c) { c.size = 0.5f; }), [](const ResolvedChar& r) { EXPECT_EQ(r.size, 1); }},
        {"size NaN stays NaN", with([](CharProps& c) { c.size = kNaN; }),
         [](const ResolvedChar& r) { EXPECT_TRUE(std::isnan(r.size)); }},
        {"kern -3", with([](CharProps& c) { c.kern = -3; }), [](const ResolvedChar& r) { EXPECT_EQ(r.kern, 0); }},
        {"kern NaN", with([](CharProps& c) { c.kern = kNaN; }), [](const ResolvedChar& r) { EXPECT_EQ(r.kern, 0); }},
        {"kern infinite", with([](CharProps& c) { c.kern = kInf; }),
         [](const ResolvedChar& r) { EXPECT_EQ(r.kern, 0); }},
        {"kern 5000", with([](CharProps& c) { c.kern = 5000; }),
         [](const ResolvedChar& r) { EXPECT_EQ(r.kern, 1638); }},
        {"scale 0", with([](CharProps& c) { c.scale = 0; }), [](const ResolvedChar& r) { EXPECT_EQ(r.scale, 1); }},
        {"scale 900", with([](CharProps& c) { c.scale = 900; }),
         [](const ResolvedChar& r) { EXPECT_EQ(r.scale, 600); }},
        {"position 1000", with([](CharProps& c) { c.position = 1000; }),
         [](const ResolvedChar& r) { EXPECT_EQ(r.position, 800); }},
        {"position -1000", with([](CharProps& c) { c.position = -1000; }),
         [](const ResolvedChar& r) { EXPECT_EQ(r.position, -800); }},
        {"spacing -500", with([](CharProps& c) { c.spacing = -500; }),
         [](const ResolvedChar& r) { EXPECT_EQ(r.spacing, -100); }},
        {"complex-script font falls back to the font", with([](CharProps& c) { c.font = "Gentium"; }),
         [](const ResolvedChar& r) { EXPECT_EQ(r.fontCs, "Gentium"); }},
        {"own complex-script values", with([](CharProps& c) {
             c.font = "A";
             c.font_cs = "B";
             c.size = 10;
             // The complex-script size is limited by itself: 0.1 rises to 1 although the ordinary
             // size of 10 is in range.
             c.size_cs = 0.1f;
             c.bold = true;
             // A present false is a value in its own right and is not overwritten by bold. An
             // absent one follows it, as the next row shows.
             c.bold_cs = false;
         }),
         [](const ResolvedChar& r) {
             EXPECT_EQ(r.fontCs, "B");
             EXPECT_EQ(r.sizeCs, 1);
             EXPECT_TRUE(r.bold);
             EXPECT_FALSE(r.boldCs);
         }},
        {"complex-script bold and italic follow", with([](CharProps& c) {
             c.bold = true;
             c.italic = true;
         }),
         [](const ResolvedChar& r) { EXPECT_TRUE(r.boldCs && r.italicCs); }},
        {"zero-width border is none", with([](CharProps& c) {
             c.border = props::Border{props::BorderStyle::single, 0, std::nullopt, 1};
         }),
         [](const ResolvedChar& r) { EXPECT_FALSE(r.border); }},
        {"border of style none is none", with([](CharProps& c) {
             c.border = props::Border{props::BorderStyle::none, 1, std::nullopt, 1};
         }),
         [](const ResolvedChar& r) { EXPECT_FALSE(r.border); }},
        {"visible border kept", with([](CharProps& c) {
             c.border = props::Border{props::BorderStyle::single, 0.5f, std::nullopt, 1};
         }),
         [](const ResolvedChar& r) { EXPECT_TRUE(r.border); }},
        {"highlight none is none", with([](CharProps& c) { c.highlight = props::Highlight::none; }),
         [](const ResolvedChar& r) { EXPECT_FALSE(r.highlight); }},
        {"tracked formatting change gives its revision", with([](CharProps& c) {
             // The old formatting is left empty, as the resolved character is checked for the
             // revision number of the change, here 42.
             c.fmt_change = props::PropChange<CharProps>{42, {}};
             c.ins = 7;
             c.link = "https://example.org/";
         }),
         [](const ResolvedChar& r) {
             EXPECT_EQ(r.fmt, 42u);
             EXPECT_EQ(r.ins, 7u);
             EXPECT_EQ(r.link, "https://example.org/");
         }},
    };
    // This sheet has no Normal style, so passing no paragraph style adds nothing to the record
    // under test.
    const StyleSheet sh = StyleSheet::empty();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(sh.resolve_char_in(std::nullopt, nullptr, c.props));
    }
}

TEST(ResolveChar, HighlightColours) {
    using H = props::Highlight;
    // Plain green is the darker 008000, and 00FF00 belongs to bright green. The number in the
    // greys grows with darkness: gray25 is C0C0C0 and gray50 is 808080.
    const std::pair<H, const char*> cases[] = {
        {H::yellow, "FFFF00"}, {H::brightGreen, "00FF00"}, {H::turquoise, "00FFFF"}, {H::pink, "FF00FF"},
        {H::blue, "0000FF"},   {H::red, "FF0000"},         {H::darkBlue, "000080"},  {H::teal, "008080"},
        {H::green, "008000"},  {H::violet, "800080"},      {H::darkRed, "800000"},   {H::darkYellow, "808000"},
        {H::gray50, "808080"}, {H::gray25, "C0C0C0"},      {H::black, "000000"},     {H::white, "FFFFFF"},
    };
    for (const auto& [h, hex] : cases) {
        CharProps c;
        c.highlight = h;
        const auto r = ResolvedChar::from(c);
        // The colour is dereferenced below, so a missing one ends the test here, and the message
        // names the expected value.
        ASSERT_TRUE(r.highlight) << hex;
        EXPECT_EQ(r.highlight->hex(), hex);
    }
}

TEST(ResolveChar, EmptyTextEffectsAreDropped) {
    CharProps c;
    // Effects that are present but hold nothing resolve to absent, so a reader can take presence
    // to mean there is something to apply.
    c.text_effects = wordart::TextEffects{};
    EXPECT_FALSE(ResolvedChar::from(c).textEffects);
    wordart::TextEffects fx;
    fx.fill = wordart::TextFill{wordart::TextFill::Solid{props::Rgb{9, 9, 9}}};
    c.text_effects = fx;
    const auto r = ResolvedChar::from(c);
    ASSERT_TRUE(r.textEffects);
    // The expected value goes through sanitized() as well, because resolving stores the effects in
    // that form and not as they were given.
    EXPECT_EQ(*r.textEffects, fx.sanitized());
}

TEST(ResolveChar, ComplexCopySwapsInTheComplexScriptValues) {
    CharProps c;
    c.font = "Latin";
    c.font_cs = "Arabic Face";
    c.size = 10;
    c.size_cs = 14;
    // Bold is set just for ordinary text and italic just for complex script. The copy must be
    // both: bold through the fallback, italic from its own value.
    c.bold = true;
    c.italic_cs = true;
    const ResolvedChar r = ResolvedChar::from(c);
    const ResolvedChar x = r.complex();
    EXPECT_EQ(x.font, "Arabic Face");
    EXPECT_EQ(x.size, 14);
    EXPECT_TRUE(x.bold);  // boldCs followed bold
    EXPECT_TRUE(x.italic);
    // The complex-script members stay in place while the ordinary ones are overwritten, so the
    // copy still knows where its font and size came from.
    EXPECT_EQ(x.fontCs, r.fontCs);
    EXPECT_EQ(x.sizeCs, r.sizeCs);
    // Putting the four swapped members back has to give the source again, so a change to any other
    // compared member fails without being listed here.
    ResolvedChar back = x;
    back.font = r.font;
    back.size = r.size;
    back.bold = r.bold;
    back.italic = r.italic;
    EXPECT_EQ(back, r);  // nothing else changed
}

}  // namespace
}  // namespace quirewell::doc::resolve
