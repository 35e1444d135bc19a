/*
 * Checks the SmartArt description: keyword and id lookup, the clean-up of items, the tree read
 * from item levels, the built-in samples and equality. An item carries only a text and a level,
 * and parents are worked out from the order and levels of the list, so reordering items changes
 * the diagram. The clean-up brings levels, texts and the item count within bounds, and the samples
 * must pass through it unchanged.
 */
#include "doc/drawing/smart_art.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace quirewell::doc;
using namespace quirewell::doc::smart_art;

namespace {

using Parents = std::vector<std::optional<std::size_t>>;
constexpr auto none = std::nullopt;

// Whether a description held by the caller can be sanitised in place of a copy it never asked for.
template <class T>
constexpr bool sanitizes_a_copy = requires(const T& held) {
    // The expression is valid only if sanitized() can be called on a const lvalue. The
    // static_assert further down requires this to be false, so a caller who wants to keep the
    // original must write the copy out, as SmartArtSpec(s).sanitized() does.
    held.sanitized();
};

TEST(SmartArt, KeywordTablesRoundTrip) {
    // Casting the index to the enum relies on the enumerators running from 0 without gaps. The
    // counts below the loops make a new layout or colour set fail here until the test is brought
    // up to date.
    for (std::size_t i = 0; i < keyword_count<SmartArtLayout>(); ++i) {
        auto l = static_cast<SmartArtLayout>(i);
        EXPECT_EQ(from_keyword<SmartArtLayout>(keyword(l)), l);
        EXPECT_EQ(smart_art_layout_from_id(keyword(l)), l);
    }
    for (std::size_t i = 0; i < keyword_count<SmartArtColors>(); ++i) {
        auto c = static_cast<SmartArtColors>(i);
        EXPECT_EQ(from_keyword<SmartArtColors>(keyword(c)), c);
        EXPECT_EQ(smart_art_colors_from_id(keyword(c)), c);
    }
    EXPECT_EQ(keyword_count<SmartArtLayout>(), 8u);
    EXPECT_EQ(keyword_count<SmartArtColors>(), 7u);
    // "list" is an id only, not a keyword of the stored form.
    EXPECT_EQ(from_keyword<SmartArtLayout>("list"), std::nullopt);
}

TEST(SmartArt, LayoutAndColourIds) {
    // Ids are matched without regard to case and with outer white space dropped, but spaces inside
    // are kept, so "basic list" finds nothing while "BasicList" does.
    struct Case {
        std::string id;
        std::optional<SmartArtLayout> layout;
    } layouts[] = {
        {"LIST", SmartArtLayout::basicList},
        {" list ", SmartArtLayout::basicList},
        {"BasicList", SmartArtLayout::basicList},
        {"\tVenn\n", SmartArtLayout::venn},
        {"HIERARCHY", SmartArtLayout::hierarchy},
        {"radial", SmartArtLayout::radial},
        {"basic list", none},
        {"", none},
        {" ", none},
        {"lists", none},
        {"org chart", none},
    };
    for (const auto& c : layouts) EXPECT_EQ(smart_art_layout_from_id(c.id), c.layout) << c.id;

    struct ColorCase {
        std::string id;
        std::optional<SmartArtColors> colors;
    } colors[] = {
        {"accent1", SmartArtColors::accent1},
        {" ACCENT6 ", SmartArtColors::accent6},
        {"Colorful", SmartArtColors::colorful},
        {"accent0", none},
        {"accent7", none},
        {"accent", none},
        {"colourful", none},
        {"", none},
    };
    for (const auto& c : colors) EXPECT_EQ(smart_art_colors_from_id(c.id), c.colors) << c.id;
}

std::vector<SmartArtItem> at_levels(std::initializer_list<int> levels) {
    std::vector<SmartArtItem> items;
    // The cast narrows to the stored 8-bit level, so test values must lie in 0 to 255.
    for (int l : levels) items.push_back({"item", static_cast<std::uint8_t>(l)});
    return items;
}

std::vector<int> levels_of(const SmartArtSpec& s) {
    std::vector<int> out;
    for (const auto& i : s.items) out.push_back(i.level);
    return out;
}

// The first item goes to level 0, and a later one may be at most one deeper than the cleaned level
// before it, with 7 as the deepest. For {3, 5, 1} that gives 0, then 5 cut to 1, then 1 kept.
// Going back up by several levels at once is allowed.
TEST(SmartArt, SanitizeLevels) {
    struct Case {
        std::initializer_list<int> in;
        std::vector<int> out;
    } cases[] = {
        {{3, 5, 1}, {0, 1, 1}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 7, 7}},
        {{0, 1, 2, 3, 4, 1}, {0, 1, 2, 3, 4, 1}},
        {{255, 255, 255}, {0, 1, 2}},
        {{0, 0, 3, 0}, {0, 0, 1, 0}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SmartArtSpec s;
        s.items = at_levels(c.in);
        s.sanitize();
        EXPECT_EQ(levels_of(s), c.out);
    }
}

TEST(SmartArt, SanitizeKeepsFirstHundredItemsWithCleanTexts) {
    SmartArtSpec s;
    // The texts are the item numbers, so finding "99" at index 99 shows that the tail was cut and
    // not the front.
    for (int i = 0; i < 150; ++i) s.items.push_back({std::to_string(i), 0});
    s.items[3].text = std::string(300, 'w');
    s.items[4].text = "    ";
    s.items[5].text = " two\tparts\n";
    s.layout = SmartArtLayout::matrix;
    s.colors = SmartArtColors::colorful;
    s.sanitize();
    ASSERT_EQ(s.items.size(), 100u);
    EXPECT_EQ(s.items[99].text, "99");
    EXPECT_EQ(s.items[3].text, std::string(255, 'w'));
    EXPECT_EQ(s.items[4].text, "") << "an item whose text cleans to nothing stays";
    EXPECT_EQ(s.items[5].text, "two parts");
    EXPECT_EQ(s.layout, SmartArtLayout::matrix);
    EXPECT_EQ(s.colors, SmartArtColors::colorful);
    // Cleaning a clean description again must change nothing.
    EXPECT_EQ(SmartArtSpec(s).sanitized(), s);
    // The sanitised form consumes the description it is given.
    static_assert(!sanitizes_a_copy<SmartArtSpec>);
}

// The parent is the nearest earlier item with a smaller level, or none. In {0, 1, 2, 1, 2, 0, 1}
// item 4 at level 2 belongs to item 3, not to item 1, and item 6 belongs to the second top-level
// item 5. These lists are not sanitised first, so skipped levels must work too: in {0, 1, 2, 0, 3}
// the last item hangs from item 3.
TEST(SmartArt, Parents) {
    struct Case {
        const char* what;
        std::vector<SmartArtItem> items;
        Parents parents;
    } cases[] = {
        {"hierarchy sample", SmartArtSpec::sample(SmartArtLayout::hierarchy).items, {none, 0, 1, 0, 3, 3}},
        {"radial sample", SmartArtSpec::sample(SmartArtLayout::radial).items, {none, 0, 0, 0, 0}},
        {"two top-level items", at_levels({0, 0}), {none, none}},
        {"skipped level takes the deepest ancestor", at_levels({0, 2}), {none, 0}},
        {"first item below top level", at_levels({1}), {none}},
        {"back up then down again", at_levels({0, 1, 2, 1, 2, 0, 1}), {none, 0, 1, 0, 3, none, 5}},
        {"skip after a return", at_levels({0, 1, 2, 0, 3}), {none, 0, 1, none, 3}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SmartArtSpec s;
        s.items = c.items;
        EXPECT_EQ(s.parents(), c.parents) << c.what;
    }
}

TEST(SmartArt, Samples) {
    auto texts = [](SmartArtLayout l) {
        std::vector<std::string> out;
        for (const auto& i : SmartArtSpec::sample(l).items) out.push_back(i.text);
        return out;
    };
    EXPECT_EQ(texts(SmartArtLayout::basicList),
              (std::vector<std::string>{"Ideas", "Notes", "Drafts", "Edits", "Final"}));
    EXPECT_EQ(texts(SmartArtLayout::process), (std::vector<std::string>{"Plan", "Build", "Test", "Ship"}));
    EXPECT_EQ(texts(SmartArtLayout::pyramid), (std::vector<std::string>{"People", "Process", "Tools"}));
    EXPECT_EQ(texts(SmartArtLayout::matrix), (std::vector<std::string>{"Strengths", "Weaknesses", "Chances", "Risks"}));
    EXPECT_EQ(texts(SmartArtLayout::hierarchy),
              (std::vector<std::string>{"Lead", "Design", "Sketches", "Build", "Code", "Tests"}));
    EXPECT_EQ(texts(SmartArtLayout::radial), (std::vector<std::string>{"Goal", "Plan", "Build", "Test", "Ship"}));
    // These pairs of layouts share one set of items, so editing the texts of one sample changes
    // the other.
    EXPECT_EQ(SmartArtSpec::sample(SmartArtLayout::venn).items, SmartArtSpec::sample(SmartArtLayout::pyramid).items);
    EXPECT_EQ(SmartArtSpec::sample(SmartArtLayout::cycle).items, SmartArtSpec::sample(SmartArtLayout::process).items);
    for (std::size_t i = 0; i < keyword_count<SmartArtLayout>(); ++i) {
        const auto l = static_cast<SmartArtLayout>(i);
        const auto s = SmartArtSpec::sample(l);
        EXPECT_EQ(s.layout, l);
        EXPECT_EQ(s.colors, SmartArtColors::accent1);
        EXPECT_FALSE(s.items.empty());
        EXPECT_EQ(SmartArtSpec(s).sanitized(), s) << "a sample is already within bounds";
    }
}

TEST(SmartArt, EqualityComparesItemsInOrder) {
    SmartArtSpec a = SmartArtSpec::sample(SmartArtLayout::process);
    SmartArtSpec b = a;
    EXPECT_EQ(a, b);
    std::swap(b.items[0], b.items[1]);
    EXPECT_NE(a, b);
    b = a;
    b.items[2].level = 1;
    EXPECT_NE(a, b);
    b = a;
    b.colors = SmartArtColors::accent2;
    EXPECT_NE(a, b);
}

}  // namespace
