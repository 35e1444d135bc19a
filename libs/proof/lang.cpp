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

bool ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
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

bool is_portugal_tag(std::optional<std::string_view> tag) {
    if (lang_from_tag(tag) != ProofLang::portuguese) return false;
    std::string_view t = base::trim_white_space(*tag);
    const std::size_t sep = t.find_first_of("-_");
    if (sep == std::string_view::npos) return false;
    std::string_view region = t.substr(sep + 1);
    region = region.substr(0, region.find_first_of("-_."));
    return base::ascii_iequal(region, "PT");
}

std::string_view lang_code(ProofLang lang) {
    for (const LangCodes& e : kLangCodes)
        if (e.lang == lang) return e.two;
    return {};
}

std::optional<std::string> normalize_tag(std::string_view tag) {
    std::string_view t = base::trim_white_space(tag);
    if (t.empty() || t.size() > 35) return std::nullopt;
    for (char c : t)
        if (!ascii_letter(c) && !ascii_digit(c) && c != '-' && c != '_') return std::nullopt;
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
    for (char c : first) letters = letters && ascii_letter(c);
    const bool single_ix = first.size() == 1 && (ascii_lower(first[0]) == 'i' || ascii_lower(first[0]) == 'x');
    if (!letters || (first.size() < 2 && !single_ix)) return std::nullopt;
    bool after_singleton = false;
    std::string out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        std::string p = pieces[k];
        if (p.size() == 1) after_singleton = true;
        bool all_letters = true;
        for (char c : p) all_letters = all_letters && ascii_letter(c);
        for (char& c : p) c = ascii_lower(c);
        if (k > 0 && !after_singleton && all_letters) {
            if (p.size() == 4)
                p[0] = ascii_upper(p[0]);
            else if (p.size() == 2)
                for (char& c : p) c = ascii_upper(c);
        }
        if (k > 0) out += '-';
        out += p;
    }
    return out;
}

}  // namespace quirewell::proof
