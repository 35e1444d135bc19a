#pragma once
// The piece table: where the characters of each range of character positions lie in the main
// stream, and whether they are stored as 8-bit characters or as UTF-16 units.
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "docbin/bytes.hpp"
#include "docbin/error.hpp"
#include "docbin/source.hpp"

namespace quirewell::docbin {

struct Pcd {
    std::uint32_t fc = 0;  // 30 bits; twice the byte offset for 8-bit pieces
    std::uint16_t prm = 0;
    bool compressed = false;
};

inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

struct PieceTable {
    std::vector<std::uint32_t> cps;  // n + 1 boundaries, never decreasing
    std::vector<Pcd> pcds;           // n descriptors
    std::vector<std::vector<std::uint8_t>> prcs;

    static std::expected<PieceTable, DocbinError> parse(ByteView table, std::uint32_t fc, std::uint32_t lcb);

    // (code point, CPs covered) or (kNone, the next piece boundary or kNone).
    std::pair<std::uint32_t, std::uint32_t> char_at(const Source& main, std::uint32_t cp) const;
    // The index of the piece holding `cp`, or none.
    std::optional<std::size_t> piece_of(std::uint32_t cp) const;
    // `char_at` for a CP of piece `j`.
    std::pair<std::uint32_t, std::uint32_t> char_in(const Source& main, std::size_t j, std::uint32_t cp) const;
    // The stream position of the character at `cp`, a CP of piece `j`; 0 when past the stream's
    // reach.
    std::uint32_t fc_in(std::size_t j, std::uint32_t cp) const;
    // The last boundary; 0 for a table without boundaries.
    std::uint32_t last_cp() const { return cps.empty() ? 0 : cps.back(); }
};

}  // namespace quirewell::docbin
