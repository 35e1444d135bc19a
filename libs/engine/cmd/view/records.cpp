// The command records of the `view` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/view/view_internal.hpp"

namespace quirewell::engine::cmd::view {

// Builds the list anew on each call. A row is positional: id, title, location, shortcut, a text
// describing the arguments, the `always` condition, the handler and a flag, so a new row must keep
// that order. The command search reads these records too: it matches words against title, location
// and id and stops at 50 hits, so rewording a title changes what finds the command, and moving a
// row changes its place in the results. The shortcut is reported there but not searched.
std::vector<CommandSpec> specs() {
    // The argument texts are descriptions, not JSON to parse: `?` marks a value that may be left
    // out and `|` separates choices. The ranges they state are enforced in the handlers, so a
    // limit such as 75–150 must be changed in both places. The `~` delimiter lets a text hold
    // quotes and parentheses freely. The id `table.viewGridlines` has another prefix but sits here
    // because its handler flips a switch of the view state.
    return {
        {"view.marks", "Show/Hide ¶", "Home › Paragraph", "Mod+Shift+8 / Mod+8", R"~({})~", always, marks, false},
        {"view.printLayout", "Print Layout", "View › Views", "Mod+Alt+P", R"~({})~", always, print_layout, false},
        {"view.webLayout", "Web Layout", "View › Views", "", R"~({})~", always, web_layout, false},
        {"view.draft", "Draft", "View › Views", "Mod+Alt+N", R"~({})~", always, draft, false},
        {"view.outline", "Outline", "View › Views", "Mod+Alt+O", R"~({})~", always, outline, false},
        {"view.readMode", "Read Mode", "View › Views", "", R"~({})~", always, read_mode, false},
        {"view.readColumnWidth", "Reading Column Width", "Reading › Layout", "",
         R"~({"value": "auto" | "narrow" | "medium" | "wide" | "page"})~", always, read_column_width, false},
        {"view.readTextSize", "Reading Text Size", "Reading › Layout", "", R"~({"value": percent (75–150)})~", always,
         read_text_size, false},
        {"view.readLineSpacing", "Reading Line Spacing", "Reading › Layout", "",
         R"~({"value": "document" | 1.0 | 1.25 | 1.5 | 2.0})~", always, read_line_spacing, false},
        {"view.hideWhiteSpace", "Hide White Space", "View › Show", "", R"~({"value"?: bool})~", always,
         hide_white_space, false},
        {"view.focus", "Focus", "View › Immersive", "", R"~({})~", always, focus, false},
        {"view.ruler", "Ruler", "View › Show", "", R"~({})~", always, ruler, false},
        {"view.gridlines", "Gridlines", "View › Show", "", R"~({"value"?: bool})~", always, gridlines, false},
        {"table.viewGridlines", "View Gridlines", "Table Layout › Table", "", R"~({"value"?: bool})~", always,
         table_gridlines, false},
        {"view.navigationPane", "Navigation Pane", "View › Show", "", R"~({})~", always, navigation_pane, false},
        {"view.zoom", "Zoom", "View › Zoom", "",
         R"~({"value": percent (10-500) | "pageWidth" | "onePage" | "multiplePages"})~", always, zoom, false},
        {"view.zoom100", "100%", "View › Zoom", "", R"~({})~", always, zoom100, false},
        {"view.zoomIn", "Zoom In", "View › Zoom", "", R"~({})~", always, zoom_in, false},
        {"view.zoomOut", "Zoom Out", "View › Zoom", "", R"~({})~", always, zoom_out, false},
        {"view.onePage", "One Page", "View › Zoom", "", R"~({})~", always, one_page, false},
        {"view.multiplePages", "Multiple Pages", "View › Zoom", "", R"~({})~", always, multiple_pages, false},
        {"view.pageWidth", "Page Width", "View › Zoom", "", R"~({})~", always, page_width, false},
        {"view.darkMode", "Switch Modes", "View › Dark Mode", "", R"~({})~", always, dark_mode, false},
        {"view.stylesPane", "Styles Pane", "Home › Styles", "", R"~({})~", always, styles_pane, false},
        {"view.commentsPane", "Comments Pane", "Review › Comments", "", R"~({})~", always, comments_pane, false},
        {"view.accessibilityPane", "Accessibility Pane", "Review › Accessibility", "", R"~({"value"?: bool})~", always,
         accessibility_pane, false},
        {"view.altTextPane", "Alt Text Pane", "Review › Accessibility", "", R"~({"value"?: bool})~", always,
         alt_text_pane, false},
        {"view.newWindow", "New Window", "View › Window", "", R"~({})~", always, new_window, false},
        {"view.split", "Split", "View › Window", "Mod+Alt+S", R"~({})~", always, split, false},
        {"view.fullScreen", "Full Screen", "View › Window", "Mod+Ctrl+F / F11", R"~({"value"?: bool})~", always,
         full_screen, false},
        {"view.state", "View State", "View", "", R"~({})~", always, state, false},
        {"view.numeral", "Numerals", "File › Options › Advanced", "", R"~({"value"?: "arabic|hindi|context|system"})~",
         always, numeral, false},
    };
}

}  // namespace quirewell::engine::cmd::view
