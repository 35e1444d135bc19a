/*
 * Pins down what the Croatian, Russian and Portuguese grammar checks report for short texts:
 * message, range, suggestions and order, along with texts that must stay silent. Most tests reduce
 * the returned issues to a small comparable record and match whole lists, so an extra finding
 * fails as surely as a lost one. Ranges are half-open and count UTF-8 bytes, not characters. The
 * last two tests go through the language dispatch and the general text check, and there also
 * compare the kind and language that the record drops.
 */
#include <gtest/gtest.h>

#include "proof/languages.hpp"
#include "proof/languages_internal.hpp"

namespace quirewell::proof {
namespace {

// The part of an Issue that the tests compare as a whole. Kind and language are left out, so a
// test that cares about them must read the Issue itself. The defaulted equality also compares the
// order of the suggestions.
struct GrammarFinding {
    std::string message;
    std::size_t start, end;
    std::vector<std::string> suggestions;
    bool operator==(const GrammarFinding&) const = default;
};
// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison, so it has
// to stay in the namespace of GrammarFinding.
std::ostream& operator<<(std::ostream& o, const GrammarFinding& f) {
    o << "{" << f.message << " " << f.start << "-" << f.end;
    for (const auto& s : f.suggestions) o << " `" << s << "`";
    return o << "}";
}
using F = std::vector<GrammarFinding>;

// Keeps the order of the issues, which makes the list comparisons below depend on it.
F findings(const std::vector<Issue>& issues) {
    F out;
    for (const Issue& is : issues) out.push_back({is.message, is.start, is.end, is.suggestions});
    return out;
}
// The function shares its name with a namespace. This compiles because lookup of a name before ::
// ignores functions.
F hr(std::string_view t) { return findings(hr::grammar::check(t)); }
F ru(std::string_view t) { return findings(ru::grammar::check(t)); }

const std::string kHrStart = "Rečenica treba započeti velikim slovom";
const std::string kHrSpace = "Razmak ispred interpunkcijskog znaka";
const std::string kHrPunct = "Ponovljen interpunkcijski znak";

TEST(SharedGrammar, CroatianFindings) {
    // The range runs from the start of the first word to the end of the second, and the suggestion
    // replaces both. In "Je je" below, the message has the word in lower case while the suggestion
    // keeps the first word's capital.
    EXPECT_EQ(hr("Ovo je je test."), (F{{"Ponovljena riječ: \"je\"", 4, 9, {"je"}}}));
    EXPECT_EQ(hr("Je je"), (F{{"Ponovljena riječ: \"je\"", 0, 5, {"Je"}}}));
    // Near misses of the rules: a pair split by a comma, a repeated number, a mark with text right
    // after it, a full stop after a numeral or a single letter. The last text is silent because of
    // its final comma; without it, the same words give one finding further down.
    for (std::string_view t :
         {"Da da.", "Je, je", "Je 12 12", "Broj .5", "Tri ...", "Smajl ;)", "Oho :)", "Pa !ne", "Npr. nešto",
          "XIV. stoljeće", "Dana 15. svibnja", "A. b", "Kraj.početak", "Kraj... početak", "Kraj. ( početak",
          "Kraj. \u201Epočetak", "Tri...", "Četiri....", "prvi dio, drugi dio,"})
        EXPECT_EQ(hr(t), F{}) << t;
    // The range covers the space and the mark, and the suggestion is the mark alone. The space is
    // at byte 6, not 5, because "č" takes two bytes.
    EXPECT_EQ(hr("Riječ ,"), (F{{kHrSpace, 6, 8, {","}}}));
    EXPECT_EQ(hr("Kraj ."), (F{{kHrSpace, 4, 6, {"."}}}));
    EXPECT_EQ(hr("Pa ! ne").size(), 1u);
    EXPECT_EQ(hr("A  b"), (F{{"Dvostruki razmak", 1, 3, {" "}}}));
    // However long the run, only its first two spaces are replaced by one, so applying the
    // suggestion here leaves three of the four.
    EXPECT_EQ(hr("A    b"), (F{{"Dvostruki razmak", 1, 3, {" "}}}));
    EXPECT_EQ(hr("Kraj. početak"), (F{{kHrStart, 6, 14, {"Početak"}}}));
    for (std::string_view t : {"Kraj! početak", "Kraj.\u00BB početak", "Kraj. \u00ABpočetak", "\u2014 početak"})
        EXPECT_EQ(hr(t).size(), 1u) << t;
    EXPECT_EQ(hr("prvi dio, drugi dio").size(), 1u);
    // Two full stops may have been meant as one or as an ellipsis, hence two suggestions. The
    // lower-case word after them is not reported as well.
    EXPECT_EQ(hr("Kraj.. početak"), (F{{kHrPunct, 4, 6, {".", "\u2026"}}}));
    EXPECT_EQ(hr(",,"), (F{{kHrPunct, 0, 2, {","}}}));
    EXPECT_EQ(hr(";;;"), (F{{kHrPunct, 0, 3, {";"}}}));
    EXPECT_EQ(hr("kraj ."), (F{{kHrStart, 0, 4, {"Kraj"}}, {kHrSpace, 4, 6, {"."}}}));
}

TEST(SharedGrammar, RussianFindings) {
    EXPECT_EQ(ru("Конец. \u201Eначало").size(), 1u);
    // A doubled comma is read by what precedes it: at the start of the text or after a space it
    // stands for an opening quotation mark, right after a letter it is a repeated comma.
    EXPECT_EQ(ru(",,слово"), (F{{"Повтор знака препинания", 0, 2, {"\u00AB"}}}));
    EXPECT_EQ(ru("Я,,слово"), (F{{"Повтор знака препинания", 2, 4, {","}}}));
    const F spaced = ru("Я ,,слово");
    // Must be an ASSERT, since the next check reads the second element.
    ASSERT_EQ(spaced.size(), 2u);
    EXPECT_EQ(spaced[1].suggestions, std::vector<std::string>{"\u00AB"});
    const std::string knows = "Я знаю что он придёт";
    // The range starts at the space before the word (byte 11), so putting ", что" in its place
    // gives "Я знаю, что" with no stray space.
    EXPECT_EQ(ru(knows), (F{{"Возможно, пропущена запятая перед «что»", 11, 18, {", что"}}}));
    for (std::string_view t : {"Я знаю, что", "И что", "В котором", "Он пришёл хотя бы раз", "Он ушёл потому, что"})
        EXPECT_EQ(ru(t), F{}) << t;
    // The comma belongs before the whole conjunction, so the suggestion is attached to "потому",
    // and the single finding shows that "что" is not reported a second time.
    const F because = ru("Он сказал потому что");
    ASSERT_EQ(because.size(), 1u);
    EXPECT_EQ(because[0].suggestions, std::vector<std::string>{", потому"});
    EXPECT_EQ(ru("Он пришёл хотя устал").size(), 1u);
}

TEST(SharedGrammar, RangesOfTheFindings) {
    struct Range {
        std::size_t start, end;
    };
    auto ranges = [](std::string_view t) {
        std::vector<Range> out;
        for (const Issue& is : hr::grammar::check(t)) out.push_back({is.start, is.end});
        return out;
    };
    // Offsets can be counted by hand: in the first masked text, four letters, three mask bytes, a
    // full stop and a space put the lower-case word at byte 9, and its eight bytes end at 17.
    struct Case {
        std::string_view text;
        std::vector<Range> want;
    } cases[] = {
        {"Je je je", {{0, 5}, {3, 8}}},     // three in a row: two overlapping issues
        {"Da  ,", {{2, 4}, {3, 5}}},        // the double space, then the second space before the comma
        {"Da   je  ne", {{2, 4}, {7, 9}}},  // one issue a run of spaces, on its first two
        {"Pa ;) da ;-) Da ;D", {}},         // emoticons
        {"Pa ; Da", {{2, 4}}},
        {"Kraj :", {{4, 6}}},  // the last character of the text
        {"Kraj :x", {}},
        {"Da,,, Je", {{2, 5}}},  // a run of commas is judged once
        {"Da.... Je", {}},       // four full stops are no doubled one
        // Masked content (U+0001) closes like a quotation mark, on either side of the full stop.
        {"Kraj\u0001\u0001\u0001. početak", {{9, 17}}},
        {"Kraj.\u0001 početak", {{7, 15}}},
    };
    for (const Case& c : cases) {
        const auto got = ranges(c.text);
        // A wrong count leaves the test here, before the loop could index past the shorter list;
        // the remaining cases are then not run.
        ASSERT_EQ(got.size(), c.want.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].start, c.want[i].start) << c.text << " #" << i;
            EXPECT_EQ(got[i].end, c.want[i].end) << c.text << " #" << i;
        }
    }
}

