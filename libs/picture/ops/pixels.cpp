// Operations pixel by pixel: plain rasters, inversion, posterising, source-over compositing and
// the flood fill that clears a background joined to the border.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "picture/ops/bands.hpp"
#include "picture/ops/ops.hpp"

namespace quirewell::picture::ops {

// Changes pixels without resampling: fills, inverts, posterises, composites and clears a
// background. The thread limit stored here is read by for_bands at the start of each banded
// operation, so it applies to calls made afterwards; in these functions compositing alone is
// banded, and the rest run on the calling thread. Inversion and posterising of an Image go through
// each_word with masks from le_word, while a Raster is handled sample by sample. Apart from
// filled, the operations modify the picture they are given.
void set_max_threads(unsigned n) { detail::max_threads.store(n, std::memory_order_relaxed); }

Image filled(std::uint32_t w, std::uint32_t h, Rgba fill) {
    Image out{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    const std::uint8_t px[4] = {fill.r, fill.g, fill.b, fill.a};
    for (std::size_t i = 0; i < out.px.size(); ++i) out.px[i] = px[i & 3];
    return out;
}

namespace {

// Calls f on every pixel as one 32-bit word (R in the low byte, alpha in the high one), in a
// loop the compiler can vectorise.
template <class F>
void each_word(Image& img, F&& f) {
    std::uint8_t* p = img.px.data();
    // Counts whole pixels, so the loop does not read past the end of the buffer.
    const std::size_t n = img.px.size() / 4;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t v;
        // memcpy avoids the alignment and aliasing trouble of casting the byte pointer to a word
        // pointer.
        std::memcpy(&v, p + 4 * i, 4);
        v = f(v);
        std::memcpy(p + 4 * i, &v, 4);
    }
}

// Builds the word through memory in the same way as each_word reads it, so the masks line up with
// R, G, B and alpha whatever the byte order of the machine.
std::uint32_t le_word(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint8_t bytes[4] = {r, g, b, a};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

}  // namespace

void invert(Image& img) {
    const std::uint32_t colours = le_word(255, 255, 255, 0);
    // For a byte, v ^ 255 equals 255 - v, and the zero in the alpha byte leaves alpha as it was.
    each_word(img, [colours](std::uint32_t v) { return v ^ colours; });
}

void invert(Raster& img) {
    // Alpha is taken to be the last sample of a pixel: with two channels and alpha, C is 2 and
    // only sample 0 is inverted.
    const std::size_t C = img.channel_count(), colours = img.has_alpha() ? C - 1 : C;
    std::visit(
        [&](auto& px) {
            using T = typename std::decay_t<decltype(px)>::value_type;
            for (std::size_t i = 0; i < px.size(); i += C)
                for (std::size_t c = 0; c < colours; ++c) px[i + c] = static_cast<T>(detail::kMax<T> - px[i + c]);
        },
        img.samples);
}

void posterize(Image& img) {
    // (v >> 6) × 85 for each colour byte at once: the two top bits of every byte, times 85,
    // stay within their byte (3 × 85 = 255).
    const std::uint32_t colours = le_word(255, 255, 255, 0), low2 = le_word(3, 3, 3, 0);
    // The shift also drags bits of the neighbouring byte into each byte, and low2 removes them. A
    // value of 200 gives 3 and then 255; 100 gives 1 and then 85.
    each_word(img, [=](std::uint32_t v) { return ((v >> 6) & low2) * 85 | (v & ~colours); });
}

void composite_over(Image& dst, const Image& src, std::int64_t x, std::int64_t y) {
    // Clips the source rectangle to dst. For x = -3, a source 10 wide and a dst 5 wide, x0 is 0
    // and x1 is 5, and reading starts at source column 3.
    const std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(x + src.w, dst.w), y1 = std::min<std::int64_t>(y + src.h, dst.h);
    // Must come before the conversions to unsigned, where a negative width would turn into a huge
    // one.
    if (x0 >= x1 || y0 >= y1) return;
    const std::size_t span = std::size_t(x1 - x0);
    const auto rows = static_cast<std::uint32_t>(y1 - y0);
    detail::for_bands(rows, std::uint64_t(span) * rows * 8, [&](std::uint32_t r0, std::uint32_t r1) {
        for (std::uint32_t r = r0; r < r1; ++r) {
            const std::int64_t dy = y0 + r;
            const std::uint8_t* a = src.px.data() + (std::size_t(dy - y) * src.w + std::size_t(x0 - x)) * 4;
            std::uint8_t* b = dst.px.data() + (std::size_t(dy) * dst.w + std::size_t(x0)) * 4;
            for (std::size_t i = 0; i < span; ++i, a += 4, b += 4) {
                // Skipping transparent source pixels also keeps out above zero below, so the
                // division is defined even where dst is fully transparent.
                if (a[3] == 0) continue;
                if (a[3] == 255) {
                    std::copy_n(a, 4, b);
                    continue;
                }
                const float aa = a[3] / 255.0f, ab = b[3] / 255.0f;
                // Source 200 at alpha 128 over an opaque 100 gives out = 1 and keep of about
                // 0.498, so v is about 150.2. The casts below drop the fraction and store 150.
                const float out = ab + aa - ab * aa;
                const float keep = ab * (1 - aa);
                for (std::size_t c = 0; c < 3; ++c) {
                    const float v = (a[c] / 255.0f * aa + b[c] / 255.0f * keep) / out * 255.0f;
                    b[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
                }
                b[3] = static_cast<std::uint8_t>(std::clamp(out * 255.0f, 0.0f, 255.0f));
            }
        }
    });
}

std::uint64_t clear_background(Image& img, float tolerance) {
    const std::uint32_t W = img.w, H = img.h;
    if (W == 0 || H == 0) return 0;
    std::uint8_t* px = img.px.data();
    const float key[3] = {float(px[0]), float(px[1]), float(px[2])};
    auto matches = [&](const std::uint8_t* p) {
        float d = 0;
        // The distance is the largest of the three channel differences. With a negative or NaN
        // tolerance nothing matches, not even the top-left pixel itself.
        for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::fabs(float(p[c]) - key[c]));
        return d <= tolerance;
    };
    std::vector<std::uint8_t> visited(std::size_t(W) * H);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> work;
    work.reserve(2 * (std::size_t(W) + H));
    // The whole border is seeded, so areas of the key colour that touch any edge are cleared even
    // if they are not joined to the top-left pixel. Corners are pushed twice, and visited drops
    // the repeats.
    for (std::uint32_t x = 0; x < W; ++x) {
        work.emplace_back(x, 0);
        work.emplace_back(x, H - 1);
    }
    for (std::uint32_t y = 0; y < H; ++y) {
        work.emplace_back(0, y);
        work.emplace_back(W - 1, y);
    }
    std::uint64_t cleared = 0;
    while (!work.empty()) {
        const auto [x, y] = work.back();
        work.pop_back();
        const std::size_t at = std::size_t(y) * W + x;
        if (visited[at]) continue;
        // Marked before the colour test, so pixels that do not match are also examined just once.
        visited[at] = 1;
        std::uint8_t* p = px + at * 4;
        if (!matches(p)) continue;
        p[3] = 0;
        // Counts matching pixels, including those whose alpha was already 0.
        ++cleared;
        // The bounds tests come before the unsigned subtraction, which would wrap at 0.
        if (x > 0) work.emplace_back(x - 1, y);
        if (x + 1 < W) work.emplace_back(x + 1, y);
        if (y > 0) work.emplace_back(x, y - 1);
        if (y + 1 < H) work.emplace_back(x, y + 1);
    }
    return cleared;
}

}  // namespace quirewell::picture::ops
