#pragma once
// SmartArt drawing parts ("dsp:drawing": the diagram already laid out as positioned shapes)
// drawn as vector items: shape placement through nested groups, paint, preset outlines and the
// shape text laid out with estimated metrics.
// It lives in the charts library beside the SmartArt drawing that calls it, not in the DOCX
// package reader: this library sits below the package reader and may not include it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/smart_art/smart_art.hpp"
#include "charts/xml.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/props/color.hpp"

namespace quirewell::charts::diagram {

// The media name of a picture named by a relationship id of the drawing part.
using PictureResolver = std::function<std::optional<std::string>(std::string_view)>;

// An axis-separable affine map: (x, y) → (xs·x + xo, ys·y + yo).
struct Xf {
    double xs = 1, xo = 0, ys = 1, yo = 0;
    bool operator==(const Xf&) const = default;
};

// A shape box in EMU: x, y, cx, cy.
using Box = std::array<double, 4>;

// The items that draw a drawing part scaled into a w × h box (pt): shrunk to fit, never enlarged.
// Empty when the part holds no "dsp:spTree".
// With `gradients`, a shape filled with a gradient gets it appended there and refers to it, so the
// page and the PDF draw the file's gradient rather than a single colour in its place.
std::vector<doc::graphic::GraphicItem> diagram_items(
    const El& root, const std::vector<doc::props::Rgb>& theme, const PictureResolver& pictures, float w, float h,
    std::vector<base::Shared<doc::fill::Gradient>>* gradients = nullptr);

// Appends the shapes below `el` with the transform in force, following groups to eight levels.
void collect(const El& el, const Xf& xf, int depth, std::vector<std::pair<Xf, const El*>>& out);

// The box of an "a:xfrm": offset and extent, clamped; nothing unless all four values read.
std::optional<Box> xfrm_box(const El& xfrm);

// Appends the items of one "dsp:sp" whose transform already maps EMU to points; its gradient
// fill, when it has one and `gradients` is given, goes there.
void shape(const El& sp, const Xf& xf, const Box& box, const std::vector<doc::props::Rgb>& theme, float k,
           const PictureResolver& pictures, std::vector<doc::graphic::GraphicItem>& out,
           std::vector<base::Shared<doc::fill::Gradient>>* gradients = nullptr);

// ---- preset geometry ---------------------------------------------------------------------------

// How a preset name is drawn: as a shape item of a kind, always as an outline, or (neither) as
// the rectangle.
struct PresetKind {
    std::optional<doc::para::ShapeKind> kind;
    bool outline = false;
    bool operator==(const PresetKind&) const = default;
};
PresetKind kind_of(std::string_view prst);

// A literal adjust value ("val n") of an "a:prstGeom"; the default otherwise.
double raw_adj(const El* prst_geom, std::string_view name, double dflt);

struct Outline {
    std::vector<std::pair<double, double>> points;
    bool closed = true;
};
// The outline of a preset in its own w × h box (pt), before flips and rotation.
Outline outline(std::string_view prst, double w, double h, const El* prst_geom);
// 37 points along an elliptical arc; angles in degrees, clockwise on the page.
std::vector<std::pair<double, double>> sector(double start, double sweep, double cx, double rx, double cy, double ry);
// The seven points of a block arrow of length l and thickness t pointing along +x.
std::array<std::pair<double, double>, 7> arrow(double l, double t, double a1, double a2);

// ---- shape text --------------------------------------------------------------------------------

// One wrapped line of a shape's text.
struct Line {
    std::string text;
    std::optional<std::string> font;
    float size = 0;
    bool bold = false;
    doc::graphic::TextAlign align = doc::graphic::TextAlign::center;
    doc::props::Rgb color;
    bool operator==(const Line&) const = default;
};

// The plain text of an "a:p": its runs' texts, control characters as spaces, trimmed.
std::string text(const El& p);
// Greedy word wrap with estimated widths (charts/text_width.hpp); a width of 0 or less does not
// wrap. At most `max_lines` lines.
std::vector<std::string> wrap(std::string_view text, std::size_t max_lines, float size, float width);
// Appends the text items of a shape's "dsp:txBody", at most `budget` lines; `has_fill` chooses
// the default text colour (light 1 on a fill, dark 1 without).
void shape_text(const El& sp, const Xf& xf, const Box& box, float k, bool has_fill,
                const std::vector<doc::props::Rgb>& theme, std::size_t budget,
                std::vector<doc::graphic::GraphicItem>& out);

}  // namespace quirewell::charts::diagram
