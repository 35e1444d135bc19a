#pragma once
// The display list: the drawing commands that layout hands to the raster renderer and to PDF
// export. A page (or one drawing object) becomes a flat list of `Draw` commands painted front
// to back; `Graphic`, `Turn`, `Spun` and `Clip` hold child lists to any depth.
//
// Coordinates are page points (f32), origin at the page's top-left corner, y down; angles are
// degrees clockwise. Nothing refers back to layout except a glyph run's face handle and a
// picture's media name.
//
// A shape's gradient is held through Shared and only declared here: code that makes or reads
// one includes its drawing record's header.
//
//   std::vector<Draw> out;
//   out.push_back(Fill{{10, 10, 100, 20}, 1.0f, Rgb{255, 255, 0}, true});
//   spun(spin, rect, std::move(object_draws), out);   // a `Spun` only when the spin has an effect
//   for (const Draw& d : out) std::visit([](const auto& c) { ... }, d);
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared.hpp"
#include "doc/box.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/path_seg.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/forward.hpp"
#include "doc/props/color.hpp"
#include "fonts/face.hpp"
#include "fonts/path.hpp"
#include "geom/geometry.hpp"

namespace quirewell::layout::display {

using doc::props::Rgb;
using geom::Rect;

struct Draw;

// One glyph of a run: its id and its origin on the baseline.
struct GlyphPos {
    std::uint32_t id = 0;
    float x = 0;
    float y = 0;
    bool operator==(const GlyphPos&) const = default;
};

// A run of glyphs in one face. Each glyph stands at its own origin (no pen advance between
// glyphs). `ranges` gives, per glyph, the byte range of `text` it shows (ignored when its
// length differs from the glyph count). `bold` widens outlines by 0.03 em; `italic` slants by
// −0.21. A run whose opacity is not above 0 paints nothing but still carries its text.
struct Glyphs {
    std::vector<GlyphPos> glyphs;
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::optional<std::string> link;  // hyperlink target (PDF link areas)
    fonts::FaceRef face;              // empty: nothing to draw with
    std::optional<Rgb> bg;            // the background under the text (dark-page colour rule)
    float size = 0;                   // pt
    float opacity = 1;
    bool bold = false;
    bool italic = false;
    Rgb color;
    bool operator==(const Glyphs&) const = default;
};

// A filled rectangle; `bg` marks a background colour (shading, highlight) rather than ink.
struct Fill {
    Rect rect;
    float opacity = 1;
    Rgb color;
    bool bg = false;
    bool operator==(const Fill&) const = default;
};

// The drawing styles of `Line`. Consumers draw any other value as solid.
enum class LineStyle : std::uint8_t { solid = 0, dotted = 1, dashed = 2, double_ = 3, wavy = 4 };

// A stroked line: dotted (dash w, gap 2w), dashed (4w, 2w), double (two strokes 0.6w wide,
// 0.9w above and below), wavy (a wave along the line).
struct Line {
    std::optional<Rgb> bg;  // background under the line
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width = 0;  // pt
    float opacity = 1;
    LineStyle style = LineStyle::solid;
    Rgb color;
    bool operator==(const Line&) const = default;
};

// A picture from the document's media store; the visible (cropped) part fills `rect`.
struct Image {
    std::string media;
    std::string alt;
    Rect rect;
    std::array<float, 4> crop{0, 0, 0, 0};  // fractions cut at left, top, right, bottom
    float opacity = 1;
    bool operator==(const Image&) const = default;
};

// A preset shape with its effects. `adj` is the corner adjustment in 1/100,000 units. A
// gradient, when there is one, is painted in place of `fill`, which then holds the colour of its
// first stop for consumers that paint in one colour (background sampling).
struct Shape {
    doc::effects::ShapeEffects effects;
    std::optional<std::uint32_t> adj;
    std::optional<Rgb> fill;
    std::optional<Rgb> stroke;
    Rect rect;
    float stroke_width = 0;
    doc::para::ShapeKind kind = doc::para::ShapeKind::rectangle;
    std::optional<base::Shared<doc::fill::Gradient>> gradient;

