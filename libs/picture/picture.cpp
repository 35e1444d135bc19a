#include "picture/picture.hpp"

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
    if (at(b, 0, "BM") && b.size() >= 14 + 12) return Format::bmp;
    if (at(b, 0, std::string_view("II*\0", 4)) || at(b, 0, std::string_view("MM\0*", 4))) return Format::tiff;
    if (at(b, 0, "RIFF") && at(b, 8, "WEBP")) return Format::webp;
    if (metafile::is_metafile(b)) return b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 ? Format::emf : Format::wmf;
    return Format::unknown;
}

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
    if (img && (img->w == 0 || img->h == 0 || img->w > lim.max_side || img->h > lim.max_side ||
                img->px.size() != std::size_t(img->w) * img->h * 4))
        return std::nullopt;
    return img;
}

std::optional<JpegCheck> check_jpeg(std::span<const std::uint8_t> b, const Limits& lim) {
    if (format(b) != Format::jpeg) return std::nullopt;
    return detail::jpeg_check(b, lim);
}

}  // namespace quirewell::picture
