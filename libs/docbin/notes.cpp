#include "docbin/notes.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace quirewell::docbin::notes {

std::optional<std::vector<std::uint32_t>> plc_of(ByteView t, std::uint32_t fc, std::uint32_t lcb, std::uint32_t d) {
    if (lcb == 0 || !fits(t, fc, lcb) || lcb < 4) return std::nullopt;
    if (lcb < d || lcb - d < d + 4) return std::nullopt;
    const std::uint32_t n = (lcb - d) / (d + 4);
    if (n > 10'000) return std::nullopt;
    const std::size_t count = std::min<std::size_t>(std::size_t{n} + 1, lcb / 4);
    std::vector<std::uint32_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = le32(t, fc + 4 * i);
    return out;
}

std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> parse_notes(ByteView t, const Fib& fib,
                                                                                 std::size_t ref_pair,
                                                                                 std::size_t text_pair) {
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> out;
    std::vector<std::uint32_t> refs;
    if (fib.holds(2 * ref_pair + 2)) {
        const auto [fc, lcb] = fib.pair(ref_pair);
        refs = plc_of(t, fc, lcb, 2).value_or(std::vector<std::uint32_t>{});
    }
    if (!fib.holds(2 * text_pair + 2)) return out;
    const auto [fc, lcb] = fib.pair(text_pair);
    const auto texts = plc_of(t, fc, lcb, 0);
    if (!texts || texts->size() < 2) return out;
    // The reference table's last CP closes it and is no reference: pairing it with the text
    // table's last range (the story's closing paragraph mark) would make a note that nothing in
    // the text refers to.
    std::uint32_t last_end = 0;
    for (std::size_t i = 0; i + 1 < refs.size() && i + 1 < texts->size(); ++i) {
        const std::uint32_t start = (*texts)[i], end = (*texts)[i + 1];
        if (start < end && start >= last_end) {
            out.emplace_back(refs[i], start, end);
            last_end = end;
        }
    }
    return out;
}

std::string sttb_strings(ByteView units, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && 2 * i + 2 <= units.size(); ++i) {
        const std::uint16_t u = le16(units, 2 * i);
        base::utf8::append(out, u >= 0xD800 && u <= 0xDFFF ? U'\uFFFD' : static_cast<char32_t>(u));
    }
    return out;
}

std::size_t comment_count(ByteView t, const Fib& fib) {
    // The references carry 30-byte records (ATRDPre10): the author's initials and index.
    if (fib.ccp_atn == 0 || !fib.holds(10)) return 0;
    // n references take n + 1 CPs and n records.
    const auto [fc, lcb] = fib.pair(4);
    if (lcb < 4 + 34 || (lcb - 4) % 34 != 0 || !fits(t, fc, lcb)) return 0;
    return (lcb - 4) / 34;
}

std::vector<std::pair<std::uint32_t, Mark>> parse_bookmarks(ByteView t, const Fib& fib) {
    std::vector<std::pair<std::uint32_t, Mark>> out;
    std::vector<std::string> names;
    if (fib.holds(44)) {
        const auto [fc, lcb] = fib.pair(21);
        if (fits(t, fc, lcb) && lcb >= 6 && le16(t, fc + 2) <= 10'000) {
            const ByteView s = t.subspan(fc, lcb);
            const std::size_t c_data = le16(s, 2);
            std::size_t pos = 6;
            bool bad = false;
            for (std::size_t i = 0; i < c_data; ++i) {
                if (!fits(s, pos, 2)) break;
                const std::size_t cch = le16(s, pos);
                if (!fits(s, pos + 2, 2 * cch)) {
                    bad = true;
                    break;
                }
                names.push_back(sttb_strings(s.subspan(pos + 2, 2 * cch), std::min<std::size_t>(cch, 40)));
                pos += 2 + 2 * cch;
            }
            if (bad) names.clear();
        }
    }
    std::vector<std::uint32_t> starts, ends;
    // Each start's FBKF names the entry of the end table that ends its bookmark: both tables are
    // sorted by CP, so nested and overlapping bookmarks end in another order than they start
    // (paired by index, a bookmark inside another would end where the outer one ends).
    std::vector<std::uint16_t> end_of;
    if (fib.holds(46)) {
        const auto [fc, lcb] = fib.pair(22);
        starts = plc_of(t, fc, lcb, 4).value_or(std::vector<std::uint32_t>{});
        const std::size_t n = starts.empty() ? 0 : starts.size() - 1;
        for (std::size_t i = 0; i < n; ++i) end_of.push_back(le16(t, fc + 4 * (n + 1) + 4 * i));
    }
    if (fib.holds(48)) {
        const auto [fc, lcb] = fib.pair(23);
        // The end table holds CPs alone, no data elements (read with two-byte ones, its last
        // bookmarks are lost, and with them the contents entries' link targets).
        ends = plc_of(t, fc, lcb, 0).value_or(std::vector<std::uint32_t>{});
    }
    std::size_t n = std::min<std::size_t>(names.size(), 10'000);
    n = std::min(n, starts.empty() ? 0 : starts.size() - 1);
    n = std::min(n, ends.empty() ? 0 : ends.size() - 1);
    // End indexes that are not each a distinct entry of the end table pair the tables in order.
    std::vector<bool> taken(ends.empty() ? 0 : ends.size() - 1, false);
    bool by_index = false;
    for (std::size_t i = 0; i < n && !by_index; ++i) {
        by_index = end_of[i] >= taken.size() || taken[end_of[i]];
        if (!by_index) taken[end_of[i]] = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t end = ends[by_index ? i : end_of[i]];
        if (end < starts[i] || names[i].empty()) continue;
        out.emplace_back(starts[i], Mark{true, names[i]});
        out.emplace_back(end, Mark{false, names[i]});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.start && !b.second.start;
    });
    return out;
}

}  // namespace quirewell::docbin::notes
