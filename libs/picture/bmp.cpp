// BMP files: the file header in front of a device-independent bitmap, decoded by the metafile
// reader's bitmap decoder; the alpha channel is used when the header declares one.
#include <algorithm>
#include <vector>

#include "metafile/bytes.hpp"
#include "metafile/dib.hpp"
#include "picture/decoders.hpp"

namespace quirewell::picture::detail {
namespace {

using metafile::bytes::le16;
using metafile::bytes::le32;

// Whether the header names an alpha mask (a V3 or later header, or bit fields with one).
bool has_alpha_mask(Bytes dib) {
    if (dib.size() < 40 || le16(&dib[14]) != 32) return false;
    const std::uint32_t size = le32(&dib[0]);
    return size >= 56 && dib.size() >= 56 && le32(&dib[52]) != 0;
}

}  // namespace

std::optional<Info> bmp_info(Bytes b) {
    if (b.size() < 26) return std::nullopt;
    const std::uint32_t size = le32(&b[14]);
    if (size == 12) {  // the OS/2 core header
        return Info{Format::bmp, le16(&b[18]), le16(&b[20]), false};
    }
    if (b.size() < 14 + 16) return std::nullopt;
    const auto w = static_cast<std::int32_t>(le32(&b[18])), h = static_cast<std::int32_t>(le32(&b[22]));
    if (w <= 0 || h == 0) return std::nullopt;
    return Info{Format::bmp, std::uint32_t(w), std::uint32_t(h < 0 ? -std::int64_t(h) : h),
                has_alpha_mask(b.subspan(14))};
}

std::optional<Image> bmp_decode(Bytes b, const Limits& lim) {
    auto i = bmp_info(b);
    if (!i || !fits(i->width, i->height, lim)) return std::nullopt;
    const std::uint32_t bits_at = le32(&b[10]);
    if (bits_at <= 14 || bits_at > b.size()) return std::nullopt;
    const Bytes dib = b.subspan(14, bits_at - 14);
    // Above 8 bits a pixel no colour table is used; writers often leave a count of colours that
    // has no table behind it, so the count is dropped from a copy of the header.
    std::vector<std::uint8_t> header(dib.begin(), dib.end());
    if (header.size() >= 36 && le16(&header[14]) > 8) std::fill(header.begin() + 32, header.begin() + 36, 0);
    auto decoded = metafile::dib::decode_clip(header, b.subspan(bits_at), has_alpha_mask(dib), {}, {0, 0, 1, 1});
    if (!decoded) return std::nullopt;
    auto& img = decoded->first;
    return Image{img.width, img.height, std::move(img.rgba)};
}

}  // namespace quirewell::picture::detail
