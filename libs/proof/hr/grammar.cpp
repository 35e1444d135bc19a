// Croatian grammar checks: the shared frame with the Croatian messages and word lists.
#include "proof/grammar_frame.hpp"
#include "proof/languages.hpp"

namespace quirewell::proof::hr::grammar {

namespace {
// Words that may stand twice in a row: "da da" passes while "kuća kuća" is reported. The lookup
// uses the lower-cased word, so entries must be lower case.
constexpr std::string_view kRepeatOk[] = {"da",  "ne",  "no",  "ha",  "aj",   "oh",   "uh",   "hej",   "joj",   "hop",
                                          "kuc", "tik", "tak", "bum", "malo", "brzo", "više", "dobro", "polako"};
// Stored without the full stop, which lies in the gap after the word, and in lower case, so "Npr."
// matches "npr". An entry also covers an ordinary word of the same spelling, such as "pet": a
// lower-case word after "pet." is not reported.
constexpr std::string_view kAbbreviations[] = {
    "npr",  "itd", "itp", "tj",   "tzv", "odn",  "sl",  "str", "br",  "god",  "st",   "dr",   "mr",
    "prof", "doc", "ing", "dipl", "mag", "univ", "mj",  "min", "sek", "čl",   "toč",  "tab",  "sv",
    "ul",   "trg", "pr",  "izd",  "ur",  "svez", "vol", "vid", "usp", "prim", "engl", "njem", "hrv",
    "lat",  "tel", "mob", "pon",  "uto", "sri",  "čet", "pet", "sub", "ned",  "sij",  "velj", "ožu",
    "tra",  "svi", "lip", "srp",  "kol", "ruj",  "lis", "stu", "pro"};
}  // namespace

std::vector<Issue> check(std::string_view text) {
    // Built once and filled by position, so the values must follow the field order of Language.
    // Its views point at constants that outlive it. A repeated "kuća" gives the message Ponovljena
    // riječ: "kuća". The final false leaves out the comma rule and the guillemet handling.
    static const grammar_frame::Language l{ProofLang::Croatian,
                                           "\"",
                                           "\"",
                                           "Ponovljena riječ: ",
                                           "Razmak ispred interpunkcijskog znaka",
                                           "Dvostruki razmak",
                                           "Rečenica treba započeti velikim slovom",
                                           "Ponovljen interpunkcijski znak",
                                           kRepeatOk,
                                           kAbbreviations,
                                           U"\"'([\u00AB\u201A\u201C\u2014",
                                           false};
    return grammar_frame::check(l, text);
}

}  // namespace quirewell::proof::hr::grammar
