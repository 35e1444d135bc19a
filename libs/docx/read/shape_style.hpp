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

// The colour of the first DrawingML colour element among the children of `parent`, with its
// luminance, tint and shade modifiers applied.
std::optional<doc::props::Rgb> color_of(const El& parent, const std::vector<doc::props::Rgb>& theme);

// The shape kind of a VML shape-type number; nothing for types drawn by their own path, text
// paths and numbers beyond the table.
std::optional<doc::para::ShapeKind> vml_preset_kind(std::uint32_t spt);

// A VML colour: "#rrggbb", "#rgb" or a colour name, in the first word of the text.
std::optional<doc::props::Rgb> vml_color(std::string_view text);

// A colour name of the preset table ("black", "lightGray", "red", ...), ASCII case ignored.
std::optional<doc::props::Rgb> named_color(std::string_view name);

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
