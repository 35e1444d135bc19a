/*
 * Pins down the UTF-8 helpers at the edges of the encoding, mostly through tables of input and
 * expected result. Positions and lengths are in bytes, while `first_chars` and `count_chars` count
 * characters. Malformed input that is decoded, sanitized or quoted comes out as U+FFFD rather than
 * as an error; `valid` is the one that tells good text from bad.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace utf8_test {

using namespace quirewell::base;

namespace {

TEST(Utf8, ValidityRejectsOverlongsSurrogatesAndTruncation) {
    // An overlong form spends more bytes than its value needs: C0 AF carries the bits 0 and 2F,
    // which is the one-byte '/'. Accepting it would give one character several spellings.
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},           // é
        {"\xE2\x82\xAC", true},       // €
        {"\xF0\x9F\x98\x80", true},   // 😀
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate D800
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xE2\x82", false},          // truncated
        {"\x80", false},              // lone continuation
        {"a\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::valid(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST(Utf8, BoundariesAndDecoding) {
    // By bytes, `a` is at 0, é at 1 to 2 and the emoji at 3 to 6, seven in all.
    const std::string s = "a\xC3\xA9\xF0\x9F\x98\x80";  // a é 😀
    EXPECT_TRUE(utf8::is_boundary(s, 0));
    EXPECT_TRUE(utf8::is_boundary(s, 1));
    EXPECT_FALSE(utf8::is_boundary(s, 2));
    EXPECT_TRUE(utf8::is_boundary(s, 3));
    EXPECT_FALSE(utf8::is_boundary(s, 5));
    // The end of the text counts as a boundary; one past it does not.
    EXPECT_TRUE(utf8::is_boundary(s, s.size()));
    EXPECT_FALSE(utf8::is_boundary(s, s.size() + 1));

    EXPECT_EQ(utf8::decode(s, 1).cp, U'é');
    EXPECT_EQ(utf8::decode(s, 3).cp, U'\U0001F600');
    EXPECT_EQ(utf8::decode(s, 3).len, 4u);
    // Offset 2 is the second byte of é, where no character starts.
    EXPECT_EQ(utf8::decode(s, 2).cp, 0xFFFDu);
    // The step back is strict even from a boundary: 7 gives 3, 3 gives 1, 1 gives 0.
    EXPECT_EQ(utf8::prev_boundary(s, s.size()), 3u);
    EXPECT_EQ(utf8::prev_boundary(s, 3), 1u);
    EXPECT_EQ(utf8::prev_boundary(s, 1), 0u);
    EXPECT_EQ(utf8::count_chars(s), 3u);
}

TEST(Utf8, FirstCharsCutsBetweenCharacters) {
    const std::string s = "a\u00E9\U0001F600b";  // 1 + 2 + 4 + 1 bytes
    const struct {
        std::size_t n;
        std::size_t bytes;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 7}, {4, 8}, {5, 8}, {1000, 8}};
    // Two characters take 1 + 2 = 3 bytes; asking for more than the four there are gives the whole
    // text.
    for (const auto& c : cases) EXPECT_EQ(utf8::first_chars(s, c.n), s.substr(0, c.bytes)) << c.n;
    EXPECT_EQ(utf8::first_chars("", 3), "");
}

TEST(Utf8, EncodingRoundTripsAndReplacesBadValues) {
    // These include the last two-byte value, the first of three and of four bytes, and the highest
    // code point. U+FFFD is a valid character itself, so decoding to it does not by itself mean an
    // error.
    for (char32_t cp : {U'\0', U'A', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        std::string e = utf8::encode(cp);
        EXPECT_TRUE(utf8::valid(e));
        EXPECT_EQ(utf8::decode(e, 0).cp, cp);
        EXPECT_EQ(utf8::decode(e, 0).len, e.size());
    }
    // A surrogate and the first value past the range both become the three bytes of U+FFFD.
    EXPECT_EQ(utf8::encode(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8::encode(0x110000), "\xEF\xBF\xBD");
    // The literals are split because a hex escape runs on through hex digits, and `b` is one.
    EXPECT_EQ(utf8::sanitize("a\xFF"
                             "b"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(Utf8, DebugQuotedEscapesEveryControlAndInvisibleCharacter) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"plain caf\u00e9", "\"plain caf\u00e9\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\t\r\n", "\"\\t\\r\\n\""},
        {std::string_view("x\0y", 3), "\"x\\0y\""},
        {"\x01\x1b\x7f", "\"\\u{1}\\u{1b}\\u{7f}\""},
        {"\u0085\u009b", "\"\\u{85}\\u{9b}\""},  // C1 controls, which terminals act on
        {"\u200b\u202e\ufeff\u00ad", "\"\\u{200b}\\u{202e}\\u{feff}\\u{ad}\""},
        {"bad\xFF", "\"bad\uFFFD\""},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::debug_quoted(c.in), c.out) << c.out;
}

}  // namespace

}  // namespace utf8_test
