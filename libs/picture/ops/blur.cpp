// Gaussian blur and unsharp masking: one separable convolution, rows first into a ring of
// blurred rows in single precision, then down the columns, band by band.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "picture/ops/bands.hpp"
#include "picture/ops/ops.hpp"

namespace quirewell::picture::ops {
namespace {

constexpr float kMinSigma = 0.01f;

std::vector<float> gauss_kernel(float sigma) {
    const int r = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> w(static_cast<std::size_t>(2 * r + 1));
    double sum = 0;
    for (int k = -r; k <= r; ++k) {
        const double v = std::exp(-0.5 * k * k / (double(sigma) * sigma));
        w[static_cast<std::size_t>(k + r)] = static_cast<float>(v);
        sum += v;
    }
    for (float& v : w) v = static_cast<float>(v / sum);
    return w;
}

// The row `y` blurred along itself, 4 × W floats; `pad` is scratch of 4 × (W + 2r) floats.
void blur_row(const std::uint8_t* row, std::size_t W, const std::vector<float>& w, float* pad, float* out) {
    const std::size_t r = w.size() / 2, n = 4 * W;
    for (std::size_t i = 0; i < r; ++i)
        for (std::size_t c = 0; c < 4; ++c) {
            pad[4 * i + c] = row[c];
            pad[4 * (r + W + i) + c] = row[n - 4 + c];
        }
    float* mid = pad + 4 * r;
    for (std::size_t i = 0; i < n; ++i) mid[i] = row[i];
    // The kernel is symmetric: each weight beyond the centre takes the pixels on both sides.
    const float wc = w[r];
    for (std::size_t i = 0; i < n; ++i) out[i] = wc * mid[i];
    for (std::size_t k = 1; k <= r; ++k) {
        const float wk = w[r + k];
        const float* left = mid - 4 * k;
        const float* right = mid + 4 * k;
        for (std::size_t i = 0; i < n; ++i) out[i] += wk * (left[i] + right[i]);
    }
}

// Runs the blur and hands each finished row to sink(y, blurred floats).
template <class Sink>
void convolve(const Image& img, float sigma, Sink&& sink) {
    const std::vector<float> w = gauss_kernel(sigma);
    const std::size_t W = img.w, n = 4 * W, K = w.size();
    const std::int64_t r = static_cast<std::int64_t>(K / 2), H = img.h;
    detail::for_bands(img.h, std::uint64_t(n) * img.h * K * 2, [&](std::uint32_t y0, std::uint32_t y1) {
        std::vector<float> ring(K * n), pad(4 * (W + K)), acc(n);
        auto slot = [&](std::int64_t j) { return ring.data() + std::size_t((j - (y0 - r)) % std::int64_t(K)) * n; };
        auto fill = [&](std::int64_t j) {
            const std::int64_t src = std::clamp<std::int64_t>(j, 0, H - 1);
            blur_row(img.px.data() + std::size_t(src) * n, W, w, pad.data(), slot(j));
        };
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
            sink(static_cast<std::uint32_t>(y), acc.data());
        }
    });
}

}  // namespace

Image gaussian_blur(const Image& img, float sigma) {
    if (!(sigma >= kMinSigma) || !std::isfinite(sigma) || img.w == 0 || img.h == 0) return img;
    Image out{img.w, img.h, std::vector<std::uint8_t>(img.px.size())};
    const std::size_t n = 4 * std::size_t(img.w);
    convolve(img, sigma, [&](std::uint32_t y, const float* acc) {
        std::uint8_t* dst = out.px.data() + y * n;
        for (std::size_t i = 0; i < n; ++i) dst[i] = detail::round8(acc[i]);
    });
    return out;
}

Image unsharp_mask(const Image& img, float sigma, int threshold) {
    if (!(sigma >= kMinSigma) || !std::isfinite(sigma) || img.w == 0 || img.h == 0) return img;
    Image out{img.w, img.h, std::vector<std::uint8_t>(img.px.size())};
    const std::size_t n = 4 * std::size_t(img.w);
    convolve(img, sigma, [&](std::uint32_t y, const float* acc) {
        const std::uint8_t* src = img.px.data() + y * n;
        std::uint8_t* dst = out.px.data() + y * n;
        for (std::size_t i = 0; i < n; ++i) {
            const int v = src[i];
            const int d = v - static_cast<int>(detail::round8(acc[i]));
            const int sharp = std::clamp(v + d, 0, 255);
            dst[i] = static_cast<std::uint8_t>((d > threshold || -d > threshold) ? sharp : v);
        }
    });
    return out;
}

}  // namespace quirewell::picture::ops
