/*
 * Checks the Polish and Turkish grammar rules on short texts, with one table for each language.
 * Both go through the same formatter, which writes an issue as its covered text followed by its
 * suggestions in brackets, so a row fixes span, suggestions and order together. A few cases
 * outside the tables look at a message, a letter test and findings that overlap.
 */
#include <gtest/gtest.h>

#include "proof/languages.hpp"

namespace quirewell::proof {
namespace {

// Each finding as "covered text -> suggestions".
std::vector<std::string> shown(const std::vector<Issue>& issues, std::string_view text) {
    std::vector<std::string> out;
    for (const Issue& is : issues) {
        // The brackets keep two outcomes apart. An issue without suggestions ends at the arrow, as
        // in "ev ->", while one whose suggestion is the empty string, meaning that the text is to
        // be deleted, gives ", -> []".
        std::string s = std::string(text.substr(is.start, is.end - is.start)) + " ->";
        for (const auto& x : is.suggestions) s += " [" + x + "]";
        out.push_back(s);
    }
    return out;
}
// The text is needed twice: the check gives offsets alone, and the covered words are then cut from
// the same text.
std::vector<std::string> pl_found(std::string_view t) { return shown(pl::grammar::check(t), t); }
std::vector<std::string> tr_found(std::string_view t) { return shown(tr::grammar::check(t), t); }
using S = std::vector<std::string>;

// The rows come in pairs that differ in one respect, so that a rule is held from both sides. "w
// wtorek" needs "we" but "w wodzie" does not; a full stop makes "ala ma kota." a sentence, while
// the comma in "ala ma kota," does not.
TEST(PolishGrammar, Findings) {
    struct Case {
        std::string_view text;
        S want;
    } cases[] = {
        {"To to i nie nie", {}},
        {"Kot kot", {"Kot kot -> [Kot]"}},
        {"Kot kot kot", {"Kot kot -> [Kot]", "kot kot -> [kot]"}},
        {"Kot, kot", {}},
        {"Co ?", {" ? -> [?]"}},
        {"Co :)", {}},
        {"Tak ?»", {" ? -> [?]"}},
        {"ala ma kota.", {"ala -> [Ala]"}},
        {"ala ma kota,", {}},
        {"To jest np. kot.", {}},
        {"Rozdział IV. kot", {}},
        {"Koniec. potem", {"potem -> [Potem]"}},
        {"Koniec... potem", {}},
        {"Koniec.potem", {}},
        {"Koniec. \u201Epotem", {"potem -> [Potem]"}},
        {"Wiem że to prawda", {" że -> [, że]"}},
        {"Wiem, że to prawda", {}},
        {"Ja i że", {}},
        {"Dom w którym", {}},
        {"To jest dom który stoi", {" który -> [, który]"}},
        {"Idę w wtorek", {"w -> [we]"}},
        {"W wtorek", {"W -> [We]"}},
        {"Ty w mnie", {"w -> [we]"}},
        {"Jest w wodzie i w Warszawie", {}},
        {"Idę z szkoły", {"z -> [ze]"}},
        {"Bierz z stołu", {"z -> [ze]"}},
        {"Ty z mną", {"z -> [ze]"}},
        {"Ja z sobą i z żoną", {}},
        {"Jest z zdjęciem", {"z -> [ze]"}},
        {"Woda z źródła", {"z -> [ze]"}},
        {"Stoi z szafą", {}},
        {"Z szkoły", {"Z -> [Ze]"}},
        {"Idzie W wtorek", {"W -> [We]"}},
        {"Koniec...", {}},
        {"Tak  nie   ma", {"   -> [ ]", "   -> [ ]"}},
        {"Tak,, nie", {",, -> [,]"}},
        {"Koniec..", {".. -> [.] [\u2026]"}},
        {"Koniec....", {}},
        {"A;; b", {";; -> [;]"}},
    };
    for (const Case& c : cases) EXPECT_EQ(pl_found(c.text), c.want) << c.text;
    // Two findings overlap on the first comma: the space with that comma, and then the pair, which
    // here becomes a low opening quote. In "Tak,, nie" of the table the pair becomes a single
    // comma.
    EXPECT_EQ(pl_found("Mówi ,,Tak"), (S{" , -> [,]", ",, -> [\u201E]"}));
    // Case makes no difference to the letter test, and a digit is no consonant either.
    EXPECT_TRUE(pl::grammar::is_consonant(U'W'));
    EXPECT_FALSE(pl::grammar::is_consonant(U'ą'));
    EXPECT_FALSE(pl::grammar::is_consonant(U'7'));
}

// A repeated word is reported on its second occurrence without a suggestion, so "Ev ev ev" gives
// two findings. A comma or a line break between the words ends the pair, and doublings such as
// "güle güle" are left alone.
TEST(TurkishGrammar, Findings) {
    struct Case {
        std::string_view text;
        S want;
    } cases[] = {
        {"Ev ev", {"ev ->"}},
        {"Yavaş yavaş, güle güle. Bir bir", {}},
        {"Ev, ev", {}},
        {"Ev\nev", {}},
        {"Ev ev ev", {"ev ->", "ev ->"}},
        {"Sayı 12 12", {"12 ->"}},
        {"Geldi .", {" . -> [.]"}},
        {"Bekle ...", {}},
        {"Merhaba :)", {" : -> [:]"}},
        {"Bir   iki", {"    -> [ ]"}},
        {"Bir\t iki", {}},
        {"Elma, ve armut", {", -> []"}},
        {"Elma ve, armut", {", -> []"}},
        {"ali geldi.", {"ali -> [Ali]"}},
        {"istanbul", {"istanbul -> [İstanbul]"}},
        {"Geldi. sonra", {"sonra -> [Sonra]"}},
        {"Geldi... sonra", {}},
        {"Bkz. şekil", {}},
        {"Prof. ahmet", {}},
        {"Dedi ki: \u201CGeldi.\u201D sonra", {}},
        {"Geldi.sonra", {"sonra -> [Sonra]"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tr_found(c.text), c.want) << c.text;
    // The comma stands between two conjunctions but gives one finding. Its message is the one for
    // a comma after the conjunction, which it quotes in small letters although the text has "Ne".
    const auto ne = tr::grammar::check("Ne, ne");
    ASSERT_EQ(ne.size(), 1u);
    EXPECT_EQ(ne[0].message, "'ne' bağlacından sonra virgül konulmaz");
    // With no word behind the comma nothing is reported, unlike "Elma ve, armut" in the table.
    EXPECT_TRUE(tr::grammar::check("Geldi ve,").empty());
}

}  // namespace
}  // namespace quirewell::proof
