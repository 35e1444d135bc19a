/*
 * Turns device-independent bitmaps, given as a header block and a block of pixel bits, into
 * top-down RGBA images. Decoding first reads and checks the header, then clips the source
 * rectangle to the bitmap, expands the remaining pixels row by row, and shrinks the destination
 * rectangle to match. Bad input yields an empty optional. The two functions at the end modify a
 * finished image in place: one mirrors it, the other turns blend or raster operation flags into
 * alpha. No state is kept between calls.
 */
#include "metafile/dib.hpp"
#include "metafile/dib_internal.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "base/numeric.hpp"
#include "metafile/bytes.hpp"

namespace quirewell::metafile::dib {
namespace {

using bytes::le16;
using bytes::le32;

// Measured against the whole bitmap, so a small clip of a larger one is refused too.
constexpr std::uint64_t kMaxPixels = 40000000;

// One channel through its mask, scaled to 0..255 with rounding.
std::uint8_t channel(std::uint32_t v, std::uint32_t mask) {
    // An empty mask would otherwise shift by 32 and divide by zero below.
    if (mask == 0) return 0;
    const int s = std::countr_zero(mask);
    const std::uint64_t m = mask >> s;
    // With mask 0x7C00, m is 31 and a field of 16 gives (16 * 255 + 15) / 31 = 132. The product is
    // 64-bit because a wide mask would overflow 32 bits.
    return static_cast<std::uint8_t>(((std::uint64_t((v & mask) >> s)) * 255 + m / 2) / m);
}

}  // namespace

// Checks only the fields themselves. The table offset comes from the file, so the caller must
// compare it with the real header length before using it.
std::optional<Header> Header::read(std::span<const std::uint8_t> b) {
    // The last field read for every header, the colour count, ends at byte 36.
    if (b.size() < 36) return std::nullopt;
    const std::uint32_t size = le32(&b[0]);
    const auto w = static_cast<std::int32_t>(le32(&b[4]));
    const auto h = static_cast<std::int32_t>(le32(&b[8]));
    const std::uint16_t bpp = le16(&b[14]);
    if (size < 40 || w <= 0 || h == 0) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
    Header hd;
    hd.width = static_cast<std::uint32_t>(w);
    // Widened before negation, since the lowest 32-bit height has no positive 32-bit counterpart.
    hd.height = static_cast<std::uint32_t>(h < 0 ? -std::int64_t(h) : std::int64_t(h));
    hd.top_down = h < 0;
    hd.bpp = bpp;
    const std::uint32_t compression = le32(&b[16]);
    if (compression == 0) {
        if (bpp == 16) {
            hd.red_mask = 0x7C00;
            hd.green_mask = 0x03E0;
            hd.blue_mask = 0x001F;
        } else {
            hd.red_mask = 0xFF0000;
            hd.green_mask = 0x00FF00;
            hd.blue_mask = 0x0000FF;
        }
        hd.table = size;
    } else if (compression == 3) {
        if (b.size() < 52) return std::nullopt;
        hd.red_mask = le32(&b[40]);
        hd.green_mask = le32(&b[44]);
        hd.blue_mask = le32(&b[48]);
        // A 40-byte header is followed by three 4-byte masks, so its table starts at 52; a larger
        // header already contains them.
        hd.table = size == 40 ? size + 12 : size;
    } else {
        return std::nullopt;
    }
    const std::uint32_t used = le32(&b[32]);
    if (bpp <= 8) {
        const std::uint32_t full = 1u << bpp;
        // A count of zero or one beyond the depth means a full table: 20 colours at 4 bits become
        // 16.
        hd.colours = used != 0 && used < full ? used : full;
    } else {
        hd.colours = std::min<std::uint32_t>(used, 256);
    }
    return hd;
}

std::optional<std::pair<Image, DstRect>> decode_clip(std::span<const std::uint8_t> header,
                                                     std::span<const std::uint8_t> bits, bool per_pixel_alpha,
                                                     SrcRect src, DstRect dst) {
    auto hd = Header::read(header);
    if (!hd) return std::nullopt;
    const std::uint64_t width = hd->width, height = hd->height;
    if (width * height == 0 || width * height > kMaxPixels) return std::nullopt;
    // Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, stored in 16 bytes.
    const std::uint64_t stride = (width * hd->bpp + 31) / 32 * 4;
    if (bits.size() < stride * height) return std::nullopt;
    if (header.size() < std::uint64_t(hd->table) + 4ull * hd->colours) return std::nullopt;

    if (src.w < 1 || src.h < 1) src = {0, 0, std::int64_t(width), std::int64_t(height)};
    // Converts a y counted from the bottom edge to one counted from the top: height 100, y 10 and
    // h 20 give 70. Everything below relies on top-based rows.
    if (!hd->top_down && !src.from_top) src.y = base::sat_sub(base::sat_sub(std::int64_t(height), src.y), src.h);
    const std::int64_t x0 = std::max<std::int64_t>(src.x, 0);
    const std::int64_t x1 = std::min<std::int64_t>(base::sat_add(src.x, src.w), std::int64_t(width));
    const std::int64_t y0 = std::max<std::int64_t>(src.y, 0);
    const std::int64_t y1 = std::min<std::int64_t>(base::sat_add(src.y, src.h), std::int64_t(height));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    const auto cw = static_cast<std::uint64_t>(x1 - x0), ch = static_cast<std::uint64_t>(y1 - y0);
    // Dividing by ch relies on the empty-area test just above.
    if (cw > std::uint64_t(std::numeric_limits<std::int64_t>::max()) / 4 / ch) return std::nullopt;

    const std::uint8_t* table = header.data() + hd->table;
    auto lookup = [&](std::uint32_t index, std::uint8_t* px) {
        // An index past the table becomes opaque black instead of reading beyond it.
        if (index >= hd->colours) {
            px[0] = px[1] = px[2] = 0;
        } else {
            const std::uint8_t* e = table + 4 * std::size_t(index);
            px[0] = e[2];
            px[1] = e[1];
            px[2] = e[0];
        }
        px[3] = 255;
    };

    Image img;
    img.width = static_cast<std::uint32_t>(cw);
    img.height = static_cast<std::uint32_t>(ch);
    img.rgba.resize(cw * ch * 4);
    const std::uint64_t limit = stride * height;
    std::uint8_t* out = img.rgba.data();
    for (std::int64_t r = y0; r < y1; ++r) {
        // Bottom-up files store the top row last: with height 4, row 0 is read from stored row 3.
        const std::uint64_t row = hd->top_down ? std::uint64_t(r) : height - 1 - std::uint64_t(r);
        const std::uint64_t base = row * stride;
        for (std::int64_t c = x0; c < x1; ++c, out += 4) {
            const std::uint64_t bit = std::uint64_t(c) * hd->bpp;
            const std::uint64_t at = base + bit / 8;
            const std::uint64_t need = (hd->bpp + 7) / 8;
            if (at + need > limit) return std::nullopt;
            const std::uint8_t* p = bits.data() + at;
            switch (hd->bpp) {
            case 1:
                lookup((p[0] >> (7 - bit % 8)) & 1, out);
                break;
            case 4:
                // The left pixel of each pair is in the high half of the byte.
                lookup(bit % 8 == 0 ? p[0] >> 4 : p[0] & 0x0F, out);
                break;
            case 8:
                lookup(p[0], out);
                break;
            case 16: {
                const std::uint32_t v = le16(p);
                out[0] = channel(v, hd->red_mask);
                out[1] = channel(v, hd->green_mask);
                out[2] = channel(v, hd->blue_mask);
                out[3] = 255;
                break;
            }
            case 24:
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                out[3] = 255;
                break;
            default: {
                const std::uint32_t v = le32(p);
                out[0] = channel(v, hd->red_mask);
                out[1] = channel(v, hd->green_mask);
                out[2] = channel(v, hd->blue_mask);
                out[3] = per_pixel_alpha ? static_cast<std::uint8_t>(v >> 24) : 255;
                break;
            }
            }
        }
    }
    // The scale uses the unclipped source size, so the visible part stays in place. Source x -10,
    // w 20 drawn to x 0, w 40 scales by 2 and leaves x 20, w 20.
    const double kx = dst.w / double(src.w), ky = dst.h / double(src.h);
    DstRect moved{dst.x + double(x0 - src.x) * kx, dst.y + double(y0 - src.y) * ky, double(cw) * kx, double(ch) * ky};
    return std::pair{std::move(img), moved};
}

void flip(Image& img, bool horizontal, bool vertical) {
    if (img.width == 0 || img.height == 0) return;
    const std::size_t w = img.width, h = img.height;
    // Moving whole 32-bit pixels keeps the channel order inside each one.
    auto* px = reinterpret_cast<std::uint32_t*>(img.rgba.data());
    if (img.rgba.size() < w * h * 4) return;
    if (horizontal)
        for (std::size_t r = 0; r < h; ++r) std::reverse(px + r * w, px + r * w + w);
    // Stopping at half the height avoids swapping rows back; an odd middle row stays put.
    if (vertical)
        for (std::size_t r = 0; r < h / 2; ++r) std::swap_ranges(px + r * w, px + r * w + w, px + (h - 1 - r) * w);
}

// Blending takes precedence: when its flag is set, the raster operation in the upper 32 bits is
// not looked at.
void prepare(Image& img, std::uint64_t flags) {
    std::uint8_t* p = img.rgba.data();
    const std::size_t n = img.rgba.size() / 4;
    if (flags & kAlphaBlend) {
        const std::uint32_t k = (flags >> 8) & 0xFF;
        const bool source_alpha = flags & kSourceAlpha;
        for (std::size_t i = 0; i < n; ++i, p += 4) {
            const std::uint32_t a = p[3];
            // Undoes premultiplication: colour 64 at alpha 128 becomes (64 * 255 + 64) / 128 =
            // 128. Alpha 0 cannot be divided by and 255 needs no change; the cap handles colours
            // larger than their alpha.
            if (source_alpha && a >= 1 && a <= 254)
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (p[c] * 255u + a / 2) / a));
            p[3] = static_cast<std::uint8_t>(a * k / 255);
        }
        return;
    }
    const auto rop = static_cast<std::uint32_t>(flags >> 32);
    int clear = -1;  // the channel value whose grey pixels turn transparent
    if (rop == 0x00660046 || rop == 0x00EE0086) clear = 0;
    if (rop == 0x008800C6) clear = 255;
    // Other operation codes leave the image untouched.
    if (clear < 0) return;
    for (std::size_t i = 0; i < n; ++i, p += 4)
        if (p[0] == clear && p[1] == clear && p[2] == clear) p[3] = 0;
}

}  // namespace quirewell::metafile::dib
