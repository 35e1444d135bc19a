#pragma once
// The menu fillers of the ribbon's menu and split buttons: each draws one whole menu into the
// open popup in every frame while it is open, from the state of the session in that frame, with
// the items of items.hpp. None keeps state or changes the document except through a command.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/props/color.hpp"
#include "engine/forward.hpp"
#include "engine/session/view_state.hpp"
#include "interface/forward.hpp"

namespace quirewell::doc {
struct Source;
}
namespace quirewell::doc::freeform {
enum class InkTool : std::uint8_t;
}
namespace quirewell::doc::props {
enum class TextDirection : std::uint8_t;
}
namespace quirewell::doc::chart {
struct ChartSpec;
}
namespace quirewell::doc::smart_art {
enum class SmartArtColors : std::uint8_t;
}

namespace quirewell::interface::ribbon {

// ---- Layout › Page Setup ----
// The Text Direction menu, ticked from the direction at the caret the tab read when it drew the
// button (`cmd::page::text_direction_at`).
void text_direction_items(ribbon::RibbonContext& ctx, doc::props::TextDirection direction);
void margins_items(ribbon::RibbonContext& ctx);
void orientation_items(ribbon::RibbonContext& ctx);
void size_menu(ribbon::RibbonContext& ctx);
void columns_items(ribbon::RibbonContext& ctx);
void breaks_items(ribbon::RibbonContext& ctx);
void line_numbers_items(ribbon::RibbonContext& ctx);
// The Hyphenation menu, marked from the document's automatic hyphenation as the tab read it.
void hyphenation_items(ribbon::RibbonContext& ctx, bool automatic);
// A Size row's label: the paper's name (envelopes translated), three spaces, width × height in
// the interface's unit, with its decimal separator.
std::string paper_label(std::string_view name, float w, float h);

// ---- Arrange (Layout, Picture Format, Shape Format) ----
// The Wrap Text menu: the wrapping styles ticked from the first selected object's placement ("In
// Line with Text" when it has none) and the Wrap Text Sides sub-menu.
void wrap_menu(ribbon::RibbonContext& ctx);
// The context menu's wrapping: the styles (none ticked without a placement), then Move with Text
// and Fix Position on Page ticked from the vertical anchor of a floating object.
void wrap_text_items(ribbon::RibbonContext& ctx);
void rotate_menu(ribbon::RibbonContext& ctx);
void group_menu(ribbon::RibbonContext& ctx);

// ---- Picture Format ----
void picture_corrections_items(ribbon::RibbonContext& ctx);
void picture_color_items(ribbon::RibbonContext& ctx);
void picture_icon_color_items(ribbon::RibbonContext& ctx);
// The presets, then a field for any percentage whose number is kept for the selected picture.
void picture_transparency_items(ribbon::RibbonContext& ctx);
void picture_style_items(ribbon::RibbonContext& ctx);
void picture_border_items(ribbon::RibbonContext& ctx);

// ---- Shape Format ----
// The outline colour and glow size of the first selected object when it is a shape.
struct ShapeLookState {
    std::optional<doc::props::Rgb> outline;
    std::optional<float> glow;
};
ShapeLookState shape_look_state(const engine::Session& s);
void shape_fill_items(ribbon::RibbonContext& ctx);
// No Color, the colours and the Weight sub-menu, whose weights keep the outline's colour (black
// without one).
void shape_outline_items(ribbon::RibbonContext& ctx, const ShapeLookState& look);
void shape_effects_items(ribbon::RibbonContext& ctx, const ShapeLookState& look);
void drawing_canvas_items(ribbon::RibbonContext& ctx);
void zuva_art_style_items(ribbon::RibbonContext& ctx);
void zuva_art_fill_items(ribbon::RibbonContext& ctx);
// The Text Outline menu, given the outline the group read when it drew the button.
void zuva_art_outline_items(ribbon::RibbonContext& ctx,
                            const std::optional<std::pair<doc::props::Rgb, float>>& outline);
void zuva_art_effects_items(ribbon::RibbonContext& ctx);

// ---- Draw ----
// The ink tool the menus act on (the pen unless a pen tool is in use), the gallery pen that
// stands for it (same kind and colour, width within 0.01; only while a pen tool is in use), and
// whether ink picked with the lasso is still live.
struct InkLook {
    doc::freeform::InkTool slot{};
    std::optional<std::size_t> matching;
    bool lasso = false;
};
InkLook ink_look(const engine::Session& s);
// One custom pen's 34 × 66 cell: its tool's icon accented in its colour over a stroke of its
// width (0.6 × the width within 1.5..8); a click takes up the tool with the pen's colour and
// width, its context menu removes the pen.
void gallery_pen(ribbon::RibbonContext& ctx, std::size_t index, const engine::cmd::draw::CustomPen& pen, bool active);
// A pen cell's tooltip: the kind, its size in points and "#RRGGBB".
std::string pen_tooltip(const engine::cmd::draw::CustomPen& pen);
// One item a tool, adding its present settings to the gallery.
void add_pen_items(ribbon::RibbonContext& ctx);
// The colours for the lasso's ink while it is live, else for the tool; the gallery pen in use follows.
void ink_color_items(ribbon::RibbonContext& ctx, const InkLook& look);
// The tool's widths ticked by its own; the gallery pen in use follows.
void ink_thickness_items(ribbon::RibbonContext& ctx, const InkLook& look);

// ---- Equation ----
void equation_convert_items(ribbon::RibbonContext& ctx);
void equation_justify_items(ribbon::RibbonContext& ctx);

// ---- Chart Design and SmartArt Design ----
void chart_title_items(ribbon::RibbonContext& ctx, const doc::chart::ChartSpec& chart);
void chart_legend_items(ribbon::RibbonContext& ctx, const doc::chart::ChartSpec& chart);
void chart_data_labels_items(ribbon::RibbonContext& ctx, const doc::chart::ChartSpec& chart);
// The seven colour schemes, the current one selected, each with its swatches of `theme`.
void smart_art_colors_items(ribbon::RibbonContext& ctx, doc::smart_art::SmartArtColors current,
                            const std::vector<doc::props::Rgb>& theme);

// ---- Home ----
void paste_items(ribbon::RibbonContext& ctx);
void change_case_items(ribbon::RibbonContext& ctx);
void underline_items(ribbon::RibbonContext& ctx);
void text_effects_items(ribbon::RibbonContext& ctx);
// The Text Highlight Color menu: the sixteen swatches, five to a row, then "No Color".
void highlight_items(ribbon::RibbonContext& ctx);
// The Font Color menu: "Automatic", then the palette, whose pick becomes the remembered colour.
void font_color_items(ribbon::RibbonContext& ctx);
void bullets_items(ribbon::RibbonContext& ctx);
void numbering_items(ribbon::RibbonContext& ctx);
void multilevel_items(ribbon::RibbonContext& ctx);
void line_spacing_items(ribbon::RibbonContext& ctx);
void shading_items(ribbon::RibbonContext& ctx);
void borders_items(ribbon::RibbonContext& ctx);
void find_items(ribbon::RibbonContext& ctx);
void select_items(ribbon::RibbonContext& ctx);

// ---- Design ----
void themes_items(ribbon::RibbonContext& ctx);
void theme_colors_items(ribbon::RibbonContext& ctx);
void theme_fonts_items(ribbon::RibbonContext& ctx);
void paragraph_spacing_items(ribbon::RibbonContext& ctx);
void watermark_items(ribbon::RibbonContext& ctx);
void page_color_items(ribbon::RibbonContext& ctx);

// ---- References ----
void toc_items(ribbon::RibbonContext& ctx);
void add_text_items(ribbon::RibbonContext& ctx);
void citation_items(ribbon::RibbonContext& ctx);
void citation_style_items(ribbon::RibbonContext& ctx);

// ---- Mailings, Review and View ----
void start_merge_items(ribbon::RibbonContext& ctx);
void recipients_items(ribbon::RibbonContext& ctx);
void rules_items(ribbon::RibbonContext& ctx);
void markup_items(ribbon::RibbonContext& ctx);
void accept_items(ribbon::RibbonContext& ctx);
void reject_items(ribbon::RibbonContext& ctx);
void interface_theme_items(ribbon::RibbonContext& ctx);

// ---- Table Design and Table Layout ----
// Whether the caret's table names a table style that is there, and whether that style is the
// user's own (neither built in nor of the built-in ids).
struct TableStyleFlags {
    bool exists = false, custom = false;
};
TableStyleFlags table_style_flags(const engine::Session& s);
void table_styles_items(ribbon::RibbonContext& ctx, TableStyleFlags flags);
void table_shading_items(ribbon::RibbonContext& ctx);
void table_borders_items(ribbon::RibbonContext& ctx);
void table_select_items(ribbon::RibbonContext& ctx);
void table_delete_items(ribbon::RibbonContext& ctx);
void table_autofit_items(ribbon::RibbonContext& ctx);

// ---- Insert ----
void cover_page_items(ribbon::RibbonContext& ctx);
void table_items(ribbon::RibbonContext& ctx);
void shapes_items(ribbon::RibbonContext& ctx);
void header_items(ribbon::RibbonContext& ctx);
void footer_items(ribbon::RibbonContext& ctx);
void page_number_items(ribbon::RibbonContext& ctx);
void quick_parts_items(ribbon::RibbonContext& ctx);
void symbol_items(ribbon::RibbonContext& ctx);

}  // namespace quirewell::interface::ribbon
