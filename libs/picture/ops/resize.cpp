// Exact resizing: nearest-neighbour sampling, and the three-lobe Lanczos filter applied down
// the columns first (whole rows at a time) and then along each row.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <type_traits>
#include <variant>
#include <vector>

#include "picture/ops/bands.hpp"
#include "picture/ops/ops.hpp"

namespace quirewell::picture::ops {
namespace {

// Resamples a picture to an exact size, either by copying the nearest source pixel or by weighing
// neighbours with a Lanczos kernel. For Lanczos, lanczos_taps works out beforehand which source
// samples feed each output coordinate and with what weights, once per axis. lanczos_samples then
// builds each output row on its own: a weighted sum of source rows at full source width, followed
// by weighted sums along that row. Because an output row depends only on the source and the two
// tables, bands can run at the same time without sharing intermediate rows. The public functions
// raise a zero target size to 1 and deal with empty sources before any Lanczos table is built.
constexpr double kLobes = 3;

double sinc(double x) {
    // The limit at 0 is 1; computing it directly would give 0 / 0.
    if (x == 0) return 1;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

// Zero from three lobes outward, which is why lanczos_taps needs to look no further than its
// support.
double lanczos(double x) { return (x > -kLobes && x < kLobes) ? sinc(x) * sinc(x / kLobes) : 0; }

// For every output coordinate of an axis going from `in` to `out` samples: the first source
// sample and the normalised weights of the samples from there on.
struct Taps {
    std::vector<std::uint32_t> first;
    // Samples in use for the coordinate; near the borders this can be less than stride, and the
    // remaining weights stay 0.
    std::vector<std::uint32_t> count;
    std::vector<float> weights;  // `stride` a coordinate
    // Fixed room per coordinate: the weights of coordinate i start at i * stride, whatever its
    // count.
    std::size_t stride = 0;
};

// Needs in and out of at least 1. Going from 8 to 4 samples, scale and widen are 2, support is 6
// and stride 13; going from 4 to 8, scale is 0.5 but widen stays 1, so support is 3 and stride 7.
Taps lanczos_taps(std::uint32_t in, std::uint32_t out) {
    const double scale = double(in) / out;
    const double widen = std::max(scale, 1.0);
    const double support = kLobes * widen;
    Taps t;
    t.stride = static_cast<std::size_t>(std::ceil(support)) * 2 + 1;
    t.first.resize(out);
    t.count.resize(out);
    t.weights.assign(std::size_t(out) * t.stride, 0.0f);
    std::vector<double> w(t.stride);
    for (std::uint32_t i = 0; i < out; ++i) {
        // Source sample j has its centre at j + 0.5. From 8 to 4, output 0 is centred at 1.0,
        // midway between samples 0 and 1, and these get equal weights at -0.25 and 0.25.
        const double centre = (i + 0.5) * scale;
        // lo is the first sample in reach and hi is one past the last, both cut to the source. For
        // output 0 of 8 to 4 that is 0 and 7, so seven samples count.
        const auto lo = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support + 0.5)));
        const auto hi = static_cast<std::int64_t>(std::min(double(in), std::floor(centre + support + 0.5)));
        // At least one sample is kept, and no more than the room reserved for a coordinate.
        const std::size_t n = std::min<std::size_t>(std::size_t(std::max<std::int64_t>(hi - lo, 1)), t.stride);
        double sum = 0;
        for (std::size_t k = 0; k < n; ++k) {
            w[k] = lanczos((double(lo) + double(k) - centre + 0.5) / widen);
            sum += w[k];
        }
        t.first[i] = static_cast<std::uint32_t>(std::min<std::int64_t>(lo, in - 1));
        t.count[i] = static_cast<std::uint32_t>(n);
        // Dividing by the sum makes up for samples cut off at a border, so edges do not darken.
        // Should the sum be 0, the first sample takes the full weight.
        for (std::size_t k = 0; k < n; ++k)
            t.weights[i * t.stride + k] = static_cast<float>(sum != 0 ? w[k] / sum : (k == 0 ? 1 : 0));
    }
    return t;
}

// Nearest-neighbour sampling of W × H pixels of C samples to w × h.
template <class T, std::size_t C>
std::vector<T> nearest_samples(const std::vector<T>& px, std::uint32_t W, std::uint32_t H, std::uint32_t w,
                               std::uint32_t h) {
    std::vector<T> out(std::size_t(w) * h * C);
    // An empty source gives zero samples; going on would wrap W - 1 or H - 1.
    if (W == 0 || H == 0) return out;
    std::vector<std::uint32_t> xs(w);
    // Worked out once for all rows. From 8 to 4 pixels the columns are 1, 3, 5 and 7; from 2 to 4
    // they are 0, 0, 1 and 1. The minimum keeps the index inside the row if the floating-point
    // result reaches W.
    for (std::uint32_t x = 0; x < w; ++x) xs[x] = std::min(W - 1, static_cast<std::uint32_t>((x + 0.5) * W / w));
    detail::for_bands(h, std::uint64_t(w) * h, [&](std::uint32_t y0, std::uint32_t y1) {
        for (std::uint32_t y = y0; y < y1; ++y) {
            const std::uint32_t sy = std::min(H - 1, static_cast<std::uint32_t>((y + 0.5) * H / h));
            const T* src = px.data() + std::size_t(sy) * W * C;
            T* dst = out.data() + std::size_t(y) * w * C;
            for (std::uint32_t x = 0; x < w; ++x)
                std::copy_n(src + std::size_t(xs[x]) * C, C, dst + std::size_t(x) * C);
        }
    });
    return out;
}