TEST(SharedGrammar, PortugueseMessagesAndDispatch) {
    auto pt = findings(langs::grammar(ProofLang::Portuguese, "Fim. começo"));
    ASSERT_EQ(pt.size(), 1u);
    EXPECT_EQ(pt[0].message, "Letra maiúscula no início da frase");
    EXPECT_EQ(pt[0].suggestions, std::vector<std::string>{"Começo"});
    EXPECT_TRUE(langs::grammar(ProofLang::Portuguese, "Sim sim.").empty());
    // Through the check interface a finding stays with its own language's runs.
    const std::string text = "Fim. começo. end. start";
    // The run ends at byte 12, just after "começo" (5 + 7 bytes, "ç" being two) and before its
    // full stop. The rest of the text lies outside the run.
    const LangRun runs[] = {{0, 12, ProofLang::Portuguese}};
    std::size_t pt_found = 0, en_found = 0;
    for (const Issue& is : check_text_with(text, runs, {}, true)) {
        if (is.kind != IssueKind::grammar) continue;
        (is.lang == ProofLang::Portuguese ? pt_found : en_found)++;
        EXPECT_EQ(is.lang == ProofLang::Portuguese, is.start < 12);
    }
    EXPECT_EQ(pt_found, 1u);
    EXPECT_EQ(en_found, 2u);  // "end" and "start", both in English text
}

