#pragma once
// Steps the page renderer shares with the library's other drawing: the clamp of pixmap sides and
// the band driver that paints a rendering's rows on several threads, the background blending over a
// display list already built, and whether a fetched picture has the resolution a drawing needs. Internal to the library.
#include <cstdint>
#include <functional>

#include "layout/display/draw.hpp"
#include "render/media.hpp"
#include "render/options.hpp"

namespace quirewell::render {

// Pixmap sides are kept within 1..16,000: the page callers' clamp, one function for them all.
std::uint32_t clamp_side(double pixels);

// Calls `band(y0, y1)` once for each band of rows [y0, y1) that a rendering of `height` rows
// (clamped to 1..16,000) is painted in with `workers`, the bands together covering every row
// once, on the calling thread and up to `workers` threads of the call's own; returns when all
// are painted, throwing again what a band threw. Cairo has no worker pool of its own; this band
// driver is the rasteriser's workers on this platform.
void paint_in_bands(std::uint32_t height, unsigned workers,
                    const std::function<void(std::uint32_t y0, std::uint32_t y1)>& band);

// The colour under (x, y) of a display list over a page colour (already mapped for dark mode):
// the blending and rounding of `background_at` over a list already built, split out so that the bench can
// check the near-lines list against the whole page's list colour for colour.
Rgb background_of(const layout::display::DrawList& commands, Rgb page, const RenderOptions& options, float x, float y);

// Whether a pixmap fetched for the bytes serves drawing them over drawn_width × drawn_height
// device pixels (an empty one, a failed decoding, serves any size).
bool serves(const PixmapPtr& pixmap, std::span<const std::uint8_t> bytes, std::uint32_t drawn_width,
            std::uint32_t drawn_height);

}  // namespace quirewell::render
