/*
 * Exercises list numbering from stored definitions to printed labels. An instance in nums points
 * by id to an abstract list that holds the levels, and may override levels or start values.
 * Counters walks the paragraphs in document order and each successful step advances it, so a label
 * depends on what came before in the same pass. The tests build a Numbering with try_add_levels,
 * often edit its vectors directly, and compare labels or levels; the last ones cover ready-made
 * list kinds, searching by kind and restarting.
 */
#include "doc/styles/numbering.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace quirewell::doc::numbering {
namespace {

// Sets only these three fields; the others keep the defaults of Level. Placeholders count from one
// and level indexes from zero, so "%2" shows level 1.
Level lvl(std::string text, NumFormat format = NumFormat::decimal, std::uint32_t start = 1) {
    Level l;
    l.text = std::move(text);
    l.format = format;
    l.start = start;
    return l;
}

// Labels for a sequence of (instance, level) paragraphs in one pass; "-" where there is none.
std::vector<std::string> labels(const Numbering& nb, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& seq,
                                Counters& c) {
    std::vector<std::string> out;
    for (const auto& [num, level] : seq) {
        // Called once per paragraph, because each call that finds a level advances its counter.
        auto l = c.next_label(nb, num, level);
        // "-" marks a missing label, which differs from a label whose text is empty.
        out.push_back(l ? l->text : "-");
    }
    return out;
}

// Starts a new pass: nothing counted earlier carries over, and start overrides apply afresh.
std::vector<std::string> labels(const Numbering& nb, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& seq) {
    Counters c;
    return labels(nb, seq, c);
}

// Level 0 "%1.", level 1 "%1.%2." restarting after any higher level.
Numbering two_levels(std::optional<std::uint8_t> restartAfter = std::nullopt) {
    Numbering nb;
    Level l1 = lvl("%1.%2.");
    l1.restart = true;
    l1.restartAfter = restartAfter;
    // EXPECT is used because ASSERT macros can only return from void functions. The callers rely
    // on the instance id being 1.
    EXPECT_EQ(nb.try_add_levels({lvl("%1."), l1}, std::nullopt), 1u);
    return nb;
}

// ---- ids ----

TEST(NumberingIds, NewListsTakeTheNextIds) {
    Numbering nb;
    // The returned id is that of the instance. Instance ids begin at 1, abstract list ids at 0.
    ASSERT_EQ(nb.try_add_levels({lvl("%1.")}, "first"), 1u);
    EXPECT_EQ(nb.abstracts[0].id, 0u);
    EXPECT_EQ(nb.abstracts[0].name, "first");
    EXPECT_EQ(nb.nums[0].abstractId, 0u);

    Numbering gaps;
    gaps.abstracts = {AbstractNum{0, {}, {}, {}, {}, {}}, AbstractNum{5, {}, {}, {}, {}, {}}};
    gaps.nums = {Num{1, 0, {}, {}}, Num{7, 5, {}, {}}};
    // New ids are the highest in use plus one, so gaps stay unused: instances 1 and 7 give 8,
    // abstract lists 0 and 5 give 6. A list without levels is accepted.
    ASSERT_EQ(gaps.try_add_levels({}, std::nullopt), 8u);
    EXPECT_EQ(gaps.abstracts.back().id, 6u);
    EXPECT_EQ(gaps.nums.back().abstractId, 6u);
}

// Highest plus one would overflow here. The search for a free id starts at 1 for instances but at
// 0 for abstract lists.
TEST(NumberingIds, HighestIdInUseFallsBackToTheLowestFreeId) {
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    Numbering nb;
    nb.abstracts = {AbstractNum{kMax, {}, {}, {}, {}, {}}};
    nb.nums = {Num{kMax, kMax, {}, {}}};
    // The highest ids are in use, so the lowest free ones are taken.
    ASSERT_EQ(nb.try_add_levels({}, std::nullopt), 1u);
    EXPECT_EQ(nb.abstracts.back().id, 0u);
}

// ---- effective levels ----

TEST(NumberingLevel, OverrideThenAbstractLevel) {
    Numbering nb;
    ASSERT_TRUE(nb.try_add_levels({lvl("a"), lvl("b")}, std::nullopt));
    nb.nums[0].levelOverrides.emplace_back(1, lvl("override"));
    nb.nums[0].levelOverrides.emplace_back(5, lvl("deep"));
    EXPECT_EQ(nb.level(1, 0)->text, "a");
    EXPECT_EQ(nb.level(1, 1)->text, "override");
    EXPECT_EQ(nb.level(1, 5)->text, "deep");  // an override needs no abstract level
    EXPECT_FALSE(nb.level(1, 2));
    EXPECT_FALSE(nb.level(9, 0));
    // Overrides are looked up before the abstract list, so level 1 still resolves when the list is
    // gone, while level 0, which has no override, does not.
    nb.nums[0].abstractId = 77;  // a missing abstract list
    EXPECT_FALSE(nb.level(1, 0));
    EXPECT_EQ(nb.level(1, 1)->text, "override");
}

// ---- labels ----

TEST(Counters, RestartingSecondLevel) {
    // The third level 0 paragraph resets level 1, so the next label is "3.1." and not "3.2.".
    const Numbering nb = two_levels();
    EXPECT_EQ(labels(nb, {{1, 0}, {1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 1}}),
              (std::vector<std::string>{"1.", "2.", "2.1.", "3.", "3.1.", "3.2."}));
}

// Level 1 stands at 1 after "2.1."; the step of level 0 to 3 leaves it alone, so it goes on to
// "3.2.".
TEST(Counters, RestartAfterLimitsTheRestart) {
    // Restarting only when a level above 0 advances: level 0 never restarts it.
    EXPECT_EQ(labels(two_levels(0), {{1, 0}, {1, 0}, {1, 1}, {1, 0}, {1, 1}}),
              (std::vector<std::string>{"1.", "2.", "2.1.", "3.", "3.2."}));
}

TEST(Counters, LevelWithoutRestartKeepsCounting) {
    Numbering nb;
    Level l1 = lvl("%2");
    l1.restart = false;
    ASSERT_TRUE(nb.try_add_levels({lvl("%1"), l1}, std::nullopt));
    EXPECT_EQ(labels(nb, {{1, 1}, {1, 0}, {1, 1}}), (std::vector<std::string>{"1", "1", "2"}));
}

TEST(Counters, MissingDeeperLevelIsReset) {
    Numbering nb;
    Level l0 = lvl("%1");
    ASSERT_TRUE(nb.try_add_levels({l0}, std::nullopt));
    // Level 3 exists only as an override; levels 1 and 2 are missing.
    Level l3 = lvl("%1-%4");
    // With restart off, level 3 goes from 2 to 3 across the level 0 paragraph. Printing "%1"
    // before level 0 was counted shows its start without counting it, so the first real level 0
    // paragraph still gets "1".
    l3.restart = false;
    nb.nums[0].levelOverrides.emplace_back(3, l3);
    EXPECT_EQ(labels(nb, {{1, 3}, {1, 3}, {1, 0}, {1, 3}}), (std::vector<std::string>{"1-1", "1-2", "1", "1-3"}));
}

TEST(Counters, StartZeroAndPlaceholdersOfUncountedLevels) {
    Numbering nb;
    // A start of 0 is a real first value. If a count of 0 were taken to mean not yet counted, the
    // second paragraph would print 0 again.
    Level deep = lvl("%1/%2/%3", NumFormat::decimal, 0);
    ASSERT_TRUE(
        nb.try_add_levels({lvl("%1", NumFormat::decimal, 4), lvl("x", NumFormat::upperLetter, 3), deep}, std::nullopt));
    // Level 2 counts 0, 1, 2; levels 0 and 1 were never counted and show their starts.
    EXPECT_EQ(labels(nb, {{1, 2}, {1, 2}, {1, 2}}), (std::vector<std::string>{"4/C/0", "4/C/1", "4/C/2"}));
}

TEST(Counters, InstancesOfOneListShareTheCountAndRestartStartsAgain) {
    Numbering nb = two_levels();
    // A second instance of abstract list 0, without overrides of its own, which continues the
    // count of instance 1.
    nb.nums.push_back(Num{2, 0, {}, {}});
    // restart adds an instance of the same abstract list and gives it a start override for each
    // level, which is what makes it begin again.
    const auto third = nb.restart(1);
    ASSERT_EQ(third, 3u);
    EXPECT_EQ(nb.nums.back().abstractId, 0u);
    EXPECT_EQ(nb.nums.back().startOverrides, (std::vector<std::pair<std::uint8_t, std::uint32_t>>{{0, 1}, {1, 1}}));
    // Instance 3 resets the count that all three share and does not keep one of its own: the last
    // paragraph, back in instance 1, prints "2." and not "4.".
    EXPECT_EQ(labels(nb, {{1, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {1, 0}}),
              (std::vector<std::string>{"1.", "2.", "3.", "3.1.", "1.", "1.1.", "2."}));
}

// That an override has been used is remembered in the Counters, not in the Numbering, which a pass
// takes as const. Here 5 replaces the first value only, and counting goes on with 6 and 7.
TEST(Counters, StartOverrideAppliesOncePerPass) {
    Numbering nb;
    ASSERT_TRUE(nb.try_add_levels({lvl("%1")}, std::nullopt));
    nb.nums[0].startOverrides = {{0, 5}, {12, 9}};  // an override past level 8 is ignored
    EXPECT_EQ(labels(nb, {{1, 0}, {1, 0}, {1, 0}}), (std::vector<std::string>{"5", "6", "7"}));
    EXPECT_EQ(labels(nb, {{1, 0}}), (std::vector<std::string>{"5"}));  // a new pass

    nb.nums[0].startOverrides = {{0, 0}};  // 0: not counted, so the level's start
    EXPECT_EQ(labels(nb, {{1, 0}, {1, 0}}), (std::vector<std::string>{"1", "2"}));
}

TEST(Counters, FormatNoneGivesNothingAndBulletStillCounts) {
    Numbering nb;
    ASSERT_TRUE(nb.try_add_levels(
        {lvl("%1.", NumFormat::decimal), lvl("\xE2\x80\xA2", NumFormat::bullet), lvl("%3", NumFormat::none)},
        std::nullopt));
    // Created here and not inside the helper, so that the counts can be read after the labels.
    Counters c;
    EXPECT_EQ(labels(nb, {{1, 2}, {1, 1}, {1, 1}}, c), (std::vector<std::string>{"-", "\xE2\x80\xA2", "\xE2\x80\xA2"}));
    const auto v = c.values(nb, 1);
    ASSERT_TRUE(v);
    // One slot for each of the levels 0 to 8. Both bullets print the same text, yet level 1 has
    // counted to 2.
    EXPECT_EQ(*v, (std::array<std::uint32_t, 9>{0, 2, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Counters, NothingForUnknownListsOrLevelsAndNoCounterChange) {
    Numbering nb = two_levels();
    nb.nums.push_back(Num{5, 99, {}, {}});  // its abstract list is missing
    Counters c;
    // The three failures differ: an unknown instance, an instance whose abstract list is missing,
    // and a level that the list does not have.
    EXPECT_FALSE(c.next_label(nb, 42, 0));
    EXPECT_FALSE(c.next_label(nb, 5, 0));
    EXPECT_FALSE(c.next_label(nb, 1, 4));
    // A failed lookup must not even create an empty entry, so the level has to be resolved before
    // any counter is touched.
    EXPECT_TRUE(c.counts.empty());
    EXPECT_TRUE(c.started.empty());
    EXPECT_FALSE(c.values(nb, 42));
    EXPECT_FALSE(c.values(nb, 5));
    // A known list that was never counted gives nine zeros, while an unknown or broken one gives
    // nothing.
    EXPECT_EQ(c.values(nb, 1), (std::array<std::uint32_t, 9>{}));
}

TEST(Counters, LevelPastEightIsLabelledAsEight) {
    Numbering nb;
    // All nine levels are needed so that index 8 exists; level 12 is then treated as 8 and shares
    // its counter, giving "iv)" and "v)".
    std::vector<Level> levels(9, lvl("x"));
    levels[8] = lvl("%9)", NumFormat::lowerRoman, 4);
    ASSERT_TRUE(nb.try_add_levels(levels, std::nullopt));
    EXPECT_EQ(labels(nb, {{1, 12}, {1, 8}}), (std::vector<std::string>{"iv)", "v)"}));
}

// The counter stays at 4294967295 instead of wrapping to 0, so later paragraphs repeat the last
// label.
TEST(Counters, CounterStopsAtTheLargestNumber) {
    Numbering nb;
    ASSERT_TRUE(nb.try_add_levels({lvl("%1", NumFormat::decimal, 4294967294u)}, std::nullopt));
    EXPECT_EQ(labels(nb, {{1, 0}, {1, 0}, {1, 0}}),
              (std::vector<std::string>{"4294967294", "4294967295", "4294967295"}));
}

// Level 0 shows 3 and level 1, never counted, shows its start 2 as "b". A percent sign with no
// digit after it is copied as it stands, so "%%1" is a literal "%" followed by placeholder "%1".
// "%0" reads as level 0, just like "%1".
TEST(Counters, LabelTemplateText) {
    struct Case {
        const char* text;
        const char* label;
    };
    const Case cases[] = {
        {"%%1", "%3"}, {"%1%", "3%"}, {"%0.", "3."}, {"(%1)", "(3)"}, {"%x%1", "%x3"}, {"Item %1 of %2", "Item 3 of b"},
        {"%", "%"},    {"", ""},
    };
    for (const auto& c : cases) {
        Numbering nb;
        ASSERT_TRUE(
            nb.try_add_levels({lvl(c.text, NumFormat::decimal, 3), lvl("", NumFormat::lowerLetter, 2)}, std::nullopt));
        EXPECT_EQ(labels(nb, {{1, 0}}), (std::vector<std::string>{c.label})) << c.text;
    }
}

// The legal flag of the level being labelled governs the placeholders of the levels above it too:
// upperRoman 3 becomes "3", while decimalZero keeps its padding, "02".
TEST(Counters, LegalNumberingWritesDecimalButKeepsDecimalZero) {
    Numbering nb;
    Level l2 = lvl("%1.%2.%3", NumFormat::upperRoman);
    l2.legal = true;
    ASSERT_TRUE(nb.try_add_levels({lvl("%1", NumFormat::upperRoman, 3), lvl("%2", NumFormat::decimalZero, 2), l2},
                                  std::nullopt));
    EXPECT_EQ(labels(nb, {{1, 2}}), (std::vector<std::string>{"3.02.1"}));
    nb.abstracts[0].levels[2].legal = false;
    EXPECT_EQ(labels(nb, {{1, 2}}), (std::vector<std::string>{"III.02.I"}));
}

// ---- list kinds ----

TEST(ListKindParse, Words) {
    struct Case {
        const char* word;
        std::optional<ListKind> kind;
    };
    // Known words match with exact case. Any other text is a kind only if it is exactly one
    // character, which becomes the bullet; the second member is 0 for the other kinds.
    const Case cases[] = {
        {"bullet", ListKind{ListKind::bullet, 0}},
        {"numbered", ListKind{ListKind::number, 0}},
        {"number", ListKind{ListKind::number, 0}},
        {"numberedParen", ListKind{ListKind::numberedParen, 0}},
        {"multilevel", ListKind{ListKind::legal, 0}},
        {"lowerLetterDot", ListKind{ListKind::lowerLetterDot, 0}},
        {"Numbered", std::nullopt},
        {"\xE2\x80\xA2", ListKind{ListKind::bulletChar, U'\u2022'}},
        {"-", ListKind{ListKind::bulletChar, U'-'}},
        {"ab", std::nullopt},
        {"\xE2\x80\xA2\xE2\x80\xA2", std::nullopt},
        {"", std::nullopt},
        {"\xE2\x80", std::nullopt},  // a cut sequence is no character
    };
    for (const auto& c : cases) EXPECT_EQ(ListKind::parse(c.word), c.kind) << c.word;
}

TEST(BulletLevel, FontsAndGeometry) {
    struct Case {
        std::uint8_t index;
        char32_t ch;
        std::optional<std::string> font;
        float indent;
    };
    // The character alone selects the font: the three bullets of the default cycle use Arial,
    // hyphen and en dash set none, and the check mark and middle dot use Segoe UI Symbol. The
    // indent is 36 * (index + 1), so index 3 gives 144.
    const Case cases[] = {
        {2, U'\u25AA', "Arial", 108},          {0, U'\u2022', "Arial", 36},      {1, U'\u25CB', "Arial", 72},
        {0, U'-', std::nullopt, 36},           {0, U'\u2013', std::nullopt, 36}, {3, U'\u2713', "Segoe UI Symbol", 144},
        {0, U'\u00B7', "Segoe UI Symbol", 36},
    };
    for (const auto& c : cases) {
        const Level l = bullet_level(c.index, c.ch);
        EXPECT_EQ(l.chr.font, c.font) << int(c.ch);
        EXPECT_EQ(l.indent, c.indent);
        EXPECT_EQ(l.hanging, 18);
        EXPECT_EQ(l.format, NumFormat::bullet);
        EXPECT_EQ(l.start, 1u);
        EXPECT_TRUE(l.restart);
        // Comparing with properties that hold only the font proves that bullet_level sets no other
        // character property.
        props::CharProps onlyFont;
        onlyFont.font = c.font;
        EXPECT_EQ(l.chr, onlyFont);
    }
    EXPECT_EQ(bullet_level(0, U'\u2713').text, "\xE2\x9C\x93");
}

TEST(LevelsFor, FirstLevelsAndFormatCycles) {
    using F = NumFormat;
    struct Case {
        ListKind kind;
        const char* text0;
        std::vector<F> formats;  // levels 0 to 8
    };
    // The numbered and lettered kinds repeat three formats. Outline instead runs through five
    // levels of its own and is decimal from level 5 on. Kinds with equal formats, such as number
    // and numberedParen, differ in their text.
    const Case cases[] = {
        {{ListKind::number, 0},
         "%1.",
         {F::decimal, F::lowerLetter, F::lowerRoman, F::decimal, F::lowerLetter, F::lowerRoman, F::decimal,
          F::lowerLetter, F::lowerRoman}},
        {{ListKind::numberedParen, 0},
         "%1)",
         {F::decimal, F::lowerLetter, F::lowerRoman, F::decimal, F::lowerLetter, F::lowerRoman, F::decimal,
          F::lowerLetter, F::lowerRoman}},
        {{ListKind::upperLetter, 0},
         "%1.",
         {F::upperLetter, F::lowerLetter, F::lowerRoman, F::upperLetter, F::lowerLetter, F::lowerRoman, F::upperLetter,
          F::lowerLetter, F::lowerRoman}},
        {{ListKind::lowerLetter, 0},
         "%1)",
         {F::lowerLetter, F::lowerRoman, F::decimal, F::lowerLetter, F::lowerRoman, F::decimal, F::lowerLetter,
          F::lowerRoman, F::decimal}},
        {{ListKind::lowerLetterDot, 0},
         "%1.",
         {F::lowerLetter, F::lowerRoman, F::decimal, F::lowerLetter, F::lowerRoman, F::decimal, F::lowerLetter,
          F::lowerRoman, F::decimal}},
        {{ListKind::lowerRoman, 0},
         "%1.",
         {F::lowerRoman, F::lowerLetter, F::decimal, F::lowerRoman, F::lowerLetter, F::decimal, F::lowerRoman,
          F::lowerLetter, F::decimal}},
        {{ListKind::outline, 0},
         "%1.",
         {F::upperRoman, F::upperLetter, F::decimal, F::lowerLetter, F::lowerRoman, F::decimal, F::decimal, F::decimal,
          F::decimal}},
        {{ListKind::legal, 0}, "%1.", std::vector<F>(9, F::decimal)},
        {{ListKind::bullet, 0}, "\xE2\x80\xA2", std::vector<F>(9, F::bullet)},
        {{ListKind::bulletChar, U'\u2713'}, "\xE2\x9C\x93", std::vector<F>(9, F::bullet)},
    };
    for (const auto& c : cases) {
        const auto levels = levels_for(c.kind);
        // Fatal, because the loop below indexes nine levels.
        ASSERT_EQ(levels.size(), 9u);
        EXPECT_EQ(levels[0].text, c.text0) << int(c.kind.value);
        for (std::size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(levels[i].format, c.formats[i]) << int(c.kind.value) << " level " << i;
            EXPECT_EQ(levels[i].start, 1u);
            EXPECT_TRUE(levels[i].restart);
            EXPECT_FALSE(levels[i].legal || levels[i].restartAfter || levels[i].tab || levels[i].style);
            EXPECT_EQ(levels[i].suffix, LevelSuffix::tab);
        }
    }
}

TEST(LevelsFor, GeometryTextsAndBulletCycle) {
    const auto number = levels_for({ListKind::number, 0});
    EXPECT_EQ(number[4].text, "%5.");
    EXPECT_EQ(number[4].indent, 180);
    EXPECT_EQ(number[4].hanging, 18);
    EXPECT_TRUE(number[4].chr.is_empty());
    const auto legal = levels_for({ListKind::legal, 0});
    // Each legal level spells out the numbers of all levels above it, while the other numbered
    // list shows only its own, "%5.".
    EXPECT_EQ(legal[2].text, "%1.%2.%3.");
    EXPECT_EQ(legal[2].indent, 68);
    EXPECT_EQ(legal[2].hanging, 32);
    const auto own = levels_for({ListKind::bulletChar, U'\u2713'});
    const auto plain = levels_for({ListKind::bullet, 0});
    const char* cycle[3] = {"\xE2\x80\xA2", "\xE2\x97\x8B", "\xE2\x96\xAA"};
    // Starts at 1 because a chosen bullet character applies to level 0 only; deeper levels follow
    // the standard cycle, where level 4 is cycle[4 % 3], the second bullet.
    for (std::size_t i = 1; i < 9; ++i) {
        EXPECT_EQ(own[i], plain[i]);
        EXPECT_EQ(plain[i].text, cycle[i % 3]);
        EXPECT_EQ(plain[i].indent, 36.0f * (i + 1));
    }
}

TEST(FindKind, MatchesFormatAndTextOfTheFirstLevel) {
    Numbering nb;
    ASSERT_EQ(nb.try_add_levels({lvl("%1)")}, std::nullopt), 1u);
    // The search must pass over this list without reading a first level that does not exist.
    ASSERT_EQ(nb.try_add_levels({}, std::nullopt), 2u);  // no levels at all
    ASSERT_EQ(nb.try_add_levels({lvl("%1.", NumFormat::upperRoman)}, std::nullopt), 3u);
    // Both parts must match: list 1 has the decimal format but the text "%1)", list 3 has the text
    // "%1." but roman numerals.
    EXPECT_FALSE(nb.find_kind({ListKind::number, 0}));
    EXPECT_EQ(nb.find_kind({ListKind::numberedParen, 0}), 1u);
    EXPECT_EQ(nb.find_kind({ListKind::outline, 0}), 3u);
    ASSERT_EQ(nb.try_add_levels(levels_for({ListKind::number, 0}), std::nullopt), 4u);
    EXPECT_EQ(nb.find_kind({ListKind::number, 0}), 4u);
    EXPECT_EQ(nb.find_kind({ListKind::legal, 0}), 4u);  // same first level
    EXPECT_FALSE(nb.find_kind({ListKind::bullet, 0}));
}

TEST(Restart, CopiesOverridesAndTakesEffectiveStarts) {
    Numbering nb;
    ASSERT_TRUE(nb.try_add_levels({lvl("%1", NumFormat::decimal, 3), lvl("%2", NumFormat::decimal, 7)}, std::nullopt));
    nb.nums[0].levelOverrides.emplace_back(1, lvl("%2", NumFormat::decimal, 9));
    const auto id = nb.restart(1);
    ASSERT_EQ(id, 2u);
    const Num& fresh = nb.nums.back();
    // Starts come from the effective levels: level 1 takes 9 from its override, not 7 from the
    // abstract list.
    EXPECT_EQ(fresh.startOverrides, (std::vector<std::pair<std::uint8_t, std::uint32_t>>{{0, 3}, {1, 9}}));
    EXPECT_EQ(fresh.levelOverrides, nb.nums[0].levelOverrides);
    // An unknown id adds no instance. The reference above stays usable only until nums next grows,
    // which the push_back below does.
    EXPECT_FALSE(nb.restart(99));
    EXPECT_EQ(nb.nums.size(), 2u);

    nb.nums.push_back(Num{10, 55, {}, {}});  // its abstract list is missing: no start overrides
    const auto orphan = nb.restart(10);
    ASSERT_EQ(orphan, 11u);
    EXPECT_TRUE(nb.nums.back().startOverrides.empty());
}

}  // namespace
}  // namespace quirewell::doc::numbering
