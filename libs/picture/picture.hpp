#pragma once
// Pictures as layout and rendering see them: the format recognised from the content (never
// from a name), the pixel size read from the header alone, decoding of PNG, JPEG, GIF, TIFF,
// WebP and BMP to straight 8-bit RGBA within limits, and PNG encoding. An animated or
// multi-image file gives its first image; no orientation tag and no colour profile is applied.
// picture/raster.hpp decodes a PNG in its own bit depth and colour type instead.
//
//   if (auto i = picture::info(bytes); i && i->width * i->height <= budget)
//       if (auto img = picture::decode(bytes)) use(img->w, img->h, img->px);
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quirewell::picture {

enum class Format : std::uint8_t { unknown, png, jpeg, gif, bmp, tiff, webp, emf, wmf };

// The format by the content's signature; `unknown` when none matches. EMF and WMF follow the
// metafile reader's signature test.
Format format(std::span<const std::uint8_t> bytes);

// Whether the format is one `decode` reads.
bool is_raster(Format f);

struct Info {
    Format format = Format::unknown;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool alpha = false;  // an alpha channel or a transparent colour
};

// What the header of a raster picture says; nothing for other bytes or an unreadable header.
std::optional<Info> info(std::span<const std::uint8_t> bytes);

// Straight RGBA, rows top to bottom, exactly 4 × w × h bytes.
struct Image {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::vector<std::uint8_t> px;
};

struct Limits {
    std::uint32_t max_side = 65535;
    std::uint64_t max_bytes = 536870912;  // allocated by the decoder, 512 MiB
    // When not 0, a JPEG larger than this many pixels is decoded at 1/2, 1/4 or 1/8 of its size,
    // the largest that fits (or 1/8); other formats decode at full size.
    std::uint64_t fit_pixels = 0;
};

// The first image of a raster picture; nothing for other bytes, a decoder error or a limit
// exceeded.
std::optional<Image> decode(std::span<const std::uint8_t> bytes, const Limits& limits = {});

// The divisor, a power of two from 1 to 256, by which a picture of `width` × `height` pixels can
// be reduced (each side divided, rounded up) and still give at least `need_width` ×
// `need_height` pixels, or the picture's own size where it is smaller; then doubled, while below
// 256, until the result has at most `max_side` pixels a side and `max_pixels` in all (either
// limit not applied when 0).
std::uint32_t reduction(std::uint32_t width, std::uint32_t height, std::uint32_t need_width, std::uint32_t need_height,
                        std::uint32_t max_side = 0, std::uint64_t max_pixels = 0);

// The first image reduced by `divisor` (a power of two, 1 to 256): ⌈w ÷ divisor⌉ × ⌈h ÷ divisor⌉
// pixels, each the average of the block of source pixels it stands for, colours weighted by their
// alpha. PNG, JPEG and WebP pictures are reduced as their rows are decoded, so the full-size
// image is never held (JPEG and WebP by their decoders' own scaling, which averages nearly the
// same); the other formats, and animated WebP, are decoded whole first. A picture `decode` refuses under the
// limits is refused here too. Divisor 1 is `decode`.
std::optional<Image> decode_reduced(std::span<const std::uint8_t> bytes, std::uint32_t divisor,
                                    const Limits& limits = {});

// Rows of straight RGBA fed top to bottom, averaged over blocks of divisor × divisor pixels as
// they come (as `decode_reduced` does); holds one row of sums, not the source.
class Reducer {
public:
    Reducer(std::uint32_t width, std::uint32_t height, std::uint32_t divisor);
    // The next source row: 4 × width bytes.
    void row(const std::uint8_t* rgba);
    // Whether every source row has been fed.
    bool done() const { return fed_ == height_; }
    // The reduced image (once done).
    Image take() { return std::move(out_); }

private:
    void flush();
    std::uint32_t width_, height_, shift_, fed_ = 0;
    std::vector<std::uint64_t> sums_;  // per reduced pixel: Σ r·a, Σ g·a, Σ b·a, Σ a
    Image out_;
};

// The first image of a raster picture as `decode` gives it, handed over a row at a time, top to
// bottom: `size` is told its width and height first and `row` then gets each row (4 × width bytes
// of straight RGBA, valid during the call); either stops the decoding by giving false. A PNG
// (not interlaced) is decoded row by row, so the whole picture is never held; the other formats
// are decoded whole first. False for other bytes, a decoder error, a limit exceeded (the limits
// of the whole picture apply though it is not held) or a stop; rows may have been given by then.
bool decode_rows(std::span<const std::uint8_t> bytes, const Limits& limits,
                 const std::function<bool(std::uint32_t width, std::uint32_t height)>& size,
                 const std::function<bool(const std::uint8_t* rgba)>& row);

// A JPEG file decoded through to its last scanline as `decode` reads it, without keeping
// pixels: what is needed to pass the stored file on (to a PDF, say) knowing that it decodes.
// Nothing when the header is unreadable, the size exceeds the limits or the decoder meets an
// error; damage `decode` repairs (a cut-off file, bad entropy codes) passes.
struct JpegCheck {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t components = 0;  // 1 grey, 3 colour (YCbCr or RGB), 4 CMYK or YCCK
    std::uint8_t precision = 0;   // bits a sample
};
std::optional<JpegCheck> check_jpeg(std::span<const std::uint8_t> bytes, const Limits& limits = {});

// A PNG file (8 bits a channel; RGB when every pixel is opaque, else RGBA) of straight RGBA
// pixels; the error text on failure. With `keep_alpha` the file is RGBA whatever the pixels.
struct PngResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty on success
};
PngResult encode_png(std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t> rgba, bool keep_alpha = false);

}  // namespace quirewell::picture
