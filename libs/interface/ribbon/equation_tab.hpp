#pragma once
// The Equation tab's own controls, whose faces are small typeset equations from the preview
// cache's atlas rather than icons: the math menu buttons (the Tools group's Equation and the
// eleven structure buttons), the Insert tab's Equation split button, the section headings of the
// equation galleries, the symbol gallery of the Symbols group with its pop-up of every symbol
// set, and the thumbnail painter they share. A thumbnail not made yet shows its linear text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "doc/eq/math.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"
#include "interface/ribbon/flow.hpp"
#include "interface/widgets/command_buttons.hpp"

namespace quirewell::interface::equation_tab {

// Draws the equation into `min`–`max`, tinted with the text colour: `nodes` when given, else
// `linear` read as linear format, kept in the atlas under `key`. Until the picture is there,
// `linear` as plain text in the secondary text colour.
void paint_math(ribbon::RibbonContext& ctx, ImVec2 min, ImVec2 max, std::string_view key, std::string_view linear,
                float size, const doc::math::Row* nodes, bool display);
// The Equation tab's groups: Tools, Symbols, Structures and Equation Options.
void show(ribbon::Flow& f);
// A gallery section's heading strip (English `text`): the available width but at least 240, 20
// high; its response (the strip's rectangle).
widgets::Response section_heading(ribbon::RibbonContext& ctx, std::string_view text);
// The Equation button's menu: the built-in equations in a scroll area at most 560 high, then the
// button "Insert New Equation".
void builtin_menu(ribbon::RibbonContext& ctx);
// A structure button's menu: the gallery `id`, section by section in a scroll area at most 520
// high; nothing for an unknown id.
void structure_menu(ribbon::RibbonContext& ctx, std::string_view id);
// A large drop-down button showing `face` (linear format) over the translated `label` (lines
// split at line feeds); its popup, at least 260 wide, is drawn by `menu`.
void math_menu_button(ribbon::RibbonContext& ctx, std::string_view face, std::string_view label,
                      const ribbon::MenuFn& menu);
// The Insert tab's Equation split button, 66 high: the upper 34 points insert a new equation,
// the lower part opens the built-in equations. The button is the toolkit's last item after it.
void insert_button(ribbon::RibbonContext& ctx);

// The Symbols group: three rows of ten symbols of the chosen set from the remembered start, a
// column to scroll a row up or down and to open every set.
void symbols(ribbon::RibbonContext& ctx);
// One symbol's 22 × 22 cell; true when clicked.
bool symbol_button(ribbon::RibbonContext& ctx, char32_t symbol, const theme::Tokens& t);

}  // namespace quirewell::interface::equation_tab
