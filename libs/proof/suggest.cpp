// The suggestion generator shared by the affix-dictionary languages. Every source gives its
// candidates a score (lower is better); a candidate counts only when the dictionary holds each of
// its words, and keeps the best score it was found with. When the cheap sources give too little,
// the stems that share letter pairs with the word are expanded into their forms, and the forms
// within two edits of the word are added by their distance.
#include "proof/suggest.hpp"
#include "proof/suggest_internal.hpp"

#include <algorithm>
#include <array>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/chars.hpp"

namespace quirewell::proof::suggest {

namespace {

// Builds ranked corrections for one word and supplies the letter folding and edit distance they
// rest on. suggest_in() lower-cases the word and feeds one Collector from case fixes, letter
// variants, replacement pairs, splits and single edits, in that order. The order matters: the
// collector ignores a string offered a second time, and its running counter breaks ties in the
// ranking. Only when too few candidates score well does scan() search the stems, sharing a Folder
// so that repeated folds come from a table. The final step sorts what was found, restores the
// typed casing and cuts the list at the limit.
constexpr std::size_t kMaxChars = 40;
constexpr std::size_t kMaxVariants = 4096;
constexpr std::size_t kMaxStems = 48;
// The highest score that counts as good when suggest_in() decides whether to scan. A plain
// replaced letter (16) still counts; the same edit accepted only in its capitalized form (17) and
// an ordinary split (18) do not.
constexpr std::uint32_t kGood = 16;

char32_t fold_lower(char32_t c) {
    if (c >= 0xC0) return chars::lower_first(c);
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// fold() of one call's groups, remembered for the characters of the Latin and Cyrillic blocks.
class Folder {
public:
    // Keeps only a view of the groups, so the caller's vector must outlive the folder.
    explicit Folder(std::span<const std::u32string> groups) : groups_(groups) {}
    char32_t operator()(char32_t c) {
        if (c >= table_.size()) return fold(c, groups_);
        // Entries hold the folded character plus one, because zero marks a character not folded
        // yet.
        if (table_[c] == 0) table_[c] = fold(c, groups_) + 1;
        return table_[c] - 1;
    }
    std::span<const std::u32string> groups() const { return groups_; }

private:
    std::span<const std::u32string> groups_;
    std::array<char32_t, 0x600> table_{};
};

// Works row by row over a, keeping three rows: prev for the row above and two for the one before
// it, which a swap of neighbours reaches back to. An insertion, a deletion or a swap costs 2, so
// "ab" against "ba" gives 2 rather than the 4 of two replacements. A result of 5 means "more than
// two edits", not an exact distance.
std::uint32_t distance(std::u32string_view a, std::u32string_view b, Folder& f) {
    std::vector<std::uint32_t> two(b.size() + 1), prev(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<std::uint32_t>(2 * j);
    for (std::size_t i = 0; i < a.size(); ++i) {
        row[0] = static_cast<std::uint32_t>(2 * (i + 1));
        bool near = false;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const std::uint32_t cost = a[i] == b[j] ? 0 : f(a[i]) == f(b[j]) ? 1 : 2;
            std::uint32_t v = std::min({prev[j + 1] + 2, row[j] + 2, prev[j] + cost});
            // Swapped letters are compared exactly, without folding, so a swap combined with a
            // variant letter is not recognised as a swap.
            if (i >= 1 && j >= 1 && a[i - 1] == b[j] && a[i] == b[j - 1]) v = std::min(v, two[j - 1] + 2);
            row[j + 1] = v;
            near = near || v <= 4;
        }
        // Later rows cannot come back under the cap: ordinary steps add to this row, and a swap
        // that jumps over it costs no less than the replacement already counted here.
        if (!near) return 5;
        // Rotates the buffers without copying. The row that falls out is reused and fully
        // overwritten on the next pass.
        std::swap(two, prev);
        std::swap(prev, row);
    }
    return std::min<std::uint32_t>(prev[b.size()], 5);
}

// The language's own groups (Russian) give their letters by code point, each once.
std::u32string alternatives_in(const LangData& lang, char32_t c, std::span<const std::u32string> groups) {
    std::u32string out = alternatives(c, groups);
    if (lang.own_groups) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

struct Found {
    std::uint32_t score = 0;
    std::size_t seq = 0;
};

struct Collector {
    // The lower-cased word, which offer() refuses as a candidate for itself.
    std::string zuva;
    const AffixDict& dict;
    std::unordered_set<std::string> seen;
    std::unordered_map<std::string, Found> found;
    std::size_t counter = 0;

    // Adds without asking the dictionary, so callers must pass accepted words only. A better score
    // also brings its own sequence number; an equal one leaves the earlier entry in place.
    void insert(std::string s, std::uint32_t score) {
        ++counter;
        auto [it, fresh] = found.try_emplace(std::move(s), Found{score, counter});
        if (!fresh && score < it->second.score) it->second = {score, counter};
    }

    // The first offer of a string decides: later offers of it are ignored whatever their score.
    void offer(std::string cand, std::uint32_t score) {
        if (cand.empty() || cand == zuva) return;
        if (!seen.insert(cand).second) return;
        std::string kept;
        std::string_view rest = cand;
        while (true) {
            const std::size_t sp = rest.find(' ');
            const std::string_view piece = rest.substr(0, sp);
            if (dict.contains(piece)) {
                // The key under which a candidate is found is the accepted spelling, not the
                // offered one. Each piece that is known only when capitalized adds 1, so a split
                // offered at 12 with one such piece is stored at 13.
                kept += piece;
            } else if (const std::string cap = capitalize(piece); dict.contains(cap)) {
                kept += cap;
                ++score;
            } else {
                return;
            }
            if (sp == std::string_view::npos) break;
            kept += ' ';
            rest.remove_prefix(sp + 1);
        }
        insert(std::move(kept), score);
    }
};

// Outside Russian, going from a plain letter to one beyond ASCII is the cheapest change and the
// reverse the dearest: c to ć costs 4, ć to c costs 11. Changes that stay on one side of ASCII
// cost 7.
std::uint32_t variant_weight(const LangData& lang, char32_t from, char32_t to) {
    if (lang.russian) return (from == U'е' && to == U'ё') || (from == U'ё' && to == U'е') ? 3 : 7;
    if (from < 0x80) return to < 0x80 ? 7 : 4;
    return to < 0x80 ? 11 : 7;
}

struct Variant {
    std::u32string text;
    std::uint32_t cost = 0;
};

// Walks the word letter by letter, trying the letter itself before its alternatives, and emits a
// text only if something changed. For "ab" with x for a and y for b the order is "ay", "xb", "xy",
// so when the cap on variants is hit, it is changes near the start of the word that get lost.
// Every push onto current is undone before returning, and alts needs one entry per letter of the
// word.
void map_variants(const LangData& lang, std::u32string_view word, const std::vector<std::u32string>& alts,
                  std::size_t pos, std::size_t changes, std::uint32_t cost, std::u32string& current,
                  std::vector<Variant>& out) {
    if (out.size() >= kMaxVariants) return;
    if (pos < word.size()) {
        current.push_back(word[pos]);
        map_variants(lang, word, alts, pos + 1, changes, cost, current, out);
        current.pop_back();
        if (changes < (lang.russian ? 3u : 4u))
            for (char32_t a : alts[pos]) {
                current.push_back(a);
                map_variants(lang, word, alts, pos + 1, changes + 1, cost + variant_weight(lang, word[pos], a), current,
                             out);
                current.pop_back();
            }
    } else if (changes > 0) {
        out.push_back({current, cost});
    }
}

bool listed(std::span<const std::string_view> list, std::string_view w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

void splits(const LangData& lang, Collector& col, std::u32string_view L, std::string_view lower) {
    const std::size_t n = L.size();
    for (std::size_t i = 1; i < n; ++i) {
        const std::string left = chars::encode(L.substr(0, i));
        const std::string right = chars::encode(L.substr(i));
        const std::size_t nl = i, nr = n - i;
        std::uint32_t score = 0;
        if (lang.russian) {
            if (listed(lang.prepositions, left)) {
                // The sizes are in bytes, and a Cyrillic letter takes two: 4 and 8 require the
                // whole ending to lie in the right part. The reflexive ending needs its own test
                // because it does not end in any of the three shorter ones.
                const bool infinitive =
                    ((lower.ends_with("ть") || lower.ends_with("ти") || lower.ends_with("чь")) && right.size() >= 4) ||
                    (lower.ends_with("ться") && right.size() >= 8);
                // A preposition does not stand before an infinitive.
                if (infinitive) continue;
                if (nl <= 2 && listed(lang.lead, left) && nr >= 3) {
                    // 17 is just above kGood, so a split on a short preposition is listed but does
                    // not help to hold back the stem scan.
                    col.offer(left + " " + right, 17);
                    continue;
                }
            }
        }
        if (listed(lang.lead, left) && nr >= 3)
            score = 12;
        else if (nl >= 3 && listed(lang.tail, right))
            score = 12;
        else if (nl >= 3 && nr >= 3)
            score = 18;
        else
            continue;
        col.offer(left + " " + right, score);
    }
}

void single_edits(const LangData& lang, const AffixDict& dict, Collector& col, std::u32string_view L) {
    std::u32string alphabet;
    for (char32_t c : dict.try_chars())
        if (chars::is_lower(c)) alphabet.push_back(c);
    if (alphabet.empty()) alphabet = lang.alphabet;
    const std::size_t n = L.size();
    std::u32string c;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Swapping equal letters would only give the word back.
        if (L[i] == L[i + 1]) continue;
        c = L;
        std::swap(c[i], c[i + 1]);
        col.offer(chars::encode(c), 14);
    }
    for (std::size_t i = 0; i < n; ++i) {
        c = L;
        c.erase(i, 1);
        col.offer(chars::encode(c), 15);
    }
    // Runs to n inclusive so that a letter can also be added at the end.
    for (std::size_t i = 0; i <= n; ++i)
        for (char32_t a : alphabet) {
            c = L;
            c.insert(c.begin() + static_cast<std::ptrdiff_t>(i), a);
            col.offer(chars::encode(c), 15);
        }
    for (std::size_t i = 0; i < n; ++i)
        for (char32_t a : alphabet) {
            if (a == L[i]) continue;
            c = L;
            c[i] = a;
            // A devoiced final consonant scores 3 instead of 16, which puts "chleb" for "chlep"
            // ahead of a variant with one added diacritic (4).
            const bool voicing =
                lang.final_voicing && i + 1 == n &&
                ((L[i] == U'k' && a == U'g') || (L[i] == U'p' && a == U'b') || (L[i] == U't' && a == U'd'));
            col.offer(chars::encode(c), voicing ? 3 : 16);
        }
}

// Packs the first character into the high half and the second into the low half, so distinct pairs
// never collide.
std::uint64_t pair_key(char32_t a, char32_t b) { return (std::uint64_t{a} << 32) | b; }

struct StemEntry {
    std::int64_t score = 0;
    std::string_view stem;
};

// Picks the stems most like the word by shared letter pairs, then measures the forms of those few.
// L must not be empty, since its first letter chooses which stems are walked.
void scan(const LangData& lang, const AffixDict& dict, Collector& col, std::u32string_view L, Folder& fold) {
    const std::size_t n = L.size();
    // The word's letter pairs, sorted for a binary search (at most 40 of them).
    std::vector<std::uint64_t> pairs;
    // The space stands for the start of the word, so a matching first letter counts as a pair, and
    // a stem of m letters has m pairs.
    char32_t before = U' ';
    for (char32_t c : L) {
        const char32_t f = fold(c);
        pairs.push_back(pair_key(before, f));
        before = f;
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::u32string initials{L[0]};
    initials += alternatives_in(lang, L[0], fold.groups());
    // The length is fixed beforehand because the loop appends the capitals to the string it reads.
    const std::size_t lower_count = initials.size();
    for (std::size_t k = 0; k < lower_count; ++k)
        initials += chars::decode(chars::upper(chars::encode({&initials[k], 1})));
    std::sort(initials.begin(), initials.end());
    // A repeated initial would walk the same stems twice and let one stem take two of the limited
    // places.
    initials.erase(std::unique(initials.begin(), initials.end()), initials.end());

    std::vector<StemEntry> kept;
    for (char32_t initial : initials) {
        const std::string prefix = chars::encode({&initial, 1});
        for (std::string_view stem : dict.stems_with_prefix(prefix)) {
            std::int64_t shared = 0, m = 0;
            char32_t prev = U' ';
            for (std::size_t i = 0; i < stem.size(); ++m) {
                char32_t cp = static_cast<unsigned char>(stem[i]);
                if (cp < 0x80) {
                    ++i;
                } else {
                    const auto d = base::utf8::decode(stem, i);
                    // Moves on by at least one byte, so a sequence that does not decode cannot
                    // stall the loop.
                    i += d.len ? d.len : 1;
                    cp = d.cp;
                }
                const char32_t f = fold(cp);
                if (std::binary_search(pairs.begin(), pairs.end(), pair_key(prev, f))) ++shared;
                prev = f;
            }
            if (shared < 2) continue;
            const std::int64_t diff =
                m > static_cast<std::int64_t>(n) ? m - static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n) - m;
            // For "kuca", the stem "kula" shares two of its four pairs (the start with k, and ku)
            // and scores 8 - 6 = 2, barely kept; a stem sharing all four scores 16. A length
            // difference of up to 4 is free, leaving room for the endings a stem may take.
            const std::int64_t score =
                4 * shared - 3 * std::max<std::int64_t>(0, m - shared) - 2 * std::max<std::int64_t>(0, diff - 4);
            if (score <= 0) continue;
            if (kept.size() < kMaxStems) {
                kept.push_back({score, stem});
                continue;
            }
            auto low = std::min_element(kept.begin(), kept.end(),
                                        [](const StemEntry& a, const StemEntry& b) { return a.score < b.score; });
            // On equal scores the stem met first keeps its place.
            if (score > low->score) *low = {score, stem};
        }
    }
    // A fixed order here fixes the sequence numbers of the forms, and with them the ranking of
    // equal scores.
    std::sort(kept.begin(), kept.end(), [](const StemEntry& a, const StemEntry& b) {
        return a.score != b.score ? a.score > b.score : a.stem < b.stem;
    });
    for (const StemEntry& e : kept)
        for (std::string& form : dict.forms(e.stem)) {
            const std::u32string lf = chars::decode(chars::lower(form));
            const std::size_t gap = lf.size() > n ? lf.size() - n : n - lf.size();
            // Each letter of length difference costs at least 2, so a gap of 3 would already reach
            // 6, past the cap; skipping it saves the distance computation.
            if (gap > 2 || lf == L) continue;
            const std::uint32_t d = distance(lf, L, fold);
            if (d == 5) continue;
            // The form differs from the word, so d is 1 to 4 and the score 23 to 32. A form
            // already found more cheaply keeps its lower score.
            col.insert(std::move(form), 20 + 3 * d);
        }
}

// Copies the views into strings, the element type that fold() and alternatives() take.
std::vector<std::u32string> owned(std::span<const std::u32string_view> groups) {
    return {groups.begin(), groups.end()};
}

}  // namespace

char32_t fold(char32_t c, std::span<const std::u32string> groups) {
    c = fold_lower(c);
    for (const std::u32string& g : groups)
        if (g.find(c) != std::u32string::npos) return g[0];
    return c;
}

// Looks the character up as given, unlike fold(), which lower-cases it first; suggest_in()
// therefore passes letters of the lower-cased word.
std::u32string alternatives(char32_t c, std::span<const std::u32string> groups) {
    std::u32string out;
    for (const std::u32string& g : groups)
        if (g.find(c) != std::u32string::npos)
            for (char32_t m : g)
                if (m != c) out.push_back(m);
    return out;
}

// Sets up a new fold table on every call; scan() shares one folder across all its comparisons
// instead.
std::uint32_t weighted_distance(std::u32string_view a, std::u32string_view b, std::span<const std::u32string> groups) {
    Folder f(groups);
    return distance(a, b, f);
}

std::vector<std::string> suggest_in(const LangData& lang, const AffixDict& dict, std::string_view word,
                                    std::size_t limit) {
    const std::string_view trimmed = base::trim_white_space(word);
    const std::u32string typed = chars::decode(trimmed);
    // A limit of 0 has to stop here, because the output loop tests for the limit only after adding
    // a suggestion and would never match 0.
    if (limit == 0 || typed.empty() || typed.size() > kMaxChars || dict.empty() ||
        std::any_of(typed.begin(), typed.end(), [](char32_t c) { return base::is_white_space(c); }))
        return {};
    const std::uint8_t cls = casing(trimmed);
    const std::string lower = chars::lower(trimmed);
    const std::u32string L = chars::decode(lower);
    const std::size_t n = L.size();
    Collector col{lower, dict, {}, {}, 0};

    // A name typed in lower case, or a word typed in needless capitals.
    if (!dict.contains(lower) || trimmed == lower) {
        std::string cap = capitalize(lower);
        if (dict.contains(cap) && cap != trimmed) col.insert(std::move(cap), 0);
    } else {
        col.insert(lower, 0);
    }

    // Letter variants: the groups of letters that stand for one another.
    const std::vector<std::u32string> builtin = owned(lang.builtin_groups);
    const std::vector<std::u32string>& variant_groups =
        lang.own_groups || dict.map_groups().empty() ? builtin : dict.map_groups();
    // Built-in groups that stand in for missing MAP groups serve the variants only; folding then
    // has no groups and merely lower-cases.
    const std::vector<std::u32string>& fold_groups = lang.own_groups ? builtin : dict.map_groups();
    {
        std::vector<std::u32string> alts(n);
        for (std::size_t p = 0; p < n; ++p) alts[p] = alternatives_in(lang, L[p], variant_groups);
        std::vector<Variant> variants;
        std::u32string current;
        map_variants(lang, L, alts, 0, 0, 0, current, variants);
        // Variants of equal cost stay in the order they were generated, which becomes their
        // sequence in the ranking.
        std::stable_sort(variants.begin(), variants.end(),
                         [](const Variant& a, const Variant& b) { return a.cost < b.cost; });
        for (const Variant& v : variants) col.offer(chars::encode(v.text), v.cost);
    }

    // The language's usual mistakes.
    auto replace_all = [&](std::string_view from, std::string_view to, std::uint32_t score) {
        // An empty pattern would match at the same position forever.
        if (from.empty()) return;
        // Each occurrence is replaced on its own, giving one candidate per place. A replacement
        // containing a space yields several words, which offer() checks one by one.
        for (std::size_t p = lower.find(from); p != std::string::npos; p = lower.find(from, p + from.size())) {
            std::string c = lower.substr(0, p);
            c += to;
            c += std::string_view(lower).substr(p + from.size());
            col.offer(std::move(c), score);
        }
    };
    if (lang.russian)
        for (const auto& [from, to] : lang.pairs) replace_all(from, to, 9);
    else
        for (const auto& [from, to] : dict.rep_pairs()) replace_all(from, to, 10);

    splits(lang, col, L, lower);
    single_edits(lang, dict, col, L);

    const auto good = static_cast<std::size_t>(
        std::count_if(col.found.begin(), col.found.end(), [](const auto& e) { return e.second.score <= kGood; }));
    Folder fold(fold_groups);
    if (good < limit) scan(lang, dict, col, L, fold);

    struct Ranked {
        // Views a key of col.found, which must not change from here until the output is built.
        std::string_view text;
        std::uint32_t score;
        std::size_t diff;
        std::size_t seq;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(col.found.size());
    for (const auto& [text, f] : col.found) {
        // Stays at the word's length when no letter differs over the common part, so such a
        // candidate comes last among equal scores. For "kuca", "muca" gets 0 and "kuća" gets 2.
        std::size_t diff = n;
        if (lang.first_difference) {
            const std::u32string c = chars::decode(text);
            for (std::size_t k = 0; k < c.size() && k < n; ++k)
                if (c[k] != L[k]) {
                    diff = k;
                    break;
                }
        }
        ranked.push_back({text, f.score, lang.first_difference ? diff : 0, f.seq});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        // The sequence numbers are unique, so the result does not depend on the iteration order of
        // the hash map.
        return std::tie(a.score, a.diff, a.seq) < std::tie(b.score, b.diff, b.seq);
    });
    std::vector<std::string> out;
    for (const Ranked& r : ranked) {
        std::string s = cls == 1 ? capitalize(r.text) : cls == 2 ? chars::upper(r.text) : std::string(r.text);
        // Restoring the case can make two entries equal: for a capitalized word, "marko" and
        // "Marko" both become "Marko", and the better-ranked one stays.
        if (s == trimmed || std::find(out.begin(), out.end(), s) != out.end()) continue;
        out.push_back(std::move(s));
        if (out.size() == limit) break;
    }
    return out;
}

}  // namespace quirewell::proof::suggest
