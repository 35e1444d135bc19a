#pragma once
// The canvas's context menu and pointer shape: what a secondary click does before the menu
// opens (the caret moves to the click unless it lands in the selection, an equation is entered
// or left), the menu itself with entries for the text, fields, objects, tables and equations at
// the caret, and the pointer's shape over the pages.
#include <optional>
#include <string>
#include <vector>

#include "engine/forward.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::canvas {

// What a table selection covers, for the table entries of the menu.
enum class TableSelection { one_cell, several_cells, whole_rows, whole_columns, whole_table };

// The caret's spelling finding and synonyms, asked for when the menu opens.
void context_suggestions(CanvasContext& ctx);

// One entry of the menu as it is shown: a command with its arguments, a sub-menu (its label,
// the entries after it up to the matching `end`), a separator or a text.
struct MenuEntry {
    // `wrap_text` is the Wrap Text sub-menu, whose items the ribbon's Wrap Text menu draws.
    enum class Kind { item, suggestion, synonym, submenu, end, separator, label, note, wrap_text } kind = Kind::item;
    std::string label;  // not yet translated (suggestions and synonyms are shown as they are)
    std::string id;     // the command
    std::string args = "{}";
    bool checked = false;       // an item shown ticked
    std::string shortcut = {};  // an item's chord shown on the right: the key map's, as it is now
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// Frame steps after the pointer routing: the secondary click and the menu, then the pointer.
void context_step(CanvasContext& ctx, const layout::DocLayout& laid, bool hovered, bool autoscrolling);
void pointer_shape(CanvasContext& ctx, const layout::DocLayout& laid, bool hovered);

}  // namespace quirewell::interface::canvas
