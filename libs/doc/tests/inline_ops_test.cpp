/*
 * Covers small operations on inline objects and their floating placement, mainly at the limits of
 * their input. Numbers that are negative, too large or not finite must come out as usable values,
 * keywords must match exactly, and alternative text is cut to a fixed length. Each test stands
 * alone and builds its own objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/model/inline_object.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::para;

// A side is kept within 0 to 1584, so 2000 becomes 1584. Positive infinity gives 0, not the upper
// limit.
TEST(EffectExtent, SanitisesEachSide) {
    struct Case {
        float in, out;
    } cases[] = {{-5, 0}, {2000, 1584}, {INFINITY, 0}, {-INFINITY, 0}, {NAN, 0}, {12.5f, 12.5f}, {1584, 1584}};
    for (const auto& c : cases) {
        Float f;
        // The fixed sides 1 and 2 show that a bad value on one side leaves its neighbours alone.
        f.effect = {c.in, 1, c.in, 2};
        EXPECT_EQ(f.effect_extent(), (std::array<float, 4>{c.out, 1, c.out, 2})) << c.in;
    }
}

TEST(SpinPad, AnglesAndSizesAreNormalised) {
    auto pad = [](float rot, float w, float h) {
        Float f;
        f.rot = rot;
        return f.spin_pad(w, h);
    };
    // A NaN in either result makes the comparison false, so it can't pass as near.
    auto near = [](std::pair<float, float> a, std::pair<float, float> b) {
        return std::abs(a.first - b.first) < 1e-3 && std::abs(a.second - b.second) < 1e-3;
    };
    EXPECT_TRUE(near(pad(-90, 100, 40), pad(270, 100, 40)));
    EXPECT_TRUE(near(pad(720, 100, 40), {0, 0}));
    // A quarter turn makes the 100 by 40 box 40 wide and 100 high: (40 - 100) / 2 = -30 across and
    // (100 - 40) / 2 = 30 down.
    EXPECT_TRUE(near(pad(90, 100, 40), {-30, 30}));
    EXPECT_TRUE(near(pad(90, -10, 40), pad(90, 0, 40)));
    EXPECT_TRUE(near(pad(90, 5000, 40), pad(90, 4000, 40)));
    EXPECT_TRUE(near(pad(30, NAN, INFINITY), {0, 0}));
    EXPECT_TRUE(near(pad(-1e-6f, 100, 40), {0, 0}));  // rounds up to 360, which counts as 0
    EXPECT_TRUE(near(pad(INFINITY, 100, 40), {0, 0}));
}

TEST(RubyAlignKeyword, ExactWordprocessingKeywords) {
    struct Case {
        const char* word;
        std::optional<RubyAlign> align;
    } cases[] = {
        {"center", RubyAlign::center},
        {"distributeLetter", RubyAlign::distributeLetter},
        {"distributeSpace", RubyAlign::distributeSpace},
        {"left", RubyAlign::left},
        {"right", RubyAlign::right},
        {"rightVertical", RubyAlign::rightVertical},
        {"Center", std::nullopt},
        {"", std::nullopt},
        {"center ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ruby_align_from_ooxml(c.word), c.align) << c.word;
}

TEST(SetAltText, KeepsTenThousandCharactersOnKindsThatHaveADescription) {
    std::string text(10001, 'a');
    obj::Group g;
    // Set beforehand to show that the call writes the text and leaves the title as it was.
    g.float_.alt.title = "kept";
    InlineObject group = g;
    EXPECT_TRUE(group.set_alt_text(text));
    EXPECT_EQ(group.as<obj::Group>()->float_.alt.text.size(), 10000u);
    EXPECT_EQ(group.as<obj::Group>()->float_.alt.title, "kept");
    InlineObject bookmark = obj::BookmarkStart{"b"};
    EXPECT_FALSE(bookmark.set_alt_text("x"));
    EXPECT_EQ(bookmark, InlineObject(obj::BookmarkStart{"b"}));
    InlineObject img = obj::Image{};
    ASSERT_TRUE(img.set_alt_text("first"));
    // An empty text clears the description and still returns true: the result says whether the
    // kind has a description.
    ASSERT_TRUE(img.set_alt_text(""));
    EXPECT_EQ(img.as<obj::Image>()->alt, "");
}
