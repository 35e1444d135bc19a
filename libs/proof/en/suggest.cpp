// English suggestions: the listed words within two edits of the misspelt word, ranked by
// distance, first letter, length and text, in the casing of the misspelt word.
#include <algorithm>

#include "base/utf8.hpp"
#include "proof/affix.hpp"
#include "proof/chars.hpp"
#include "proof/dict.hpp"
#include "proof/english.hpp"

namespace quirewell::proof::en {

namespace {

// The optimal string alignment distance, or 3 once it must exceed 2; three rows of m + 1.
std::size_t bounded_distance(std::u32string_view a, std::u32string_view b, std::vector<std::size_t>& r0,
                             std::vector<std::size_t>& r1, std::vector<std::size_t>& r2) {
    // r1 is the finished row before the current one, r0 the row before that, and r2 the row being
    // filled. The caller's vectors are reused, so comparing thousands of words does not allocate
    // three rows for each.
    const std::size_t n = a.size(), m = b.size();
    r0.assign(m + 1, 0);
    r1.assign(m + 1, 0);
    r2.assign(m + 1, 0);
    for (std::size_t j = 0; j <= m; ++j) r1[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        r2[0] = i;
        std::size_t least = i;
        for (std::size_t j = 1; j <= m; ++j) {
            std::size_t v = std::min({r1[j] + 1, r2[j - 1] + 1, r1[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two swapped neighbours cost one edit. For "teh" and "the" at i = j = 3 the letters
            // match crosswise, and r0[1], the distance of "t" to "t", is 0, so the result is 1
            // instead of 2.
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) v = std::min(v, r0[j - 2] + 1);
            r2[j] = v;
            least = std::min(least, v);
        }
        // Stopping is exact even though a swap reaches back two rows: if all of this row exceeds
        // 2, the row before holds at least 2, and a swap from it costs one more.
        if (least > 2) return 3;
        std::swap(r0, r1);
        std::swap(r1, r2);
    }
    return r1[m];
}

// The sort keys held with each word; first_penalty is 0 when the first letters agree, else 1.
struct Candidate {
    std::size_t distance;
    std::int64_t first_penalty;
    std::string text;
};

// Counts the bytes that do not continue a UTF-8 character, so no decoding is needed for the length
// test.
std::size_t char_count(std::string_view s) {
    std::size_t m = 0;
    for (unsigned char ch : s) m += (ch & 0xC0) != 0x80;
    return m;
}

}  // namespace

std::vector<std::string> suggest(std::string_view word, std::size_t limit) {
    const std::string lowered = chars::lower(word);
    const std::u32string a = chars::decode(lowered);
    const std::size_t n = a.size();
    if (n == 0 || n > 40 || limit == 0) return {};
    std::vector<Candidate> found;
    std::u32string b;
    std::vector<std::size_t> r0, r1, r2;
    auto consider = [&](std::string_view cand) {
        const std::size_t m = char_count(cand);
        // Each edit changes the length by at most one, so a gap of three cannot be bridged by two
        // edits. This skips the costly comparison for many words.
        if (m > n + 2 || n > m + 2) return;
        b.clear();
        for (std::size_t i = 0; i < cand.size();) {
            auto d = base::utf8::decode(cand, i);
            b.push_back(d.cp);
            i += d.len ? d.len : 1;
        }
        const std::size_t d = bounded_distance(a, b, r0, r1, r2);
        if (d > 2) return;
        found.push_back({d, (b.empty() || b[0] != a[0]) ? 1 : 0, std::string(cand)});
    };
    const Dictionary& dict = Dictionary::en_us();
    for (std::size_t i = 0; i < dict.size(); ++i) consider(dict.word(i));
    for (std::string_view w : extra_words()) consider(w);
    const auto gap = [n](const Candidate& c) {
        const std::size_t m = char_count(c.text);
        return m > n ? m - n : n - m;
    };
    std::stable_sort(found.begin(), found.end(), [&](const Candidate& x, const Candidate& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        if (x.first_penalty != y.first_penalty) return x.first_penalty < y.first_penalty;
        if (gap(x) != gap(y)) return gap(x) < gap(y);
        // The supplement is an unordered set; comparing the text last keeps its iteration order
        // out of the result.
        return x.text < y.text;
    });
    bool any_lower = false;
    for (char32_t c : chars::decode(word)) any_lower = any_lower || chars::is_lower(c);
    const std::u32string input = chars::decode(word);
    const bool capitalised = !input.empty() && chars::is_upper(input[0]);
    std::vector<std::string> out;
    for (std::size_t k = 0; k < found.size() && out.size() < limit; ++k) {
        const std::string& t = found[k].text;
        // "TEH" gives "THE". A single capital falls through to the next case, as one letter cannot
        // show that all capitals were meant.
        if (!any_lower && n >= 2)
            out.push_back(chars::upper(t));
        else if (capitalised && !t.empty())
            out.push_back(capitalize(t));
        else
            out.push_back(t);
    }
    return out;
}

}  // namespace quirewell::proof::en
