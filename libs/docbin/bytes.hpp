#pragma once
// Little-endian reads over byte views. `fits` is the one bounds test every reader of the
// file's structures goes through: it cannot overflow.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quirewell::docbin {

using ByteView = std::span<const std::uint8_t>;

// Whether `n` bytes from `off` lie inside a view of `size` bytes.
constexpr bool fits(std::size_t size, std::uint64_t off, std::uint64_t n) { return off <= size && n <= size - off; }
inline bool fits(ByteView b, std::uint64_t off, std::uint64_t n) { return fits(b.size(), off, n); }

// Unchecked reads: the caller has tested `fits` first.
inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t le16(ByteView b, std::size_t off) { return le16(b.data() + off); }
inline std::uint32_t le32(ByteView b, std::size_t off) { return le32(b.data() + off); }
inline std::int16_t les16(ByteView b, std::size_t off) { return static_cast<std::int16_t>(le16(b, off)); }
inline std::int32_t les32(ByteView b, std::size_t off) { return static_cast<std::int32_t>(le32(b, off)); }

// The view of `n` bytes at `off`, or an empty view when they do not all fit.
inline ByteView sub(ByteView b, std::uint64_t off, std::uint64_t n) {
    if (!fits(b, off, n)) return {};
    return b.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(n));
}

// Sums that stop at the largest value instead of wrapping.
constexpr std::uint32_t sat_add(std::uint32_t a, std::uint32_t b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

// Four upper-case hexadecimal digits.
std::string hex4(std::uint32_t v);
// Two upper-case hexadecimal digits.
std::string hex2(std::uint32_t v);

// The code point of one 8-bit character of the text pages (windows-1252; the five bytes the
// code page leaves unassigned keep their own value).
char32_t cp1252(std::uint8_t b);

// Text from 16-bit units; an unpaired surrogate becomes U+FFFD.
std::string utf16_text(ByteView units_le, std::size_t count);

}  // namespace quirewell::docbin
