#pragma once
// ZuvaArt text as geometry: preset warps that bend text into curves and arches, glyph runs as
// outlines, outlines bent through a warp, and the paint layers (reflection, shadow, glow, fill,
// outline) that draw an outline with its text effects.
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "doc/drawing/wordart.hpp"
#include "doc/props/color.hpp"
#include "fonts/face.hpp"
#include "fonts/path.hpp"

namespace quirewell::layout::wordart {

// The top and bottom edge of the text at a horizontal fraction t, as fractions of the height.
using Profile = std::pair<float, float> (*)(float t, float a);

std::pair<float, float> chevron_up(float t, float a);
std::pair<float, float> chevron_down(float t, float a);
std::pair<float, float> triangle_up(float t, float a);
std::pair<float, float> triangle_down(float t, float a);
std::pair<float, float> slant_up(float t, float a);
std::pair<float, float> slant_down(float t, float a);
std::pair<float, float> wave(float t, float a);
std::pair<float, float> inflate(float t, float a);
std::pair<float, float> deflate(float t, float a);

// A preset warp fitted into a rectangle.
struct Warp {
    enum class Shape : std::uint8_t { curve, arch };
    float x = 0, y = 0, w = 0, h = 0;
    Shape shape = Shape::curve;
    Profile profile = nullptr;  // curves
    float amount = 0;           // curves: strength as a fraction of the height
    bool outer = false;         // arches: the text's top edge on the outer ellipse
    float start_angle = 0;      // arches: radians at the text's left edge
    float sweep = 0;            // arches: signed radians from the left edge to the right
    float thickness = 0;        // arches: depth of the text band as a fraction of the radii

    // The warp of a preset over (x, y, w, h); aspect is the text's height over its width (arches).
    // Nothing for presets that do not bend text or a rectangle too small.
    static std::optional<Warp> new_(const doc::wordart::TextWarp& warp, float x, float y, float w, float h,
                                    float aspect);
    // Where the point at fractions (u, v) of the rectangle lands.
    std::pair<float, float> map(float u, float v) const;
};

// One outline of positioned glyphs (glyph id, baseline origin on the page) at a font size.
struct PlacedGlyph {
    std::uint32_t id = 0;
    float x = 0, y = 0;
};
fonts::GlyphPath glyph_path(const fonts::FontFace& face, const std::vector<PlacedGlyph>& glyphs, bool synth_italic,
                            float size);

// The path bent through the warp, the text's bounds (x0, y0, width, height) stretched over it.
fonts::GlyphPath warp_path(const fonts::GlyphPath& path, const Warp& warp, float x0, float y0, float width,
                           float height);

struct GradientStop {
    float pos = 0;  // 0 to 1
    doc::props::Rgb color;
    float alpha = 1;
    bool operator==(const GradientStop&) const = default;
};

struct SolidPaint {
    doc::props::Rgb color;
    float alpha = 1;
    bool operator==(const SolidPaint&) const = default;
};

struct LinearPaint {
    std::vector<GradientStop> stops;
    std::pair<float, float> start, end;
    bool operator==(const LinearPaint&) const = default;
};

// One paint layer: the path (moved or mirrored for its effect), its paint, and a line width
// when it is stroked rather than filled.
struct ArtLayer {
    fonts::GlyphPath path;
    std::variant<SolidPaint, LinearPaint> paint;
    std::optional<float> stroke;
    bool operator==(const ArtLayer&) const = default;
};

// The layers that draw a text outline with its effects, in painting order.
std::vector<ArtLayer> art_layers(const fonts::GlyphPath& path, const doc::wordart::TextEffects& effects,
                                 doc::props::Rgb color, float opacity);

}  // namespace quirewell::layout::wordart
