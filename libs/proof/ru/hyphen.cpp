// Russian syllable breaks: a single consonant goes with the next syllable, of a cluster the first
// consonant (with any й, ъ or ь after it) stays behind.
#include <string_view>

#include "proof/chars.hpp"
#include "proof/hyphen.hpp"
#include "proof/hyphen_internal.hpp"

namespace quirewell::proof::ru::hyphen {

std::vector<std::size_t> points(std::u32string_view w) {
    const std::size_t n = w.size();
    if (n < 4) return {};
    for (char32_t c : w)
        if (c < 0x400 || c > 0x52F || !chars::is_alphabetic(c)) return {};
    const std::vector<std::size_t> vs = vowel_positions(w, U"аеиоуыэюяё");
    if (vs.size() < 2) return {};
    std::vector<std::size_t> out;
    for (std::size_t q = 0; q + 1 < vs.size(); ++q) {
        const std::size_t i = vs[q], j = vs[q + 1];
        std::size_t brk;
        if (j == i + 1 || w[j - 1] == U'ъ') {
            brk = j;
        } else {
            std::vector<std::size_t> c;
            for (std::size_t k = i + 1; k < j; ++k)
                if (w[k] != U'й' && w[k] != U'ъ' && w[k] != U'ь') c.push_back(k);
            brk = c.empty() ? j : c.size() == 1 ? c[0] : c[1];
        }
        if (brk >= 2 && brk + 2 <= n) out.push_back(brk);
    }
    return out;
}

}  // namespace quirewell::proof::ru::hyphen
