// Pictures in their own pixel format: decoding, and conversion to 8-bit RGBA.
#include "picture/raster.hpp"

#include <utility>

#include "picture/decoders.hpp"

namespace quirewell::picture {
namespace {

// Shift is the number of low bits dropped: 0 for 8-bit samples, 8 for 16-bit ones, so 0x12FF
// becomes 0x12, cut rather than rounded. `s` must hold w × h × channels samples.
template <class T, int Shift>
Image widen(std::uint32_t w, std::uint32_t h, unsigned channels, const std::vector<T>& s) {
    // Widened before multiplying, as a 32-bit product would wrap for large sides.
    Image out{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    const bool grey = channels <= 2, alpha = channels == 2 || channels == 4;
    const T* in = s.data();
    std::uint8_t* o = out.px.data();
    for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i, in += channels, o += 4) {
        o[0] = static_cast<std::uint8_t>(in[0] >> Shift);
        // With grey input, in[1] is the alpha or already the next pixel, so sample 0 is repeated.
        o[1] = static_cast<std::uint8_t>(in[grey ? 0 : 1] >> Shift);
        o[2] = static_cast<std::uint8_t>(in[grey ? 0 : 2] >> Shift);
        o[3] = alpha ? static_cast<std::uint8_t>(in[channels - 1] >> Shift) : std::uint8_t{255};
    }
    return out;
}

}  // namespace

Raster from_rgba8(Image img) {
    Raster r{img.w, img.h, Channels::rgba, {}};
    // The vector's element type selects the 8-bit alternative, which makes depth() report 8.
    r.samples = std::move(img.px);
    return r;
}

Image to_rgba8(Raster r) {
    if (auto* s8 = std::get_if<0>(&r.samples)) {
        // Already the output layout, so the buffer is handed over without a pass over the pixels.
        if (r.channels == Channels::rgba) return Image{r.w, r.h, std::move(*s8)};
        return widen<std::uint8_t, 0>(r.w, r.h, r.channel_count(), *s8);
    }
    return widen<std::uint16_t, 8>(r.w, r.h, r.channel_count(), std::get<1>(r.samples));
}

std::optional<Raster> decode_raster(std::span<const std::uint8_t> b, const Limits& lim) {
    if (format(b) == Format::png) {
        auto r = detail::png_decode_raster(b, lim);
        // A side equal to max_side still passes.
        if (r && (r->w == 0 || r->h == 0 || r->w > lim.max_side || r->h > lim.max_side)) return std::nullopt;
        return r;
    }
    auto img = decode(b, lim);
    if (!img) return std::nullopt;
    return from_rgba8(std::move(*img));
}

}  // namespace quirewell::picture
