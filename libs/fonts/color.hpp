#pragma once
// Colour glyphs for the renderer: a COLR glyph as a flat list of paint operations (transforms,
// clips, layers, fills with solid colours or gradients) in the font's y-up design units, or a
// bitmap from the face's strikes (sbix, CBDT) placed in font units with y pointing down.
//
//   if (face->has_color_glyphs())
//       if (auto d = face->color_glyph(glyph, pixels_per_em)) {
//           if (auto* p = std::get_if<color::ColorForm::Painted>(&d->form)) draw_ops(p->ops);
//           else if (auto* png = std::get_if<color::ColorForm::Png>(&d->form)) draw_png(*png);
//           else draw_bgra(std::get<color::ColorForm::Bgra>(d->form));   // taken as premultiplied
//       }
//
// Scale both by size / units_per_em; flip the op list's y axis when drawing. Any thread.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "fonts/face.hpp"
#include "fonts/path.hpp"

namespace quirewell::fonts::color {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;  // straight alpha
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
// The text colour, its alpha multiplied by `alpha`.
struct Foreground {
    float alpha = 1;
    friend bool operator==(const Foreground&, const Foreground&) = default;
};
using GlyphColor = std::variant<Rgba, Foreground>;

struct Stop {
    float offset = 0;
    GlyphColor color;
    friend bool operator==(const Stop&, const Stop&) = default;
};

struct Solid {
    GlyphColor color;
    friend bool operator==(const Solid&, const Solid&) = default;
};
struct Linear {
    std::vector<Stop> stops;
    PathPoint p0, p1;
    uint8_t extend = 0;  // 0 pad, 1 repeat, 2 reflect
    friend bool operator==(const Linear&, const Linear&) = default;
};
struct Radial {
    std::vector<Stop> stops;
    PathPoint c0, c1;
    float r0 = 0, r1 = 0;
    uint8_t extend = 0;
    friend bool operator==(const Radial&, const Radial&) = default;
};
struct Sweep {
    std::vector<Stop> stops;
    PathPoint center;
    float start_angle = 0, end_angle = 0;  // degrees
    uint8_t extend = 0;
    friend bool operator==(const Sweep&, const Sweep&) = default;
};
using Brush = std::variant<Solid, Linear, Radial, Sweep>;

struct PushTransform {
    double xx, yx, xy, yy, dx, dy;  // (x, y) → (xx·x + xy·y + dx, yx·x + yy·y + dy)
    friend bool operator==(const PushTransform&, const PushTransform&) = default;
};
struct PopTransform {
    friend bool operator==(const PopTransform&, const PopTransform&) = default;
};
struct PushClip {
    GlyphPath path;
    friend bool operator==(const PushClip&, const PushClip&) = default;
};
struct PopClip {
    friend bool operator==(const PopClip&, const PopClip&) = default;
};
struct PushLayer {
    uint8_t mode = 3;  // COLR composite mode (0 clear … 3 source over … 27 HSL luminosity)
    friend bool operator==(const PushLayer&, const PushLayer&) = default;
};
struct PopLayer {
    friend bool operator==(const PopLayer&, const PopLayer&) = default;
};
struct Fill {
    Brush brush;
    friend bool operator==(const Fill&, const Fill&) = default;
};
using ColorOp = std::variant<PushTransform, PopTransform, PushClip, PopClip, PushLayer, PopLayer, Fill>;

// A colour line stop as the font gives it.
struct FontStop {
    float offset;
    uint16_t palette_index;
    float alpha;
};

// A brush as the font reader gives it: colours as palette indexes and alphas, points and radii
// as 32-bit floats in design units.
struct FontSolid {
    uint16_t palette_index = 0;
    float alpha = 1;
};
struct FontLinear {
    std::vector<FontStop> stops;
    uint8_t extend = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
struct FontRadial {
    std::vector<FontStop> stops;
    uint8_t extend = 0;
    float x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
};
struct FontSweep {
    std::vector<FontStop> stops;
    uint8_t extend = 0;
    float cx = 0, cy = 0, start_angle = 0, end_angle = 0;  // degrees
};
using FontBrush = std::variant<FontSolid, FontLinear, FontRadial, FontSweep>;

// Records the paint calls of one glyph's COLR painting.
class Recorder {
public:
    Recorder(std::vector<Rgba> colors, std::function<GlyphPath(uint32_t)> outlines);

