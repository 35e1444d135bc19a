// Gaussian blur and unsharp masking: one separable convolution, rows first into a ring of
// blurred rows in single precision, then down the columns, band by band.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <variant>
#include <vector>

#include "picture/ops/bands.hpp"
#include "picture/ops/ops.hpp"

namespace quirewell::picture::ops {
namespace {

// Blurs or sharpens a picture into a new one and leaves the source unchanged. The public functions
// first ask blurs() whether there is work to do, then fix the sample type and channel count as
// template arguments and call blurred or sharpened. Those two differ in the sink they hand to
// convolve, which builds the kernel once and runs the two passes over bands of rows. Values stay
// in floating point through both passes and are rounded once, in the sink. Bands run at the same
// time, so a sink may write nothing but the row it is given.
constexpr float kMinSigma = 0.01f;

// The radius is at least 1, so even the smallest sigma yields three weights. Sigma 1 gives r = 3
// and 7 weights; their raw sum is about 2.506, so the centre weight ends up near 0.399.
std::vector<float> gauss_kernel(float sigma) {
    const int r = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> w(static_cast<std::size_t>(2 * r + 1));
    double sum = 0;
    for (int k = -r; k <= r; ++k) {
        const double v = std::exp(-0.5 * k * k / (double(sigma) * sigma));
        w[static_cast<std::size_t>(k + r)] = static_cast<float>(v);
        sum += v;
    }
    // The tails beyond r are cut off, so dividing by the actual sum is what makes the weights add
    // up to 1 and a flat area keep its level.
    for (float& v : w) v = static_cast<float>(v / sum);
    return w;
}

// A row of W pixels of C samples blurred along itself, C × W floats; `pad` is scratch of
// C × (W + 2r) floats.
template <class T, std::size_t C>
void blur_row(const T* row, std::size_t W, const std::vector<float>& w, float* pad, float* out) {
    const std::size_t r = w.size() / 2, n = C * W;
    // Fills r pixels on either side of the row with its first and last pixel, so the loops below
    // need no border test. W must be at least 1, or n - C + c would point outside the row.
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t c = 0; c < C; ++c) {
            pad[C * i + c] = row[c];
            pad[C * (r + W + i) + c] = row[n - C + c];
        }
    float* mid = pad + C * r;
    for (std::size_t i = 0; i < n; ++i) mid[i] = row[i];
    // The kernel is symmetric: each weight beyond the centre takes the pixels on both sides.
    const float wc = w[r];
    for (std::size_t i = 0; i < n; ++i) out[i] = wc * mid[i];
    // Going weight by weight keeps the inner loop a plain run over adjacent floats. At k = r, left
    // starts exactly at pad[0] and right ends at the last padded sample.
    for (std::size_t k = 1; k <= r; ++k) {
        const float wk = w[r + k];
        const float* left = mid - C * k;
        const float* right = mid + C * k;
        for (std::size_t i = 0; i < n; ++i) out[i] += wk * (left[i] + right[i]);
    }
}

// Runs the blur over W × H pixels of C samples and hands each finished row to
// sink(y, blurred floats).
template <class T, std::size_t C, class Sink>
[[gnu::flatten]] void convolve(const T* px, std::uint32_t W32, std::uint32_t H32, float sigma, Sink&& sink) {
    const std::vector<float> w = gauss_kernel(sigma);
    const std::size_t W = W32, n = C * W, K = w.size();
    const std::int64_t r = static_cast<std::int64_t>(K / 2), H = H32;
    detail::for_bands(H32, std::uint64_t(n) * H32 * K * 2, [&](std::uint32_t y0, std::uint32_t y1) {
        // Each band owns its ring, padding and sums; the bands share only the source and the
        // kernel, both read-only.
        std::vector<float> ring(K * n), pad(C * (W + K)), acc(n);
        // Row j lives in the ring at its distance from the band's first needed row, modulo K.
        // Subtracting y0 - r keeps the index from going negative for rows above the picture. With
        // y0 = 0 and r = 3, rows -3 to 3 take slots 0 to 6, and row 4 then replaces row -3, which
        // is no longer needed.
        auto slot = [&](std::int64_t j) { return ring.data() + std::size_t((j - (y0 - r)) % std::int64_t(K)) * n; };
        auto fill = [&](std::int64_t j) {
            // Only the source row is clamped, not the slot, so each repeated edge row still has
            // its own place in the ring.
            const std::int64_t src = std::clamp<std::int64_t>(j, 0, H - 1);
            blur_row<T, C>(px + std::size_t(src) * n, W, w, pad.data(), slot(j));
        };
        // Loads the first 2r rows of the window; the loop below adds row y + r before using it.
        // Neighbouring bands blur the rows around their seam separately, so the result does not
        // depend on where the bands are cut.
        for (std::int64_t j = std::int64_t(y0) - r; j < std::int64_t(y0) + r; ++j) fill(j);
        for (std::int64_t y = y0; y < y1; ++y) {
            fill(y + r);
            const float* centre = slot(y);
            const float wc = w[std::size_t(r)];
            for (std::size_t i = 0; i < n; ++i) acc[i] = wc * centre[i];
            for (std::int64_t k = 1; k <= r; ++k) {
                const float wk = w[std::size_t(r + k)];
                const float* above = slot(y - k);
                const float* below = slot(y + k);
                for (std::size_t i = 0; i < n; ++i) acc[i] += wk * (above[i] + below[i]);
            }
            // acc is reused for the next row, so the sink has to take what it needs before
            // returning.
            sink(static_cast<std::uint32_t>(y), acc.data());
        }
    });
}

// A NaN sigma fails the first comparison and infinity fails isfinite. Empty pictures must stop
// here, since the edge clamping in convolve and blur_row needs at least one pixel.
bool blurs(float sigma, std::uint32_t w, std::uint32_t h) {
    return sigma >= kMinSigma && std::isfinite(sigma) && w != 0 && h != 0;
}

template <class T, std::size_t C>
std::vector<T> blurred(const std::vector<T>& px, std::uint32_t w, std::uint32_t h, float sigma) {
    std::vector<T> out(px.size());
    const std::size_t n = C * std::size_t(w);
    convolve<T, C>(px.data(), w, h, sigma, [&](std::uint32_t y, const float* acc) {
        T* dst = out.data() + y * n;
        for (std::size_t i = 0; i < n; ++i) dst[i] = detail::round_to<T>(acc[i]);
    });
    return out;
}

template <class T, std::size_t C>
std::vector<T> sharpened(const std::vector<T>& px, std::uint32_t w, std::uint32_t h, float sigma, int threshold) {
    std::vector<T> out(px.size());
    const std::size_t n = C * std::size_t(w);
    convolve<T, C>(px.data(), w, h, sigma, [&](std::uint32_t y, const float* acc) {
        const T* src = px.data() + y * n;
        T* dst = out.data() + y * n;
        for (std::size_t i = 0; i < n; ++i) {
            const int v = src[i];
            // The difference is taken from the rounded blur, so it is a whole number that compares
            // exactly with the threshold.
            const int d = v - static_cast<int>(detail::round_to<T>(acc[i]));
            // With v = 250 and a blur of 230, d is 20 and 270 is limited to 255. For 16-bit
            // samples v + d stays below 131071, well within int.
            const int sharp = std::clamp(v + d, 0, int(detail::kMax<T>));
            dst[i] = static_cast<T>((d > threshold || -d > threshold) ? sharp : v);
        }
    });
    return out;
}

}  // namespace

