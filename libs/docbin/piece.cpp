/*
 * Maps character positions (CPs) of the text to bytes of the main stream. parse() builds the table
 * from the Clx, and the lookups then search its sorted CPs for the piece holding a position and
 * work out the byte offset from the piece's start. `cps` has one element more than `pcds`: piece j
 * covers cps[j] up to, but not including, cps[j + 1]. char_in() and fc_in() take a piece index on
 * trust, so it must come from a lookup such as piece_of().
 */
#include "docbin/piece.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace quirewell::docbin {

// Walks the Clx, which is any number of Prc items (type 1, 16-bit length) closed by one Pcdt (type
// 2, 32-bit length). Success comes only from the Pcdt; whatever follows it is ignored.
std::expected<PieceTable, DocbinError> PieceTable::parse(ByteView table, std::uint32_t fc, std::uint32_t lcb) {
    if (lcb == 0) return std::unexpected(DocbinError::malformed("empty Clx"));
    if (!fits(table, fc, lcb))
        return std::unexpected(DocbinError::malformed("Clx at " + std::to_string(fc) + "+" + std::to_string(lcb) +
                                                      " is outside the Table stream"));
    const ByteView clx = table.subspan(fc, lcb);
    PieceTable t;
    std::size_t pos = 0;
    while (pos < clx.size()) {
        const std::uint8_t type = clx[pos];
        if (type == 0x01) {
            if (!fits(clx, pos, 3)) return std::unexpected(DocbinError::malformed("truncated Prc"));
            const std::uint16_t cb = le16(clx, pos + 1);
            if (!fits(clx, pos + 3, cb)) return std::unexpected(DocbinError::malformed("Clx ends before the Pcdt"));
            if (t.prcs.size() < 1'000'000) t.prcs.emplace_back(clx.begin() + pos + 3, clx.begin() + pos + 3 + cb);
            pos += 3 + std::size_t{cb};
            if (pos >= clx.size()) return std::unexpected(DocbinError::malformed("Clx ends before the Pcdt"));
            continue;
        }
        if (type != 0x02) return std::unexpected(DocbinError::malformed("unexpected Clx item 0x" + hex2(type)));
        if (!fits(clx, pos, 5)) return std::unexpected(DocbinError::malformed("truncated Pcdt"));
        const std::uint32_t plc_lcb = le32(clx, pos + 1);
        if (!fits(clx, pos + 5, plc_lcb)) return std::unexpected(DocbinError::malformed("PlcPcd is outside the Clx"));
        // n pieces take n + 1 CPs of 4 bytes and n descriptors of 8, so 12n + 4 bytes: 28 bytes
        // make 2 pieces.
        if (plc_lcb < 4 || (plc_lcb - 4) % 12 != 0)
            return std::unexpected(DocbinError::malformed("PlcPcd is " + std::to_string(plc_lcb) + " bytes"));
        const std::uint32_t n = (plc_lcb - 4) / 12;
        // 12'000'004 bytes, or 1'000'000 pieces, is the largest valid length that passes.
        if (plc_lcb > 12'000'015)
            return std::unexpected(DocbinError::limit_exceeded("piece table has " + std::to_string(n) + " pieces"));
        const ByteView plc = clx.subspan(pos + 5, plc_lcb);
        t.cps.resize(std::size_t{n} + 1);
        for (std::size_t i = 0; i <= n; ++i) {
            const std::uint32_t v = le32(plc, 4 * i);
            // CPs that go backwards are raised to the one before, as the binary searches need
            // sorted values; such a piece becomes empty.
            t.cps[i] = i == 0 ? v : std::max(v, t.cps[i - 1]);
        }
        t.pcds.resize(n);
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t at = 4 * (std::size_t{n} + 1) + 8 * j;
            const std::uint32_t fcc = le32(plc, at + 2);
            // Bit 30 marks one-byte text, and the low 30 bits are the offset.
            t.pcds[j] = Pcd{fcc & 0x3FFFFFFF, le16(plc, at + 6), (fcc & 0x40000000) != 0};
        }
        return t;
    }
    return std::unexpected(DocbinError::malformed("Clx ends before the Pcdt"));
}

// Finds the first CP greater than `cp` and steps back one, which passes over empty pieces: with
// CPs 0, 5, 5, 9, position 5 is in piece 2. Positions before the first CP or from the last one on
// have no piece.
std::optional<std::size_t> PieceTable::piece_of(std::uint32_t cp) const {
    const auto i = static_cast<std::size_t>(std::upper_bound(cps.begin(), cps.end(), cp) - cps.begin());
    if (i == 0 || i - 1 >= pcds.size()) return std::nullopt;
    return i - 1;
}

// Gives a character and the number of CPs it takes. With kNone as the character, the second value
// is instead the CP to go on from, or kNone when no text follows.
std::pair<std::uint32_t, std::uint32_t> PieceTable::char_at(const Source& main, std::uint32_t c) const {
    const auto i = static_cast<std::size_t>(std::upper_bound(cps.begin(), cps.end(), c) - cps.begin());
    if (i == 0) return {kNone, i < cps.size() ? cps[i] : kNone};
    if (i - 1 >= pcds.size()) return {kNone, kNone};
    return char_in(main, i - 1, c);
}

std::pair<std::uint32_t, std::uint32_t> PieceTable::char_in(const Source& main, std::size_t j, std::uint32_t c) const {
    const std::uint32_t next = cps[j + 1];
    const std::uint64_t off = c - cps[j];
    const Pcd& p = pcds[j];
    std::uint8_t b[2];
    if (p.compressed) {
        // The offset of one-byte text is stored doubled: a stored 0x800 and 3 characters in give
        // byte 0x403, where two-byte text would be at 0x806.
        if (!main.read(p.fc / 2 + off, std::span(b, 1))) return {kNone, next};
        return {cp1252(b[0]), 1};
    }
    const std::uint64_t at = p.fc + 2 * off;
    if (!main.read(at, b)) return {kNone, next};
    const std::uint32_t u = le16(b);
    // A surrogate pair is joined only within its piece, since the next piece may lie elsewhere in
    // the stream. 0xD83D and 0xDE00 give 0x1F600 and take 2 CPs; a lone half becomes U+FFFD and
    // takes 1.
    if (u >= 0xD800 && u <= 0xDBFF && std::uint64_t{c} + 1 < next && main.read(at + 2, b)) {
        const std::uint32_t lo = le16(b);
        if (lo >= 0xDC00 && lo <= 0xDFFF) return {0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00), 2};
    }
    if (u >= 0xD800 && u <= 0xDFFF) return {0xFFFD, 1};
    return {u, 1};
}

// Gives the byte offset that char_in() reads from. Halving after the sum equals fc / 2 plus the
// distance for one-byte text. A sum beyond 32 bits gives 0.
std::uint32_t PieceTable::fc_in(std::size_t j, std::uint32_t cp) const {
    const Pcd& p = pcds[j];
    const std::uint64_t v = std::uint64_t{p.fc} + 2 * std::uint64_t{cp - cps[j]};
    if (v > 0xFFFFFFFFu) return 0;
    return p.compressed ? static_cast<std::uint32_t>(v >> 1) : static_cast<std::uint32_t>(v);
}

}  // namespace quirewell::docbin
