// Turkish syllable breaks: every syllable has one vowel, and a consonant between two vowels
// begins the second syllable.
#include <string_view>

#include "proof/chars.hpp"
#include "proof/hyphen.hpp"
#include "proof/hyphen_internal.hpp"

namespace quirewell::proof::tr::hyphen {

std::vector<std::size_t> points(std::u32string_view w) {
    const std::size_t n = w.size();
    if (n < 2) return {};
    for (char32_t c : w)
        if (!chars::is_alphabetic(c)) return {};
    const std::vector<std::size_t> vs = vowel_positions(w, U"aeıioöuüAEIİOÖUÜ");
    if (vs.size() < 2) return {};
    std::vector<std::size_t> out;
    for (std::size_t q = 0; q + 1 < vs.size(); ++q) {
        const std::size_t i = vs[q], j = vs[q + 1], k = j - i - 1;
        out.push_back(k == 0 ? j : k == 2 ? i + 2 : j - 1);
    }
    return out;
}

}  // namespace quirewell::proof::tr::hyphen
