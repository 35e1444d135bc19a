// Croatian suggestion data: the alphabet for single edits, the letters written with and without
// their marks, and the short words of two-word suggestions.
#include "proof/suggest.hpp"
#include "proof/suggest_internal.hpp"

namespace quirewell::proof::hr::suggest {

namespace {

constexpr std::u32string_view kHrGroups[] = {U"cčć", U"dđ", U"sš", U"zž"};
constexpr std::string_view kHrLead[] = {"a",    "ali",  "i",    "ili", "da",  "do",  "od",  "na",   "ne",
                                        "ni",   "o",    "po",   "pod", "pri", "sa",  "s",   "se",   "su",
                                        "u",    "uz",   "za",   "iz",  "je",  "će",  "bi",  "bih",  "što",
                                        "koji", "koja", "koje", "kao", "kad", "dok", "bez", "pred", "nad"};
constexpr std::string_view kHrTail[] = {"i",  "a",  "u",  "je", "su", "se", "ga", "mi",  "ti", "mu", "ih",
                                        "im", "li", "bi", "na", "za", "od", "do", "joj", "će", "ću", "bih"};

const proof::suggest::LangData kHr{
    .alphabet = U"aeiourntsjkvlmdpbgczčćšžđfh",
    .builtin_groups = kHrGroups,
    .lead = kHrLead,
    .tail = kHrTail,
    .first_difference = true,
};

}  // namespace

namespace detail {
// The language's tables, for the tests.
const proof::suggest::LangData& data();
const proof::suggest::LangData& data() { return kHr; }
}  // namespace detail

std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit) {
    return proof::suggest::suggest_in(kHr, dict, word, limit);
}

}  // namespace quirewell::proof::hr::suggest
