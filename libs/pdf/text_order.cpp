/*
 * Ties placed glyphs to byte ranges of a UTF-8 text, puts them in left-to-right drawing order and
 * turns them into writer records. Ranges are half-open byte offsets, matched to glyphs by index;
 * several glyphs may share one range, which makes them a cluster. Exporter::map_text yields the
 * text and its ranges, draw_order takes such ranges and yields an Ordered, and glyph_records reads
 * that together with the same glyph list. Ordered.ranges stays indexed by glyph, not by drawing
 * position, so the glyph list must not be reordered between these steps. The last functions shape
 * titles and keyword lists and share no state with the glyph code.
 */
#include "pdf/text_order.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "pdf/exporter.hpp"

namespace quirewell::pdf {

namespace {

struct Char {
    char32_t cp;
    // Both in bytes, counted from the start of the view given to chars_of, so characters of a
    // cluster need the cluster's own start added.
    std::size_t off, len;
};

std::vector<Char> chars_of(std::string_view text) {
    std::vector<Char> out;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        // A decode of length 0 still counts as one byte, or the loop would never move on.
        std::size_t len = d.len ? d.len : 1;
        out.push_back({d.cp, i, len});
        i += len;
    }
    return out;
}

// Both ends must fall on character boundaries, so that a substring taken by the range never cuts a
// character. An empty range passes here; usable_clusters rules it out itself.
bool valid_range(std::string_view text, const ByteRange& r) {
    return r.first <= r.second && r.second <= text.size() && base::utf8::is_boundary(text, r.first) &&
           base::utf8::is_boundary(text, r.second);
}

std::optional<char32_t> char_of(const GlyphChars& chars, uint32_t glyph) { return chars.find(glyph); }

// Floats ordered as IEEE 754's total order: −NaN, −∞ … −0, +0 … +∞, +NaN.
int64_t total_key(float v) {
    uint32_t b = std::bit_cast<uint32_t>(v);
    // Negative floats are mirrored by magnitude and shifted by one, so −0 becomes −1 and sorts
    // just before +0 at 0. NaN gets a fixed place too, which std::stable_sort needs: plain < on
    // floats gives no consistent order once a NaN is present.
    return (b & 0x80000000u) ? -int64_t(b & 0x7FFFFFFFu) - 1 : int64_t(b);
}

// A single strong right-to-left character decides, even in mixed text. Digits and punctuation do
// not count.
bool right_to_left(std::string_view text) {
    for (const Char& c : chars_of(text)) {
        auto d = u_charDirection(UChar32(c.cp));
        if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
    }
    return false;
}

}  // namespace

// Needs one non-empty, valid range per glyph. Order and overlap are not checked, and repeated
// ranges are fine because they mark clusters.
bool usable_clusters(const std::vector<PlacedGlyph>& glyphs, std::string_view text,
                     const std::vector<ByteRange>& clusters) {
    bool usable = clusters.size() == glyphs.size();
    for (std::size_t i = 0; usable && i < clusters.size(); ++i)
        usable = clusters[i].first < clusters[i].second && valid_range(text, clusters[i]);
    return usable;
}

namespace {

// The ranges aligned to the text, or a text made from the glyphs.
Mapped ranges_anew(const std::vector<PlacedGlyph>& glyphs, std::string_view text, const GlyphChars& chars);

}  // namespace

// The returned ranges refer to the returned text, which differs from the argument when that is
// empty and there are glyphs. Callers must go on with Mapped's text.
Mapped Exporter::map_text(const std::vector<PlacedGlyph>& glyphs, std::string_view text,
                          const std::vector<ByteRange>& clusters, const GlyphChars& chars) {
    if (usable_clusters(glyphs, text, clusters)) return {std::string(text), clusters};
    return ranges_anew(glyphs, text, chars);
}

