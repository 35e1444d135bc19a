/*
 * Checks how embedded fonts are found in a document and restored to plain font bytes. The route
 * runs from the font table through the relationships in the manifest to the font parts, all of
 * them kept in the document's passthrough map, and a face that has a key gets its first bytes
 * XORed with it. Most tests fill that map by hand through with_fonts, while one starts from a
 * built package and lets the reader fill it. The key parser is also tested directly, and the other
 * tests use it to prepare their font data.
 */
#include "docx/common/fonts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/core.h>

#include "doc/drawing/graphic.hpp"
#include "doc/model/document.hpp"
#include "docx/common/manifest.hpp"
#include "docx/read/read.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

// The key step the embedded-font reader keeps to itself, declared here to test it on its own.
namespace quirewell::docx::fonts::detail {
// Must be kept in step with the definition by hand. A changed parameter list fails at link time,
// but a changed return type may go unnoticed.
std::optional<std::array<uint8_t, 16>> font_key(std::string_view text);
}  // namespace quirewell::docx::fonts::detail

using namespace quirewell;
using namespace quirewell::docx;
using namespace quirewell::docx::testing;

namespace {

doc::Bytes bytes(std::string_view s) { return doc::Bytes(std::vector<uint8_t>(s.begin(), s.end())); }

// The byte pairs rise in steps of 0x11, so a value tells its place: once reversed, byte i of the
// key is 0x11 times (15 - i).
const std::string kKey = "{00112233-4455-6677-8899-AABBCCDDEEFF}";

std::string font_table(const std::string& fonts) {
    return "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           fonts + "</w:fonts>";
}

// Gives bytes that count up from the seed, so a shifted or swapped byte shows. The default of 40
// leaves 8 bytes behind the 32 that the key covers. From 'a' the values run up to 136, past the
// ASCII range.
std::string sample(char seed, std::size_t n = 40) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(seed + i));
    return s;
}

// What the obfuscation makes of `plain` under `key` (the operation is its own inverse).
std::string obfuscate(std::string plain, const std::array<uint8_t, 16>& key) {
    // The 16 key bytes are used twice over. Data shorter than 32 bytes is changed to its end and
    // no further.
    for (std::size_t i = 0; i < std::min<std::size_t>(plain.size(), 32); ++i) plain[i] ^= key[i % 16];
    return plain;
}

// Builds by hand what embedded_fonts looks for: the font table, the manifest with the table's
// relationships, and the font parts. Targets are full part names here, not paths relative to the
// table.
doc::Document with_fonts(const std::string& table, const std::vector<Rel>& rels,
                         const std::map<std::string, std::string>& files) {
    doc::Document d;
    d.passthrough["word/fontTable.xml"] = bytes(table);
    EmbeddedManifest m;
    m.parts["word/fontTable.xml"] = {"application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml",
                                     rels};
    d.passthrough[std::string(kEmbeddedPartsKey)] = bytes(m.to_bytes());
    for (const auto& [name, data] : files) d.passthrough[name] = bytes(data);
    return d;
}

const std::string kFontRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";

TEST(FontKey, GuidDigitsReversed) {
    auto key = fonts::detail::font_key(kKey);
    ASSERT_TRUE(key);
    EXPECT_EQ((*key)[0], 0xFF);
    EXPECT_EQ((*key)[15], 0x00);
    EXPECT_EQ((*key)[7], 0x88);
    // Letter case doesn't matter, and braces and hyphens are skipped wherever they stand, even in
    // the middle or at the ends.
    for (const char* same : {"{00112233-4455-6677-8899-aabbccddeeff}", "00112233-4455-6677-8899-AABBCCDDEEFF",
                             "00112233445566778899aabbccddeeff", "-{0011223344556677}8899aabbccddeeff-"})
        EXPECT_EQ(fonts::detail::font_key(same), key) << same;
    // These have 31 digits, 33 digits, a letter that isn't hexadecimal, nothing at all, and 31
    // digits with a space. The last has 32 characters between its braces, so counting characters
    // alone would let it through.
    for (const char* bad : {"{00112233-4455-6677-8899-AABBCCDDEEF}", "{00112233-4455-6677-8899-AABBCCDDEEFF0}",
                            "{00112233-4455-6677-8899-AABBCCDDEEFG}", "", "{0011223344556677 8899AABBCCDDEEF}"})
        EXPECT_FALSE(fonts::detail::font_key(bad)) << bad;
}

