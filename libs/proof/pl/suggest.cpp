// Polish suggestion data: the alphabet for single edits, the short words of two-word suggestions
// and the final consonants written voiceless for voiced.
#include "proof/suggest.hpp"
#include "proof/suggest_internal.hpp"

namespace quirewell::proof::pl::suggest {

namespace {

constexpr std::string_view kPlLead[] = {
    "a",      "i",   "o",   "u",    "w",   "z",   "we",  "ze",  "na",  "po",  "do",   "od",  "za",   "co",    "to",
    "nie",    "jak", "tak", "przy", "bez", "pod", "nad", "dla", "że",  "by",  "czy",  "już", "ani",  "przed", "przez",
    "przede", "ku",  "aż",  "bo",   "ten", "ta",  "te",  "tym", "tej", "też", "jest", "ode", "beze", "nade"};
constexpr std::string_view kPlTail[] = {"mi",  "mu",  "ci", "go",  "je",  "im",  "by",  "no",   "ją",
                                        "nam", "wam", "że", "jej", "ich", "się", "cię", "mnie", "tobie"};

const proof::suggest::LangData kPl{
    .alphabet = U"aioeznrwcysptkmdłuljągbhęśćóżfńźvqx",
    .lead = kPlLead,
    .tail = kPlTail,
    .final_voicing = true,
};

}  // namespace

namespace detail {
// The language's tables, for the tests.
const proof::suggest::LangData& data();
const proof::suggest::LangData& data() { return kPl; }
}  // namespace detail

std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit) {
    return proof::suggest::suggest_in(kPl, dict, word, limit);
}

}  // namespace quirewell::proof::pl::suggest