namespace {

Mapped ranges_anew(const std::vector<PlacedGlyph>& glyphs, std::string_view text, const GlyphChars& chars) {
    const std::size_t n = glyphs.size();

    Mapped out;
    out.ranges.resize(n);
    // With no text to align to, each glyph adds its own character, or a space if none is known,
    // and its range is what was just appended.
    if (text.empty()) {
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t at = out.text.size();
            base::utf8::append(out.text, char_of(chars, glyphs[i].id).value_or(U' '));
            out.ranges[i] = {at, out.text.size()};
        }
        return out;
    }
    out.text = std::string(text);
    const std::vector<Char> c = chars_of(text);
    const std::size_t m = c.size();
    // One past the last character maps to the end of the text, so off(k + t) also works as the end
    // of the final range.
    auto off = [&](std::size_t k) { return k < m ? c[k].off : text.size(); };
    // Index of the first character not yet given to a glyph. It only moves forward, so the ranges
    // follow the text without gaps.
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The characters ran out early, so the remaining glyphs join the last cluster. Three
        // glyphs over one character all get that character's range.
        if (k >= m) {
            out.ranges[i] = i ? out.ranges[i - 1] : ByteRange{0, text.size()};
            continue;
        }
        // The last glyph takes whatever is left, so no text goes without a glyph.
        if (i + 1 == n) {
            out.ranges[i] = {off(k), text.size()};
            k = m;
            continue;
        }
        // Characters and glyphs still to be paired. When they are equal in number, each glyph
        // takes one character whatever its own character is.
        const std::size_t rc = m - k, rg = n - i;
        const auto mine = char_of(chars, glyphs[i].id);
        std::size_t t = 1;
        // More characters than glyphs: this glyph may be a ligature. If its own character is next
        // it takes just that one; otherwise it reaches up to where the next glyph's character
        // appears. For "fish" with an unknown glyph, then s and h, 4 characters meet 3 glyphs,
        // limit is 2, and s is found at tt = 2, so the first glyph covers "fi", bytes 0 to 2.
        if (rc > rg) {
            if (!(mine && *mine == c[k].cp)) {
                // The most this glyph can take while leaving one character for each later glyph.
                const std::size_t limit = rc - rg + 1;
                const auto next = char_of(chars, glyphs[i + 1].id);
                if (!next) {
                    // Nothing to search for, so the glyph takes the whole surplus. If the next
                    // character is known but not found within the limit, t stays 1 instead.
                    t = std::min(limit, m - k);
                } else {
                    for (std::size_t tt = 1; tt <= limit; ++tt)
                        if (k + tt < m && c[k + tt].cp == *next) {
                            t = tt;
                            break;
                        }
                }
            }
        } else if (rc < rg && i > 0 && !(mine && *mine == c[k].cp)) {
            // Fewer characters than glyphs, and this one does not match the next character. For
            // "éa" drawn as e, accent, a, the accent shares the range of é and the last glyph
            // still gets a. The first glyph has no cluster to join, so it always takes a
            // character.
            out.ranges[i] = out.ranges[i - 1];  // one more glyph of the previous cluster
            continue;
        }
        out.ranges[i] = {off(k), off(k + t)};
        k += t;
    }
    return out;
}

}  // namespace

// Gives glyphs that share a range one character each, but only where the cluster has exactly as
// many characters as glyphs. Any other cluster keeps its shared range.
std::vector<ByteRange> split_clusters(const std::vector<PlacedGlyph>& glyphs, std::string_view text,
                                      const std::vector<ByteRange>& ranges, const GlyphChars& chars) {
    std::vector<ByteRange> split = ranges;
    const std::size_t n = std::min(glyphs.size(), ranges.size());
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && ranges[j] == ranges[i]) ++j;
        const std::size_t run = j - i;
        if (run >= 2 && valid_range(text, ranges[i])) {
            const std::string_view cluster = text.substr(ranges[i].first, ranges[i].second - ranges[i].first);
            std::vector<Char> cs = chars_of(cluster);
            if (cs.size() == run) {
                std::vector<bool> taken(run, false);
                std::vector<int> own(run, -1);
                for (std::size_t g = 0; g < run; ++g) {
                    auto ch = char_of(chars, glyphs[i + g].id);
                    if (!ch) continue;
                    // The first free match wins, so repeated characters go to repeated glyphs in
                    // order. For glyphs b, a sharing bytes 4 to 6 of "ab", own becomes 1, 0 and
                    // the ranges become 5–6 and 4–5.
                    for (std::size_t p = 0; p < run; ++p)
                        if (!taken[p] && cs[p].cp == *ch) {
                            taken[p] = true;
                            own[g] = int(p);
                            break;
                        }
                }
                std::size_t free_glyphs = std::count(own.begin(), own.end(), -1);
                std::size_t free_chars = std::count(taken.begin(), taken.end(), false);
                // One glyph and one character left over must belong together. With two or more the
                // pairing would be a guess, so the cluster stays whole.
                if (free_glyphs == 1 && free_chars == 1) {
                    auto g = std::find(own.begin(), own.end(), -1) - own.begin();
                    own[g] = int(std::find(taken.begin(), taken.end(), false) - taken.begin());
                }
                if (std::find(own.begin(), own.end(), -1) == own.end())
                    for (std::size_t g = 0; g < run; ++g) {
                        const Char& ch = cs[std::size_t(own[g])];
                        split[i + g] = {ranges[i].first + ch.off, ranges[i].first + ch.off + ch.len};
                    }
            }
        }
        i = j;
    }
    return split;
}

