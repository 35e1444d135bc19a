/*
 * Decodes integers, floats and point lists from a byte span in little-endian order, whatever the
 * host's own order. The signed and float readers go through the unsigned ones, which make the
 * bounds check, so a failed read passes through as an empty optional.
 */
#include "metafile/bytes.hpp"

#include <bit>

namespace quirewell::metafile::bytes {

std::optional<std::uint8_t> Bytes::u8(std::size_t at) const {
    if (!fits(at, 1)) return std::nullopt;
    return d_[at];
}

std::optional<std::uint16_t> Bytes::u16(std::size_t at) const {
    if (!fits(at, 2)) return std::nullopt;
    return le16(d_.data() + at);
}

std::optional<std::int16_t> Bytes::i16(std::size_t at) const {
    auto v = u16(at);
    if (!v) return std::nullopt;
    // Reinterprets the bits as two's complement, so 0xFFFF reads as -1.
    return static_cast<std::int16_t>(*v);
}

std::optional<std::uint32_t> Bytes::u32(std::size_t at) const {
    if (!fits(at, 4)) return std::nullopt;
    return le32(d_.data() + at);
}

std::optional<std::int32_t> Bytes::i32(std::size_t at) const {
    auto v = u32(at);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::optional<float> Bytes::f32(std::size_t at) const {
    auto v = u32(at);
    if (!v) return std::nullopt;
    // The bits are taken as they are, so the result can be NaN or infinite.
    return std::bit_cast<float>(*v);
}

std::optional<std::vector<Point>> Bytes::points(std::size_t at, std::size_t count, bool wide) const {
    const std::size_t each = wide ? 8 : 4;
    // The division guards the product count * each against wrapping to a small number that would
    // pass the bounds check.
    if (count > SIZE_MAX / each || !fits(at, count * each)) return std::nullopt;
    std::vector<Point> out;
    out.reserve(count);
    // The whole range has been checked by now, so the loop can use the unchecked reads.
    const std::uint8_t* p = d_.data() + at;
    for (std::size_t i = 0; i < count; ++i, p += each) {
        if (wide)
            out.emplace_back(static_cast<std::int32_t>(le32(p)), static_cast<std::int32_t>(le32(p + 4)));
        else
            out.emplace_back(static_cast<std::int16_t>(le16(p)), static_cast<std::int16_t>(le16(p + 2)));
    }
    return out;
}

}  // namespace quirewell::metafile::bytes
