#include "base/ascii.hpp"

#include <gtest/gtest.h>

namespace quirewell::base {
namespace {

TEST(Ascii, CaseChangesTouchOnlyAsciiLetters) {
    // UTF-8 bytes of "Ä" and "ß" must come through unchanged, as must digits and punctuation.
    EXPECT_EQ(ascii_lower("MiXed-09_\xC3\x84\xC3\x9F"), "mixed-09_\xC3\x84\xC3\x9F");
    EXPECT_EQ(ascii_upper("MiXed-09_\xC3\xA4"), "MIXED-09_\xC3\xA4");
    EXPECT_EQ(ascii_lower('@'), '@');  // the byte before 'A'
    EXPECT_EQ(ascii_lower('['), '[');  // the byte after 'Z'
    EXPECT_EQ(ascii_upper('`'), '`');
    EXPECT_EQ(ascii_upper('{'), '{');
}

TEST(Ascii, EqualityIgnoresAsciiCaseOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Everyone", "everyone", true},
        {"", "", true},
        {"auto", "autO", true},
        {"auto", "automatic", false},
        {"\xC3\x84", "\xC3\xA4", false},  // Ä and ä differ: no Unicode folding
        {"a@", "A`", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ascii_iequal(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Ascii, ClassesStopAtTheEdgesOfTheirRanges) {
    // The bytes on either side of each range, and a UTF-8 lead byte of a non-ASCII letter.
    for (char c : {'a', 'z', 'A', 'Z'}) EXPECT_TRUE(is_ascii_letter(c)) << c;
    for (char c : {'@', '[', '`', '{', '0', '\xC3'}) EXPECT_FALSE(is_ascii_letter(c)) << c;
    for (char c : {'0', '9'}) EXPECT_TRUE(is_ascii_digit(c)) << c;
    for (char c : {'/', ':', 'a', '\xD9'}) EXPECT_FALSE(is_ascii_digit(c)) << c;
    EXPECT_TRUE(is_ascii_alnum('q'));
    EXPECT_TRUE(is_ascii_alnum('7'));
    EXPECT_FALSE(is_ascii_alnum('_'));
}

}  // namespace
}  // namespace quirewell::base
