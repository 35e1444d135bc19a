/*
 * Checks which language is chosen for a document, a paragraph and a session, and how language tags
 * are brought to one spelling. The first test sets and clears the possible sources one by one to
 * show which wins; the second runs a table of tags through proof::normalize_tag.
 */
#include <gtest/gtest.h>

#include "engine/cmd/languages.hpp"
#include "engine/session.hpp"
#include "proof/proof.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

doc::props::CharProps in(const char* lang) {
    doc::props::CharProps p;
    p.lang = lang;
    return p;
}

TEST(Languages, DocumentParagraphAndDefault) {
    doc::Document d;
    d.styles.defaultChr.lang = "pl-PL";
    EXPECT_EQ(cmd::doc_lang(d), "pl-PL");
    d.styles.get_mut("Normal")->chr.lang = "cs-CZ";
    EXPECT_EQ(cmd::doc_lang(d), "cs-CZ");  // the Normal style wins

    doc::para::Paragraph p;
    ASSERT_TRUE(p.insert_text(0, "Haus", in("de-DE")));
    ASSERT_TRUE(p.insert_text(4, " house", in("en-GB")));
    // The English run is longer, six characters against four, yet the language at the paragraph's
    // start decides.
    EXPECT_EQ(cmd::para_lang(d, p), "de-DE");
    doc::para::Paragraph empty;
    // Without text, the paragraph mark supplies the language.
    empty.mark = in("fr-FR");
    EXPECT_EQ(cmd::para_lang(d, empty), "fr-FR");

    doc::Document bare;
    bare.styles.defaultChr.lang.reset();
    // Every style is cleared along with the defaults, since a language left in Normal would answer
    // first.
    for (auto& st : bare.styles.styles.mut()) st.chr.lang.reset();
    Session s(bare, Registry{});
    EXPECT_EQ(cmd::default_lang(s), std::nullopt);
    s.editing_language = "it-IT";
    EXPECT_EQ(cmd::default_lang(s), "it-IT");
    // The editing language is only a fallback: it gives way once the document names a language.
    s.doc.styles.defaultChr.lang = "es-ES";
    EXPECT_EQ(cmd::default_lang(s), "es-ES");
}

// Underscores become hyphens and the first part is lower case. After it, two letters become upper
// case and four take a capital, until a single-character part such as x, after which everything
// stays lower case.
TEST(Languages, TagsAreRecasedByLengthAndPlaceAndMalformedOnesRefused) {
    struct Case {
        const char* tag;
        const char* want;  // nullptr: refused
    };
    // Four parts of eight letters and three hyphens. The table keeps pointers into this string, so
    // it must outlive the cases unchanged.
    const std::string longest = "abcdefgh-abcdefgh-abcdefgh-abcdefgh";  // 35 bytes
    const Case cases[] = {
        {"  EN_us ", "en-US"},
        {"zh_hant_tw", "zh-Hant-TW"},
        {"sr-LATN", "sr-Latn"},
        {"es-419", "es-419"},
        {"de-CH-1996", "de-CH-1996"},
        {"english", "english"},
        {"en-US-x-ab-CD", "en-US-x-ab-cd"},
        {"X-Private", "x-private"},
        {"i-KLINGON", "i-klingon"},
        {"en-us-Latn", "en-US-Latn"},
        {"en-a1", "en-a1"},
        {longest.c_str(), longest.c_str()},
        {"", nullptr},
        {"   ", nullptr},
        {"e", nullptr},
        {"en-", nullptr},
        {"-en", nullptr},
        {"en--US", nullptr},
        {"en_US.UTF-8", nullptr},
        {"\xC3\xA9"
         "a",
         nullptr},
        {"12-US", nullptr},
        {"abcdefghi", nullptr},
        {"en-abcdefghi", nullptr},
    };
    for (const Case& c : cases) {
        const auto got = proof::normalize_tag(c.tag);
        if (c.want)
            EXPECT_EQ(got, std::optional<std::string>(c.want)) << c.tag;
        else
            EXPECT_FALSE(got) << c.tag << " gave " << got.value_or("");
    }
    EXPECT_FALSE(proof::normalize_tag(longest + "-a")) << "longer than 35 bytes";
}

}  // namespace
