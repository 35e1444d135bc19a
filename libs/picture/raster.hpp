#pragma once
// A decoded picture in the pixel format it was stored in: 8- or 16-bit grey, grey with alpha,
// RGB or RGBA. Picture edits keep that format through the operations that do not look at single
// pixels (blurring, sharpening, inversion, resizing) and write the PNG in it; everything else
// converts to straight 8-bit RGBA first. PNG pictures decode to their own format; the other
// decoders give 8-bit RGBA (none of them yields floating-point samples).
//
//   if (auto r = picture::decode_raster(bytes)) store(picture::encode_png(picture::ops::invert(*r)));
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "picture/picture.hpp"

namespace quirewell::picture {

enum class Channels : std::uint8_t { grey = 1, grey_alpha = 2, rgb = 3, rgba = 4 };

struct Raster {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    Channels channels = Channels::rgba;
    // w × h × channels samples, rows top to bottom, alpha straight and last; 8 or 16 bits each.
    std::variant<std::vector<std::uint8_t>, std::vector<std::uint16_t>> samples;

    unsigned channel_count() const { return static_cast<unsigned>(channels); }
    bool has_alpha() const { return channels == Channels::grey_alpha || channels == Channels::rgba; }
    unsigned depth() const { return samples.index() == 0 ? 8 : 16; }
};

// An 8-bit RGBA raster of the pixels (moved, not copied).
Raster from_rgba8(Image img);

// Straight 8-bit RGBA: grey is repeated into R, G and B, a missing alpha is 255 and a 16-bit
// sample keeps its high byte (as `decode` reads a 16-bit PNG).
Image to_rgba8(Raster r);

// The first image of a raster picture in its own format (PNG) or as 8-bit RGBA (the others);
// nothing where `decode` gives nothing. The memory limit counts at least four bytes a pixel.
std::optional<Raster> decode_raster(std::span<const std::uint8_t> bytes, const Limits& limits = {});

// A PNG file of the raster in its bit depth and colour type, without the alpha channel when
// every pixel is opaque; the error text on failure.
PngResult encode_png(const Raster& r);

// Where an encoder puts a file as it makes it, a run of bytes at a time: the count taken, or the
// error that ends the encoding (nothing more is written after it).
using ByteSink = std::function<std::expected<std::size_t, std::string>(std::span<const std::uint8_t>)>;

// A PNG file of the raster in exactly its bit depth and colour type (an alpha channel kept even
// where every pixel is opaque), written into `sink` as it is made, with the fastest compression
// and each row filtered as suits it; the error text on failure (the sink's own when it refuses a
// run), empty on success.
std::string encode_png_into(const Raster& r, const ByteSink& sink);

}  // namespace quirewell::picture
