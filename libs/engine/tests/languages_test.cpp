#include <gtest/gtest.h>

#include "engine/cmd/languages.hpp"
#include "engine/session.hpp"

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
    EXPECT_EQ(cmd::para_lang(d, p), "de-DE");
    doc::para::Paragraph empty;
    empty.mark = in("fr-FR");
    EXPECT_EQ(cmd::para_lang(d, empty), "fr-FR");

    doc::Document bare;
    bare.styles.defaultChr.lang.reset();
    for (auto& st : bare.styles.styles.mut()) st.chr.lang.reset();
    Session s(bare, Registry{});
    EXPECT_EQ(cmd::default_lang(s), std::nullopt);
    s.editing_language = "it-IT";
    EXPECT_EQ(cmd::default_lang(s), "it-IT");
    s.doc.styles.defaultChr.lang = "es-ES";
    EXPECT_EQ(cmd::default_lang(s), "es-ES");
}

}  // namespace
