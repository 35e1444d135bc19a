// Suggestions over an affix dictionary: the word's REP replacements, MAP variants and the single
// edits of its TRY characters (and of its own letters), kept when the dictionary accepts them and
// ranked by how few edits they need, in the order they were found.
#include <algorithm>
#include <unordered_set>

#include "proof/affix.hpp"
#include "proof/chars.hpp"
#include "proof/languages.hpp"

namespace quirewell::proof::langs {

std::vector<std::string> suggest_from(const AffixDict& dict, std::string_view word, std::size_t limit) {
    std::vector<std::string> out;
    if (dict.empty() || limit == 0 || word.empty() || word.size() > AffixDict::kMaxWordBytes) return out;
    std::unordered_set<std::string> seen{std::string(word)};
    auto offer = [&](std::string cand) {
        if (out.size() >= limit || cand.empty() || !seen.insert(cand).second) return;
        if (dict.check(cand)) out.push_back(std::move(cand));
    };
    // Replacements of the affix file first: they name the usual mistakes of the language.
    for (const auto& [from, to] : dict.rep_pairs()) {
        if (from.empty()) continue;
        for (std::size_t p = word.find(from); p != std::string_view::npos; p = word.find(from, p + 1)) {
            std::string c(word);
            c.replace(p, from.size(), to);
            offer(std::move(c));
        }
    }
    const std::u32string w = chars::decode(word);
    // Characters that are variants of one another (accents).
    for (std::size_t i = 0; i < w.size(); ++i)
        for (const auto& group : dict.map_groups())
            if (group.find(w[i]) != std::u32string::npos)
                for (char32_t v : group)
                    if (v != w[i]) {
                        std::u32string c = w;
                        c[i] = v;
                        offer(chars::encode(c));
                    }
    // Two neighbours swapped, one character dropped, replaced or added.
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        std::u32string c = w;
        std::swap(c[i], c[i + 1]);
        offer(chars::encode(c));
    }
    for (std::size_t i = 0; i < w.size(); ++i) {
        std::u32string c = w;
        c.erase(i, 1);
        offer(chars::encode(c));
    }
    std::u32string letters = dict.try_chars();
    for (char32_t ch : w)
        if (letters.find(ch) == std::u32string::npos) letters.push_back(ch);
    for (std::size_t i = 0; i < w.size(); ++i)
        for (char32_t ch : letters) {
            if (ch == w[i]) continue;
            std::u32string c = w;
            c[i] = ch;
            offer(chars::encode(c));
        }
    for (std::size_t i = 0; i <= w.size(); ++i)
        for (char32_t ch : letters) {
            std::u32string c = w;
            c.insert(c.begin() + static_cast<std::ptrdiff_t>(i), ch);
            offer(chars::encode(c));
        }
    // Two words run together.
    for (std::size_t i = 1; i + 1 < w.size(); ++i) {
        const std::string a = chars::encode(std::u32string_view(w).substr(0, i));
        const std::string b = chars::encode(std::u32string_view(w).substr(i));
        if (chars::decode(a).size() >= 2 && chars::decode(b).size() >= 2 && dict.check(a) && dict.check(b)) {
            std::string c = a + " " + b;
            if (out.size() < limit && seen.insert(c).second) out.push_back(std::move(c));
        }
    }
    return out;
}

}  // namespace quirewell::proof::langs
