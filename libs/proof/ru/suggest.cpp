// Russian suggestion data: the alphabet for single edits, the letter groups of variants and
// folding (used in place of the dictionary's MAP groups), the spelling-rule replacements (in
// place of REP), the short words and prepositions of two-word suggestions.
#include "proof/suggest.hpp"
#include "proof/suggest_internal.hpp"

#include <algorithm>
#include <vector>

namespace quirewell::proof::ru::suggest {

namespace {

// Groups overlap: е stands in three of them and и in two, so one letter can have alternatives from
// several groups.
constexpr std::u32string_view kRuGroups[] = {U"её", U"оа", U"еия", U"зс", U"дт", U"бп",
                                             U"вф", U"гк", U"жш",  U"ьъ", U"еэ", U"ыи"};
// Lists both "еще" and "ещё", "все" and "всё", because Russian text often leaves out the dots.
constexpr std::string_view kRuShort[] = {
    "не", "ни",  "в",   "во", "на",  "с",   "со",  "к",   "ко",  "о",   "об",     "обо",   "от", "ото", "до",
    "из", "изо", "за",  "по", "под", "над", "при", "про", "без", "для", "у",      "а",     "и",  "но",  "да",
    "же", "как", "так", "то", "что", "уже", "еще", "ещё", "все", "всё", "потому", "чтобы", "это"};
constexpr std::string_view kRuTail[] = {"ли", "же", "бы", "что", "ж", "б"};
constexpr std::string_view kRuPrepositions[] = {"в",   "с",   "к",   "о",   "у",   "во",  "на",  "со",
                                                "ко",  "об",  "от",  "до",  "из",  "за",  "по",  "обо",
                                                "ото", "изо", "под", "над", "при", "про", "без", "для"};
// Each pair replaces its first string with its second, so a change wanted both ways needs two
// entries, as "тся" and "ться" have. "жы" to "жи" goes one way, since the first spelling breaks
// the rule. With "уст" to "увст", "чуство" becomes "чувство".
constexpr std::pair<std::string_view, std::string_view> kRuPairs[] = {
    {"жы", "жи"},     {"шы", "ши"},     {"чя", "ча"},   {"щя", "ща"},   {"чю", "чу"},    {"щю", "щу"},
    {"тся", "ться"},  {"ться", "тся"},  {"сч", "щ"},    {"щ", "сч"},    {"нн", "н"},     {"н", "нн"},
    {"сс", "с"},      {"с", "сс"},      {"лл", "л"},    {"л", "лл"},    {"тт", "т"},     {"т", "тт"},
    {"мм", "м"},      {"м", "мм"},      {"рр", "р"},    {"р", "рр"},    {"ье", "ъе"},    {"ъе", "ье"},
    {"раст", "рост"}, {"рост", "раст"}, {"лож", "лаг"}, {"лаг", "лож"}, {"аст", "авст"}, {"уст", "увст"},
    {"лнц", "лц"},    {"лц", "лнц"},    {"сн", "стн"},  {"стн", "сн"},  {"зн", "здн"},   {"здн", "зн"},
    {"ц", "тс"},      {"тс", "ц"}};

const proof::suggest::LangData kRu{
    .alphabet = U"оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё",
    .builtin_groups = kRuGroups,
    .own_groups = true,
    .lead = kRuShort,
    .tail = kRuTail,
    .russian = true,
    .pairs = kRuPairs,
    .prepositions = kRuPrepositions,
};

// The shared fold and alternatives are handed a vector of owned strings, so the views are copied
// once here, and later calls reuse the same vector by reference.
const std::vector<std::u32string>& ru_groups() {
    static const std::vector<std::u32string> g(std::begin(kRuGroups), std::end(kRuGroups));
    return g;
}

}  // namespace

namespace detail {
// The language's tables, for the tests.
const proof::suggest::LangData& data();
// The same object that suggest_in passes on, so the tests look at the tables in use.
const proof::suggest::LangData& data() { return kRu; }
}  // namespace detail

std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit) {
    return proof::suggest::suggest_in(kRu, dict, word, limit);
}

char32_t fold(char32_t c) { return proof::suggest::fold(c, ru_groups()); }

std::u32string alternatives(char32_t c) {
    std::u32string out = proof::suggest::alternatives(c, ru_groups());
    // std::unique removes equal neighbours alone, so the sort must come first. The result is
    // therefore ordered by code point, not by likelihood.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace quirewell::proof::ru::suggest