// Every rule speaks the checker's language: one text a rule, the message it gives.
TEST(SharedGrammar, EachRuleHasItsLanguagesMessage) {
    // Each text trips exactly one rule. All but "je" begin with a capital, which keeps the
    // sentence-start rule out of the other cases.
    struct Case {
        std::string_view text;
        std::string_view hr, pt, ru;
    } cases[] = {
        {"Da je je", "Ponovljena riječ: \"je\"", "Palavra repetida: \"je\"", "Повтор слова: «je»"},
        {"Da ,", "Razmak ispred interpunkcijskog znaka", "Espaço antes da pontuação",
         "Лишний пробел перед знаком препинания"},
        {"Da  je", "Dvostruki razmak", "Espaço duplo", "Двойной пробел"},
        {"je", "Rečenica treba započeti velikim slovom", "Letra maiúscula no início da frase",
         "Предложение начинается со строчной буквы"},
        {"Da;; Je", "Ponovljen interpunkcijski znak", "Sinal repetido", "Повтор знака препинания"},
    };
    for (const Case& c : cases) {
        const std::pair<ProofLang, std::string_view> langs[] = {
            {ProofLang::Croatian, c.hr}, {ProofLang::Portuguese, c.pt}, {ProofLang::Russian, c.ru}};
        for (const auto& [lang, message] : langs) {
            // The local array named langs does not get in the way, as lookup before :: skips
            // variables.
            const std::vector<Issue> found = langs::grammar(lang, c.text);
            ASSERT_EQ(found.size(), 1u) << c.text << " in " << lang_code(lang);
            EXPECT_EQ(found[0].message, message) << c.text;
            EXPECT_EQ(found[0].kind, IssueKind::grammar);
            EXPECT_EQ(found[0].lang, lang);
        }
    }
    // An em dash opens a Croatian or Portuguese sentence but not a Russian one; „ only a Russian one.
    EXPECT_EQ(langs::grammar(ProofLang::Portuguese, "\u2014 começo").size(), 1u);
    EXPECT_TRUE(langs::grammar(ProofLang::Russian, "\u2014 начало").empty());
    EXPECT_TRUE(langs::grammar(ProofLang::Portuguese, "Fim. \u201Ecomeço").empty());
    // Only the Russian check counts a closing » after a spaced ! as the end of the sentence.
    EXPECT_EQ(langs::grammar(ProofLang::Russian, "\u00ABДа !\u00BB").size(), 1u);
    EXPECT_TRUE(langs::grammar(ProofLang::Croatian, "\u00ABDa !\u00BB").empty());
}

}  // namespace
}  // namespace quirewell::proof
