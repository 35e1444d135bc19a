#pragma once
// Device-independent bitmaps as metafiles carry them: a BITMAPINFOHEADER-family header, an
// optional colour table and the pixel rows. Uncompressed and bit-field bitmaps of 1, 4, 8, 16,
// 24 and 32 bits a pixel decode to straight RGBA, cut to the source rectangle a record asks
// for; compressed ones are refused. Also the mirroring of decoded images and the transparency
// that alpha blending and a few raster operations give them.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quirewell::metafile::dib {

struct Header {
    std::uint32_t width = 0;   // > 0
    std::uint32_t height = 0;  // > 0, the magnitude of the stored height
    bool top_down = false;     // the first stored row is the top row
    std::uint16_t bpp = 0;     // 1, 4, 8, 16, 24 or 32
    std::uint32_t table = 0;   // offset of the colour table from the start of the header
    std::uint32_t colours = 0;
    std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;

    static std::optional<Header> read(std::span<const std::uint8_t> bytes);
};

// A decoded image: straight RGBA, rows top to bottom, exactly 4 × width × height bytes.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// x, y, width, height in bitmap pixels; y as the record format counts it: from the bottom row
// of a bottom-up bitmap for the records that hand over a bitmap's own rows (stretch-DIB and
// set-DIB records), from the top with `from_top` for the block transfers, whose source is a
// device context holding the bitmap. A width or height below 1 means the whole bitmap.
struct SrcRect {
    std::int64_t x = 0, y = 0, w = 0, h = 0;
    // Counted from the bottom, a block transfer of an icon takes its mask from the wrong half
    // and paints a black square behind the icon (the embedded-object previews of DOCX files).
    bool from_top = false;
};
// x, y, width, height in logical units; may be negative (the canvas mirrors).
struct DstRect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Decodes the source rectangle (clipped to the bitmap) and moves the destination to the part
// decoded; nothing when the header, the table or the bits are unusable.
std::optional<std::pair<Image, DstRect>> decode_clip(std::span<const std::uint8_t> header,
                                                     std::span<const std::uint8_t> bits, bool per_pixel_alpha,
                                                     SrcRect src, DstRect dst);

// Mirrors the image in place.
void flip(Image& image, bool horizontal, bool vertical);

// The transparency the flags give the pixels, in place: the raster operation in bits 32–63, alpha
// blend in bit 0, constant alpha in bits 8–15, per-pixel alpha in bit 16.
void prepare(Image& image, std::uint64_t flags);

}  // namespace quirewell::metafile::dib
