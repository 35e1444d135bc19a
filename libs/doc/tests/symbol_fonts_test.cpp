/*
 * Checks how a font name selects a table of Unicode characters, and how text set in such a font is
 * turned into ordinary text. A table is indexed by the font's code minus 0x20, and an entry of 0
 * marks a code that stands for nothing. Fonts without a table give a null pointer, and map_text
 * leaves their text alone. One test samples single entries, while another counts the zeros in each
 * whole table.
 */
#include "doc/text/symbol_fonts.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"

using namespace quirewell::doc;

namespace {

TEST(SymbolFonts, TableLookupByName) {
    // The pointers are compared, so both spellings must lead to the very same table.
    EXPECT_EQ(symbol_fonts::table(" SYMBOL "), symbol_fonts::table("Symbol"));
    EXPECT_NE(symbol_fonts::table("Symbol"), nullptr);
    EXPECT_NE(symbol_fonts::table("wingdings 3"), nullptr);
    EXPECT_NE(symbol_fonts::table("Wingdings 2"), symbol_fonts::table("Wingdings 3"));
    EXPECT_NE(symbol_fonts::table("Wingdings"), symbol_fonts::table("Wingdings 2"));
    EXPECT_NE(symbol_fonts::table("\tWebdings\n"), nullptr);
    // Names are told apart by their first letter before they are trimmed and compared.
    EXPECT_NE(symbol_fonts::table("WEBDINGS"), nullptr);
    EXPECT_NE(symbol_fonts::table("\xE3\x80\x80Symbol\xC2\xA0"), nullptr);  // ideographic and no-break spaces
    EXPECT_EQ(symbol_fonts::table("Times New Roman"), nullptr);
    // Only the ends of a name are trimmed. A doubled or missing inner space, or an added word,
    // makes it another font.
    EXPECT_EQ(symbol_fonts::table("Wingdings  2"), nullptr);
    EXPECT_EQ(symbol_fonts::table("Wingdings2"), nullptr);
    EXPECT_EQ(symbol_fonts::table("Symbol MT"), nullptr);
    EXPECT_EQ(symbol_fonts::table("Arial"), nullptr);
    EXPECT_EQ(symbol_fonts::table(""), nullptr);
}

struct SymbolRow {
    const char* font;
    // Must be 0x20 or more: the subtraction below is unsigned, so a smaller code would wrap round
    // to a huge index.
    uint32_t code;
    uint32_t expected;  // 0: the code stands for nothing
};

TEST(SymbolFonts, KnownRows) {
    // Each font is sampled at its first code, 0x20, and its last, 0xFF, so a table shifted by one
    // entry shows up at an end.
    const SymbolRow rows[] = {
        {"Symbol", 0x20, 0x0020},
        {"Symbol", 0x22, 0x2200},
        {"Symbol", 0x27, 0x220B},
        {"Symbol", 0x41, 0x0391},
        {"Symbol", 0x61, 0x03B1},
        {"Symbol", 0x6A, 0x03D5},
        {"Symbol", 0xA0, 0x20AC},
        {"Symbol", 0xB7, 0x2022},
        {"Symbol", 0xD6, 0x221A},
        {"Symbol", 0xE0, 0x25CA},
        {"Symbol", 0xE5, 0x2211},
        {"Symbol", 0xF2, 0x222B},
        {"Symbol", 0x60, 0},
        {"Symbol", 0x7F, 0},
        {"Symbol", 0x9F, 0},
        {"Symbol", 0xBD, 0},
        {"Symbol", 0xD2, 0},
        {"Symbol", 0xE4, 0},
        {"Symbol", 0xF0, 0},
        {"Symbol", 0xF4, 0},
        {"Symbol", 0xFF, 0},
        {"Wingdings", 0x20, 0x0020},
        {"Wingdings", 0x21, 0x1F589},
        {"Wingdings", 0x22, 0x2702},
        {"Wingdings", 0x4A, 0x263A},
        {"Wingdings", 0x6C, 0x26AB},
        {"Wingdings", 0x9F, 0x2022},
        {"Wingdings", 0xA7, 0x25AA},
        {"Wingdings", 0xFC, 0x2713},
        {"Wingdings", 0xFE, 0x1F5F9},
        {"Wingdings", 0x7F, 0},
        {"Wingdings", 0xFF, 0},
        {"Wingdings 2", 0x20, 0x0020},
        {"Wingdings 2", 0x21, 0x1F58A},
        {"Wingdings 2", 0x50, 0x1F5F8},
        {"Wingdings 2", 0x52, 0x2611},
        {"Wingdings 2", 0x54, 0x2612},
        {"Wingdings 2", 0x98, 0x25CF},
        {"Wingdings 2", 0x99, 0x25CB},
        {"Wingdings 2", 0xA2, 0x25A0},
        {"Wingdings 2", 0x7F, 0},
        {"Wingdings 2", 0xFA, 0},
        {"Wingdings 2", 0xFF, 0},
        {"Wingdings 3", 0x20, 0x0020},
        {"Wingdings 3", 0x21, 0x2B60},
        {"Wingdings 3", 0x70, 0x25B2},
        {"Wingdings 3", 0x71, 0x25BC},
        {"Wingdings 3", 0x74, 0x25C0},
        {"Wingdings 3", 0x75, 0x25B6},
        {"Wingdings 3", 0xF0, 0x1F897},
        {"Wingdings 3", 0x7F, 0},
        {"Wingdings 3", 0xF1, 0},
        {"Wingdings 3", 0xFF, 0},
        {"Webdings", 0x20, 0x0020},
        {"Webdings", 0x21, 0x1F577},
        {"Webdings", 0x37, 0x23EA},
        {"Webdings", 0x38, 0x23E9},
        {"Webdings", 0x3B, 0x23F8},
        {"Webdings", 0x61, 0x2714},
        {"Webdings", 0xFF, 0x1F54A},
        {"Webdings", 0x7F, 0},
    };
    for (const SymbolRow& r : rows) {
        const auto* t = symbol_fonts::table(r.font);
        // Stops the test here, because the next line dereferences the pointer.
        ASSERT_NE(t, nullptr) << r.font;
        // Code 0x41 reads entry 0x21, which for Symbol holds 0x0391, the Greek capital alpha.
        EXPECT_EQ((*t)[r.code - 0x20], r.expected) << r.font << " 0x" << std::hex << r.code;
    }
}

TEST(SymbolFonts, ExactlyTheUndefinedCodesGiveNothing) {
    // Count of codes 0x20-0xFF that stand for nothing in each font.
    const std::pair<const char*, int> counts[] = {
        {"Symbol", 64}, {"Wingdings", 2}, {"Wingdings 2", 7}, {"Wingdings 3", 16}, {"Webdings", 1},
    };
    for (const auto& [font, expected] : counts) {
        const auto* t = symbol_fonts::table(font);
        int zeros = 0;
        // The comparison adds 1 for each zero entry. The total catches an entry lost or wrongly
        // filled in among codes that the sampled rows do not touch.
        for (uint32_t e : *t) zeros += e == 0;
        EXPECT_EQ(zeros, expected) << font;
        // Private-use characters have no agreed meaning without the font, so a table must not map
        // to them.
        for (uint32_t e : *t) EXPECT_FALSE(e >= 0xE000 && e <= 0xF8FF) << font << " maps to a private-use character";
    }
}

TEST(SymbolFonts, MapText) {
    // A character stands for a code either directly or as 0xF000 plus the code. U+F061 and "a"
    // both mean code 0x61, so both become alpha. The private-use range that counts is U+F020 to
    // U+F0FF, and the cases try the characters just outside it on both sides.
    struct Case {
        const char* font;
        std::string_view text;
        // Where nothing maps, the input is expected back unchanged, byte for byte. In the
        // malformed case the hex escape ends before "y", which is not a hex digit, so exactly one
        // bad byte stands between two letters that still map.
        std::string_view expected;
    } cases[] = {
        {"Symbol", "\uF061a", "αα"},
        {"Symbol", "p = 3", "π = 3"},
        {"Symbol", "\u00AD", "\u00AD"},  // the soft hyphen is not a code
        {"Symbol", "\u0100", "\u0100"},
        {"Symbol", "`\u00BD", "`\u00BD"},  // codes that stand for nothing stay
        {"Symbol", "\uF0E5", "∑"},
        {"Symbol", "\uF01F\uF100", "\uF01F\uF100"},  // outside the private-use code range
        {"Wingdings", "\uF0FC", "✓"},
        {"Wingdings", "J", "☺"},
        {"Arial", "\uF061a", "\uF061a"},
        {"Symbol", "", ""},
        {"Symbol", "x\xFFy", "ξ\xFFψ"},  // malformed bytes pass through
    };
    for (const auto& c : cases)
        EXPECT_EQ(symbol_fonts::map_text(c.font, c.text), c.expected) << c.font << " " << c.text;
}

}  // namespace
