// Language tags: the proofing language of a tag and a tag's canonical spelling.
#include <string>
#include <vector>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "proof/proof.hpp"

namespace quirewell::proof {

// Maps a language tag to the language that proofs it, maps that language back to its two-letter
// code, and rewrites tags in canonical form. Both mappings read kLangCodes, so a language added
// there reaches both. normalize_tag stands apart from the table and judges the shape of a tag, so
// it accepts "fr" although lang_from_tag gives None for it.
std::atomic<std::uint64_t> DICTIONARY_GENERATION{0};

namespace {
struct LangCodes {
    std::string_view two;
    std::string_view three;
    ProofLang lang;
};
constexpr LangCodes kLangCodes[] = {{"en", "eng", ProofLang::English},   {"pl", "pol", ProofLang::Polish},
                                    {"bg", "bul", ProofLang::Bulgarian}, {"pt", "por", ProofLang::Portuguese},
                                    {"it", "ita", ProofLang::Italian},   {"hr", "hrv", ProofLang::Croatian},
                                    {"tr", "tur", ProofLang::Turkish},   {"ru", "rus", ProofLang::Russian}};

}  // namespace

// A missing or blank tag means English, while an unknown language gives None. Just the part before
// the first separator counts: "pt-BR" is looked up as "pt" and gives Portuguese.
ProofLang lang_from_tag(std::optional<std::string_view> tag) {
    if (!tag) return ProofLang::English;
    std::string_view t = base::trim_white_space(*tag);
    if (t.empty()) return ProofLang::English;
    std::string_view primary = t.substr(0, t.find_first_of("-_"));
    for (const LangCodes& e : kLangCodes) {
        if (primary.size() == 2 && base::ascii_iequal(primary, e.two)) return e.lang;
        if (primary.size() == 3 && base::ascii_iequal(primary, e.three)) return e.lang;
    }
    return ProofLang::None;
}

std::optional<std::string> normalize_tag(std::string_view tag) {
    std::string_view t = base::trim_white_space(tag);
    if (t.empty() || t.size() > 35) return std::nullopt;
    for (char c : t)
        if (!base::is_ascii_alnum(c) && c != '-' && c != '_') return std::nullopt;
    // Starts with one empty piece to collect the text before the first separator. A leading,
    // trailing or doubled separator leaves an empty piece, which the length test below rejects.
    std::vector<std::string> pieces(1);
    for (char c : t) {
        if (c == '-' || c == '_')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    for (const auto& p : pieces)
        if (p.empty() || p.size() > 8) return std::nullopt;
    const std::string& first = pieces[0];
    bool letters = true;
    for (char c : first) letters = letters && base::is_ascii_letter(c);
    bool singleton_ix = first.size() == 1 && (base::ascii_lower(first[0]) == 'i' || base::ascii_lower(first[0]) == 'x');
    if (!((letters && first.size() >= 2) || singleton_ix)) return std::nullopt;
    // Set by the first one-character piece and never cleared, so what follows stays lower case:
    // "EN-X-GB" gives "en-x-gb", while "zh_hant_tw" gives "zh-Hant-TW".
    bool after_singleton = false;
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string p = pieces[i];
        if (p.size() == 1) after_singleton = true;
        bool all_alpha = true;
        for (char c : p) all_alpha = all_alpha && base::is_ascii_letter(c);
        for (char& c : p) c = base::ascii_lower(c);
        if (i > 0 && !after_singleton && all_alpha) {
            if (p.size() == 4)
                p[0] = base::ascii_upper(p[0]);
            else if (p.size() == 2)
                p = std::string{base::ascii_upper(p[0]), base::ascii_upper(p[1])};
        }
        if (i) out += '-';
        out += p;
    }
    return out;
}

std::string_view lang_code(ProofLang lang) {
    for (const LangCodes& e : kLangCodes)
        if (e.lang == lang) return e.two;
    return {};
}

}  // namespace quirewell::proof
