/*
 * Checks the conversion of single bytes to Unicode under Windows and OEM code pages. Two tables
 * pin chosen bytes to exact characters, including unassigned bytes and code page numbers that the
 * function called has no table for. Two sweeps then run over whole byte ranges, to show that ASCII
 * stays put and that each result is a valid character.
 */
#include "doc/text/encoding.hpp"

#include <gtest/gtest.h>

using namespace quirewell::doc;

namespace {

// One row for either table: a code page number, a byte and the character it must give. U+FFFD
// stands for a byte the page leaves unassigned.
struct Case {
    uint16_t cp;
    uint8_t byte;
    char32_t expected;
};

// Values checked against the published vendor mappings of these code pages.
TEST(Encoding, WindowsCodePages) {
    // Unassigned bytes differ by page: 1252 passes 0x81 through as U+0081, while 1250 gives U+FFFD
    // for it.
    const Case cases[] = {
        {1252, 0x80, 0x20AC},  {1252, 0x81, 0x0081}, {1252, 0x8D, 0x008D}, {1252, 0x8F, 0x008F}, {1252, 0x90, 0x0090},
        {1252, 0x9D, 0x009D},  {1252, 0x9F, 0x0178}, {1252, 0xE9, 0x00E9}, {1252, 0xA0, 0x00A0}, {1252, 0xFF, 0x00FF},
        {65001, 0x80, 0x20AC}, {0, 0x82, 0x201A},    {437, 0x82, 0x201A},  // OEM numbers have no Windows table: 1252
        {1250, 0x8A, 0x0160},  {1250, 0xB9, 0x0105}, {1250, 0x81, 0xFFFD}, {1250, 0x98, 0xFFFD}, {1251, 0xC0, 0x0410},
        {1251, 0x98, 0xFFFD},  {1253, 0xE1, 0x03B1}, {1253, 0xAA, 0xFFFD}, {1253, 0xFF, 0xFFFD}, {1254, 0xD0, 0x011E},
        {1254, 0x9E, 0xFFFD},  {1255, 0xE0, 0x05D0}, {1255, 0xCA, 0xFFFD}, {1255, 0xFC, 0xFFFD}, {1256, 0xC7, 0x0627},
        {1256, 0x81, 0x067E},  {1257, 0xE8, 0x010D}, {1257, 0xA1, 0xFFFD}, {1258, 0xD2, 0x0309}, {1258, 0x9E, 0xFFFD},
        {874, 0xA1, 0x0E01},   {874, 0x80, 0x20AC},  {874, 0xDB, 0xFFFD},  {874, 0xFF, 0xFFFD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoding::windows_byte(c.cp, c.byte), c.expected) << c.cp << " 0x" << std::hex << int(c.byte);
}

TEST(Encoding, AsciiIsTheSameInEveryWindowsCodePage) {
    // The last number, 1, has no table and must keep ASCII through the fallback.
    for (uint16_t cp : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 1}) {
        for (int b = 0; b < 0x80; ++b) ASSERT_EQ(encoding::windows_byte(cp, uint8_t(b)), char32_t(b)) << cp;
    }
}

TEST(Encoding, OemCodePages) {
    // Bytes below 0x20 and 0x7F give glyphs here, unlike in the Windows conversion. The last two
    // rows are numbers without an OEM table, 1252 and 0, and read as 437: 0x82 is U+00E9, not the
    // U+201A of 1252.
    const Case cases[] = {
        {437, 0x01, 0x263A}, {437, 0x07, 0x2022},  {437, 0x1F, 0x25BC}, {866, 0x14, 0x00B6}, {437, 0x20, 0x0020},
        {437, 0x41, 0x0041}, {437, 0x7E, 0x007E},  {437, 0x7F, 0x2302}, {437, 0x82, 0x00E9}, {437, 0xB0, 0x2591},
        {437, 0xE1, 0x00DF}, {437, 0xFF, 0x00A0},  {737, 0x80, 0x0391}, {850, 0xD5, 0x0131}, {852, 0xA5, 0x0105},
        {857, 0x8D, 0x0131}, {857, 0xD5, 0xFFFD},  {857, 0xE7, 0xFFFD}, {857, 0xF2, 0xFFFD}, {866, 0x80, 0x0410},
        {866, 0xF0, 0x0401}, {1252, 0x82, 0x00E9}, {0, 0xB0, 0x2591},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encoding::oem_byte(c.cp, c.byte), c.expected) << c.cp << " 0x" << std::hex << int(c.byte);
}

TEST(Encoding, EveryByteGivesACharacter) {
    for (uint16_t cp : {437, 737, 850, 852, 857, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int b = 0; b < 256; ++b) {
            const char32_t w = encoding::windows_byte(cp, uint8_t(b));
            const char32_t o = encoding::oem_byte(cp, uint8_t(b));
            EXPECT_TRUE(w <= 0x10FFFF && !(w >= 0xD800 && w <= 0xDFFF));
            EXPECT_TRUE(o <= 0x10FFFF && !(o >= 0xD800 && o <= 0xDFFF));
            // Byte 0 is left out of the glyph check.
            if (b >= 1 && b < 0x20) {
                EXPECT_GE(o, 0xA0u) << "control bytes show glyphs";
            }
        }
    }
}

}  // namespace
