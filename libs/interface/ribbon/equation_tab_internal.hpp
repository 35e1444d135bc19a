#pragma once
// Steps of the Equation tab shared by its own files and the symbol gallery's rows and column: the
// drop-down every control of the tab opens, a noted control, inserting a symbol, the pop-up of
// every symbol set and how the remembered choice and start are read.
#include <cfloat>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "interface/forward.hpp"
#include "interface/ribbon/flow.hpp"

namespace quirewell::interface::equation_tab::detail {

// Opens the popup `name` on a click that did not just close it, and draws it under `anchor` at
// least `min_width` wide while it is open; `button` names the menu for the window's inspection.
void drop_down(ribbon::RibbonContext& ctx, bool clicked, const char* name, ImVec2 anchor, float min_width,
               std::string_view button, std::string_view id, const ribbon::MenuFn& menu, float max_width = FLT_MAX);
// Notes a control of the Equation tab's Symbols group for the window's inspection, at the last item.
void note_symbol_control(ribbon::RibbonContext& ctx, std::string_view kind, std::string_view id, std::string_view label,
                         bool enabled = true);
// Runs "equation.insertSymbol" with the symbol and hands the keyboard back to the pages.
void insert_symbol(ribbon::RibbonContext& ctx, char32_t symbol);
// The pop-up of every symbol set: the set chooser (`chosen` marked; a choice stored under `set_id`
// and 0 under `start_id`), then the symbols of the set stored under `set_id` read again.
void all_symbol_sets(ribbon::RibbonContext& ctx, std::size_t chosen, ImGuiID set_id, ImGuiID start_id);
// The chosen set (at most the last) and the first symbol shown (at most the set's last symbol)
// from what is remembered.
std::size_t symbol_set(std::optional<std::size_t> stored);
std::size_t symbol_start(std::optional<std::size_t> stored, std::size_t count);
// A symbol's hover text: the symbol, two spaces and its control word ("\alpha"), else "U+" and
// its code point in at least four upper-case hexadecimal digits.
std::string symbol_hover(char32_t symbol);

}  // namespace quirewell::interface::equation_tab::detail
