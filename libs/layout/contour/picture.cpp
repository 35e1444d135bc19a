/*
 * Decodes pictures held in memory into top-down RGBA rows of four bytes a pixel, and does so only
 * when they carry transparency. decode_with_alpha recognises the format from the leading bytes and
 * passes the data to one decoder. Each decoder checks for alpha and tests the size with within
 * before it allocates its pixel buffer. Opaque, oversized, damaged and unsupported input all end
 * the same way, in an empty result. The PNG, GIF and TIFF libraries read through small cursor
 * structs, which borrow the caller's bytes for the length of the call.
 */
#include "layout/contour/picture.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <csetjmp>
#include <cstring>

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

namespace quirewell::layout::contour {
namespace {

// Input too short for the signature counts as no match, so callers need no length check of their
// own.
bool at(std::span<const std::uint8_t> b, std::size_t off, std::string_view sig) {
    return b.size() >= off + sig.size() && std::memcmp(b.data() + off, sig.data(), sig.size()) == 0;
}

// Assembled byte by byte, so neither alignment nor host byte order matters; the caller must have
// checked that four bytes are there.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The sides are tested first, so the product is formed only for sides within the limit. A picture
// of 4000 by 3000 needs 48,000,000 bytes.
bool within(std::uint64_t w, std::uint64_t h, const DecodeLimits& lim) {
    return w > 0 && h > 0 && w <= lim.max_side && h <= lim.max_side && w * h * 4 <= lim.max_bytes;
}

// ---- PNG ----

struct PngRead {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

// Comparing with the bytes left, not with pos + len, cannot overflow. png_error does not return:
// it goes through png_fail back to the setjmp in decode_png, so the copy runs only for a request
// that can be met in full.
void png_read_mem(png_structp png, png_bytep out, png_size_t len) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (r->data.size() - r->pos < len) png_error(png, "truncated");
    std::memcpy(out, r->data.data() + r->pos, len);
    r->pos += len;
}

void png_quiet(png_structp, png_const_charp) {}
// libpng requires that an error handler never return. The 1 makes setjmp yield non-zero, which
// skips decoding and goes on to the clean-up.
[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

std::optional<Rgba> decode_png(std::span<const std::uint8_t> data, const DecodeLimits& lim) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    PngRead src{data};
    Rgba out;
    std::vector<png_bytep> rows;
    // Set only after the last read, so an error at any earlier step leaves it false and the
    // partial pixels are dropped.
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        // In force before the header is read, so libpng itself rejects a larger picture inside
        // png_read_info.
        png_set_user_limits(png, lim.max_side, lim.max_side);
        png_set_chunk_malloc_max(png, 64u << 20);
        png_set_read_fn(png, &src, png_read_mem);
        png_read_info(png, info);
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        int type = png_get_color_type(png, info);
        // Palette, grey and RGB pictures can hold their transparency in a tRNS chunk, with no
        // alpha bit in the colour type.
        bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
        if (alpha && within(w, h, lim)) {
            // These conversions bring every accepted colour type to 8-bit RGBA, with tRNS expanded
            // to real alpha. They must be requested before png_read_update_info, and the row
            // pointers below rely on the resulting w * 4 bytes a row.
            png_set_expand(png);
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            out.w = w;
            out.h = h;
            out.px.resize(std::size_t(w) * h * 4);
            rows.resize(h);
            for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.px.data() + std::size_t(y) * w * 4;
            png_read_image(png, rows.data());
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return std::nullopt;
    return out;
}

// ---- GIF (first frame) ----

struct GifRead {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

// A request past the end is cut short, and the smaller count tells giflib that the data ran out.
int gif_read_mem(GifFileType* gif, GifByteType* out, int len) {
    auto* r = static_cast<GifRead*>(gif->UserData);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)), r->data.size() - r->pos);
    std::memcpy(out, r->data.data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

std::optional<Rgba> decode_gif(std::span<const std::uint8_t> data, const DecodeLimits& lim) {
    GifRead src{data};
    int err = 0;
    GifFileType* gif = DGifOpen(&src, gif_read_mem, &err);
    if (!gif) return std::nullopt;
    std::optional<Rgba> result;
    int transparent = -1;
    if (within(std::uint64_t(std::max(gif->SWidth, 0)), std::uint64_t(std::max(gif->SHeight, 0)), lim)) {
        GifRecordType rec;
        while (DGifGetRecordType(gif, &rec) == GIF_OK && rec != TERMINATE_RECORD_TYPE) {
            if (rec == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
                while (ext) {
                    // ext[0] is the block's length, bit 0 of ext[1] says that a transparent colour
                    // is in use, and ext[4] is its index. The block precedes the image it applies
                    // to, so the index is known when the frame is reached.
                    if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
                    if (DGifGetExtensionNext(gif, &ext) != GIF_OK) {
                        ext = nullptr;
                        // A null ext also marks the normal end of the blocks, so the code is
                        // overwritten to tell a failure apart after the loop.
                        code = -1;
                    }
                }
                if (code == -1) break;
                continue;
            }
            if (rec != IMAGE_DESC_RECORD_TYPE) break;
            if (DGifGetImageDesc(gif) != GIF_OK) break;
            const GifImageDesc& d = gif->Image;
            if (transparent < 0) break;  // no transparent colour: no alpha
            // The frame has to lie wholly on the canvas, since the row writes below are not
            // checked again.
            if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 || d.Left + d.Width > gif->SWidth ||
                d.Top + d.Height > gif->SHeight)
                break;
            const ColorMapObject* cmap = d.ColorMap ? d.ColorMap : gif->SColorMap;
            if (!cmap) break;
            Rgba img;
            img.w = static_cast<std::uint32_t>(gif->SWidth);
            img.h = static_cast<std::uint32_t>(gif->SHeight);
            // All zero is fully transparent, which is what canvas outside a smaller frame keeps.
            img.px.assign(std::size_t(img.w) * img.h * 4, 0);
            std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
            std::vector<int> order(static_cast<std::size_t>(d.Height));
            // Interlaced rows arrive in four passes, and order maps each arriving row to its
            // place. A height of 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            if (d.Interlace) {
                std::size_t k = 0;
                for (int pass : {0, 4, 2, 1}) {
                    int step = pass == 0 ? 8 : pass == 4 ? 8 : pass == 2 ? 4 : 2;
                    for (int y = pass; y < d.Height; y += step) order[k++] = y;
                }
            } else {
                for (int y = 0; y < d.Height; ++y) order[static_cast<std::size_t>(y)] = y;
            }
            bool good = true;
            for (int row : order) {
                if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) {
                    good = false;
                    break;
                }
                std::uint8_t* dst = img.px.data() + (std::size_t(d.Top + row) * img.w + std::size_t(d.Left)) * 4;
                for (int x = 0; x < d.Width; ++x, dst += 4) {
                    int idx = line[static_cast<std::size_t>(x)];
                    // Transparent pixels and indices beyond the colour map keep the zero alpha
                    // from the initial fill.
                    if (idx == transparent || idx >= cmap->ColorCount) continue;
                    const GifColorType& c = cmap->Colors[idx];
                    dst[0] = c.Red;
                    dst[1] = c.Green;
                    dst[2] = c.Blue;
                    dst[3] = 0xFF;
                }
            }
            if (good) result = std::move(img);
            break;
        }
    }
    DGifCloseFile(gif, &err);
    return result;
}

