#include "proof/proof.hpp"

#include <gtest/gtest.h>

namespace quirewell::proof {
namespace {

TEST(ProofLang, FromTagByPrimarySubtag) {
    struct Case {
        std::optional<std::string_view> tag;
        ProofLang want;
    } cases[] = {{"en-US", ProofLang::english},
                 {"EN-us", ProofLang::english},
                 {"Eng", ProofLang::english},
                 {"en_GB.UTF-8", ProofLang::english},
                 {"pl-PL", ProofLang::polish},
                 {"bg-BG", ProofLang::bulgarian},
                 {"PT", ProofLang::portuguese},
                 {"pt-PT", ProofLang::portuguese},
                 {"POR", ProofLang::portuguese},
                 {"it", ProofLang::italian},
                 {"hrv-HR", ProofLang::croatian},
                 {"tr_TR", ProofLang::turkish},
                 {"ru", ProofLang::russian},
                 {"ja-JP", ProofLang::none},
                 {"C", ProofLang::none},
                 {"POSIX", ProofLang::none},
                 {"english", ProofLang::none},
                 {"sr", ProofLang::none},
                 {"de-DE", ProofLang::none},
                 {"deu", ProofLang::none},
                 {"fr_FR", ProofLang::none},
                 {"\xc3\xa9", ProofLang::none},
                 // No language at all, or a blank one, is English.
                 {"", ProofLang::english},
                 {"   ", ProofLang::english},
                 {std::nullopt, ProofLang::english}};
    for (const Case& c : cases) EXPECT_EQ(lang_from_tag(c.tag), c.want) << (c.tag ? *c.tag : "(none)");
}

// The languages are the eight with proofing rules, in their order, and none after them: the byte
// that language runs store and checks sort by.
TEST(ProofLang, ValuesInTheirOrder) {
    const ProofLang langs[] = {ProofLang::english,    ProofLang::polish,  ProofLang::bulgarian,
                               ProofLang::portuguese, ProofLang::italian, ProofLang::croatian,
                               ProofLang::turkish,    ProofLang::russian, ProofLang::none};
    for (std::size_t i = 0; i < std::size(langs); ++i) EXPECT_EQ(static_cast<unsigned>(langs[i]), i);
    const char* codes[] = {"en", "pl", "bg", "pt", "it", "hr", "tr", "ru", ""};
    for (std::size_t i = 0; i < std::size(langs); ++i) EXPECT_EQ(lang_code(langs[i]), codes[i]);
}

std::vector<std::string> token_texts(std::string_view text) {
    std::vector<std::string> out;
    for (Token t : words(text)) out.emplace_back(text.substr(t.start, t.end - t.start));
    return out;
}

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

TEST(Words, OptionExemptions) {
    for (std::string_view w : {"a", "é", "42", "1999", "'x'"}) EXPECT_TRUE(accepted_by_options(w, false, false)) << w;
    EXPECT_FALSE(accepted_by_options("mp3", false, false));
    EXPECT_TRUE(accepted_by_options("mp3", false, true));
    EXPECT_FALSE(accepted_by_options("NASA", false, false));
    EXPECT_TRUE(accepted_by_options("NASA", true, false));
    EXPECT_TRUE(accepted_by_options("ÉTÉ", true, false));
    EXPECT_FALSE(accepted_by_options("NaSA", true, false));
    EXPECT_FALSE(accepted_by_options("NATO-led", true, false));
    EXPECT_FALSE(accepted_by_options("mp\u0663", false, true));
}

}  // namespace
}  // namespace quirewell::proof
