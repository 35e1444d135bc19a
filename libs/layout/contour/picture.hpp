#pragma once
// Pictures as wrap outlines see them: the format recognised from the content, and decoding
// to 8-bit RGBA within fixed limits, for pictures that carry transparency.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quirewell::layout::contour {

enum class PictureFormat : std::uint8_t { unknown, png, jpeg, gif, bmp, tiff, webp, emf, wmf };

// The format by the content's signature; `unknown` when none matches.
PictureFormat picture_format(std::span<const std::uint8_t> bytes);

struct Rgba {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::vector<std::uint8_t> px;  // rows top to bottom, four bytes a pixel, alpha last
};

struct DecodeLimits {
    std::uint32_t max_side = 8192;
    std::uint64_t max_bytes = 536870912;  // 512 MiB
};

// The picture as RGBA when it is a PNG, GIF, BMP, TIFF or WebP with an alpha channel (or a
// transparent colour) within the limits; none otherwise (JPEG is never decoded).
std::optional<Rgba> decode_with_alpha(std::span<const std::uint8_t> bytes, DecodeLimits limits = {});

}  // namespace quirewell::layout::contour
