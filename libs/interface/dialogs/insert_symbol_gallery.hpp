#pragma once
// The symbol gallery's rows and scroll column, which the insert family draws for the Equation
// tab's Symbols group with the values the group hands them. Both draw at the toolkit's cursor in
// its current window (the toolkit keeps no area objects to hand on).
#include <cstddef>
#include <string>

#include <imgui.h>

#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_insert {

// `rows` rows of `columns` cells, one below the other with 1 point between rows and cells: cell c
// of row r shows the symbol at index columns·r + start + c of `list` as a symbol button, or an
// empty 22 × 22 space past the list's end. A click inserts the symbol into the equation being
// edited and hands the keyboard back to the pages.
void symbol_rows(ribbon::RibbonContext& app, std::size_t rows, std::size_t columns, std::size_t start,
                 const std::u32string& list, const theme::Tokens& colours);
// Beside the rows, one below the other with 1 point between: "▲" (while start > 0) stores start
// less `columns`, but not below 0, under `start_id`; "▼" (while start + rows·columns is below
// the list's length) stores start + `columns` there; "…" opens the pop-up of every symbol set,
// which marks `set` and keeps the choice under `set_id` (a new set starting at its first row).
void symbol_column(ribbon::RibbonContext& app, std::size_t columns, std::size_t rows, std::size_t start,
                   ImGuiID start_id, const std::u32string& list, std::size_t set, ImGuiID set_id,
                   const theme::Tokens& colours);

}  // namespace quirewell::interface::dialogs_insert
