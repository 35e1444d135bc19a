#pragma once
// The decoders behind `picture::decode` and `picture::info`, one per format (internal).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "picture/picture.hpp"
#include "picture/raster.hpp"

namespace quirewell::picture::detail {

using Bytes = std::span<const std::uint8_t>;

// Whether a w × h picture with `channels_bytes` per pixel of working memory fits the limits.
inline bool fits(std::uint64_t w, std::uint64_t h, const Limits& lim, std::uint64_t extra_per_pixel = 0) {
    return w > 0 && h > 0 && w <= lim.max_side && h <= lim.max_side && w * h * (4 + extra_per_pixel) <= lim.max_bytes;
}

std::optional<Info> png_info(Bytes b);
std::optional<Image> png_decode(Bytes b, const Limits& lim);
std::optional<Raster> png_decode_raster(Bytes b, const Limits& lim);
// `divisor` 2 to 256: the picture reduced row by row as `decode_reduced` describes.
std::optional<Image> png_decode_reduced(Bytes b, std::uint32_t divisor, const Limits& lim);
// Rows of a PNG that is not interlaced, as `decode_rows` gives them; none (nothing given) for an
// interlaced one, which the caller decodes whole.
std::optional<bool> png_decode_rows(Bytes b, const Limits& lim,
                                    const std::function<bool(std::uint32_t, std::uint32_t)>& size,
                                    const std::function<bool(const std::uint8_t*)>& row);
std::optional<Info> jpeg_info(Bytes b);
std::optional<Image> jpeg_decode_reduced(Bytes b, std::uint32_t divisor, const Limits& lim);
std::optional<Image> jpeg_decode(Bytes b, const Limits& lim);
std::optional<JpegCheck> jpeg_check(Bytes b, const Limits& lim);
std::optional<Info> gif_info(Bytes b);
std::optional<Image> gif_decode(Bytes b, const Limits& lim);
std::optional<Info> tiff_info(Bytes b);
std::optional<Image> tiff_decode(Bytes b, const Limits& lim);
std::optional<Info> webp_info(Bytes b);
std::optional<Image> webp_decode(Bytes b, const Limits& lim);
std::optional<Image> webp_decode_reduced(Bytes b, std::uint32_t divisor, const Limits& lim);
std::optional<Info> bmp_info(Bytes b);
std::optional<Image> bmp_decode(Bytes b, const Limits& lim);

}  // namespace quirewell::picture::detail
