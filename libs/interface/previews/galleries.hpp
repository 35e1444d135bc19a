#pragma once
// The galleries of rendered pictures: the Home tab's quick-style strip, the Design tab's style
// sets, the Table Design tab's table styles and the style dialogs' preview. Each picture is a
// small scratch document rendered as the pages are and kept in the preview cache under a key that
// names what it shows; nothing here changes the document except through a command.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/forward.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::previews {

// The Home tab's quick-style strip (474 × 66): six rendered tiles from the remembered first one,
// the current paragraph's style (the "style" of the formatting state, else "Normal") marked; a
// click applies the style, a right click offers Update to Match Selection and Modify…; the arrow
// column pages the strip and opens the Styles pane.
void style_gallery(ribbon::RibbonContext& ctx, const nlohmann::json& state);

// The built-in style sets in their order, also the names "design.styleSet" takes.
inline constexpr const char* kStyleSets[] = {"default", "basic", "lines", "shaded", "casual", "centered", "minimalist"};
// The Design tab's style sets as seven tiles 56 × 66, each a title, a heading and a body line in
// that set; a click runs "design.styleSet".
void style_set_gallery(ribbon::RibbonContext& ctx);

// One table style's tile (58 × 46): a sample table in the style; true when clicked.
bool table_style_tile(ribbon::RibbonContext& ctx, const std::string& style_id);
// The Table Design tab's gallery: a horizontal row of the document's table styles, at most 420
// wide; a click runs "table.style".
void table_style_gallery(ribbon::RibbonContext& ctx);

// The style dialogs' framed picture of a style (`kind` "table", "character" or a paragraph
// style's), `width` × `height` points.
void style_preview(widgets::WidgetContext& ctx, const std::string& style_id, std::string_view kind, float width,
                   float height);

// The window's pixels per interface point (at least 1) and the frame being drawn, for the keys
// and budgets of the pictures.
float pixels_per_point();
std::uint64_t gallery_frame();

}  // namespace quirewell::interface::previews