// ---- BMP (32 bits a pixel with an alpha mask) ----

std::optional<Rgba> decode_bmp(std::span<const std::uint8_t> b, const DecodeLimits& lim) {
    if (b.size() < 14 + 40) return std::nullopt;
    std::uint32_t pixels = le32(&b[10]);
    std::uint32_t hsize = le32(&b[14]);
    // Summed in 64 bits, so a huge header size cannot wrap round and pass.
    if (hsize < 40 || 14 + std::uint64_t(hsize) > b.size()) return std::nullopt;
    auto w = static_cast<std::int32_t>(le32(&b[18]));
    auto h = static_cast<std::int32_t>(le32(&b[22]));
    std::uint16_t bpp = le16(&b[28]);
    std::uint32_t comp = le32(&b[30]);
    if (bpp != 32 || (comp != 0 && comp != 3 && comp != 6)) return std::nullopt;
    std::uint32_t mr = 0x00FF0000, mg = 0x0000FF00, mb = 0x000000FF, ma = 0;
    if (comp == 3 || comp == 6) {
        // Masks follow a 40-byte header, or sit inside a larger one.
        if (14 + 40 + 16 > b.size()) return std::nullopt;
        mr = le32(&b[54]);
        mg = le32(&b[58]);
        mb = le32(&b[62]);
        // With comp 3, a 40-byte header is followed by just the three colour masks; the alpha mask
        // is read when the header is larger or comp is 6. Otherwise ma stays 0 and the picture is
        // rejected below.
        if (hsize >= 56 || comp == 6) ma = le32(&b[66]);
    } else if (hsize >= 56) {
        ma = le32(&b[66]);
    }
    if (ma == 0) return std::nullopt;  // no alpha channel
    // A positive height means that the bottom row is stored first, a negative one the top row.
    bool bottom_up = h > 0;
    std::uint64_t aw = std::uint64_t(std::abs(std::int64_t(w))), ah = std::uint64_t(std::abs(std::int64_t(h)));
    if (w <= 0 || !within(aw, ah, lim)) return std::nullopt;
    // Rows of 32-bit pixels need no padding, so this is the exact end of the pixel data; the check
    // covers every read in the loop below.
    std::uint64_t need = std::uint64_t(pixels) + aw * ah * 4;
    if (need > b.size()) return std::nullopt;
    // Scales a field of the mask's width to 0..255. For a mask of 0x7C00 the shift is 10 and max
    // is 31, so a field of 16 becomes 16 * 255 / 31 = 131.
    auto channel = [](std::uint32_t v, std::uint32_t mask) -> std::uint8_t {
        if (!mask) return 0;
        int shift = std::countr_zero(mask);
        std::uint32_t max = mask >> shift;
        return static_cast<std::uint8_t>(((v & mask) >> shift) * 255u / max);
    };
    Rgba img{static_cast<std::uint32_t>(aw), static_cast<std::uint32_t>(ah), {}};
    img.px.resize(std::size_t(aw) * ah * 4);
    for (std::uint64_t y = 0; y < ah; ++y) {
        std::uint64_t src_row = bottom_up ? ah - 1 - y : y;
        const std::uint8_t* s = &b[pixels + src_row * aw * 4];
        std::uint8_t* d = img.px.data() + y * aw * 4;
        for (std::uint64_t x = 0; x < aw; ++x, s += 4, d += 4) {
            std::uint32_t v = le32(s);
            d[0] = channel(v, mr);
            d[1] = channel(v, mg);
            d[2] = channel(v, mb);
            d[3] = channel(v, ma);
        }
    }
    return img;
}

