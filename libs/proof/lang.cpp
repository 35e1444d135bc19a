// Language tags: the proofing language of a tag and a tag's canonical spelling.
#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "proof/proof.hpp"

namespace quirewell::proof {

std::atomic<std::uint64_t> DICTIONARY_GENERATION{0};

namespace {
struct LangCodes {
    std::string_view two;
    std::string_view three;
    ProofLang lang;
};
constexpr LangCodes kLangCodes[] = {{"en", "eng", ProofLang::english},   {"pl", "pol", ProofLang::polish},
                                    {"bg", "bul", ProofLang::bulgarian}, {"pt", "por", ProofLang::portuguese},
                                    {"it", "ita", ProofLang::italian},   {"hr", "hrv", ProofLang::croatian},
                                    {"tr", "tur", ProofLang::turkish},   {"ru", "rus", ProofLang::russian}};

}  // namespace

ProofLang lang_from_tag(std::optional<std::string_view> tag) {
    if (!tag) return ProofLang::english;
    std::string_view t = base::trim_white_space(*tag);
    if (t.empty()) return ProofLang::english;
    std::string_view primary = t.substr(0, t.find_first_of("-_"));
    for (const LangCodes& e : kLangCodes) {
        if (primary.size() == 2 && base::ascii_iequal(primary, e.two)) return e.lang;
        if (primary.size() == 3 && base::ascii_iequal(primary, e.three)) return e.lang;
    }
    return ProofLang::none;
}

std::string_view lang_code(ProofLang lang) {
    for (const LangCodes& e : kLangCodes)
        if (e.lang == lang) return e.two;
    return {};
}

}  // namespace quirewell::proof
