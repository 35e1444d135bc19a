/*
 * Pins down style lookup, the merging of paragraph properties along style chains, and the counting
 * of list labels. The style tests take the built-in or an empty sheet, edit it in place, and read
 * it through find, chain or resolve_para_in. The counter tests add levels to a Numbering, whose
 * returned id is then passed to next_label. The running counts live in the Counters object and not
 * in the Numbering, so the order of the calls decides the labels, and a fresh count needs a fresh
 * Counters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc/styles/numbering.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/styles/style_sheet.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::styles;
using props::TabAlign;
using props::TabStop;

TEST(StyleSheet, BuiltinSet) {
    auto s = StyleSheet::builtin();
    EXPECT_EQ(s.styles.size(), 54u);
    EXPECT_EQ(s.styles[0].id, "Normal");
    // Two separate calls must compare equal, so nothing in the built-in sheet may differ from one
    // call to the next.
    EXPECT_EQ(s, StyleSheet::builtin());
    for (int n = 1; n <= 9; ++n) {
        const Style* h = s.find("Heading" + std::to_string(n));
        ASSERT_TRUE(h);
        // Outline levels count from 0: Heading1 has 0 and Heading9 has 8.
        EXPECT_EQ(h->para.outlineLevel, n - 1);
        EXPECT_EQ(h->basedOn, "Normal");
    }
    for (const char* c : {"Emphasis", "Strong", "Hyperlink", "FootnoteReference", "EndnoteReference"}) {
        ASSERT_TRUE(s.find(c)) << c;
        EXPECT_EQ(s.find(c)->basedOn, "DefaultParagraphFont") << c;
        EXPECT_EQ(s.find(c)->kind, StyleKind::character) << c;
    }
    for (const char* t : {"PlainTable1", "GridTable1Light", "GridTable4AccentBlue", "ListTable3AccentPurple"})
        EXPECT_EQ(s.find(t)->basedOn, "TableNormal") << t;
    EXPECT_EQ(s.find("TableGrid")->kind, StyleKind::table);
    // Besides ids, find accepts a style's name, and letter case does not matter.
    EXPECT_EQ(s.find("heading 1")->id, "Heading1");
    EXPECT_EQ(s.find("TABLE GRID")->id, "TableGrid");
    EXPECT_EQ(s.find("Grid Table 4 \xE2\x80\x93 Blue")->id, "GridTable4AccentBlue");
    std::vector<std::string> chain;
    // The chain runs from the furthest ancestor down to the style itself, so applying it in order
    // lets a style override what it is based on.
    for (auto* st : s.chain("TOCHeading")) chain.push_back(st->id);
    EXPECT_EQ(chain, (std::vector<std::string>{"Normal", "Heading1", "TOCHeading"}));
    // Unlike find, chain takes ids only; a name gives an empty chain.
    EXPECT_TRUE(s.chain("Heading 1").empty());
}

TEST(StyleSheet, FindPrefersIdsAndChainStopsAtCycles) {
    StyleSheet s = StyleSheet::empty();
    // The name "quote" equals the id "Quote" but for case, and A1 comes first in the list. One
    // pass testing id and name together would return A1, so an id match has to win over an earlier
    // name match.
    s.styles.push_back(Style{.id = "A1", .name = "quote", .basedOn = "B"});
    s.styles.push_back(Style{.id = "Quote", .name = "Other", .basedOn = "A1"});
    s.styles.push_back(Style{.id = "B", .name = "B", .basedOn = "A1"});
    EXPECT_EQ(s.find("Quote")->id, "Quote");
    std::vector<std::string> ids;
    for (auto* st : s.chain("A1")) ids.push_back(st->id);
    // The walk goes from A1 to B, whose base is A1 again, and stops there. Each style appears
    // once, with A1 last.
    EXPECT_EQ(ids, (std::vector<std::string>{"B", "A1"}));
    StyleSheet deep = StyleSheet::empty();
    for (int i = 0; i < 40; ++i)
        deep.styles.push_back(
            Style{.id = "s" + std::to_string(i),
                  .basedOn = i ? std::optional<std::string>("s" + std::to_string(i - 1)) : std::nullopt});
    // A chain holds at most 32 styles. The cut falls on the far ancestors: counting up from s39,
    // the 32nd style is s8.
    EXPECT_EQ(deep.chain("s39").size(), 32u);
    EXPECT_EQ(deep.chain("s39").back()->id, "s39");
}

TEST(Resolve, StyleChainAndDefaults) {
    auto s = StyleSheet::builtin();
    props::ParaProps own;
    auto r = s.resolve_para_in(own);
    // A paragraph that names no style resolves as Normal.
    EXPECT_EQ(r.style, "Normal");
    EXPECT_EQ(r.spaceAfter, 8);
    EXPECT_FLOAT_EQ(r.lineSpacing.value, 1.15f);
    own.style = "Heading1";
    r = s.resolve_para_in(own);
    EXPECT_EQ(r.spaceBefore, 18);
    EXPECT_EQ(r.outlineLevel, 0);
    EXPECT_TRUE(r.keepNext);
    own.style = "Missing";
    r = s.resolve_para_in(own);
    // An unknown style id is kept in the result and not replaced by Normal.
    EXPECT_EQ(r.style, "Missing");
    EXPECT_EQ(r.spaceAfter, 8);  // defaults only
    own.style = "TOCHeading";
    // TOCHeading is based on Heading1, whose level is 0. Its own level must first override that 0
    // and only then be dropped, or the 0 would show through.
    EXPECT_FALSE(s.resolve_para_in(own).outlineLevel);  // level 9 is dropped
}

TEST(Resolve, NumberingThroughStyleOrOwn) {
    auto s = StyleSheet::builtin();
    s.get_mut("ListParagraph")->para.numbering = props::NumRef{3, 1};
    props::ParaProps own;
    own.style = "ListParagraph";
    EXPECT_EQ(s.resolve_para_in(own).numbering, (props::NumRef{3, 1}));
    // NumRef{0, 0} is a value of its own: it switches off the style's numbering, whereas an unset
    // numbering inherits it.
    own.numbering = props::NumRef{0, 0};
    EXPECT_FALSE(s.resolve_para_in(own).numbering);
    props::ParaProps extra;
    extra.numbering = props::NumRef{4, 0};
    extra.style = "Heading1";  // the extra layer's style is ignored
    props::ParaProps plain;
    auto r = s.resolve_para_in(plain, &extra);
    EXPECT_EQ(r.numbering, (props::NumRef{4, 0}));
    EXPECT_EQ(r.style, "Normal");
    // Heading1 would have given 18 here.
    EXPECT_EQ(r.spaceBefore, 0);
}

TEST(Resolve, TabStops) {
    auto s = StyleSheet::builtin();
    s.get_mut("Normal")->para.tabs = std::vector<TabStop>{{36, TabAlign::left}, {72, TabAlign::left}};
    props::ParaProps own;
    // The stops are out of order on purpose, since the result is sorted. Positions match with some
    // tolerance: 72.4 replaces the inherited 72, and the clear at 36.2 removes the stop at 36
    // without appearing itself.
    own.tabs = std::vector<TabStop>{{144, TabAlign::right}, {72.4f, TabAlign::center}, {36.2f, TabAlign::clear}};
    auto r = s.resolve_para_in(own);
    EXPECT_EQ(r.tabs, (std::vector<TabStop>{{72.4f, TabAlign::center}, {144, TabAlign::right}}));
    own.tabs = std::vector<TabStop>{};
    EXPECT_EQ(s.resolve_para_in(own).tabs.size(), 2u);  // a present but empty list keeps the inherited stops
}

TEST(Resolve, ClampsAndCharacterIndents) {
    auto s = StyleSheet::builtin();
    props::ParaProps own;
    own.spaceBeforeAuto = true;
    own.spaceBefore = 3;
    own.spaceAfter = -5;
    own.lineSpacing = props::LineSpacing{props::LineSpacing::Rule::multiple, 0.01f};
    own.dropCap = 25;
    own.frame = props::TextFrame{};
    own.indentLeftChars = 2;
    own.indentFirstChars = -2;
    own.indentRight = 7;
    auto r = s.resolve_para_in(own);
    // Automatic spacing wins over the explicit 3.
    EXPECT_EQ(r.spaceBefore, 14);
    EXPECT_EQ(r.spaceAfter, 0);
    EXPECT_FLOAT_EQ(r.lineSpacing.value, 0.06f);
    EXPECT_EQ(r.dropCap, 10);
    EXPECT_FALSE(r.frame);
    EXPECT_EQ(r.indentLeft, 24);  // 2 characters of the 12 pt default size
    EXPECT_EQ(r.indentFirst, -24);
    EXPECT_EQ(r.indentRight, 7);
    // Character indents are worked out from the default size at each call: 2 characters of 10.5
    // points give 21.
    s.defaultChr.size = 10.5f;
    EXPECT_EQ(s.resolve_para_in(own).indentLeft, 21);
    // NaN compares false with everything, so a plain range check would let it through; it has to
    // come out as 12.
    own.lineSpacing = props::LineSpacing{props::LineSpacing::Rule::atLeast, NAN};
    EXPECT_EQ(s.resolve_para_in(own).lineSpacing.value, 12);
}

TEST(Counters, LabelsAndRestarts) {
    using numbering::Level;
    numbering::Numbering nb;
    Level l0;
    l0.text = "%1.";
    Level l1;
    l1.text = "%1.%2.";
    auto id = nb.try_add_levels({l0, l1}, std::nullopt);
    ASSERT_TRUE(id);
    // List ids start at 1, while the ids of abstract definitions start at 0.
    EXPECT_EQ(*id, 1u);
    EXPECT_EQ(nb.abstracts[0].id, 0u);
    numbering::Counters c;
    std::vector<std::string> labels;
    // Each next_label call counts the item as well as returning its label. The third level-0 item
    // resets level 1, so the label after "3." is "3.1." and not "3.2.".
    for (std::uint8_t lvl : {0, 0, 1, 0, 1, 1}) labels.push_back(c.next_label(nb, *id, lvl)->text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2.", "2.1.", "3.", "3.1.", "3.2."}));

    numbering::Numbering after = nb;
    // A restartAfter of 0 means that level 1 never restarts: it gave 1 under "2." and goes on to 2
    // under "3.".
    after.abstracts[0].levels[1].restartAfter = 0;
    numbering::Counters c2;
    labels.clear();
    for (std::uint8_t lvl : {0, 0, 1, 0, 1}) labels.push_back(c2.next_label(after, *id, lvl)->text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2.", "2.1.", "3.", "3.2."}));
}

TEST(Counters, OverridesFormatsAndMissingLists) {
    using numbering::Level;
    using quirewell::doc::NumFormat;
    numbering::Numbering nb;
    Level zero;
    zero.start = 0;
    // The first percent sign is followed by no digit and stays as text; only "%1" is replaced.
    zero.text = "%%1";
    auto id = nb.try_add_levels({zero}, std::nullopt);
    numbering::Counters c;
    EXPECT_EQ(c.next_label(nb, *id, 0)->text, "%0");
    EXPECT_EQ(c.next_label(nb, *id, 0)->text, "%1");
    EXPECT_FALSE(c.next_label(nb, 99, 0));
    EXPECT_FALSE(c.next_label(nb, *id, 3));

    numbering::Numbering nb2;
    Level none;
    none.format = NumFormat::none;
    auto nid = nb2.try_add_levels({none}, std::nullopt);
    numbering::Counters c3;
    EXPECT_FALSE(c3.next_label(nb2, *nid, 0));
    // A level that shows no number must not leave an entry in the counts either.
    EXPECT_TRUE(c3.counts.empty());

    numbering::Numbering nb3;
    Level roman;
    roman.format = NumFormat::upperRoman;
    roman.text = "%1";
    Level legal;
    legal.text = "%1-%2";
    legal.legal = true;
    auto lid = nb3.try_add_levels({roman, legal}, std::nullopt);
    // The list itself overrides the start of level 0 with 5, so its first roman label is V.
    nb3.nums[0].startOverrides = {{0, 5}};
    numbering::Counters c4;
    EXPECT_EQ(c4.next_label(nb3, *lid, 0)->text, "V");
    EXPECT_FALSE(c4.next_label(nb3, *lid, 12));  // level 12 counts as 8, which this list lacks
    numbering::Counters c5;
    // No level-0 item has come yet, so level 0 shows 4, one below its start of 5.
    EXPECT_EQ(c5.next_label(nb3, *lid, 1)->text, "4-1");  // legal numbering writes level 0 in decimal

    numbering::Numbering nine;
    std::vector<Level> levels(9);
    for (int i = 0; i < 9; ++i) levels[i].text = "%" + std::to_string(i + 1) + ".";
    auto nid9 = nine.try_add_levels(levels, std::nullopt);
    numbering::Counters c6;
    auto deepest = c6.next_label(nine, *nid9, 12);
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->text, "1.");
    // Level 12 is counted as level 8, the ninth and last slot.
    EXPECT_EQ(c6.counts.begin()->second[8], 1u);
}

TEST(Counters, IdsFollowTheLargest) {
    numbering::Numbering nb;
    nb.abstracts.push_back({.id = 0});
    nb.abstracts.push_back({.id = 5});
    nb.nums.push_back({.id = 1});
    nb.nums.push_back({.id = 7});
    // New ids are one above the largest in use, not the number of entries: 7 gives 8 and 5 gives
    // 6. Gaps are not filled, and an empty list of levels is accepted.
    auto id = nb.try_add_levels({}, "x");
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 8u);
    EXPECT_EQ(nb.abstracts.back().id, 6u);
    EXPECT_EQ(nb.nums.back().abstractId, 6u);
}
