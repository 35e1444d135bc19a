// JPEG through libjpeg-turbo: the frame header, decoding to RGBA (CMYK and YCCK through their
// inverted Adobe form) within the limits, at a reduced scale when asked, and a strict check
// that the whole file decodes.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "picture/decoders.hpp"

namespace quirewell::picture::detail {
namespace {

struct Err {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Err*>(cinfo->err)->jump, 1); }
void on_message(j_common_ptr, int) {}

void use_errors(jpeg_decompress_struct& cinfo, Err& err, void (*message)(j_common_ptr, int)) {
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error;
    err.mgr.emit_message = message;
}

// Called inside the setjmp frame: the decoder over the bytes, its memory within the limits.
void open_decoder(jpeg_decompress_struct& cinfo, Bytes data, const Limits& lim) {
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(lim.max_bytes, 1ull << 40));
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
}

}  // namespace

std::optional<Info> jpeg_info(Bytes b) {
    // Walk the markers to the first start-of-frame.
    std::size_t pos = 2;
    while (pos + 4 <= b.size()) {
        if (b[pos] != 0xFF) return std::nullopt;
        const std::uint8_t m = b[pos + 1];
        if (m == 0xFF) {
            ++pos;
            continue;
        }
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            pos += 2;
            continue;
        }
        const std::size_t len = std::size_t(b[pos + 2]) << 8 | b[pos + 3];
        if (len < 2) return std::nullopt;
        const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            if (pos + 9 > b.size()) return std::nullopt;
            Info i{Format::jpeg, std::uint32_t(b[pos + 7]) << 8 | b[pos + 8],
                   std::uint32_t(b[pos + 5]) << 8 | b[pos + 6], false};
            if (i.width == 0 || i.height == 0) return std::nullopt;
            return i;
        }
        pos += 2 + len;
    }
    return std::nullopt;
}

namespace {

// The picture at 1/denom of its size (denom 1, 2, 4 or 8), or at the scale `lim.fit_pixels`
// asks for when denom is 0.
std::optional<Image> decode_scaled(Bytes data, const Limits& lim, unsigned asked) {
    jpeg_decompress_struct cinfo{};
    Err err{};
    use_errors(cinfo, err, on_message);
    // Everything the jump may skip lives outside the setjmp frame's locals.
    Image out;
    std::vector<std::uint8_t> row;
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        open_decoder(cinfo, data, lim);
        jpeg_save_markers(&cinfo, JPEG_APP0 + 14, 64);
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK &&
            fits(cinfo.image_width, cinfo.image_height, lim, std::uint64_t(cinfo.num_components) * 2)) {
            const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
            cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
            unsigned denom = asked;
            if (denom == 0 && lim.fit_pixels) {
                const std::uint64_t px = std::uint64_t(cinfo.image_width) * cinfo.image_height;
                denom = 1;
                while (denom < 8 && px / (std::uint64_t(denom) * denom) > lim.fit_pixels) denom *= 2;
            }
            if (denom > 1) {
                cinfo.scale_num = 1;
                cinfo.scale_denom = denom;
            }
            jpeg_start_decompress(&cinfo);
            const std::uint32_t w = cinfo.output_width, h = cinfo.output_height;
            if (cinfo.output_components == 4 && w > 0 && h > 0) {
                out.w = w;
                out.h = h;
                out.px.resize(std::size_t(w) * h * 4);
                while (cinfo.output_scanline < h) {
                    JSAMPROW dst = out.px.data() + std::size_t(cinfo.output_scanline) * w * 4;
                    if (jpeg_read_scanlines(&cinfo, &dst, 1) != 1) break;
                }
                if (cmyk) {
                    // Adobe files store CMYK inverted: the channel values are already 255 − ink.
                    for (std::size_t i = 0; i < out.px.size(); i += 4) {
                        const unsigned k = out.px[i + 3];
                        for (int c = 0; c < 3; ++c) out.px[i + c] = static_cast<std::uint8_t>(out.px[i + c] * k / 255);
                        out.px[i + 3] = 255;
                    }
                }
                if (cinfo.output_scanline == h) {
                    jpeg_finish_decompress(&cinfo);
                    ok = true;
                }
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

std::optional<Image> jpeg_decode(Bytes data, const Limits& lim) { return decode_scaled(data, lim, 0); }

std::optional<Image> jpeg_decode_reduced(Bytes data, std::uint32_t divisor, const Limits& lim) {
    // The decoder scales by up to 8 itself; the rest is averaged from its rows.
    const unsigned denom = std::min<std::uint32_t>(divisor, 8);
    auto img = decode_scaled(data, lim, denom);
    if (!img || divisor <= denom) return img;
    Reducer r(img->w, img->h, divisor / denom);
    for (std::uint32_t y = 0; y < img->h; ++y) r.row(img->px.data() + std::size_t(y) * img->w * 4);
    return r.take();
}

std::optional<JpegCheck> jpeg_check(Bytes data, const Limits& lim) {
    jpeg_decompress_struct cinfo{};
    Err err{};
    use_errors(cinfo, err, on_message);
    JpegCheck out;
    std::vector<std::uint8_t> row;
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        open_decoder(cinfo, data, lim);
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK && fits(cinfo.image_width, cinfo.image_height, lim)) {
            out.width = cinfo.image_width;
            out.height = cinfo.image_height;
            out.components = static_cast<std::uint8_t>(cinfo.num_components);
            out.precision = static_cast<std::uint8_t>(cinfo.data_precision);
            // Every entropy-coded block is still read at an eighth of the size; only the
            // inverse transform and the colour conversion shrink.
            cinfo.scale_num = 1;
            cinfo.scale_denom = 8;
            cinfo.dct_method = JDCT_IFAST;
            cinfo.do_fancy_upsampling = FALSE;
            jpeg_start_decompress(&cinfo);
            row.resize(std::size_t(cinfo.output_width) * cinfo.output_components);
            while (cinfo.output_scanline < cinfo.output_height) {
                JSAMPROW dst = row.data();
                if (jpeg_read_scanlines(&cinfo, &dst, 1) != 1) break;
            }
            if (cinfo.output_scanline == cinfo.output_height) {
                jpeg_finish_decompress(&cinfo);
                ok = true;
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace quirewell::picture::detail
