/*
 * Checks the parts of proofing that are common to the languages: choosing a language from a
 * document tag, the numbers and codes of the languages, cutting text into words, and the options
 * that exempt words from checking. The tests call these functions directly and need no dictionary.
 * The word tests compare the covered text instead of offsets, through a small helper.
 */
#include "proof/proof.hpp"

#include <gtest/gtest.h>

namespace quirewell::proof {
namespace {

// The part before the first hyphen or underscore decides, in any letter case, and both the
// two-letter and the three-letter code count: "hrv-HR" is Croatian. A full name such as "english"
// is no code and gives None, which differs from a missing tag.
TEST(ProofLang, FromTagByPrimarySubtag) {
    struct Case {
        std::optional<std::string_view> tag;
        ProofLang want;
    } cases[] = {{"en-US", ProofLang::English},
                 {"EN-us", ProofLang::English},
                 {"Eng", ProofLang::English},
                 {"en_GB.UTF-8", ProofLang::English},
                 {"pl-PL", ProofLang::Polish},
                 {"bg-BG", ProofLang::Bulgarian},
                 {"PT", ProofLang::Portuguese},
                 {"pt-PT", ProofLang::Portuguese},
                 {"POR", ProofLang::Portuguese},
                 {"it", ProofLang::Italian},
                 {"hrv-HR", ProofLang::Croatian},
                 {"tr_TR", ProofLang::Turkish},
                 {"ru", ProofLang::Russian},
                 {"ja-JP", ProofLang::None},
                 {"C", ProofLang::None},
                 {"POSIX", ProofLang::None},
                 {"english", ProofLang::None},
                 {"sr", ProofLang::None},
                 {"de-DE", ProofLang::None},
                 {"deu", ProofLang::None},
                 {"fr_FR", ProofLang::None},
                 {"\xc3\xa9", ProofLang::None},
                 // No language at all, or a blank one, is English.
                 {"", ProofLang::English},
                 {"   ", ProofLang::English},
                 {std::nullopt, ProofLang::English}};
    // A missing tag has no value to print, so the failure text puts "(none)" in its place.
    for (const Case& c : cases) EXPECT_EQ(lang_from_tag(c.tag), c.want) << (c.tag ? *c.tag : "(none)");
}

// The languages are the eight with proofing rules, in their order, and none after them: the byte
// that language runs store and checks sort by.
TEST(ProofLang, ValuesInTheirOrder) {
    // The position in this array is the expected number, from English at 0 to None at 8. A
    // language put in the middle would shift those behind it and fail here.
    const ProofLang langs[] = {ProofLang::English,    ProofLang::Polish,  ProofLang::Bulgarian,
                               ProofLang::Portuguese, ProofLang::Italian, ProofLang::Croatian,
                               ProofLang::Turkish,    ProofLang::Russian, ProofLang::None};
    for (std::size_t i = 0; i < std::size(langs); ++i) EXPECT_EQ(static_cast<unsigned>(langs[i]), i);
    // None has the empty code. It needs its entry, because the loop below runs over the length of
    // langs and reads codes at the same index.
    const char* codes[] = {"en", "pl", "bg", "pt", "it", "hr", "tr", "ru", ""};
    for (std::size_t i = 0; i < std::size(langs); ++i) EXPECT_EQ(lang_code(langs[i]), codes[i]);
}

// Tokens are half-open byte ranges, hence the subtraction for the length; Cyrillic letters take
// two bytes each.
std::vector<std::string> token_texts(std::string_view text) {
    std::vector<std::string> out;
    for (Token t : words(text)) out.emplace_back(text.substr(t.start, t.end - t.start));
    return out;
}

// Hyphens and apostrophes belong to a word when they stand inside it, as in "rock'n'roll". At its
// edge they are dropped, and alone they make no token. A full stop separates even between digits,
// so "3.14" is two tokens, and so does an en dash.
TEST(Words, Tokens) {
    using V = std::vector<std::string>;
    EXPECT_EQ(token_texts(""), V{});
    EXPECT_EQ(token_texts(" ,. "), V{});
    EXPECT_EQ(token_texts("well-known rock'n'roll X-ray"), (V{"well-known", "rock'n'roll", "X-ray"}));
    EXPECT_EQ(token_texts("-- ' -"), V{});
    EXPECT_EQ(token_texts("\u2019tis"), V{"tis"});
    EXPECT_EQ(token_texts("3.14"), (V{"3", "14"}));
    EXPECT_EQ(token_texts("one\u2013two"), (V{"one", "two"}));
    EXPECT_EQ(token_texts("Привет, мир"), (V{"Привет", "мир"}));
}

// The first flag exempts words in capitals, the second words with digits. With both off, single
// letters and plain numbers still pass, even with quotes around them.
TEST(Words, OptionExemptions) {
    for (std::string_view w : {"a", "é", "42", "1999", "'x'"}) EXPECT_TRUE(accepted_by_options(w, false, false)) << w;
    EXPECT_FALSE(accepted_by_options("mp3", false, false));
    EXPECT_TRUE(accepted_by_options("mp3", false, true));
    EXPECT_FALSE(accepted_by_options("NASA", false, false));
    EXPECT_TRUE(accepted_by_options("NASA", true, false));
    EXPECT_TRUE(accepted_by_options("ÉTÉ", true, false));
    // One small letter is enough to lose the exemption for capitals, also behind a hyphen. The
    // last word ends in an Arabic-Indic digit, which does not count as a digit for the other flag.
    EXPECT_FALSE(accepted_by_options("NaSA", true, false));
    EXPECT_FALSE(accepted_by_options("NATO-led", true, false));
    EXPECT_FALSE(accepted_by_options("mp\u0663", false, true));
}

}  // namespace
}  // namespace quirewell::proof
