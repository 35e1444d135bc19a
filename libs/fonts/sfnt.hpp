#pragma once
// Internal: bounds-checked reading of OpenType font files (table directories of single fonts
// and collection members, big-endian fields). Every read checks its bytes lie inside the
// buffer; a read outside gives the caller's default. Not for use outside libs/fonts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quirewell::fonts::sfnt {

using Bytes = std::span<const uint8_t>;

constexpr uint32_t tag(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// Whether `n` bytes at `off` lie inside `b` (no overflow).
inline bool fits(Bytes b, size_t off, size_t n) { return off <= b.size() && n <= b.size() - off; }

inline uint8_t u8(Bytes b, size_t off, uint8_t dflt = 0) { return fits(b, off, 1) ? b[off] : dflt; }
inline uint16_t u16(Bytes b, size_t off, uint16_t dflt = 0) {
    return fits(b, off, 2) ? uint16_t((b[off] << 8) | b[off + 1]) : dflt;
}
inline int16_t i16(Bytes b, size_t off, int16_t dflt = 0) { return int16_t(u16(b, off, uint16_t(dflt))); }
inline uint32_t u32(Bytes b, size_t off, uint32_t dflt = 0) {
    return fits(b, off, 4) ? (uint32_t(b[off]) << 24) | (uint32_t(b[off + 1]) << 16) | (uint32_t(b[off + 2]) << 8) |
                                 uint32_t(b[off + 3])
                           : dflt;
}
// A sub-span, empty when it does not fit.
inline Bytes sub(Bytes b, size_t off, size_t n) { return fits(b, off, n) ? b.subspan(off, n) : Bytes{}; }

// The number of fonts the data holds: the collection count (0 when the offsets do not fit),
// 1 when the data is a single font whose table directory parses, else 0.
uint32_t face_count(Bytes data);

// One font of a file: a single font or one member of a collection.
class Font {
public:
    // Opens the font at `index` (a collection member, or index 0 of a single font); nothing when
    // the header, the offset or the table directory do not fit.
    static std::optional<Font> open(Bytes data, uint32_t index);

    // The bytes of the first table with the tag; nothing when absent or out of the file.
    std::optional<Bytes> table(uint32_t t) const;
    bool has_table(uint32_t t) const { return table(t).has_value(); }
    Bytes file() const { return file_; }
    size_t directory() const { return dir_; }
    uint32_t index() const { return index_; }

private:
    Bytes file_;
    size_t dir_ = 0;
    uint16_t num_tables_ = 0;
    uint32_t index_ = 0;
};

}  // namespace quirewell::fonts::sfnt
