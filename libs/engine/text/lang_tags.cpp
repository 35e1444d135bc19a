/*
 * Checks a language tag and respells it: it is trimmed, split at hyphens and underscores, checked
 * piece by piece, then recased and joined with hyphens.
 */
#include "engine/text/lang_tags.hpp"

#include <vector>

#include "base/ascii.hpp"
#include "base/white_space.hpp"

namespace quirewell::engine::lang {

std::optional<std::string> normalize_tag(std::string_view tag) {
    std::string_view t = base::trim_white_space(tag);
    if (t.empty() || t.size() > 35) return std::nullopt;
    for (char c : t)
        if (!base::is_ascii_alnum(c) && c != '-' && c != '_') return std::nullopt;
    std::vector<std::string> pieces(1);
    for (char c : t) {
        if (c == '-' || c == '_')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    // A leading, trailing or doubled separator leaves an empty piece, so "en--us" is refused here.
    for (const auto& p : pieces)
        if (p.empty() || p.size() > 8) return std::nullopt;
    const std::string& first = pieces[0];
    bool letters = true;
    for (char c : first) letters = letters && base::is_ascii_letter(c);
    // A first piece of one letter passes only as i or x, in either case.
    bool singleton_ix = first.size() == 1 && (base::ascii_lower(first[0]) == 'i' || base::ascii_lower(first[0]) == 'x');
    if (!((letters && first.size() >= 2) || singleton_ix)) return std::nullopt;
    bool after_singleton = false;
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string p = pieces[i];
        // Once set, the flag stays set, so later pieces remain lower case: "en-us" gives "en-US",
        // but "en-x-us" stays as it is.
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

}  // namespace quirewell::engine::lang
