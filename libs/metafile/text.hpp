#pragma once
// The characters of metafile text records as UTF-8, with each character's advance: UTF-16
// strings of the wide records, and 8-bit strings of the others in the code page their font's
// character set names (double-byte sets included).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quirewell::metafile::text {

struct Decoded {
    std::string utf8;
    std::vector<double> dx;  // one per character when advances were given, else empty
};

// `units` UTF-16LE code units; `dx` (one per unit, or empty) is summed per character. A lone
// surrogate becomes U+FFFD; NUL characters are dropped with their advance added to the one before.
Decoded from_utf16(std::span<const std::uint8_t> units, std::span<const double> dx);

// 8-bit text in the code page of a font character set (0 ANSI, 2 symbol, 128 Shift-JIS, 204
// Cyrillic, ...); `dx` has one advance per byte (or is empty). Symbol text keeps its codes in the
// private-use area U+F020–U+F0FF, as symbol fonts map them.
Decoded from_8bit(std::span<const std::uint8_t> bytes, std::uint8_t charset, std::span<const double> dx);

}  // namespace quirewell::metafile::text
