#pragma once
// The accessibility tree of the document canvas: what screen readers see of the laid-out pages.
// The canvas is one widget that paints page images; `build` hangs beneath its node the
// paragraphs, headings, lists with their items and markers, text runs with each character's
// place, links, images with their alternative text, tables with rows and cells, and the editing
// selection as a text selection inside the runs. Only the pages in view and one on each side are
// built, at most 6000 nodes a tree. Node ids come from document structure (paths, line numbers,
// byte offsets), so a node keeps its id while its content stays in place.
//
// Everything here is plain data: the bus adapter (atspi.hpp) serves what `build` made.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model/position.hpp"
#include "interface/geometry.hpp"

namespace quirewell::doc {
class Document;
}
namespace quirewell::layout {
struct DocLayout;
}

namespace quirewell::interface::a11y {

using NodeId = std::uint64_t;

enum class Role : std::uint8_t {
    document,
    paragraph,
    heading,
    list,
    list_item,
    list_marker,
    text_run,
    link,
    image,
    table,
    row,
    cell,
    // The interface's own widgets, noted by the widget kit.
    button,
    toggle_button,
    dialog,           // a dialog window; its controls are its children
    page_tab_list,    // the ribbon's tab strip
    page_tab,         // one tab of it
    combo_box,        // a box with a list; its value is the text it shows
    check_box,        // shown checked when on
    radio_button,     // one choice of several, shown checked when chosen
    entry,            // a one-line or several-line text field; its value is its text
    password_text,    // a text field whose text is hidden; it has no value
    menu,             // an open menu, or a menu entry that opens a sub-menu; its entries are its children
    menu_item,        // an entry of a menu that runs a command
    check_menu_item,  // an entry of a menu that ticks a setting, shown checked when on
    panel,            // a side pane, named by its title; its controls are its children
    status_bar,       // the window's status bar; its items are its children
    tool_bar,         // a bar of tools (the mini toolbar); its controls are its children
    label,            // a line of text the interface shows (the status message), its text as its name
    slider,           // a value dragged between two ends; its value is its number as shown
    unknown,          // a control of no specific kind (a table ruler's grip), named by what it sets
};

// The text name of a role, as tests and dumps show it ("text run", "list marker").
std::string_view role_name(Role role);

// A screen rectangle in toolkit points: (x0, y0) top left, (x1, y1) bottom right.
struct Bounds {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Where a slider stands between its ends.
struct Range {
    double value = 0, minimum = 0, maximum = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

struct Node {
    Role role = Role::paragraph;
    std::vector<NodeId> children;
    std::optional<std::string> label;  // the document's title; an image's alternative text
    std::optional<std::string> value;  // a run's or a marker's text
    std::optional<Bounds> bounds;
    std::optional<bool> rtl;                 // the direction of a run's line
    std::vector<std::uint8_t> char_lengths;  // UTF-8 bytes of each character of `value`
    std::vector<float> char_positions;       // each character's left edge from the run's left edge
    std::vector<float> char_widths;          // each character's width
    std::vector<std::uint8_t> word_starts;   // character indices where words begin
    std::optional<NodeId> previous_on_line, next_on_line;
    std::optional<std::string> url;
    std::optional<unsigned> level;  // heading or list level, from 1
    std::optional<unsigned> row_count, column_count;
    std::optional<unsigned> row_index, column_index;
    // Widgets only: whether the control can be used, whether it shows checked, whether it is
    // the chosen one of its group (a tab) and whether it takes typed text (a text field, a
    // font box; not a plain drop-down).
    bool disabled = false;
    bool checked = false;
    bool selected = false;
    bool editable = false;
    std::optional<Range> range;  // a slider's

    friend bool operator==(const Node&, const Node&) = default;
};

// A place in the text of a run: its node and a character index.
struct TextPoint {
    NodeId node = 0;
    std::size_t index = 0;
    friend bool operator==(const TextPoint&, const TextPoint&) = default;
};

struct TextSelection {
    TextPoint anchor, focus;
    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

// The result of one build: the nodes in creation order and the top-level ones (the children of
// the document node).
struct Tree {
    std::optional<TextSelection> selection;
    std::vector<std::pair<NodeId, Node>> nodes;
    std::vector<NodeId> roots;
};

// What a tree was built from. Layouts compare by identity, rectangles coordinate by coordinate.
struct Key {
    std::vector<ScreenRect> page_rects;  // the window's pages
    doc::Pos anchor, focus;
    const layout::DocLayout* layout = nullptr;
    NodeId canvas = 0;
    std::size_t first = 0, end = 0;
    // Exact equality: any scroll or zoom moves a rectangle and so changes the key.
    friend bool operator==(const Key& a, const Key& b);
};

// The last tree and what it was built from; no key when nothing was built or it was emptied.
struct A11yCache {
    Tree tree;
    std::optional<Key> key;
    // The layout the key names, held so that its address cannot name another layout later.
    std::shared_ptr<const layout::DocLayout> held;
};

// The tree of pages `first` to `end` (exclusive) of the layout, drawn at `page_rects` (one per
// page, in page order), with the selection from `anchor` to `focus`.
Tree build(const doc::Document& doc, const layout::DocLayout& layout, NodeId canvas,
           std::span<const ScreenRect> page_rects, std::size_t page_count, std::size_t first, std::size_t end,
           const doc::Pos& anchor, const doc::Pos& focus);

}  // namespace quirewell::interface::a11y
