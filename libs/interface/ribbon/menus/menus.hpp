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
namespace quirewell::doc::chart {
struct ChartSpec;
}
namespace quirewell::doc::smart_art {
enum class SmartArtColors : std::uint8_t;
}

namespace quirewell::interface::ribbon {

// ---- Layout › Page Setup ----
void text_direction_items(ZuvaApp& app);
void margins_items(ZuvaApp& app);
void orientation_items(ZuvaApp& app);
void size_menu(ZuvaApp& app);
void columns_items(ZuvaApp& app);
void breaks_items(ZuvaApp& app);
void line_numbers_items(ZuvaApp& app);
void hyphenation_items(ZuvaApp& app);
// A Size row's label: the paper's name (envelopes translated), three spaces, width × height in
// the session's unit.
std::string paper_label(ZuvaApp& app, std::string_view name, float w, float h);

// ---- Arrange (Layout, Picture Format, Shape Format) ----
// The wrapping styles (English label, the "wrap" of "arrange.wrap") in the order of the
// placement's wrap numbers.
std::span<const std::pair<const char*, const char*>> wrap_styles();
// The Wrap Text menu: the wrapping styles ticked from the first selected object's placement ("In
// Line with Text" when it has none) and the Wrap Text Sides sub-menu.
void wrap_menu_items(ZuvaApp& app);
// The context menu's wrapping: the styles (none ticked without a placement), then Move with Text
// and Fix Position on Page ticked from the vertical anchor of a floating object.
void wrap_text_items(ZuvaApp& app);
// What the context menu's wrapping ticks: the first selected object's wrap number (-1 without a
// placement) and, for a floating object, whether it moves with the text or stays on the page.
struct WrapTicks {
    int wrap = -1;
    bool moves = false, fixed = false;
};
WrapTicks wrap_ticks(const engine::Session& s);
void rotate_items(ZuvaApp& app);
void group_items(ZuvaApp& app);
// The direction and the vertical alignment of the text box the selection refers to, as the
// numbers of its body's values; both 0 without a text box.
struct TextBoxLook {
    int vert = 0, anchor = 0;
};
TextBoxLook text_box_look(const engine::Session& s);
void text_box_direction_items(ZuvaApp& app, int vert);
void align_text_items(ZuvaApp& app, int anchor);

// ---- Picture Format ----
void picture_corrections_items(ZuvaApp& app);
void picture_color_items(ZuvaApp& app);
void picture_icon_color_items(ZuvaApp& app);
// The presets, then a field for any percentage whose number is kept for the selected picture.
void picture_transparency_items(ZuvaApp& app);
void picture_style_items(ZuvaApp& app);
void picture_border_items(ZuvaApp& app);
// What tells one selected picture from another for the transparency field (empty without one).
std::string picture_identity(const engine::Session& s);

// ---- Shape Format ----
// The outline colour and glow size of the first selected object when it is a shape.
struct ShapeLookState {
    std::optional<doc::props::Rgb> outline;
    std::optional<float> glow;
};
ShapeLookState shape_look_state(const engine::Session& s);
void shape_fill_items(ZuvaApp& app);
// No Color, the colours and the Weight sub-menu, whose weights keep the outline's colour (black
// without one).
void shape_outline_items(ZuvaApp& app, const ShapeLookState& look);
void shape_effects_items(ZuvaApp& app, const ShapeLookState& look);
void drawing_canvas_items(ZuvaApp& app);
void zuva_art_style_items(ZuvaApp& app);
void zuva_art_fill_items(ZuvaApp& app);
void zuva_art_outline_items(ZuvaApp& app);
void zuva_art_effects_items(ZuvaApp& app);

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
void gallery_pen(ZuvaApp& app, std::size_t index, const engine::CustomPen& pen, bool active);
// A pen cell's tooltip: the kind, its size in points and "#RRGGBB".
std::string pen_tooltip(const engine::CustomPen& pen);
float pen_stroke_width(float width);
// One item a tool, adding its present settings to the gallery.
void add_pen_items(ZuvaApp& app);
// The colours for the lasso's ink while it is live, else for the tool; the gallery pen in use follows.
void ink_color_items(ZuvaApp& app, const InkLook& look);
// The tool's widths ticked by its own; the gallery pen in use follows.
void ink_thickness_items(ZuvaApp& app, const InkLook& look);

// ---- Equation ----
void equation_convert_items(ZuvaApp& app);
void equation_justify_items(ZuvaApp& app);
// The built-in equations in a scroll area at most 560 high, then Insert New Equation.
void equation_builtin_items(ZuvaApp& app);
// The gallery `gallery_id` of the structures, section by section in a scroll area at most 520
// high; nothing for an unknown id.
void equation_structure_items(ZuvaApp& app, std::string_view gallery_id);

// ---- Chart Design and SmartArt Design ----
void chart_title_items(ZuvaApp& app, const doc::chart::ChartSpec& chart);
void chart_legend_items(ZuvaApp& app, const doc::chart::ChartSpec& chart);
void chart_data_labels_items(ZuvaApp& app, const doc::chart::ChartSpec& chart);
// The seven colour schemes, the current one selected, each with its swatches of `theme`.
void smart_art_colors_items(ZuvaApp& app, doc::smart_art::SmartArtColors current,
                            const std::vector<doc::props::Rgb>& theme);

// ---- Home ----
void paste_items(ZuvaApp& app);
void change_case_items(ZuvaApp& app);
void underline_items(ZuvaApp& app);
void text_effects_items(ZuvaApp& app);
// The Text Highlight Color menu: the sixteen swatches, five to a row, then "No Color".
void highlight_items(ZuvaApp& app);
// The Font Color menu: "Automatic", then the palette, whose pick becomes the remembered colour.
void font_color_items(ZuvaApp& app);
void bullets_items(ZuvaApp& app);
void numbering_items(ZuvaApp& app);
void multilevel_items(ZuvaApp& app);
void line_spacing_items(ZuvaApp& app);
void shading_items(ZuvaApp& app);
void borders_items(ZuvaApp& app);
void find_items(ZuvaApp& app);
void select_items(ZuvaApp& app);
// The labels of the line-spacing items: each value in its shortest decimal form.
std::vector<std::string> line_spacing_labels();

// ---- Design ----
void themes_items(ZuvaApp& app);
void theme_colors_items(ZuvaApp& app);
void theme_fonts_items(ZuvaApp& app);
void paragraph_spacing_items(ZuvaApp& app);
void watermark_items(ZuvaApp& app);
void page_color_items(ZuvaApp& app);

// ---- References ----
void toc_items(ZuvaApp& app);
void add_text_items(ZuvaApp& app);
void citation_items(ZuvaApp& app);
void citation_style_items(ZuvaApp& app);
// An Insert Citation item: the source's author, a spaced em dash and its title, as stored.
std::string source_label(const doc::Source& source);

// ---- Mailings, Review and View ----
void start_merge_items(ZuvaApp& app);
void recipients_items(ZuvaApp& app);
void rules_items(ZuvaApp& app);
void markup_items(ZuvaApp& app);
void accept_items(ZuvaApp& app);
void reject_items(ZuvaApp& app);
void interface_theme_items(ZuvaApp& app);

// ---- Table Design and Table Layout ----
// Whether the caret's table names a table style that is there, and whether that style is the
// user's own (neither built in nor of the built-in ids).
struct TableStyleFlags {
    bool exists = false, custom = false;
};
TableStyleFlags table_style_flags(const engine::Session& s);
void table_styles_items(ZuvaApp& app, TableStyleFlags flags);
void table_shading_items(ZuvaApp& app);
void table_borders_items(ZuvaApp& app);
void table_select_items(ZuvaApp& app);
void table_delete_items(ZuvaApp& app);
void table_autofit_items(ZuvaApp& app);

// ---- Insert ----
void cover_page_items(ZuvaApp& app);
void table_items(ZuvaApp& app);
void shapes_items(ZuvaApp& app);
void header_items(ZuvaApp& app);
void footer_items(ZuvaApp& app);
void page_number_items(ZuvaApp& app);
void quick_parts_items(ZuvaApp& app);
void symbol_items(ZuvaApp& app);
// The Symbol menu's entries: the recent symbols (text, font) in their order, then the common
// symbols not already there without a font, at most 30.
struct SymbolEntry {
    std::string ch, font;
    bool operator==(const SymbolEntry&) const = default;
};
std::vector<SymbolEntry> symbol_entries(const std::vector<SymbolEntry>& recent);

}  // namespace quirewell::interface::ribbon
