/*
 * Reads where each section ends and its page setup, and separately the ranges of the header and
 * footer stories. For sections, a table in the Table stream gives the ends and the offsets of
 * property blocks in the main stream, which props_of turns into page setup over the default
 * values. A table that is absent or does not fit yields an empty list, not an error.
 */
#include "docbin/sections.hpp"

#include <algorithm>

#include "docbin/fmt.hpp"

namespace quirewell::docbin::sections {

namespace s = doc::section;

namespace detail {

// The page setup one section's property bytes give.
s::SectionProps props_of(ByteView sepx) {
    s::SectionProps p;
    bool oriented = false;
    for_each_sprm(sepx, [&](const Sprm& sp) {
        const ByteView o = sp.operand;
        // Lengths are stored in twentieths of a point: 12240 becomes 612 points. Negative values
        // become 0.
        auto len = [&] { return std::clamp(static_cast<float>(les16(o, 0)) / 20.0f, 0.0f, 1584.0f); };
        switch (sp.opcode) {
        case 0x3009:
            p.start = o[0] == 0   ? s::SectionStart::continuous
                      : o[0] == 1 ? s::SectionStart::nextColumn
                      : o[0] == 3 ? s::SectionStart::evenPage
                      : o[0] == 4 ? s::SectionStart::oddPage
                                  : s::SectionStart::nextPage;
            break;
        case 0x300A:
            p.titlePage = o[0] != 0;
            break;
        case 0x301D:
            if (o[0] == 1 || o[0] == 2) {
                p.landscape = o[0] == 2;
                oriented = true;
            }
            break;
        case 0x500B: {
            const std::int16_t v = les16(o, 0);
            // The file stores one less than the number of columns, so 1 means two columns. A
            // negative value takes the upper limit of 44.
            p.columns.count = v < 0 ? 44 : std::min<std::uint32_t>(static_cast<std::uint32_t>(v) + 1, 44);
            break;
        }
        case 0x9023:
            p.marginTop = len();
            break;
        case 0x9024:
            p.marginBottom = len();
            break;
        case 0xB017:
            p.header = len();
            break;
        case 0xB018:
            p.footer = len();
            break;
        case 0xB01F:
            p.pageW = std::max(len(), 7.2f);
            break;
        case 0xB020:
            p.pageH = std::max(len(), 7.2f);
            break;
        case 0xB021:
            p.marginLeft = len();
            break;
        case 0xB022:
            p.marginRight = len();
            break;
        case 0xB025:
            p.gutter = len();
            break;
        default:
            break;
        }
    });
    // Decided after the loop because width and height can come in any order. An orientation
    // operand other than 1 or 2 counts as absent, and the page's shape decides.
    if (!oriented) p.landscape = p.pageW > p.pageH;
    return p;
}

}  // namespace detail

using detail::props_of;

std::vector<Section> parse(const Source& main, ByteView t, const Fib& fib) {
    std::vector<Section> out;
    if (!fib.holds(14)) return out;
    const auto [fc, lcb] = fib.pair(6);
    if (!fits(t, fc, lcb) || lcb < 4 || (lcb - 4) % 16 != 0) return out;
    const ByteView plc = t.subspan(fc, lcb);
    // There are n + 1 boundaries of 4 bytes, then n descriptors of 12, hence 4 + 16n bytes. With
    // lcb 36, n is 2: the ends lie at 4 and 8, the descriptors at 12 and 24, and their property
    // offsets at 14 and 26.
    const std::size_t n = (lcb - 4) / 16;
    for (std::size_t i = 0; i < n && i < 1024; ++i) {
        Section sec;
        sec.end = le32(plc, 4 * (i + 1));
        const std::size_t sed = 4 * (n + 1) + 12 * i;
        const std::uint32_t fc_sepx = fits(plc, sed + 2, 4) ? le32(plc, sed + 2) : 0xFFFFFFFF;
        std::uint8_t size[2];
        if (fc_sepx != 0xFFFFFFFF && main.read(fc_sepx, size)) {
            const std::uint16_t cb = le16(size);
            // The sum is made in 64 bits so that an offset near the 32-bit limit cannot wrap to
            // the stream's start. A section whose block fails these checks keeps the default setup
            // and its end.
            if (cb >= 2 && fits(main.size(), std::uint64_t{fc_sepx} + 2, cb))
                sec.props = props_of(main.range(std::uint64_t{fc_sepx} + 2, cb));
        }
        out.push_back(std::move(sec));
    }
    return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> header_stories(ByteView t, const Fib& fib) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    if (!fib.holds(24)) return out;
    const auto [fc, lcb] = fib.pair(11);
    if (!fits(t, fc, lcb)) return out;
    const std::size_t count = std::min<std::size_t>(lcb / 4, 6151);
    if (count < 2) return out;
    std::uint32_t m = 0;
    for (std::size_t j = 0; j + 1 < count; ++j) {
        std::uint32_t start = le32(t, fc + 4 * j), end = le32(t, fc + 4 * (j + 1));
        // A story that starts before an earlier one's end, or ends before its own start, becomes
        // empty but keeps its place in the list. Boundaries 0, 10, 5, 12 give (0, 10), (10, 10)
        // and (5, 5).
        if (start < m || end < start) end = start;
        m = std::max(m, end);
        out.emplace_back(start, end);
    }
    return out;
}

}  // namespace quirewell::docbin::sections
