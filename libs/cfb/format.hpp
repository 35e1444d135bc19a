#pragma once
// Layout constants of compound files and little-endian field access, shared by the reader
// and the writer (not part of the module's interface).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quirewell::cfb::format {

inline constexpr std::array<std::uint8_t, 8> kSignature{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Special sector numbers.
inline constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
// "No entry" in directory links.
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

inline constexpr std::size_t kHeaderFields = 512;  // the header proper; v4 pads it to 4096
inline constexpr std::size_t kHeaderDifat = 109;   // FAT sector numbers kept in the header
inline constexpr std::size_t kDirEntry = 128;
inline constexpr std::uint32_t kMiniSectorShift = 6;
inline constexpr std::uint32_t kMiniCutoff = 4096;
inline constexpr std::size_t kMaxNameUnits = 31;  // UTF-16 units, without the terminator
// How deep storages may nest (our own limit: real files use a few levels).
inline constexpr std::uint32_t kMaxStorageDepth = 64;

// Header field offsets.
inline constexpr std::size_t kOffMinor = 24, kOffMajor = 26, kOffByteOrder = 28, kOffSectorShift = 30,
                             kOffMiniShift = 32, kOffDirSectors = 40, kOffFatSectors = 44, kOffFirstDir = 48,
                             kOffMiniCutoff = 56, kOffFirstMiniFat = 60, kOffMiniFatSectors = 64, kOffFirstDifat = 68,
                             kOffDifatSectors = 72, kOffDifat = 76;

// Directory entry field offsets and object types.
inline constexpr std::size_t kEntNameLen = 64, kEntType = 66, kEntColor = 67, kEntLeft = 68, kEntRight = 72,
                             kEntChild = 76, kEntStart = 116, kEntSize = 120;
inline constexpr std::uint8_t kTypeUnused = 0, kTypeStorage = 1, kTypeStream = 2, kTypeRoot = 5;
inline constexpr std::uint8_t kRed = 0, kBlack = 1;

inline std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t get64(const std::uint8_t* p) {
    return get32(p) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}
inline void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put64(std::uint8_t* p, std::uint64_t v) {
    put32(p, static_cast<std::uint32_t>(v));
    put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// Upper case of one UTF-16 unit, as the format compares names: ASCII, Latin-1, basic
// Greek and Cyrillic letters (the scripts that stream names use in practice).
inline char16_t upper_unit(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c < 0xE0) return c;
    if (c <= 0xFE) return c == 0xF7 ? c : static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c >= 0x3B1 && c <= 0x3CB) return c == 0x3C2 ? 0x3A3 : static_cast<char16_t>(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    return c;
}

}  // namespace quirewell::cfb::format
