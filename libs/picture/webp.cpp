// WebP through libwebp: the bitstream features, and the image (the first frame of an animation,
// placed on a transparent canvas) within the limits.
#include <algorithm>
#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "picture/decoders.hpp"

namespace quirewell::picture::detail {

// Reads WebP sizes and pixels from memory, taking still pictures and animations by different
// routes. A still is decoded straight into the returned image's own buffer, at full size or scaled
// down by the decoder. For an animation, the demuxer finds the first frame, which is copied onto a
// canvas-sized image; the reduced decoder reuses that whole result and shrinks it row by row.
// Dimensions are checked against the limits before pixel memory is allocated.
std::optional<Info> webp_info(Bytes b) {
    WebPBitstreamFeatures f;
    if (WebPGetFeatures(b.data(), b.size(), &f) != VP8_STATUS_OK || f.width <= 0 || f.height <= 0) return std::nullopt;
    return Info{Format::webp, std::uint32_t(f.width), std::uint32_t(f.height), f.has_alpha != 0};
}

std::optional<Image> webp_decode(Bytes data, const Limits& lim) {
    WebPBitstreamFeatures f;
    if (WebPGetFeatures(data.data(), data.size(), &f) != VP8_STATUS_OK) return std::nullopt;
    if (!f.has_animation) {
        // Negative sizes are raised to 0 before the unsigned cast, which would otherwise make them
        // enormous.
        if (!fits(std::uint64_t(std::max(f.width, 0)), std::uint64_t(std::max(f.height, 0)), lim)) return std::nullopt;
        Image img{std::uint32_t(f.width), std::uint32_t(f.height), {}};
        img.px.resize(std::size_t(img.w) * img.h * 4);
        if (!WebPDecodeRGBAInto(data.data(), data.size(), img.px.data(), img.px.size(), static_cast<int>(img.w * 4)))
            return std::nullopt;
        return img;
    }
    // The demuxer refers to these bytes without copying them, so they must stay in place until
    // WebPDemuxDelete.
    WebPData wd{data.data(), data.size()};
    WebPDemuxer* demux = WebPDemux(&wd);
    if (!demux) return std::nullopt;
    std::optional<Image> result;
    const std::uint32_t cw = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH),
                        ch = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    WebPIterator it;
    // Frame numbers start at 1; 0 would ask for the last frame. The iterator is filled only when
    // this call succeeds, so it is released only inside this branch.
    if (fits(cw, ch, lim, 4) && WebPDemuxGetFrame(demux, 1, &it)) {
        int fw = 0, fh = 0;
        // The frame comes back at its own size, which may be smaller than the canvas, in memory
        // that must go back through WebPFree.
        std::uint8_t* frame = WebPDecodeRGBA(it.fragment.bytes, it.fragment.size, &fw, &fh);
        if (frame && fw > 0 && fh > 0 && it.x_offset >= 0 && it.y_offset >= 0) {
            Image img{cw, ch, {}};
            img.px.assign(std::size_t(cw) * ch * 4, 0);
            const std::uint32_t x0 = std::uint32_t(it.x_offset), y0 = std::uint32_t(it.y_offset);
            for (std::uint32_t y = 0; y < std::uint32_t(fh) && y0 + y < ch; ++y) {
                // Clips the row at the right edge: on a canvas 100 wide, a frame 20 wide at offset
                // 90 copies 10 pixels. Source rows step by the frame width, destination rows by
                // the canvas width.
                const std::uint32_t n = x0 < cw ? std::min<std::uint32_t>(std::uint32_t(fw), cw - x0) : 0;
                std::memcpy(&img.px[(std::size_t(y0 + y) * cw + x0) * 4], frame + std::size_t(y) * fw * 4,
                            std::size_t(n) * 4);
            }
            result = std::move(img);
        }
        WebPFree(frame);
        WebPDemuxReleaseIterator(&it);
    }
    WebPDemuxDelete(demux);
    return result;
}

std::optional<Image> webp_decode_reduced(Bytes data, std::uint32_t divisor, const Limits& lim) {
    WebPDecoderConfig config;
    // Initialising clears the whole configuration, so it has to come before the features are read
    // into it.
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data.data(), data.size(), &config.input) != VP8_STATUS_OK)
        return std::nullopt;
    const WebPBitstreamFeatures& f = config.input;
    if (f.has_animation) {
        // The first frame is placed on the canvas whole first.
        auto whole = webp_decode(data, lim);
        if (!whole) return std::nullopt;
        Reducer r(whole->w, whole->h, divisor);
        for (std::uint32_t y = 0; y < whole->h; ++y) r.row(whole->px.data() + std::size_t(y) * whole->w * 4);
        return r.take();
    }
    // The full-size picture must be one the whole decoding would take, though it is never held:
    // the decoder scales its rows as it makes them.
    if (!fits(std::uint64_t(std::max(f.width, 0)), std::uint64_t(std::max(f.height, 0)), lim)) return std::nullopt;
    // Rounds up, so a partial last block still gets a pixel: 1000 by 3 gives 1002 / 3 = 334. The
    // sum is made in 64 bits so it cannot wrap, and the divisor must not be 0.
    Image img{std::uint32_t((std::uint64_t(f.width) + divisor - 1) / divisor),
              std::uint32_t((std::uint64_t(f.height) + divisor - 1) / divisor),
              {}};
    img.px.resize(std::size_t(img.w) * img.h * 4);
    config.options.use_scaling = 1;
    config.options.scaled_width = int(img.w);
    config.options.scaled_height = int(img.h);
    config.output.colorspace = MODE_RGBA;
    // The decoder writes directly into img.px, so that vector must not be resized before
    // WebPDecode returns. Marking the memory external also makes WebPFreeDecBuffer leave it alone.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = img.px.data();
    config.output.u.RGBA.stride = int(img.w * 4);
    config.output.u.RGBA.size = img.px.size();
    const bool ok = WebPDecode(data.data(), data.size(), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    if (!ok) return std::nullopt;
    return img;
}

}  // namespace quirewell::picture::detail
