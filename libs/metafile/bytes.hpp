#pragma once
// Little-endian reading of metafile records: every read is checked against the end of the
// data, and a read that would run past it gives nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quirewell::metafile::bytes {

using Point = std::pair<double, double>;

class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> data) : d_(data) {}

    std::size_t size() const { return d_.size(); }
    std::span<const std::uint8_t> data() const { return d_; }
    // Whether n bytes from `at` lie inside the data (overflow-safe).
    bool fits(std::size_t at, std::size_t n) const { return at <= d_.size() && n <= d_.size() - at; }

    std::optional<std::uint8_t> u8(std::size_t at) const;
    std::optional<std::uint16_t> u16(std::size_t at) const;
    std::optional<std::int16_t> i16(std::size_t at) const;
    std::optional<std::uint32_t> u32(std::size_t at) const;
    std::optional<std::int32_t> i32(std::size_t at) const;
    std::optional<float> f32(std::size_t at) const;

    // `count` points of two signed 32-bit (`wide`) or two signed 16-bit integers, x before y,
    // from `at`; nothing when they do not all fit.
    std::optional<std::vector<Point>> points(std::size_t at, std::size_t count, bool wide) const;

private:
    std::span<const std::uint8_t> d_;
};

// Unchecked little-endian reads for callers that checked the length themselves.
inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace quirewell::metafile::bytes
