// Italian suggestion data: the alphabet for single edits and the short words of two-word
// suggestions; letter variants come from the dictionary's MAP groups.
#include "proof/suggest.hpp"
#include "proof/suggest_internal.hpp"

namespace quirewell::proof::it::suggest {

namespace {

// Ties the Italian tables to the suggestion engine that the languages share. kIt gathers the
// alphabet and both word lists, and suggest_in passes it on with the caller's dictionary, word and
// limit. Nothing here changes at run time, so a change in Italian suggestions is made in the
// tables, not in the functions.
constexpr std::string_view kItLead[] = {
    "a",     "e",      "è",      "di",     "da",    "in",    "con",    "su",     "per",   "tra",   "fra",
    "che",   "chi",    "cui",    "non",    "si",    "ci",    "vi",     "ne",     "più",   "meno",  "molto",
    "tanto", "come",   "dove",   "quando", "mai",   "qui",   "qua",    "lì",     "là",    "ogni",  "altro",
    "tutto", "questo", "quello", "bene",   "male",  "anche", "ancora", "sempre", "già",   "poi",   "ed",
    "od",    "ad",     "un",     "uno",    "una",   "il",    "lo",     "la",     "i",     "gli",   "le",
    "del",   "al",     "dal",    "nel",    "sul",   "col",   "pel",    "allo",   "dello", "nello", "sullo",
    "della", "alla",   "dalla",  "nella",  "sulla", "degli", "agli",   "dagli",  "negli", "sugli", "delle",
    "alle",  "dalle",  "nelle",  "sulle",  "dei",   "ai",    "dai",    "nei",    "sui",   "coi"};
// Words such as "si" and "che" stand in both lists, so adding a word to one list does not add it
// to the other.
constexpr std::string_view kItTail[] = {"mi",  "ti",  "si",  "ci",   "vi",   "ne",   "lo",  "la",
                                        "li",  "le",  "me",  "te",   "è",    "gli",  "lui", "lei",
                                        "noi", "voi", "che", "loro", "cosa", "come", "dove"};

// The alphabet has no j, k, w, x or y, which Italian uses mainly in loanwords.
const proof::suggest::LangData kIt{
    .alphabet = U"aeiortnslcdupmghfbqvàèéìòóùz",
    .lead = kItLead,
    .tail = kItTail,
    .first_difference = true,
};

}  // namespace

namespace detail {
// The language's tables, for the tests.
const proof::suggest::LangData& data();
// Returns a reference to the constant that suggest_in uses, not a copy.
const proof::suggest::LangData& data() { return kIt; }
}  // namespace detail

std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit) {
    return proof::suggest::suggest_in(kIt, dict, word, limit);
}

}  // namespace quirewell::proof::it::suggest
