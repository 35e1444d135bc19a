#pragma once
// Raster operations on decoded pictures (straight 8-bit RGBA, as `picture::decode` gives them):
// Gaussian blur, unsharp masking, colour inversion, posterising, exact resizing with
// nearest-neighbour or three-lobe Lanczos sampling, source-over compositing and the removal of
// a background joined to the border. Blurring, sharpening, inversion and resizing also work on
// a raster in its own pixel format (8- or 16-bit samples, grey or colour, with or without
// alpha) and keep that format; on 8-bit RGBA they give the same pixels as on an `Image`. Large pictures are worked on in bands of rows on a few
// threads; results do not depend on the number of threads.
//
//   picture::Image soft = picture::ops::gaussian_blur(img, 3.0f);
//   picture::ops::composite_over(canvas, soft, 10, 10);
#include <cstdint>

#include "picture/picture.hpp"
#include "picture/raster.hpp"

namespace quirewell::picture::ops {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The most threads an operation uses; 0 (the default) takes the processor count, at most 8.
void set_max_threads(unsigned n);

// A w × h raster with every pixel set to `fill`.
Image filled(std::uint32_t w, std::uint32_t h, Rgba fill);

// Gaussian blur of standard deviation `sigma` on every channel, alpha included. The kernel
// reaches ⌈3σ⌉ pixels each way; pixels beyond the border repeat the edge pixel. A sigma that is
// not finite or below 0.01 copies the picture.
Image gaussian_blur(const Image& img, float sigma);
Raster gaussian_blur(const Raster& img, float sigma);

// Unsharp masking: for every channel, alpha included, d = v − (v blurred with `sigma`); where
// |d| > threshold the channel becomes v + d, limited to 0..255, elsewhere it stays v. On a
// raster, d and the threshold are in the sample's own units and the limit is its largest value.
Image unsharp_mask(const Image& img, float sigma, int threshold);
Raster unsharp_mask(const Raster& img, float sigma, int threshold);

// Every colour channel v becomes the largest sample value minus v (255 − v, 65535 − v); alpha
// stays.
void invert(Image& img);
void invert(Raster& img);

// Four levels a colour channel: v becomes (v >> 6) × 85; alpha stays.
void posterize(Image& img);

// Exactly w × h pixels (each at least 1), the aspect ratio ignored. Nearest takes for output
// pixel x the source pixel ⌊(x + ½) · W / w⌋; Lanczos filters each axis with the three-lobe
// kernel, widened by the reduction factor when shrinking.
Image resize_nearest(const Image& img, std::uint32_t w, std::uint32_t h);
Image resize_lanczos(const Image& img, std::uint32_t w, std::uint32_t h);
Raster resize_nearest(const Raster& img, std::uint32_t w, std::uint32_t h);
Raster resize_lanczos(const Raster& img, std::uint32_t w, std::uint32_t h);

// Composites `src` over `dst` with its top-left corner at (x, y), source over with straight
// alpha; what falls outside `dst` is dropped.
void composite_over(Image& dst, const Image& src, std::int64_t x, std::int64_t y);

// Clears the alpha of every pixel joined to the border, through pixels left, right, above or
// below, whose R, G and B each lie within `tolerance` of the top-left pixel's; colours stay.
// Answers how many pixels were cleared.
std::uint64_t clear_background(Image& img, float tolerance);

}  // namespace quirewell::picture::ops