    void push_transform(float xx, float yx, float xy, float yy, float dx, float dy);
    void pop_transform();
    void push_clip_glyph(uint32_t glyph);
    void push_clip_box(float x_min, float y_min, float x_max, float y_max);
    void pop_clip();
    void fill(const FontBrush& brush);
    void fill_glyph(uint32_t glyph, const std::optional<std::array<float, 6>>& transform, const FontBrush& brush);
    void push_layer(uint8_t mode);
    void pop_layer();
    // Closes the innermost layer; the composite mode is the one its push gave.
    void pop_layer_with_mode(uint8_t mode);

    std::vector<Stop> stops(const std::vector<FontStop>& font_stops) const;
    // The recorded list, or nothing when the limit overflowed or pushes and pops do not nest.
    std::optional<std::vector<ColorOp>> finish() &&;

    std::vector<ColorOp> ops;                    // in call order
    std::vector<Rgba> palette;                   // the face's first CPAL palette
    std::function<GlyphPath(uint32_t)> outline;  // font units, y pointing down
    bool overflow = false;                       // the operation limit refused an operation

private:
    static constexpr size_t kMaxOps = 20000;
    bool room();
    GlyphColor color(uint16_t palette_index, float alpha) const;
};

enum class BitmapKind { Png, Bgra, Mask };

// A bitmap glyph from a strike as the font reader gives it.
struct BitmapRecord {
    BitmapKind kind = BitmapKind::Png;
    std::vector<uint8_t> data;
    double ppem_x = 0, ppem_y = 0;
    uint32_t width = 0, height = 0;
    double outer_x = 0, outer_y = 0;  // font units
    double inner_x = 0, inner_y = 0;  // strike pixels
    bool bottom_left_origin = false;  // sbix: true; CBDT: false
};

// The image of a placed bitmap: `Png`, the bytes of a PNG file as the font stores them; `Bgra`,
// raw pixels, four bytes a pixel in blue, green, red, alpha order (taken as premultiplied).
struct BitmapImage {
    BitmapKind kind = BitmapKind::Png;  // Png or Bgra
    std::vector<uint8_t> bytes;
    friend bool operator==(const BitmapImage&, const BitmapImage&) = default;
};

// The rectangle the whole image covers: font units, y down, glyph origin at (0, 0).
struct BitmapRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const BitmapRect&, const BitmapRect&) = default;
};

struct PlacedBitmap {
    BitmapImage image;
    BitmapRect rect;
    uint32_t width = 0, height = 0;  // pixels, each 1 to 2,048
    friend bool operator==(const PlacedBitmap&, const PlacedBitmap&) = default;
};

std::optional<PlacedBitmap> bitmap_placement(const BitmapRecord& record, double units_per_em);

// Where a bitmap colour form lies: the rectangle its image covers (as `PlacedBitmap::rect`), its
// size in pixels, and the vertical pixels per em of the strike it came from.
struct ColorPlacement {
    BitmapRect rect;
    uint32_t width = 0, height = 0;
    double ppem_y = 0;
    friend bool operator==(const ColorPlacement&, const ColorPlacement&) = default;
};

// The colour form of one glyph: a PNG image, raw pixels (blue, green, red, alpha; exactly
// width × height × 4 bytes), or the recorded paint operations in font units.
struct ColorForm {
    struct Png {
        std::vector<uint8_t> bytes;
        ColorPlacement placement;
        friend bool operator==(const Png&, const Png&) = default;
    };
    struct Bgra {
        std::vector<uint8_t> pixels;
        ColorPlacement placement;
        friend bool operator==(const Bgra&, const Bgra&) = default;
    };
    struct Painted {
        std::vector<ColorOp> ops;
    };
    std::variant<Png, Bgra, Painted> form;
};

}  // namespace quirewell::fonts::color
