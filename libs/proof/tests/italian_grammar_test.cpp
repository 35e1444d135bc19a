/*
 * Runs the Italian grammar check over short texts and compares its issues with written lists. The
 * first table goes through a helper that turns an issue into one string of covered text and
 * replacement, so that span, suggestion and order are compared at once. The second table looks at
 * the message instead and wants a single issue for its text. The last test calls two word helpers
 * directly, with no text around the word.
 */
#include <gtest/gtest.h>

#include "proof/languages.hpp"

namespace quirewell::proof {
namespace {

// The issues hold byte offsets with the end left out, so they must be cut from the very text that
// was checked. For "Dove sei ?" the span takes in the space and the mark, which gives " ? -> ?".
std::vector<std::string> it_messages(std::string_view text) {
    std::vector<std::string> out;
    for (const Issue& is : it::grammar::check(text)) {
        EXPECT_EQ(is.lang, ProofLang::Italian);
        EXPECT_EQ(is.suggestions.size(), 1u);
        out.push_back(std::string(text.substr(is.start, is.end - is.start)) + " -> " + is.suggestions[0]);
    }
    return out;
}
using S = std::vector<std::string>;

// Findings may share a word: in "Il il il" the middle one closes the first pair and opens the
// second, so two are expected. An empty list is a claim too, that no rule at all fires on the
// text.
TEST(ItalianGrammar, Findings) {
    struct Case {
        std::string_view text;
        S want;
    } cases[] = {
        {"Il il gatto", {"Il il -> Il"}},
        {"Ciao ciao, bene bene e piano piano", {}},
        {"Il il il", {"Il il -> Il", "il il -> il"}},
        {"Dove sei ?", {" ? -> ?"}},
        {"Ciao :) Ok ;-) Costa .5 euro", {}},
        {"A   b", {"   ->  "}},
        {"oggi è bello.", {"oggi -> Oggi"}},
        {"l'altro giorno", {}},
        {"Vado a casa. poi esco.", {"poi -> Poi"}},
        {"Il sig. rossi", {}},
        {"Il cap. terzo", {}},
        {"Pio XII. dopo", {}},
        {"A. rossi", {}},
        {"Aspetta... poi", {}},
        {"Finito.poi", {}},
        {"Disse: «Basta.» poi", {"poi -> Poi"}},
        {"Basta. «poi", {"poi -> Poi"}},
        {"Davvero...", {}},
        {"Davvero..", {".. -> ."}},
        {"Come,, stai", {",, -> ,"}},
        {"Un po", {"po -> po'"}},
        {"Un po'", {}},
        {"Un pò", {"pò -> po'"}},
        {"Il Po", {}},
        {"Qual’era", {"Qual’era -> Qual era"}},
        {"Il qual'è", {"qual'è -> qual è"}},
        {"Qual'erano", {}},
        {"E' vero", {"E' -> È"}},
        {"E'vero", {}},
        {"Un'amico", {"Un'amico -> Un amico"}},
        {"Un'auto e un'amica", {}},
        {"Nessun'uomo", {"Nessun'uomo -> Nessun uomo"}},
        {"Un amica", {"Un amica -> Un'amica"}},
        {"Un artista, un enigma, un atleta, un omicida, un astronauta, un odontoiatra, un oligarca, un alfa, un acrobata",
         {}},
        {"Un  amica", {"   ->  "}},
        {"Un Amica", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(it_messages(c.text), c.want) << c.text;
}

// A text here may break one rule and no other. "Il il" starts with a capital so that the
// sentence-start rule stays quiet, and "dove" has nothing but the small first letter.
TEST(ItalianGrammar, EachRuleHasItsMessage) {
    struct Case {
        std::string_view text, message;
    } cases[] = {
        {"Il il", "Parola ripetuta: \"il\""},
        {"Dove ,", "Spazio prima della punteggiatura"},
        {"Dove  sei", "Spazio doppio"},
        {"dove", "Maiuscola a inizio frase"},
        {"Come;; Stai", "Punteggiatura doppia"},
        {"Un po", "Si scrive «po'», con l'apostrofo e senza accento"},
        {"Qual'è", "«Qual è» si scrive senza apostrofo"},
        {"E' vero", "«È» si scrive con l'accento, non con l'apostrofo"},
        {"Un'amico", "Davanti a un nome maschile «Un» non vuole l'apostrofo"},
        {"Un amica", "Davanti a un nome femminile si scrive «Un'», con l'apostrofo"},
    };
    for (const Case& c : cases) {
        const std::vector<Issue> found = it::grammar::check(c.text);
        // ASSERT leaves the test on a wrong count, so found[0] below is not read from an empty
        // list.
        ASSERT_EQ(found.size(), 1u) << c.text;
        EXPECT_EQ(found[0].message, c.message) << c.text;
    }
}

// The corrected form keeps the case of what followed the apostrophe, and a word without that
// elision gives nullopt. An h at the start counts as a vowel, while a capital does not, which fits
// "Un Amica" having no finding above.
TEST(ItalianGrammar, WordTests) {
    EXPECT_EQ(it::grammar::qual_elided("qual'È"), "qual È");
    EXPECT_EQ(it::grammar::qual_elided("quale"), std::nullopt);
    EXPECT_TRUE(it::grammar::starts_with_vowel("hotel"));
    EXPECT_FALSE(it::grammar::starts_with_vowel("Amica"));
    EXPECT_FALSE(it::grammar::starts_with_vowel(""));
}

}  // namespace
}  // namespace quirewell::proof