// ---- TIFF ----

struct TiffMem {
    std::span<const std::uint8_t> data;
    toff_t pos = 0;
};

// tiff_seek may leave the position beyond the data, so that case is tested before the subtraction.
tsize_t tiff_read(thandle_t h, tdata_t buf, tsize_t len) {
    auto* m = static_cast<TiffMem*>(h);
    if (m->pos >= m->data.size() || len <= 0) return 0;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), m->data.size() - m->pos);
    std::memcpy(buf, m->data.data() + m->pos, n);
    m->pos += n;
    return static_cast<tsize_t>(n);
}
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMem*>(h);
    toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->data.size() : 0;
    m->pos = base + off;
    return m->pos;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffMem*>(h)->data.size(); }
// Returning 0 declines memory mapping, which makes libtiff fetch its data through tiff_read.
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

std::optional<Rgba> decode_tiff(std::span<const std::uint8_t> data, const DecodeLimits& lim) {
    // These handlers are global to libtiff, so the silence outlasts this call and covers other
    // uses in the process.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TiffMem mem{data};
    TIFF* tif = TIFFClientOpen("picture", "rm", &mem, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size, tiff_map,
                               tiff_unmap);
    if (!tif) return std::nullopt;
    std::optional<Rgba> result;
    std::uint32_t w = 0, h = 0;
    std::uint16_t extra_count = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // Only the first extra sample is considered, and it must be declared as alpha; an unspecified
    // one does not count. A missing width or height tag leaves 0, which within refuses.
    bool alpha = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) == 1 && extra_count > 0 && extra &&
                 (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    if (alpha && within(w, h, lim)) {
        std::vector<std::uint32_t> raster(std::size_t(w) * h);
        // The top-left orientation puts the top row first, as in the other decoders. The final 0
        // lets libtiff carry on after a read error.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            Rgba img{w, h, {}};
            img.px.resize(raster.size() * 4);
            for (std::size_t i = 0; i < raster.size(); ++i) {
                img.px[i * 4] = static_cast<std::uint8_t>(TIFFGetR(raster[i]));
                img.px[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(raster[i]));
                img.px[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(raster[i]));
                img.px[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(raster[i]));
            }
            result = std::move(img);
        }
    }
    TIFFClose(tif);
    return result;
}

