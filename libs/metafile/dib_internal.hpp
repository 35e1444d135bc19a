#pragma once
// The bitmap steps the metafile players share beyond the bitmap interface: the flag bits of a
// transfer as constants, and the look of a pattern brush.
#include <cstdint>
#include <optional>
#include <span>

namespace quirewell::metafile::dib {

// The flags `prepare` takes: alpha blend in bit 0, constant alpha in bits 8–15, per-pixel alpha
// in bit 16, the raster operation in bits 32–63.
constexpr std::uint64_t kAlphaBlend = 1;
constexpr std::uint64_t kSourceAlpha = 1u << 16;
constexpr std::uint64_t rop_flags(std::uint32_t rop) { return std::uint64_t(rop) << 32; }

// The mean colour (0x00BBGGRR) of a small bitmap (at most kMaxPatternPixels), as a pattern
// brush of it looks from a distance; nothing when it does not decode or is larger.
constexpr std::uint64_t kMaxPatternPixels = 65536;
std::optional<std::uint32_t> mean_colour(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits);

}  // namespace quirewell::metafile::dib
