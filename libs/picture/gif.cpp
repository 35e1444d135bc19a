// GIF through giflib: the logical screen, and its first image composed onto a transparent
// screen.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "picture/decoders.hpp"

namespace quirewell::picture::detail {
namespace {

struct GifRead {
    Bytes data;
    std::size_t pos = 0;
};

int read_mem(GifFileType* gif, GifByteType* out, int len) {
    auto* r = static_cast<GifRead*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)), r->data.size() - r->pos);
    std::memcpy(out, r->data.data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

}  // namespace

std::optional<Info> gif_info(Bytes b) {
    if (b.size() < 10) return std::nullopt;
    Info i{Format::gif, std::uint32_t(b[6] | b[7] << 8), std::uint32_t(b[8] | b[9] << 8), false};
    // A graphic control extension with a transparent colour before the first image.
    std::size_t pos = 13;
    if (b.size() > 10 && (b[10] & 0x80)) pos += 3u << ((b[10] & 7) + 1);
    while (pos + 1 < b.size() && b[pos] == 0x21) {
        if (b[pos + 1] == 0xF9 && pos + 4 < b.size() && (b[pos + 3] & 1)) i.alpha = true;
        pos += 2;
        while (pos < b.size() && b[pos] != 0) pos += 1 + std::size_t(b[pos]);
        ++pos;
    }
    if (i.width == 0 || i.height == 0) return std::nullopt;
    return i;
}

std::optional<Image> gif_decode(Bytes data, const Limits& lim) {
    GifRead src{data};
    int err = 0;
    GifFileType* gif = DGifOpen(&src, read_mem, &err);
    if (!gif) return std::nullopt;
    std::optional<Image> result;
    int transparent = -1;
    if (fits(std::uint64_t(std::max(gif->SWidth, 0)), std::uint64_t(std::max(gif->SHeight, 0)), lim)) {
        GifRecordType rec;
        while (DGifGetRecordType(gif, &rec) == GIF_OK && rec != TERMINATE_RECORD_TYPE) {
            if (rec == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
                bool good = true;
                while (ext) {
                    if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
                    if (DGifGetExtensionNext(gif, &ext) != GIF_OK) {
                        good = false;
                        break;
                    }
                }
                if (!good) break;
                continue;
            }
            if (rec != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) break;
            const GifImageDesc& d = gif->Image;
            if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 || d.Left + d.Width > gif->SWidth ||
                d.Top + d.Height > gif->SHeight)
                break;
            const ColorMapObject* cmap = d.ColorMap ? d.ColorMap : gif->SColorMap;
            if (!cmap) break;
            Image img;
            img.w = static_cast<std::uint32_t>(gif->SWidth);
            img.h = static_cast<std::uint32_t>(gif->SHeight);
            img.px.assign(std::size_t(img.w) * img.h * 4, 0);
            std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
            std::vector<int> order;
            order.reserve(static_cast<std::size_t>(d.Height));
            if (d.Interlace) {
                const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = start[pass]; y < d.Height; y += step[pass]) order.push_back(y);
            } else {
                for (int y = 0; y < d.Height; ++y) order.push_back(y);
            }
            bool good = true;
            for (int row : order) {
                if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) {
                    good = false;
                    break;
                }
                std::uint8_t* dst = img.px.data() + (std::size_t(d.Top + row) * img.w + std::size_t(d.Left)) * 4;
                for (int x = 0; x < d.Width; ++x, dst += 4) {
                    const int idx = line[static_cast<std::size_t>(x)];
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

}  // namespace quirewell::picture::detail