TEST(EmbeddedFonts, FacesInTableOrderDeobfuscated) {
    auto key = *fonts::detail::font_key(kKey);
    std::string regular = sample('a'), bold = sample('A'), plain = sample('0', 20);
    // Font G holds the entries that must be passed over: rId9 has no relationship, rId4 points
    // outside the package, one embedRegular has no id, and w:other isn't a font entry although its
    // id is good. Its italic face has no key and is returned as stored.
    std::string table =
        font_table("<w:font w:name=\"F\"><w:embedRegular r:id=\"rId1\" w:fontKey=\"" + kKey +
                   "\"/><w:sig/>"
                   "<w:embedBold r:id=\"rId2\" w:fontKey=\"" +
                   kKey +
                   "\"/></w:font>"
                   "<w:font w:name=\"G\"><w:embedItalic r:id=\"rId3\"/><w:embedBoldItalic r:id=\"rId9\"/>"
                   "<w:embedBoldItalic r:id=\"rId4\"/><w:embedRegular/><w:other r:id=\"rId1\"/></w:font>");
    doc::Document d = with_fonts(table,
                                 {{"rId1", kFontRel, "word/fonts/font1.odttf", false},
                                  {"rId2", kFontRel, "word/fonts/font2.odttf", false},
                                  {"rId3", kFontRel, "word/fonts/font3.ttf", false},
                                  {"rId4", kFontRel, "http://example.com/font.ttf", true}},
                                 {{"word/fonts/font1.odttf", obfuscate(regular, key)},
                                  {"word/fonts/font2.odttf", obfuscate(bold, key)},
                                  {"word/fonts/font3.ttf", plain}});
    auto got = fonts::embedded_fonts(d);
    // Ends the test on a wrong count, because the lines below index the result.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], regular);
    EXPECT_EQ(got[1], bold);
    EXPECT_EQ(got[2], plain);
}

// Only the first 32 bytes of a face change: bytes 16 to 31 with the same key bytes as 0 to 15.
TEST(EmbeddedFonts, TheKeyCoversTheFirstThirtyTwoBytes) {
    // XOR with zero gives the key byte itself, so the result shows directly which key byte met
    // which position: the key twice, then 8 untouched zeros.
    const std::string zeros(40, '\0');
    doc::Document d =
        with_fonts(font_table("<w:font><w:embedRegular r:id=\"rId1\" w:fontKey=\"" + kKey + "\"/></w:font>"),
                   {{"rId1", kFontRel, "word/fonts/font1.odttf", false}}, {{"word/fonts/font1.odttf", zeros}});
    auto got = fonts::embedded_fonts(d);
    ASSERT_EQ(got.size(), 1u);
    const auto key = fonts::detail::font_key(kKey);
    ASSERT_TRUE(key);
    std::string want;
    for (int half = 0; half < 2; ++half)
        for (uint8_t b : *key) want.push_back(static_cast<char>(b));
    want += std::string(8, '\0');
    EXPECT_EQ(got[0], want);
}

