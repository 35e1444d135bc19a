#pragma once
// Paint and outline of drawn shapes: preset geometry names and VML shape types to shape kinds,
// VML colours, and fills and outlines with their theme style references.
// They live in the charts library, not in the DOCX package reader: the chart and diagram drawing
// here use them too, and this library sits below the package reader.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "charts/xml.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/props/color.hpp"

namespace quirewell::charts::shape_style {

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

}  // namespace quirewell::charts::shape_style
