/*
 * Translates language tags to proofing languages and proofing languages back to codes through one
 * shared table, so an entry added there takes effect in both directions. The dictionary generation
 * counter also lives here and starts at zero.
 */
#include "proof/proof.hpp"

#include "base/ascii.hpp"

namespace quirewell::proof {

std::atomic<std::uint64_t> DICTIONARY_GENERATION{0};

namespace {
struct Entry {
    std::string_view code;
    ProofLang lang;
};
constexpr Entry kLangs[] = {{"en", ProofLang::english},    {"pl", ProofLang::polish},  {"bg", ProofLang::bulgarian},
                            {"pt", ProofLang::portuguese}, {"it", ProofLang::italian}, {"hr", ProofLang::croatian},
                            {"tr", ProofLang::turkish},    {"ru", ProofLang::russian}};
}  // namespace

ProofLang lang_from_tag(std::optional<std::string_view> tag) {
    if (!tag) return ProofLang::none;
    std::string_view t = *tag;
    // With no separator, find_first_of gives npos and substr keeps the whole tag, so "pt-BR",
    // "PT_br" and "pt" all match the "pt" entry.
    std::string_view primary = t.substr(0, t.find_first_of("-_"));
    for (const Entry& e : kLangs)
        if (base::ascii_iequal(primary, e.code)) return e.lang;
    return ProofLang::none;
}

std::string_view lang_code(ProofLang lang) {
    for (const Entry& e : kLangs)
        if (e.lang == lang) return e.code;
    return {};
}

std::vector<Issue> check_text_with(std::string_view, std::span<const LangRun>, CheckOptions, bool) { return {}; }

std::vector<std::size_t> hyphen_points_in(std::string_view, const HyphenSettings&, ProofLang) { return {}; }

}  // namespace quirewell::proof