// Lanczos resampling of W × H pixels of C samples to w × h (a different size), down the
// columns and then along the rows.
template <class T, std::size_t C>
std::vector<T> lanczos_samples(const std::vector<T>& px, std::uint32_t W, std::uint32_t H, std::uint32_t w,
                               std::uint32_t h) {
    const Taps down = lanczos_taps(H, h), across = lanczos_taps(W, w);
    // An axis that keeps its size skips its pass, so its samples go through unfiltered.
    const bool same_rows = h == H, same_cols = w == W;
    const std::size_t n_in = std::size_t(W) * C, n_out = std::size_t(w) * C;
    std::vector<T> out(std::size_t(h) * n_out);
    // An upper estimate, as stride can exceed the samples really used; for_bands takes it to
    // choose the number of threads.
    const std::uint64_t work = std::uint64_t(h) * (n_in * down.stride + n_out * across.stride);
    detail::for_bands(h, work, [&](std::uint32_t y0, std::uint32_t y1) {
        std::vector<float> col(n_in);
        for (std::uint32_t y = y0; y < y1; ++y) {
            // Down the columns: one source row after another added into the row of sums.
            if (same_rows) {
                const T* src = px.data() + std::size_t(y) * n_in;
                for (std::size_t i = 0; i < n_in; ++i) col[i] = src[i];
            } else {
                // col gathers sums and is reused by each row of the band, so it has to start from
                // zero.
                std::fill(col.begin(), col.end(), 0.0f);
                const float* wy = down.weights.data() + std::size_t(y) * down.stride;
                for (std::uint32_t k = 0; k < down.count[y]; ++k) {
                    const float wk = wy[k];
                    const T* src = px.data() + std::size_t(down.first[y] + k) * n_in;
                    // The sums are left unrounded and unlimited. Lanczos has negative weights, so
                    // a value may fall below 0 or exceed the largest sample here and still be
                    // balanced by the pass along the row.
                    for (std::size_t i = 0; i < n_in; ++i) col[i] += wk * static_cast<float>(src[i]);
                }
            }
            T* dst = out.data() + std::size_t(y) * n_out;
            if (same_cols) {
                // With equal widths n_out equals n_in, so the column sums are already the finished
                // row.
                for (std::size_t i = 0; i < n_out; ++i) dst[i] = detail::round_to<T>(col[i]);
                continue;
            }
            // Along the row.
            for (std::uint32_t x = 0; x < w; ++x) {
                const float* wx = across.weights.data() + std::size_t(x) * across.stride;
                const float* src = col.data() + std::size_t(across.first[x]) * C;
                // Four sums are enough because with_channels passes at most 4 as C.
                float s[4] = {0, 0, 0, 0};
                for (std::uint32_t k = 0; k < across.count[x]; ++k)
                    for (std::size_t c = 0; c < C; ++c) s[c] += wx[k] * src[C * k + c];
                // The only rounding of a sample after both passes; an 8-bit overshoot of 262.3
                // becomes 255 and -4 becomes 0.
                for (std::size_t c = 0; c < C; ++c) dst[C * std::size_t(x) + c] = detail::round_to<T>(s[c]);
            }
        }
    });
    return out;
}

}  // namespace

Image resize_nearest(const Image& img, std::uint32_t w, std::uint32_t h) {
    // A zero size would otherwise become a divisor in the coordinate mapping.
    w = std::max(w, 1u);
    h = std::max(h, 1u);
    return Image{w, h, nearest_samples<std::uint8_t, 4>(img.px, img.w, img.h, w, h)};
}

Image resize_lanczos(const Image& img, std::uint32_t w, std::uint32_t h) {
    w = std::max(w, 1u);
    h = std::max(h, 1u);
    // Transparent black, returned before lanczos_taps could see an axis without samples.
    if (img.w == 0 || img.h == 0) return Image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    // An unchanged size returns an exact copy, so lanczos_samples always has at least one axis to
    // filter.
    if (w == img.w && h == img.h) return img;
    return Image{w, h, lanczos_samples<std::uint8_t, 4>(img.px, img.w, img.h, w, h)};
}

Raster resize_nearest(const Raster& img, std::uint32_t w, std::uint32_t h) {
    w = std::max(w, 1u);
    h = std::max(h, 1u);
    Raster out{w, h, img.channels, {}};
    std::visit(
        [&](const auto& px) {
            using T = typename std::decay_t<decltype(px)>::value_type;
            // The channel count becomes the constant C, so the sampler is compiled separately for
            // each pairing of sample type and channel count.
            detail::with_channels(img.channel_count(), [&]<std::size_t C>() {
                out.samples = nearest_samples<T, C>(px, img.w, img.h, w, h);
            });
        },
        img.samples);
    return out;
}

Raster resize_lanczos(const Raster& img, std::uint32_t w, std::uint32_t h) {
    w = std::max(w, 1u);
    h = std::max(h, 1u);
    if (w == img.w && h == img.h && img.w != 0 && img.h != 0) return img;
    // The channel layout is carried over; the samples are filled in below with the same type as
    // the source, as zeros if the source is empty.
    Raster out{w, h, img.channels, {}};
    std::visit(
        [&](const auto& px) {
            using T = typename std::decay_t<decltype(px)>::value_type;
            if (img.w == 0 || img.h == 0)
                out.samples = std::vector<T>(std::size_t(w) * h * img.channel_count());
            else
                detail::with_channels(img.channel_count(), [&]<std::size_t C>() {
                    out.samples = lanczos_samples<T, C>(px, img.w, img.h, w, h);
                });
        },
        img.samples);
    return out;
}

}  // namespace quirewell::picture::ops
