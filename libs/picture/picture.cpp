/*
 * Recognises a picture from its leading bytes and hands it to the decoder for that format, then
 * checks that the pixels that come back match the stated size. The detected format steers whole,
 * reduced and row-by-row decoding alike. Reduction runs through Reducer: it is built with the
 * source size, fed rows top to bottom, writes a reduced row whenever a block of rows is complete,
 * and gives up its image once at the end.
 */
#include "picture/picture.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "metafile/metafile.hpp"
#include "picture/decoders.hpp"

namespace quirewell::picture {
namespace {

bool at(std::span<const std::uint8_t> b, std::size_t off, std::string_view sig) {
    return b.size() >= off + sig.size() && std::memcmp(b.data() + off, sig.data(), sig.size()) == 0;
}

}  // namespace

Format format(std::span<const std::uint8_t> b) {
    if (at(b, 0, "\x89PNG\r\n\x1A\n")) return Format::png;
    if (at(b, 0, "\xFF\xD8\xFF")) return Format::jpeg;
    if (at(b, 0, "GIF87a") || at(b, 0, "GIF89a")) return Format::gif;
    // Two letters alone would match much ordinary text, so at least 26 bytes are required too.
    if (at(b, 0, "BM") && b.size() >= 14 + 12) return Format::bmp;
    // The lengths are explicit because a string_view made from a plain literal ends at the first
    // NUL, which would cut the second signature to "MM".
    if (at(b, 0, std::string_view("II*\0", 4)) || at(b, 0, std::string_view("MM\0*", 4))) return Format::tiff;
    if (at(b, 0, "RIFF") && at(b, 8, "WEBP")) return Format::webp;
    if (metafile::is_metafile(b)) return b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 ? Format::emf : Format::wmf;
    return Format::unknown;
}

// These six formats are the ones the switches in info and decode handle, so a new format has to be
// added in all three places.
bool is_raster(Format f) {
    return f == Format::png || f == Format::jpeg || f == Format::gif || f == Format::bmp || f == Format::tiff ||
           f == Format::webp;
}

std::optional<Info> info(std::span<const std::uint8_t> b) {
    switch (format(b)) {
    case Format::png:
        return detail::png_info(b);
    case Format::jpeg:
        return detail::jpeg_info(b);
    case Format::gif:
        return detail::gif_info(b);
    case Format::bmp:
        return detail::bmp_info(b);
    case Format::tiff:
        return detail::tiff_info(b);
    case Format::webp:
        return detail::webp_info(b);
    default:
        return std::nullopt;
    }
}

std::optional<Image> decode(std::span<const std::uint8_t> b, const Limits& lim) {
    std::optional<Image> img;
    switch (format(b)) {
    case Format::png:
        img = detail::png_decode(b, lim);
        break;
    case Format::jpeg:
        img = detail::jpeg_decode(b, lim);
        break;
    case Format::gif:
        img = detail::gif_decode(b, lim);
        break;
    case Format::bmp:
        img = detail::bmp_decode(b, lim);
        break;
    case Format::tiff:
        img = detail::tiff_decode(b, lim);
        break;
    case Format::webp:
        img = detail::webp_decode(b, lim);
        break;
    default:
        return std::nullopt;
    }
    // The product is widened to size_t before multiplying, since 65535 × 65535 × 4 does not fit 32
    // bits. Callers step through px by w × 4 with no further check, so a mismatched buffer must
    // stop here.
    if (img && (img->w == 0 || img->h == 0 || img->w > lim.max_side || img->h > lim.max_side ||
                img->px.size() != std::size_t(img->w) * img->h * 4))
        return std::nullopt;
    return img;
}

// For 4000 × 3000 with 900 × 700 needed, 2 and 4 still give enough (1000 × 750) but 8 does not, so
// d is 4; a max_side of 600 then raises it to 8, giving 500 × 375.
std::uint32_t reduction(std::uint32_t width, std::uint32_t height, std::uint32_t need_width, std::uint32_t need_height,
                        std::uint32_t max_side, std::uint64_t max_pixels) {
    const auto reduced = [](std::uint32_t side, std::uint32_t d) {
        return std::uint32_t((std::uint64_t(side) + d - 1) / d);
    };
    std::uint32_t d = 1;
    // A need of 0 counts as 1, so an empty side stops the loop at once instead of running to 256.
    while (d < 256 && reduced(width, d * 2) >= std::max(need_width, 1u) &&
           reduced(height, d * 2) >= std::max(need_height, 1u))
        d *= 2;
    // The limits win over the needed size, but at 256 the loop ends even if they are still
    // exceeded.
    while (d < 256 && ((max_side && (reduced(width, d) > max_side || reduced(height, d) > max_side)) ||
                       (max_pixels && std::uint64_t(reduced(width, d)) * reduced(height, d) > max_pixels)))
        d *= 2;
    return d;
}

// The divisor is kept as a shift, taken from its lowest set bit: 8 gives 3, while 12 would act as
// 4. Raising 0 to 1 avoids a shift of 32.
Reducer::Reducer(std::uint32_t width, std::uint32_t height, std::uint32_t divisor)
    : width_(width), height_(height), shift_(std::uint32_t(std::countr_zero(std::max(divisor, 1u)))) {
    const std::uint32_t d = 1u << shift_;
    out_.w = (width + d - 1) / d;
    out_.h = (height + d - 1) / d;
    out_.px.resize(std::size_t(out_.w) * out_.h * 4);
    sums_.assign(std::size_t(out_.w) * 4, 0);
}

void Reducer::row(const std::uint8_t* p) {
    if (done()) return;
    // Copying also keeps the colours of fully transparent pixels, which averaging would turn to
    // black.
    if (shift_ == 0) {
        std::memcpy(out_.px.data() + std::size_t(fed_++) * width_ * 4, p, std::size_t(width_) * 4);
        return;
    }
    // A block's pixels of one row in a run (at most 256 of them, whose sums fit 32 bits).
    const std::uint32_t d = 1u << shift_;
    std::uint64_t* o = sums_.data();
    for (std::uint32_t x0 = 0; x0 < width_; x0 += d, o += 4) {
        // The last block is narrower when the width is no multiple of d: 10 pixels by 4 gives runs
        // of 4, 4 and 2.
        const std::uint32_t n = std::min(d, width_ - x0);
        std::uint32_t r = 0, g = 0, b = 0, a = 0;
        for (std::uint32_t i = 0; i < n; ++i, p += 4) {
            const std::uint32_t pa = p[3];
            r += p[0] * pa;
            g += p[1] * pa;
            b += p[2] * pa;
            a += pa;
        }
        o[0] += r;
        o[1] += g;
        o[2] += b;
        o[3] += a;
    }
    ++fed_;
    // The last source row also flushes, so a partial block at the bottom is written.
    if ((fed_ & ((1u << shift_) - 1)) == 0 || fed_ == height_) flush();
}

void Reducer::flush() {
    const std::uint32_t d = 1u << shift_;
    // fed_ already counts the row just added: with height 10 and d 4, the final flush has fed_ 10,
    // so oy is 2 and rows is 2.
    const std::uint32_t oy = (fed_ - 1) >> shift_;
    const std::uint64_t rows = fed_ - std::uint64_t(oy) * d;
    std::uint8_t* out = out_.px.data() + std::size_t(oy) * out_.w * 4;
    for (std::uint32_t ox = 0; ox < out_.w; ++ox, out += 4) {
        std::uint64_t* s = &sums_[std::size_t(ox) * 4];
        const std::uint64_t n = rows * std::min<std::uint64_t>(d, width_ - std::uint64_t(ox) * d);
        const std::uint64_t a = s[3];
        // Dividing by the alpha sum keeps transparent pixels from darkening the colour: red 200 at
        // alpha 255 beside a clear pixel stays 200, while alpha becomes 128.
        for (int c = 0; c < 3; ++c) out[c] = a ? std::uint8_t((s[c] + a / 2) / a) : 0;
        out[3] = std::uint8_t((a + n / 2) / n);
        s[0] = s[1] = s[2] = s[3] = 0;
    }
}

std::optional<Image> decode_reduced(std::span<const std::uint8_t> b, std::uint32_t divisor, const Limits& lim) {
    // A divisor that is 0, above 256 or no power of two gives the full-size picture, not a
    // failure.
    if (divisor <= 1 || !std::has_single_bit(divisor) || divisor > 256) return decode(b, lim);
    std::optional<Image> img;
    switch (format(b)) {
    case Format::png:
        img = detail::png_decode_reduced(b, divisor, lim);
        break;
    case Format::jpeg:
        img = detail::jpeg_decode_reduced(b, divisor, lim);
        break;
    case Format::webp:
        img = detail::webp_decode_reduced(b, divisor, lim);
        break;
    default:
        if (auto whole = decode(b, lim)) {
            Reducer r(whole->w, whole->h, divisor);
            for (std::uint32_t y = 0; y < whole->h; ++y) r.row(whole->px.data() + std::size_t(y) * whole->w * 4);
            img = r.take();
        }
        break;
    }
    if (img && (img->w == 0 || img->h == 0 || img->px.size() != std::size_t(img->w) * img->h * 4)) return std::nullopt;
    return img;
}

bool decode_rows(std::span<const std::uint8_t> b, const Limits& lim,
                 const std::function<bool(std::uint32_t, std::uint32_t)>& size,
                 const std::function<bool(const std::uint8_t*)>& row) {
    // An empty result means an interlaced PNG, found before size or row was called, so decoding it
    // whole below does not announce the size twice. A false result is final.
    if (format(b) == Format::png)
        if (const auto streamed = detail::png_decode_rows(b, lim, size, row)) return *streamed;
    const auto whole = decode(b, lim);
    if (!whole || !size(whole->w, whole->h)) return false;
    for (std::uint32_t y = 0; y < whole->h; ++y)
        if (!row(whole->px.data() + std::size_t(y) * whole->w * 4)) return false;
    return true;
}

std::optional<JpegCheck> check_jpeg(std::span<const std::uint8_t> b, const Limits& lim) {
    if (format(b) != Format::jpeg) return std::nullopt;
    return detail::jpeg_check(b, lim);
}

}  // namespace quirewell::picture