// ---- WebP ----

std::optional<Rgba> decode_webp(std::span<const std::uint8_t> data, const DecodeLimits& lim) {
    WebPBitstreamFeatures f;
    // Reads the header alone, so size and alpha are settled before any pixel is decoded.
    if (WebPGetFeatures(data.data(), data.size(), &f) != VP8_STATUS_OK) return std::nullopt;
    if (!f.has_alpha || f.width <= 0 || f.height <= 0 || !within(std::uint64_t(f.width), std::uint64_t(f.height), lim))
        return std::nullopt;
    Rgba img{static_cast<std::uint32_t>(f.width), static_cast<std::uint32_t>(f.height), {}};
    img.px.resize(std::size_t(img.w) * img.h * 4);
    if (!WebPDecodeRGBAInto(data.data(), data.size(), img.px.data(), img.px.size(), static_cast<int>(img.w * 4)))
        return std::nullopt;
    return img;
}

}  // namespace

PictureFormat picture_format(std::span<const std::uint8_t> b) {
    if (at(b, 0, "\x89PNG\r\n\x1A\n")) return PictureFormat::png;
    if (at(b, 0, "\xFF\xD8\xFF")) return PictureFormat::jpeg;
    if (at(b, 0, "GIF87a") || at(b, 0, "GIF89a")) return PictureFormat::gif;
    if (at(b, 0, "BM") && b.size() >= 14 + 12) return PictureFormat::bmp;
    // These signatures contain a zero byte, so the length is given explicitly; taken as plain C
    // strings, the second would shrink to "MM".
    if (at(b, 0, std::string_view("II*\0", 4)) || at(b, 0, std::string_view("MM\0*", 4))) return PictureFormat::tiff;
    if (at(b, 0, "RIFF") && at(b, 8, "WEBP")) return PictureFormat::webp;
    if (b.size() >= 44 && le32(b.data()) == 1 && at(b, 40, " EMF")) return PictureFormat::emf;
    if (at(b, 0, "\xD7\xCD\xC6\x9A") || at(b, 0, std::string_view("\x01\x00\x09\x00", 4)) ||
        at(b, 0, std::string_view("\x02\x00\x09\x00", 4)))
        return PictureFormat::wmf;
    return PictureFormat::unknown;
}

// JPEG, EMF, WMF and unknown data fall to the default and give nothing, though picture_format can
// name the first three.
std::optional<Rgba> decode_with_alpha(std::span<const std::uint8_t> bytes, DecodeLimits limits) {
    switch (picture_format(bytes)) {
        case PictureFormat::png: return decode_png(bytes, limits);
        case PictureFormat::gif: return decode_gif(bytes, limits);
        case PictureFormat::bmp: return decode_bmp(bytes, limits);
        case PictureFormat::tiff: return decode_tiff(bytes, limits);
        case PictureFormat::webp: return decode_webp(bytes, limits);
        default: return std::nullopt;
    }
}

}  // namespace quirewell::layout::contour