Image gaussian_blur(const Image& img, float sigma) {
    if (!blurs(sigma, img.w, img.h)) return img;
    return Image{img.w, img.h, blurred<std::uint8_t, 4>(img.px, img.w, img.h, sigma)};
}

Image unsharp_mask(const Image& img, float sigma, int threshold) {
    if (!blurs(sigma, img.w, img.h)) return img;
    return Image{img.w, img.h, sharpened<std::uint8_t, 4>(img.px, img.w, img.h, sigma, threshold)};
}

Raster gaussian_blur(const Raster& img, float sigma) {
    if (!blurs(sigma, img.w, img.h)) return img;
    Raster out{img.w, img.h, img.channels, {}};
    // The alternative held by the variant sets T, and assigning a vector of the same T keeps the
    // sample format of the input.
    std::visit(
        [&](const auto& px) {
            using T = typename std::decay_t<decltype(px)>::value_type;
            detail::with_channels(img.channel_count(),
                                  [&]<std::size_t C>() { out.samples = blurred<T, C>(px, img.w, img.h, sigma); });
        },
        img.samples);
    return out;
}

Raster unsharp_mask(const Raster& img, float sigma, int threshold) {
    if (!blurs(sigma, img.w, img.h)) return img;
    Raster out{img.w, img.h, img.channels, {}};
    std::visit(
        [&](const auto& px) {
            using T = typename std::decay_t<decltype(px)>::value_type;
            detail::with_channels(img.channel_count(), [&]<std::size_t C>() {
                out.samples = sharpened<T, C>(px, img.w, img.h, sigma, threshold);
            });
        },
        img.samples);
    return out;
}

}  // namespace quirewell::picture::ops