// A face embedded in a package comes back whole from the document the reader made of it: the
// reader keeps the font table, its relationships and the font part for the fonts to be found.
TEST(EmbeddedFonts, FromAReadPackage) {
    const std::string face = read_fixture("fonts/colr0-test.ttf");
    // The face must be longer than the part the key covers, or the test wouldn't show that the
    // rest comes through unchanged.
    ASSERT_GT(face.size(), 32u);
    const std::string table =
        font_table("<w:font w:name=\"Probe\"><w:embedRegular r:id=\"rE\" w:fontKey=\"" + kKey + "\"/></w:font>");
    // The relationships lead in two steps from the document to the font table and from there to
    // the font. Targets are relative to the word folder here, so the reader has to resolve them to
    // full part names.
    Pkg p{"<w:p><w:r><w:t>x</w:t></w:r></w:p>",
          {{"rF", "fontTable", "fontTable.xml"}},
          {{"word/fontTable.xml", table},
           {"word/_rels/fontTable.xml.rels", rel_xml({{"rE", kFontRel, "fonts/font1.odttf"}})},
           {"word/fonts/font1.odttf", obfuscate(face, *fonts::detail::font_key(kKey))}}};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d) << d.error().message();
    auto got = fonts::embedded_fonts(*d);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == face);
}

TEST(EmbeddedFonts, UnreadableKeySkipsTheFaceWithAWarning) {
    watch_warnings();
    // Both entries use the same part, but only the first has a key. The bad key must drop that one
    // face and not the next. After XML parsing it holds a backslash and a quote, and the warning
    // is expected to show both escaped.
    std::string table = font_table(
        "<w:font><w:embedRegular r:id=\"rId1\" w:fontKey=\"{0011-\\&quot;}\"/>"
        "<w:embedBold r:id=\"rId1\"/></w:font>");
    doc::Document d =
        with_fonts(table, {{"rId1", kFontRel, "word/fonts/f.odttf", false}}, {{"word/fonts/f.odttf", "short"}});
    auto got = fonts::embedded_fonts(d);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "short");  // shorter than 32 bytes, no key: unchanged
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              "quirewell_docx::fonts docx: embedded font word/fonts/f.odttf has an unreadable key "
                              "\"{0011-\\\\\\\"}\""}));
}

TEST(EmbeddedFonts, AtMostSixtyFour) {
    watch_warnings();
    std::string entries;
    // All 65 entries name one font part. Repeats aren't merged, so each one counts towards the
    // limit, and the overflow leads to a single warning.
    for (int i = 0; i < 65; ++i) entries += "<w:embedRegular r:id=\"rId1\"/>";
    doc::Document d = with_fonts(font_table("<w:font>" + entries + "</w:font>"),
                                 {{"rId1", kFontRel, "word/fonts/f.ttf", false}}, {{"word/fonts/f.ttf", "ttf"}});
    EXPECT_EQ(fonts::embedded_fonts(d).size(), 64u);
    EXPECT_EQ(
        warnings(),
        (std::vector<std::string>{"quirewell_docx::fonts docx: more than 64 embedded fonts; the rest are not loaded"}));
}

TEST(EmbeddedFonts, MissingPiecesGiveNothing) {
    doc::Document blank;
    EXPECT_TRUE(fonts::embedded_fonts(blank).empty());
    std::string table = font_table("<w:font><w:embedRegular r:id=\"rId1\"/></w:font>");
    // The table is there, but without a manifest its relationship id can't be resolved to a part.
    doc::Document no_manifest;
    no_manifest.passthrough["word/fontTable.xml"] = bytes(table);
    EXPECT_TRUE(fonts::embedded_fonts(no_manifest).empty());
    // The table breaks off inside its first tag. The parse error must end in an empty list even
    // though the relationship and its file are present.
    doc::Document broken = with_fonts("<w:fonts", {{"rId1", kFontRel, "f", false}}, {{"f", "x"}});
    EXPECT_TRUE(fonts::embedded_fonts(broken).empty());
    doc::Document missing_part = with_fonts(table, {{"rId1", kFontRel, "word/fonts/none.ttf", false}}, {});
    EXPECT_TRUE(fonts::embedded_fonts(missing_part).empty());
}

}  // namespace