// Groups come from the unsplit ranges, so a cluster moves as one block even after split_clusters
// has given its glyphs separate ranges. The split ranges only decide the order inside
// right-to-left clusters.
std::vector<std::size_t> visual_order(const std::vector<PlacedGlyph>& glyphs, std::string_view text,
                                      const std::vector<ByteRange>& ranges, const std::vector<ByteRange>& split) {
    struct Group {
        float x;
        std::vector<std::size_t> idx;
    };
    std::vector<Group> groups;
    const std::size_t n = std::min(glyphs.size(), ranges.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && ranges[i] == ranges[i - 1]) {
            groups.back().idx.push_back(i);
            // A group stands at its leftmost glyph.
            if (total_key(glyphs[i].x) < total_key(groups.back().x)) groups.back().x = glyphs[i].x;
        } else {
            groups.push_back({glyphs[i].x, {i}});
        }
    }
    // Stable, so groups at the same x keep their given order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return total_key(a.x) < total_key(b.x); });
    std::vector<std::size_t> order;
    for (Group& g : groups) {
        const ByteRange& r = ranges[g.idx.front()];
        if (valid_range(text, r) && right_to_left(text.substr(r.first, r.second - r.first))) {
            auto start = [&](std::size_t i) { return i < split.size() ? split[i].first : 0; };
            // Right-to-left text has its later characters further left, so they are drawn first.
            // Glyphs with equal starts keep their order.
            std::stable_sort(g.idx.begin(), g.idx.end(),
                             [&](std::size_t a, std::size_t b) { return start(a) > start(b); });
        }
        order.insert(order.end(), g.idx.begin(), g.idx.end());
    }
    return order;
}

Ordered draw_order(const std::vector<PlacedGlyph>& glyphs, std::string_view text, std::vector<ByteRange> ranges,
                   const GlyphChars& chars) {
    Ordered out;
    bool sorted = true;
    // A NaN position makes the comparison false and sends the run to the full sort. Runs already
    // in order keep their ranges unsplit.
    for (std::size_t i = 1; i < glyphs.size() && sorted; ++i) sorted = glyphs[i - 1].x <= glyphs[i].x;
    if (glyphs.size() < 2 || sorted) {
        out.order.resize(glyphs.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) out.order[i] = i;
        out.ranges = std::move(ranges);
        return out;
    }
    // visual_order needs both the shared and the split ranges, so the split goes into out.ranges
    // first and ranges is left intact.
    out.ranges = split_clusters(glyphs, text, ranges, chars);
    out.order = visual_order(glyphs, text, ranges, out.ranges);
    return out;
}

std::vector<writer::Glyph> glyph_records(const std::vector<PlacedGlyph>& glyphs, const Ordered& ordered, float size,
                                         float last_advance_em, float baseline) {
    // Mostly every glyph in its own order, each with its range: the order itself.
    const std::vector<std::size_t>& order = ordered.order;
    bool whole = order.size() <= glyphs.size() && order.size() <= ordered.ranges.size();
    for (std::size_t k = 0; whole && k < order.size(); ++k) whole = order[k] == k;
    std::vector<std::size_t> kept;
    if (!whole) {
        kept.reserve(order.size());
        // Indices without a glyph or a range are dropped, and the advance of the glyph before then
        // reaches to the next one kept.
        for (std::size_t i : order)
            if (i < glyphs.size() && i < ordered.ranges.size()) kept.push_back(i);
    }
    const std::vector<std::size_t>& items = whole ? order : kept;
    std::vector<writer::Glyph> out;
    if (items.empty()) return out;
    out.reserve(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        const PlacedGlyph& g = glyphs[items[k]];
        // Built in place: a record built beside and copied waits for its stores to land.
        writer::Glyph& r = out.emplace_back();
        r.id = g.id;
        r.start = ordered.ranges[items[k]].first;
        r.end = ordered.ranges[items[k]].second;
        // The advance is the distance to the next drawn glyph as a fraction of the size: x of 10
        // and 16 at size 12 give 0.5. The last glyph has no neighbour, so the caller supplies its
        // advance.
        r.x_advance = k + 1 < items.size() ? (glyphs[items[k + 1]].x - g.x) / size : last_advance_em;
        // Mostly on the run's baseline: +0 over a positive size is +0, without the division.
        const float dy = baseline - g.y;
        // Comparing bits leaves −0 to the division, which keeps its sign.
        r.y_offset = std::bit_cast<std::uint32_t>(dy) == 0 && size > 0 ? 0.0f : dy / size;
    }
    return out;
}

