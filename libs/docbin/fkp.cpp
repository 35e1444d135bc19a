/*
 * Finds the formatting bytes for a stream position in two steps: the bin table names a 512-byte
 * page, then the run starts at the head of that page name the run. Character and paragraph lookups
 * share the first step and differ in how a page stores its entries. The const character lookups
 * update the remembered order of the last page, so threads sharing one object need a lock.
 */
#include "docbin/fkp.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace quirewell::docbin {

std::expected<Bins, DocbinError> Bins::parse(ByteView table, std::uint32_t fc, std::uint32_t lcb) {
    // The size must be 4 + 8n: 20 bytes hold three boundaries and two page numbers. Other sizes
    // give empty bins, for which lookups find nothing, rather than an error.
    if (lcb < 4 || (lcb - 4) % 8 != 0) return Bins{};
    if (!fits(table, fc, lcb)) return std::unexpected(DocbinError::malformed("bin table outside the Table stream"));
    const std::uint32_t n = (lcb - 4) / 8;
    if (lcb > 800'004)
        return std::unexpected(DocbinError::limit_exceeded("bin table has " + std::to_string(n) + " entries"));
    Bins b;
    b.fcs.resize(std::size_t{n} + 1);
    b.pns.resize(n);
    for (std::size_t i = 0; i <= n; ++i) b.fcs[i] = le32(table, fc + 4 * i);
    for (std::size_t i = 0; i < n; ++i) b.pns[i] = le32(table, fc + 4 * (std::size_t{n} + 1) + 4 * i) & 0x3FFFFF;
    return b;
}

ByteView Bins::page(const Source& main, std::uint32_t fc, std::size_t* bin) const {
    if (fcs.empty()) return {};
    // The bin starts at the last boundary not above `fc`: with {100, 200, 300}, 200 falls in bin
    // 1, while 99 and 300 fall in none.
    const auto i = static_cast<std::size_t>(std::upper_bound(fcs.begin(), fcs.end(), fc) - fcs.begin());
    if (i == 0 || i - 1 >= pns.size()) return {};
    if (bin) *bin = i - 1;
    return main.kept(std::uint64_t{pns[i - 1]} * 512, 512);
}

namespace {
// The last run among the first `count` whose first position is at or below `fc`.
std::optional<std::size_t> fkp_run(ByteView page, std::size_t count, std::uint32_t fc) {
    // Searching from the end needs no order among the starts, so it also serves a page that does
    // not rise.
    for (std::size_t k = count; k-- > 0;)
        if (le32(page, 4 * k) <= fc) return k;
    return std::nullopt;
}
}  // namespace

bool Bins::rising(ByteView page, std::size_t count) const {
    if (page.data() != rising_page_ || count != rising_count_) {
        rising_page_ = page.data();
        rising_count_ = count;
        rising_ = true;
        for (std::size_t k = 1; k < count && rising_; ++k) rising_ = le32(page, 4 * (k - 1)) <= le32(page, 4 * k);
    }
    return rising_;
}

ByteView Bins::chpx(const Source& main, std::uint32_t fc) const { return chpx_run(main, fc).bytes; }

Bins::Run Bins::chpx_run(const Source& main, std::uint32_t fc) const {
    // Answers for `fc` alone; at the largest position `fc + 1` would wrap to 0, so the range stays
    // empty.
    const Run none{{}, fc, fc + 1 == 0 ? fc : fc + 1};
    std::size_t bin = 0;
    const ByteView pg = page(main, fc, &bin);
    if (pg.empty()) return none;
    const std::size_t crun = pg[511];
    if (crun == 0) return none;
    // With 101 runs the last offset byte is at 4 * 102 + 100 = 508; one run more would put it at
    // 513, past the page.
    const std::size_t count = std::min<std::size_t>(crun, 101);
    const bool sorted = rising(pg, count);
    std::optional<std::size_t> k;
    if (sorted) {
        // The last start at or below `fc`, by halving.
        std::size_t lo = 0, hi = count;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (le32(pg, 4 * mid) <= fc)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > 0) k = lo - 1;
    } else {
        k = fkp_run(pg, count, fc);
    }
    if (!k) return none;
    // The same run answers from its own start (within the bin) up to the first later run's start.
    Run r{{}, std::max(le32(pg, 4 * *k), fcs[bin]), fcs[bin + 1]};
    if (sorted) {
        if (*k + 1 < count) r.hi = std::min(r.hi, le32(pg, 4 * (*k + 1)));
    } else {
        // Without order the nearest later start can be anywhere behind the run, so the lowest one
        // sets the end.
        for (std::size_t m = *k + 1; m < count; ++m) r.hi = std::min(r.hi, le32(pg, 4 * m));
    }
    // Damaged boundaries may give a range without `fc`; the range then shrinks to that position,
    // but the bytes are still looked up.
    if (!r.holds(fc)) r = none;
    // Offsets count in two-byte units, and 0 means a run without properties. The range is still
    // returned, so the empty answer can be reused.
    const std::size_t rgb = pg[4 * (count + 1) + *k];
    if (rgb == 0) return r;
    const std::size_t at = 2 * rgb;
    const std::size_t cb = pg[at];
    if (at + 1 + cb > 512) return r;
    r.bytes = pg.subspan(at + 1, cb);
    return r;
}

std::pair<std::uint16_t, ByteView> Bins::papx(const Source& main, std::uint32_t fc) const {
    const ByteView pg = page(main, fc);
    if (pg.empty()) return {0, {}};
    const std::size_t cpara = pg[511];
    // Each paragraph takes 13 bytes after the starts; the comparison keeps the subtraction from
    // wrapping when the starts alone fill the page.
    const std::size_t room = 4 * (cpara + 1) < 511 ? (511 - 4 * (cpara + 1)) / 13 : 0;
    const std::size_t count = std::min(cpara, room);
    if (count == 0) return {0, {}};
    const auto k = fkp_run(pg, count, fc);
    if (!k) return {0, {}};
    const std::size_t bx = pg[4 * (count + 1) + 13 * *k];
    if (bx == 0) return {0, {}};
    std::size_t at = 2 * bx;
    std::size_t start, size;
    const std::size_t cb = pg[at];
    // A length byte of 5 means 9 bytes right after it; a 0 followed by 5 means 10 bytes after
    // both. The first two bytes are the style index.
    if (cb != 0) {
        start = at + 1;
        size = 2 * cb - 1;
    } else {
        if (at + 1 > 511) return {0, {}};
        start = at + 2;
        size = 2 * std::size_t{pg[at + 1]};
    }
    if (size < 2) return {0, {}};
    const std::uint16_t istd = start + 2 <= 512 ? le16(pg, start) : 0;
    if (start + size <= 512) return {istd, pg.subspan(start + 2, size - 2)};
    return {istd, {}};
}

}  // namespace quirewell::docbin
