#pragma once
// The bitmap steps the metafile players share beyond the bitmap interface: the flag bits of a
// transfer as constants.
#include <cstdint>

namespace quirewell::metafile::dib {

// The flags `prepare` takes: alpha blend in bit 0, constant alpha in bits 8–15, per-pixel alpha
// in bit 16, the raster operation in bits 32–63.
constexpr std::uint64_t kAlphaBlend = 1;
constexpr std::uint64_t kSourceAlpha = 1u << 16;
constexpr std::uint64_t rop_flags(std::uint32_t rop) { return std::uint64_t(rop) << 32; }

}  // namespace quirewell::metafile::dib
