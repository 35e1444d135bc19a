// Portuguese suggestion data: the alphabet for single edits and the short words of two-word
// suggestions; letter variants come from the dictionary's MAP groups.
#include "proof/suggest.hpp"
#include "proof/suggest_internal.hpp"

namespace quirewell::proof::pt::suggest {

namespace {

// Accented and unaccented spellings are separate entries, as "a" and "à" or "e" and "é", because
// they are different words.
constexpr std::string_view kPtLead[] = {
    "a",        "o",        "e",       "é",       "de",      "do",       "da",    "dos",    "das",     "em",
    "no",       "na",       "nos",     "nas",     "por",     "para",     "com",   "sem",    "sob",     "sobre",
    "ao",       "aos",      "à",       "às",      "que",     "se",       "não",   "como",   "mas",     "mais",
    "já",       "até",      "entre",   "contra",  "perante", "desde",    "após",  "ante",   "durante", "mediante",
    "segundo",  "conforme", "salvo",   "fora",    "onde",    "quando",   "bem",   "mal",    "pois",    "logo",
    "portanto", "porém",    "todavia", "contudo", "assim",   "tão",      "tanto", "tudo",   "nada",    "algo",
    "cada",     "outro",    "mesmo",   "próprio", "ainda",   "tampouco", "quase", "talvez", "nunca",   "sempre"};
// Includes the object pronouns that can follow a verb, such as "me", "lhe" and "vos".
constexpr std::string_view kPtTail[] = {"o",   "a",   "me",  "te",   "se",   "os",   "as",   "ti",   "si",
                                        "eu",  "tu",  "de",  "em",   "é",    "lhe",  "nos",  "vos",  "ele",
                                        "ela", "mim", "que", "lhes", "eles", "elas", "isso", "isto", "aquilo"};

// Accented letters and ç belong in the alphabet so that one replacement can turn "nao" into "não".
// Fields not named here keep the defaults of LangData, and the named ones must stay in the order
// in which it declares them.
const proof::suggest::LangData kPt{
    .alphabet = U"aeiousrntmdlcpvgqbzfhjxçãõáéíóúâêôkw",
    .lead = kPtLead,
    .tail = kPtTail,
    .first_difference = true,
};

}  // namespace

namespace detail {
// The language's tables, for the tests.
const proof::suggest::LangData& data();
// Hands out the same object that suggest_in uses, so the tests see the live tables.
const proof::suggest::LangData& data() { return kPt; }
}  // namespace detail

std::vector<std::string> suggest_in(const AffixDict& dict, std::string_view word, std::size_t limit) {
    // The proof:: prefix is needed: a bare suggest:: would find this language's own namespace
    // first.
    return proof::suggest::suggest_in(kPt, dict, word, limit);
}

}  // namespace quirewell::proof::pt::suggest