    bool operator==(const Shape&) const;
};

// An open stroke through points (ink and free-form drawings).
struct Polyline {
    std::vector<geom::Point> points;
    float width = 0;
    float opacity = 1;
    Rgb color;
    bool operator==(const Polyline&) const = default;
};

// A vector path, filled and/or stroked (opaque). A gradient, when there is one, is painted in
// place of `fill` (which then holds the colour of its first stop) over `box`, the box of the
// drawing the path belongs to.
struct Path {
    std::vector<doc::graphic::PathSeg> segs;
    std::optional<Rgb> fill;
    std::optional<Rgb> stroke;
    float width = 0;
    std::optional<base::Shared<doc::fill::Gradient>> gradient = std::nullopt;
    Rect box = {};
    bool operator==(const Path&) const = default;
};

// A chart, diagram or ink graphic: paints exactly its items; `alt` and `kind` serve tagging.
struct Graphic {
    std::string alt;
    std::vector<Draw> items;
    doc::graphic::GraphicKind kind{};  // a chart unless set (doc/drawing/graphic.hpp)
    bool operator==(const Graphic&) const;
};

// A formatting-mark symbol (screen only). No colour: the renderer's accent colour.
struct Mark {
    char32_t ch = 0;
    std::optional<Rgb> color;
    float x = 0, y = 0;  // baseline origin
    float size = 0;
    bool operator==(const Mark&) const = default;
};

// Children in a local frame turned a quarter: turns 0 none, 1 clockwise (local x runs down the
// page), 2 counter-clockwise. (x, y) is the local origin on the page.
struct Turn {
    std::vector<Draw> items;
    float x = 0, y = 0;
    std::uint8_t turns = 0;
    bool operator==(const Turn&) const;
};

// Children rotated and flipped about (cx, cy). The spin is kept as given (not normalised).
struct Spun {
    std::vector<Draw> items;
    geom::Spin spin;
    float cx = 0, cy = 0;
    bool operator==(const Spun&) const;
};

// Children clipped to `rect` (in the group's own coordinates).
struct Clip {
    std::vector<Draw> items;
    Rect rect;
    bool operator==(const Clip&) const;
};

// Text outlines (already laid out and warped) painted with ZuvaArt text effects.
struct ZuvaArt {
    fonts::GlyphPath path;
    doc::Box<doc::wordart::TextEffects> effects = doc::wordart::TextEffects{};  // always held
    float opacity = 1;
    Rgb color;  // the run's text colour
    bool operator==(const ZuvaArt&) const;
};

// A label of the formatting marks (screen only), e.g. a section-break label.
struct MarkText {
    std::string text;
    float x = 0, y = 0;  // baseline origin
    float size = 0;
    bool operator==(const MarkText&) const = default;
};

using DrawVariant =
    std::variant<Glyphs, Fill, Line, Image, Shape, Polyline, Path, Graphic, Mark, Turn, Spun, Clip, ZuvaArt, MarkText>;

// One display command.
struct Draw : DrawVariant {
    using DrawVariant::DrawVariant;
    using DrawVariant::operator=;
    const DrawVariant& variant() const { return *this; }
    DrawVariant& variant() { return *this; }
    bool operator==(const Draw& o) const { return variant() == o.variant(); }
};

using DrawList = std::vector<Draw>;

inline bool Graphic::operator==(const Graphic& o) const { return alt == o.alt && items == o.items && kind == o.kind; }
inline bool Turn::operator==(const Turn& o) const {
    return items == o.items && x == o.x && y == o.y && turns == o.turns;
}
inline bool Spun::operator==(const Spun& o) const {
    return items == o.items && spin == o.spin && cx == o.cx && cy == o.cy;
}
inline bool Clip::operator==(const Clip& o) const { return items == o.items && rect == o.rect; }

// The path of a list of segments: moves, lines, cubics and closes in order, widened to f64.
fonts::GlyphPath seg_path(const std::vector<doc::graphic::PathSeg>& segs);

// Appends `draws` to `out`: unchanged when the spin has no effect, else as one `Spun` about the
// centre of `rect` carrying the spin as given.
void spun(const geom::Spin& spin, const Rect& rect, DrawList draws, DrawList& out);

}  // namespace quirewell::layout::display
