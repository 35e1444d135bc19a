// Text a picture carries, shaped for drawing: character offsets, glyph-to-character indices,
// fallback faces for characters the named face lacks, and the face's line metrics.
#include <gtest/gtest.h>

#include "layout/display/picture_text.hpp"

namespace quirewell::layout::display {
namespace {

TEST(PictureText, CharactersRunsAndFallback) {
    // "a", "é" (two bytes), an ideograph (three bytes) and "b": the ideograph needs another face.
    const std::string text =
        "a\xC3\xA9\xE4\xB8\x80"
        "b";
    auto shaped = shape_picture_text(text, "DejaVu Sans", false, false);
    ASSERT_FALSE(shaped.runs.empty());
    EXPECT_EQ(shaped.chars(), 4u);
    EXPECT_EQ(shaped.offsets, (std::vector<std::size_t>{0, 1, 3, 6, 7}));
    std::vector<std::uint32_t> chars;
    for (const auto& run : shaped.runs)
        for (const auto& g : run.glyphs) {
            chars.push_back(g.ch);
            EXPECT_GT(g.adv, 0);
            EXPECT_LT(g.adv, 2);  // ems
        }
    EXPECT_EQ(chars, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    if (shaped.runs.size() == 3) {  // a face with the ideograph is installed
        EXPECT_NE(shaped.runs[1].face, shaped.runs[0].face);
        EXPECT_EQ(shaped.runs[2].face, shaped.runs[0].face);
    }
    EXPECT_GT(shaped.ascent, 0.5);
    EXPECT_GT(shaped.descent, 0);

    // No family: a stand-in; no text: no runs.
    EXPECT_FALSE(shape_picture_text("x", "", true, true).runs.empty());
    auto none = shape_picture_text("", "Arial", false, false);
    EXPECT_TRUE(none.runs.empty());
    EXPECT_EQ(none.chars(), 0u);
}

// Symbol's code for alpha, in the private-use form or as a plain byte: drawn from the face's
// private-use glyph when it has one, else as the Greek letter (which PDF text then carries).
TEST(PictureText, SymbolFontCodes) {
    for (const std::string code : {"\xEF\x81\xA1", "a"}) {
        auto shaped = shape_picture_text(code, "Symbol", false, false);
        ASSERT_EQ(shaped.chars(), 1u);
        const bool pua = shaped.text == "\xEF\x81\xA1";
        EXPECT_TRUE(pua || shaped.text == "\xCE\xB1") << shaped.text;
        ASSERT_FALSE(shaped.runs.empty());
        EXPECT_NE(shaped.runs[0].glyphs.at(0).id, 0u);
    }
    EXPECT_EQ(shape_picture_text("a", "Arial", false, false).text, "a");

    // A tall parenthesis built from Symbol's pieces (top, extension, bottom), and a piece of a
    // brace, as their Unicode characters where the face lacks Symbol's private-use forms.
    auto tall = shape_picture_text("\xEF\x83\xA6\xEF\x83\xA7\xC3\xA8\xC3\xBD", "Symbol", false, false);
    if (tall.text.rfind("\xEF\x83", 0) != 0) {
        EXPECT_EQ(tall.text, "\xE2\x8E\x9B\xE2\x8E\x9C\xE2\x8E\x9D\xE2\x8E\xAC");  // U+239B U+239C U+239D U+23AC
        for (const auto& run : tall.runs)
            for (const auto& g : run.glyphs) EXPECT_NE(g.id, 0u);
    }
}

// MT Extra's codes, as an equation picture's symbol-set text gives them (private-use forms) or as
// plain bytes: its ellipses and extra operators, never the letters that share their codes.
TEST(PictureText, MtExtraCodes) {
    struct Case {
        std::string code, want;
    };
    const Case cases[] = {
        {"\xEF\x81\x8C", "\xE2\x8B\xAF"},  // U+F04C: midline ellipsis U+22EF
        {"\xEF\x81\x8D", "\xE2\x8B\xAE"},  // U+F04D: vertical ellipsis U+22EE
        {"\xEF\x81\x8F", "\xE2\x8B\xB1"},  // U+F04F: down-right diagonal ellipsis U+22F1
        {"K", "\xE2\x80\xA6"},             // baseline ellipsis U+2026
        {"l", "\xE2\x84\x93"},             // script small l U+2113
        {"\xEF\x81\xA1", "\xE2\x86\xA6"},  // U+F061: maps-to arrow U+21A6
    };
    for (const auto& c : cases) {
        auto shaped = shape_picture_text(c.code, " mt extra ", false, false);
        if (shaped.text.rfind("\xEF\x81", 0) == 0) continue;  // the real font, drawn from its own forms
        EXPECT_EQ(shaped.text, c.want) << c.code;
        ASSERT_FALSE(shaped.runs.empty());
        EXPECT_NE(shaped.runs[0].glyphs.at(0).id, 0u) << c.code;
    }
    // A code with no character of its own (a piece of a horizontal brace) is not drawn as a digit.
    EXPECT_NE(shape_picture_text("1", "MT Extra", false, false).text, "1");
    // Other fonts keep the letters.
    EXPECT_EQ(shape_picture_text("LMO", "Times New Roman", false, false).text, "LMO");
}

}  // namespace
}  // namespace quirewell::layout::display
