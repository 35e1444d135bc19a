#pragma once
// Free-form outlines of drawings: the custom geometry of DrawingML shapes and ink strokes.
// It lives with the other DrawingML readers in the charts library, below the DOCX package reader
// that uses them.
#include <cstdint>
#include <optional>
#include <string_view>

#include "charts/xml.hpp"
#include "doc/drawing/freeform.hpp"

namespace quirewell::charts::freeform {

// The ink tool a drawing name gives: its first word exactly "Ink", its second a tool name.
std::optional<doc::freeform::InkTool> ink_tool(std::string_view name);
// The stroke order a drawing name gives: past its first three words, the first word "#n"
// (optional "+") whose number fits in 32 bits.
std::optional<std::uint32_t> ink_order(std::string_view name);
// The outline of the "a:custGeom" of shape properties scaled to a w × h box (pt).
std::optional<doc::freeform::Freeform> cust_geom(const El& sp_pr, float w, float h);
// The opacity of a line's solid colour (its "a:alpha"); 1 without one.
float line_alpha(const El* ln);

}  // namespace quirewell::charts::freeform