// Returns the y shared by the most glyphs, compared bit for bit, so nearly equal values and −0 and
// +0 count apart. No glyphs give 0.
float dominant_baseline(const std::vector<PlacedGlyph>& glyphs) {
    // Most runs have one baseline: found so in one pass.
    if (!glyphs.empty()) {
        const uint32_t first = std::bit_cast<uint32_t>(glyphs.front().y);
        if (std::all_of(glyphs.begin() + 1, glyphs.end(),
                        [&](const PlacedGlyph& g) { return std::bit_cast<uint32_t>(g.y) == first; }))
            return std::bit_cast<float>(first);
    }
    // Else few (most of the rest have two): counted in a short list rather than a map, the
    // first few of it without an allocation.
    constexpr std::size_t kFew = 8;
    std::array<std::pair<uint32_t, std::size_t>, kFew> few;
    std::size_t n = 0;
    std::vector<std::pair<uint32_t, std::size_t>> more;
    for (const auto& g : glyphs) {
        const uint32_t bits = std::bit_cast<uint32_t>(g.y);
        auto it =
            std::find_if(few.begin(), few.begin() + std::ptrdiff_t(n), [&](const auto& c) { return c.first == bits; });
        if (it != few.begin() + std::ptrdiff_t(n)) {
            ++it->second;
            continue;
        }
        // A value enters this list only once the short one is full, so each value is counted in
        // exactly one place.
        auto jt = std::find_if(more.begin(), more.end(), [&](const auto& c) { return c.first == bits; });
        if (jt != more.end())
            ++jt->second;
        else if (n < kFew)
            few[n++] = {bits, 1};
        else
            more.emplace_back(bits, 1);
    }
    uint32_t best = 0;
    std::size_t most = 0;
    // The tie rule makes the result independent of glyph order: 700 and 712 with two glyphs each
    // give 700.
    auto consider = [&](const std::pair<uint32_t, std::size_t>& count) {  // of equal counts, the lowest bits win
        if (count.second > most || (count.second == most && count.first < best))
            best = count.first, most = count.second;
    };
    std::for_each(few.begin(), few.begin() + std::ptrdiff_t(n), consider);
    std::for_each(more.begin(), more.end(), consider);
    return std::bit_cast<float>(best);
}

// The limit counts characters, not bytes, so the cut never falls inside a character.
std::string cut_title(std::string_view text) {
    std::size_t i = 0;
    for (int n = 0; n < 200 && i < text.size(); ++n) {
        auto d = base::utf8::decode(text, i);
        i += d.len ? d.len : 1;
    }
    return std::string(text.substr(0, i));
}

// Joins the words with single spaces and drops white space at both ends. Cutting comes last, so
// collapsed white space does not use up the limit.
std::string outline_title(std::string_view text) {
    std::string joined;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        while (start < text.size() && base::is_white_space(base::utf8::decode(text, start).cp))
            start += base::utf8::decode(text, start).len;
        std::size_t end = start;
        while (end < text.size() && !base::is_white_space(base::utf8::decode(text, end).cp))
            end += base::utf8::decode(text, end).len;
        if (end > start) {
            if (!joined.empty()) joined += ' ';
            joined += text.substr(start, end - start);
        }
        i = end;
    }
    return cut_title(joined);
}

// Unlike outline_title, keeps white space between words as it is.
std::string heading_title(std::string_view text) { return cut_title(base::trim_white_space(text)); }

std::vector<std::string> split_keywords(std::string_view keywords) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Runs one step past the end, so the end of the string closes the last keyword as a separator
    // would.
    for (std::size_t i = 0; i <= keywords.size(); ++i) {
        if (i < keywords.size() && keywords[i] != ',' && keywords[i] != ';') continue;
        std::string_view piece = base::trim_white_space(keywords.substr(start, i - start));
        // Empty pieces vanish: "a, b;;c" gives a, b and c. Duplicates are kept.
        if (!piece.empty()) out.emplace_back(piece);
        start = i + 1;
    }
    return out;
}

}  // namespace quirewell::pdf
