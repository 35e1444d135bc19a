// Portuguese grammar checks: the shared frame with the Portuguese messages and word lists.
#include "proof/grammar_frame.hpp"
#include "proof/languages.hpp"

namespace quirewell::proof::pt::grammar {

namespace {
// Words that Portuguese doubles for emphasis or as an interjection, such as "muito muito" or "psiu
// psiu". Entries are in lower case and keep their accents.
constexpr std::string_view kRepeatOk[] = {"sim", "não",  "ora",  "olha", "já",    "bem", "muito", "vai",    "lá", "cá",
                                          "aí",  "ha",   "he",   "hi",   "oh",    "ah",  "ai",    "ui",     "uf", "uxa",
                                          "oba", "viva", "psiu", "olá",  "tchau", "xau", "adeus", "devagar"};
// Stored in lower case without the closing full stop: "etc", not "etc.". Some entries, such as
// "mar", "ter" and "par", are also ordinary words, so the spelling alone does not show that an
// abbreviation is meant.
constexpr std::string_view kAbbreviations[] = {
    "etc", "ex",   "pág",  "págs", "séc",   "sécs", "fl",  "av",  "vol", "pp",   "ed",  "tel", "min",
    "max", "art",  "par",  "prof", "profa", "dr",   "dra", "sr",  "sra", "srta", "eng", "arq", "op",
    "cit", "cf",   "ibid", "id",   "vide",  "seg",  "ter", "qua", "qui", "sex",  "sáb", "dom", "jan",
    "fev", "mar",  "abr",  "mai",  "jun",   "jul",  "ago", "set", "out", "nov",  "dez", "pg",  "ref",
    "cod", "dept", "univ", "inst", "lat",   "ing",  "esp", "fr",  "it",  "al",   "obs", "att"};
}  // namespace

std::vector<Issue> check(std::string_view text) {
    // Built once, on the first call, and constant afterwards, so later calls share it. The fields
    // are given by position: several neighbours are plain strings, and two messages swapped by
    // mistake would still compile and show the wrong text.
    static const grammar_frame::Language l{ProofLang::Portuguese,
                                           "\"",
                                           "\"",
                                           "Palavra repetida: ",
                                           "Espaço antes da pontuação",
                                           "Espaço duplo",
                                           "Letra maiúscula no início da frase",
                                           "Sinal repetido",
                                           kRepeatOk,
                                           kAbbreviations,
                                           U"\"'([\u00AB\u201A\u201C\u2014",
                                           false};
    return grammar_frame::check(l, text);
}

}  // namespace quirewell::proof::pt::grammar
