#pragma once
// Paint and outline of drawn shapes: preset geometry names and VML shape types to shape kinds,
// DrawingML and VML colours, fills and outlines with their theme style references; and the
// free-form outlines of custom geometry and ink strokes.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/drawing/freeform.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/props/color.hpp"
#include "docx/common/container.hpp"

namespace quirewell::docx::read::shape_style {

// The shape kind of a DrawingML preset geometry name; names outside the table give `rectangle`.
doc::para::ShapeKind preset_kind(std::string_view prst);

struct Paint {
    std::optional<doc::props::Rgb> fill;
    std::optional<doc::props::Rgb> stroke;
    float stroke_width = 0;  // pt
    bool operator==(const Paint&) const = default;
};

// Fill, outline colour and outline width of a shape from its properties ("wps:spPr",
// "pic:spPr") and, where those say nothing, its style references ("wps:style").
Paint shape_paint(const El* sp_pr, const El* style, const std::vector<doc::props::Rgb>& theme);

// The shape kind of a VML shape-type number; nothing for types drawn by their own path, text
// paths and numbers beyond the table.
std::optional<doc::para::ShapeKind> vml_preset_kind(std::uint32_t spt);

// A VML colour: "#rrggbb", "#rgb" or a preset colour name, in the first word of the text.
std::optional<doc::props::Rgb> vml_color(std::string_view text);

}  // namespace quirewell::docx::read::shape_style

namespace quirewell::docx::read::freeform {

// The ink tool a drawing name gives: its first word exactly "Ink", its second a tool name.
std::optional<doc::freeform::InkTool> ink_tool(std::string_view name);
// The stroke order a drawing name gives: past its first three words, the first word "#n"
// (optional "+") whose number fits in 32 bits.
std::optional<std::uint32_t> ink_order(std::string_view name);
// The outline of the "a:custGeom" of shape properties scaled to a w × h box (pt).
std::optional<doc::freeform::Freeform> cust_geom(const El& sp_pr, float w, float h);
// The opacity of a line's solid colour (its "a:alpha"); 1 without one.
float line_alpha(const El* ln);

}  // namespace quirewell::docx::read::freeform

namespace quirewell::docx::read::drawing_color {

// Whether a qualified name is one of the six DrawingML colour elements.
bool is_color(std::string_view name);
// The colour of a colour element, or of the first colour element among the direct children of
// `el`, with its tint, shade and luminance modifiers applied in order; nothing when there is none
// or its base colour cannot be read. Scheme colours index `theme` (dark 1, light 1, dark 2,
// light 2, accents 1-6, hyperlink, followed hyperlink).
std::optional<doc::props::Rgb> color(const El& el, const std::vector<doc::props::Rgb>& theme);
// The colour that stands for a fill: none for "a:noFill" and "a:blipFill", a gradient's first
// stop, a pattern's foreground, else `color` of the element.
std::optional<doc::props::Rgb> paint(const El& el, const std::vector<doc::props::Rgb>& theme);
// The colour of the first solid, gradient or pattern fill among the direct children of shape
// properties; nothing without one.
std::optional<doc::props::Rgb> fill_colour(const El& sp_pr, const std::vector<doc::props::Rgb>& theme);
// The index of a scheme colour name in the theme colour list.
std::optional<std::size_t> scheme_slot(std::string_view name);
// A preset colour name of the DrawingML table, matched exactly.
std::optional<doc::props::Rgb> preset_color(std::string_view name);
// A system colour name, for a system colour without a stored last colour.
std::optional<doc::props::Rgb> system_color(std::string_view name);

}  // namespace quirewell::docx::read::drawing_color
