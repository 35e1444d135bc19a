// PNG through libpng: header, decoding within the limits, and encoding.
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "picture/decoders.hpp"

namespace quirewell::picture::detail {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct PngRead {
    Bytes data;
    std::size_t pos = 0;
};

void read_mem(png_structp png, png_bytep out, png_size_t len) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (r->data.size() - r->pos < len) png_error(png, "truncated");
    std::memcpy(out, r->data.data() + r->pos, len);
    r->pos += len;
}

void quiet(png_structp, png_const_charp) {}
[[noreturn]] void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

std::optional<Info> png_info(Bytes b) {
    if (b.size() < 33 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    Info i{Format::png, be32(&b[16]), be32(&b[20]), false};
    const std::uint8_t type = b[25];
    i.alpha = type == 4 || type == 6;
    // A transparent colour sits in a tRNS chunk before the first IDAT.
    for (std::size_t pos = 8; !i.alpha && pos + 8 <= b.size();) {
        const std::uint32_t len = be32(&b[pos]);
        if (std::memcmp(&b[pos + 4], "tRNS", 4) == 0) i.alpha = true;
        if (std::memcmp(&b[pos + 4], "IDAT", 4) == 0) break;
        if (len > b.size() - pos - 8) break;
        pos += 12 + std::size_t(len);
    }
    if (i.width == 0 || i.height == 0) return std::nullopt;
    return i;
}

namespace {

// Whether every chunk before the image data fits in the bytes that follow it. libpng allocates
// a chunk's stated length before reading it, so a text chunk claiming gigabytes in a file of a
// few hundred bytes would be allocated only to fail a moment later.
bool chunks_fit(Bytes b) {
    for (std::size_t pos = 8; pos + 8 <= b.size();) {
        const std::uint32_t len = be32(&b[pos]);
        if (std::memcmp(&b[pos + 4], "IDAT", 4) == 0) return true;
        if (len > b.size() - pos - 8 || b.size() - pos - 8 - len < 4) return false;
        pos += 12 + std::size_t(len);
    }
    return true;
}

}  // namespace

std::optional<Image> png_decode(Bytes data, const Limits& lim) {
    if (!chunks_fit(data)) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    PngRead src{data};
    Image out;
    std::vector<png_bytep> rows;
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_user_limits(png, lim.max_side, lim.max_side);
        png_set_chunk_malloc_max(png, 64u << 20);
        png_set_chunk_cache_max(png, 1000);
        png_set_read_fn(png, &src, read_mem);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        if (fits(w, h, lim)) {
            png_set_expand(png);
            png_set_strip_16(png);
            png_set_gray_to_rgb(png);
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            if (png_get_rowbytes(png, info) == std::size_t(w) * 4) {
                out.w = w;
                out.h = h;
                out.px.resize(std::size_t(w) * h * 4);
                rows.resize(h);
                for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.px.data() + std::size_t(y) * w * 4;
                png_read_image(png, rows.data());
                ok = true;
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace quirewell::picture::detail

namespace quirewell::picture {
namespace {

void write_mem(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
void flush_mem(png_structp) {}

struct WriteError {
    std::string text;
};
[[noreturn]] void write_fail(png_structp png, png_const_charp msg) {
    static_cast<WriteError*>(png_get_error_ptr(png))->text = msg ? msg : "error";
    png_longjmp(png, 1);
}

}  // namespace

PngResult encode_png(std::uint32_t w, std::uint32_t h, std::span<const std::uint8_t> rgba) {
    PngResult r;
    if (w == 0 || h == 0 || rgba.size() < std::size_t(w) * h * 4) {
        r.error = "no pixels";
        return r;
    }
    WriteError err;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, write_fail, [](png_structp, png_const_charp) {});
    if (!png) {
        r.error = "out of memory";
        return r;
    }
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(h);
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &r.bytes, write_mem, flush_mem);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (std::uint32_t y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(rgba.data() + std::size_t(y) * w * 4);
        png_write_image(png, rows.data());
        png_write_end(png, info);
    } else {
        r.bytes.clear();
        r.error = info ? err.text : "out of memory";
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return r;
}

}  // namespace quirewell::picture
