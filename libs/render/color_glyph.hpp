#pragma once
// Colour glyphs (layered COLR paint lists and embedded bitmaps) prepared for drawing, a
// process-wide cache of them keyed by face, glyph and a power-of-two pixel-size bucket, and
// their painting under a glyph transform with a foreground colour and an opacity.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "fonts/color.hpp"
#include "fonts/face.hpp"
#include "render/media.hpp"
#include "render/options.hpp"

typedef struct _cairo cairo_t;

namespace quirewell::render {
struct Affine;
}

namespace quirewell::render::color_glyph {

struct Bitmap {
    PixmapPtr pixmap;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // font units, y down
};
struct Paint {
    std::vector<fonts::color::ColorOp> ops;  // font units, y up
};
using Drawable = std::variant<Bitmap, Paint>;
using DrawablePtr = std::shared_ptr<const Drawable>;

// The glyph's colour form at a size bucket; none without a usable one.
std::optional<Drawable> build(const fonts::FontFace& face, std::uint32_t glyph, std::uint32_t bucket);
// The drawable, through the cache when `cached`.
DrawablePtr drawable(fonts::FaceRef face, std::uint32_t glyph, bool cached, double pixel_size);
// A foreground colour: red, green, blue and alpha, each 0..1.
using Foreground = std::array<float, 4>;
// Paints under `glyph_transform` (font units, y down, to device pixels); colours that take the
// foreground take its red, green and blue and its alpha times their own.
void draw(cairo_t* cr, const Drawable& d, const Affine& glyph_transform, const Foreground& foreground,
          double units_per_em, float opacity);

}  // namespace quirewell::render::color_glyph
