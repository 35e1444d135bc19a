// The registry: the record lists of the command modules and the records the registry holds
// itself, concatenated in their fixed order.
#include "engine/cmd/records.hpp"

#include "engine/cmd/font/font.hpp"

#include <iterator>

#include "engine/cmd/column/column.hpp"
#include "engine/cmd/draw/connectors.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/index/commands.hpp"
#include "engine/cmd/index/entries.hpp"
#include "engine/cmd/lists/lists.hpp"
#include "engine/cmd/phonetic/phonetic.hpp"
#include "engine/cmd/protect/restrict.hpp"
#include "engine/cmd/style_pane/style_pane.hpp"
#include "engine/cmd/table/pen.hpp"
#include "engine/cmd/table/resize.hpp"
#include "engine/cmd/table/style_edit.hpp"
#include "engine/cmd/table/table_style.hpp"

namespace quirewell::engine::cmd {
namespace {

// The record for selecting a block of text. The fields go by position: command id, title, place in
// the menus, shortcut, a text on the arguments and result, the predicate, the handler and a final
// flag. The first five are all strings, so two neighbours swapped by mistake still compile.
std::vector<CommandSpec> own_select_column() {
    // The argument text is a raw string that ends only at `)~"`. Quotes, parentheses and even a
    // `)"` inside it need no escaping, which the JSON-like descriptions depend on.
    return {
        {"select.column", "Column Selection", "Editing › Selection", "Mod+Shift+F8",
         R"~({"anchor": Pos, "focus": Pos} | {"from": {"page": n, "x": pt, "y": pt}, "to": {"page": n, "x": pt, "y": pt}, "story"?: StoryRef} | {"on"?: bool} (no corners: toggle column selection mode, where the arrow keys extend the block))~",
         always, column::select_column, false},
    };
}

// Kept as a list of its own so that all_records can place it straight after the edit module's
// records. Each argument in its text is marked optional, so a call with an empty object fits the
// description too.
std::vector<CommandSpec> own_paste_special() {
    return {
        {"edit.pasteSpecial", "Paste Special", "Home › Clipboard › Paste", "Mod+Alt+V",
         R"~({"as"?: "formatted"|"rtf"|"html"|"picture"|"text", "text"?: string, "html"?: string, "rtf"?: string, "picture"?: base64})~",
         always, paste::paste_special, true},
    };
}

// One list for two handlers' namespaces, `font` and `phonetic`. They share a single append, which
// puts them together between the format and paragraph records; splitting the list would need a
// second append at the same place.
std::vector<CommandSpec> own_fonts_phonetic() {
    // The final flag belongs to a record, not to its list: the three font records carry false and
    // the phonetic guide carries true. A record copied from a neighbour needs its own choice.
    return {
        {"font.add", "Add Font…", "Home › Font", "",
         R"~({"path"?: string, "data"?: base64, "name"?: string (file name for "data")} — a TTF, OTF, TTC, WOFF or WOFF2 file; none: pick a file)~",
         always, font::add, false},
        {"font.list", "Added Fonts", "Home › Font", "", R"~({"all"?: bool (also every available family)})~", always,
         font::list, false},
        {"font.remove", "Remove Added Font", "Home › Font", "", R"~({"family": string})~", always, font::remove, false},
        {"format.phonetic", "Phonetic Guide", "Home › Font", "",
         R"~({"ruby"?: string | null, "align"?: "center|distributeLetter|distributeSpace|left|right|rightVertical", "size"?: number, "offset"?: number})~",
         always, phonetic::phonetic, true},
    };
}

// Multilevel lists and the style inspector together, placed after the paragraph records. The
// result text of list.get refers to the levels as list.define takes them, so the shape of a level
// is written out only once and a change to it counts for both commands.
std::vector<CommandSpec> own_lists_inspector() {
    // Here list.define and styles.inspectorClear carry true as their last field; list.get, the
    // inspector pane and the inspect command carry false.
    return {
        {"list.define", "Define New Multilevel List", "Home › Paragraph › Multilevel List", "",
         R"~({"levels": [{"format"?: "decimal|lowerLetter|upperLetter|lowerRoman|upperRoman|decimalZero|ordinal|bullet|none", "text"?: "%1.%2." (%n = level n's number; the bullet character for bullet), "start"?: n, "restartAfter"?: 0-8 (0 = never; omit = the level above), "style"?: paragraph style linked to the level | null, "align"?: "left|center|right", "alignedAt"?: pt, "indentAt"?: pt, "follow"?: "tab|space|nothing", "tabAt"?: pt | null, "font"?: string | null, "bold"?: bool, "italic"?: bool, "color"?: "RRGGBB" | null, "legal"?: bool}, …] (index = level, up to 9; fields left out keep the base list's), "num"?: list id to change in place (default: a new list), "apply"?: bool (default true: number the selected paragraphs), "name"?: string})~",
         always, lists::define, true},
        {"list.get", "List Definition", "Home › Paragraph › Multilevel List", "",
         R"~({"num"?: list id (default: the caret's list)} → {"num", "levels": [as list.define]})~", always, lists::get,
         false},
        {"styles.inspector", "Style Inspector", "Home › Styles", "", R"~({"value"?: bool (show/hide the pane)})~",
         always, inspector::pane, false},
        {"styles.inspect", "Inspect Styles at Selection", "Home › Styles › Style Inspector", "", R"~({})~", always,
         inspector::inspect_command, false},
        {"styles.inspectorClear", "Clear Formatting Level", "Home › Styles › Style Inspector", "",
         R"~({"level": "paragraphStyle|paragraphFormatting|characterStyle|characterFormatting"})~", always,
         inspector::clear, true},
    };
}

// Table records whose handlers live in three namespaces: table_style, table_draw and table_resize.
// They come after the table module's own records and before those of table_mouse.
std::vector<CommandSpec> own_table_extra() {
    // The description of a Region is spelled out in full in both table.newStyle and
    // table.modifyStyle. The two strings share nothing, so a field added to Region has to be
    // written into each of them.
    return {
        {"table.newStyle", "New Table Style", "Table Design › Table Styles", "",
         R"~({"name": string, "basedOn"?: string, "wholeTable"?: Region, "headerRow"?: Region, "lastRow"?: Region (total row), "firstColumn"?: Region, "lastColumn"?: Region, "bandedRows"?: Region, "bandedColumns"?: Region, "bandSize"?: n (rows per band), "para"?: ParaProps, "apply"?: bool} where Region = {"borders"?: bool | null (true: single lines, false: none, null: inherit), "borderColor"?: "RRGGBB", "borderWidth"?: pt, "fill"?: "RRGGBB" | null, "bold"?: bool, "italic"?: bool, "color"?: "RRGGBB" | null, "size"?: pt, "font"?: string})~",
         always, table_style::new_style, true},
        {"table.modifyStyle", "Modify Table Style", "Table Design › Table Styles", "",
         R"~({"style"?: string (default: the current table's), "name"?: string, "basedOn"?: string, "wholeTable"?: Region, "headerRow"?: Region, "lastRow"?: Region (total row), "firstColumn"?: Region, "lastColumn"?: Region, "bandedRows"?: Region, "bandedColumns"?: Region, "bandSize"?: n (rows per band), "para"?: ParaProps, "apply"?: bool} where Region = {"borders"?: bool | null (true: single lines, false: none, null: inherit), "borderColor"?: "RRGGBB", "borderWidth"?: pt, "fill"?: "RRGGBB" | null, "bold"?: bool, "italic"?: bool, "color"?: "RRGGBB" | null, "size"?: pt, "font"?: string})~",
         always, table_style::modify_style, true},
        {"table.deleteStyle", "Delete Table Style", "Table Design › Table Styles", "",
         R"~({"style"?: string (default: the current table's)})~", always, table_style::delete_style, true},
        {"table.draw", "Draw Table", "Insert › Tables", "",
         R"~({"page": n, "x0": pt, "y0": pt, "x1": pt, "y1": pt, "story"?: StoryRef} (a pen stroke in page points, 0-based page: a rectangle at least 12 pt each way outside any table inserts a one-cell table of that size at the paragraph under its start; a straight vertical or horizontal line inside a table splits the cells it crosses there. In the app the button turns the pen on.))~",
         always, table_draw::draw, true},
        {"table.eraser", "Eraser", "Table Layout › Draw", "",
         R"~({"page": n, "x": pt, "y": pt} (removes the border between two cells within 4 pt of the point: cells that make one rectangle merge, including cells merged down the same rows; otherwise the border is hidden along the whole edge. In the app the button turns the eraser on.))~",
         always, table_draw::eraser, true},
        {"table.resizeDrag", "Resize Table by Dragging",
         "Table Layout › Cell Size", "", R"~({"page": n, "x": pt, "y": pt, "toX": pt, "toY": pt, "shift"?: bool, "ctrl"?: bool, "reach"?: pt} (a mouse drag in page points, 0-based page, starting on a table border or the resize handle: a column border moves (the column to its right gives or takes the difference, so the table keeps its width; with ctrl the columns right of it share it in proportion; with shift, or on the table's right edge, only the column left of it changes); the table's left edge moves a left-aligned table's indent, the first column making up the difference (a centred or right-aligned table keeps its alignment: only the first column changes); with cells of the table selected, a border of theirs moves only in their rows; a row's bottom border sets that row's height; the handle just outside the bottom-right corner scales every column and the rows on that page. `reach` (default 3) is how near the start has to be.))~",
         always, table_resize::resize_drag, true},
    };
}

// Index lines are written as they are, never as tracked changes: a document whose protection
// tracks every change refuses the commands that write them.
std::vector<CommandSpec> own_index() {
    // These records carry the same `always` predicate as ordinary ones. The refusal described
    // above is therefore not expressed in this list, and reading the records alone doesn't show
    // which commands a tracked document turns down.
    return {
        {"references.markEntry", "Mark Entry", "References › Index", "",
         R"~({"entry"?: string (the selection), "subentry"?: string, "crossReference"?: "See …", "bookmark"?: page-range bookmark, "bold"?: bool, "italic"?: bool, "all"?: bool (Mark All: every paragraph's first match of "text" or the selection)})~",
         always, index::mark_entry, true},
        {"references.index", "Insert Index", "References › Index", "",
         R"~({"type"?: "indented|runIn", "columns"?: 1-4, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|none", "headings"?: bool (letter headings)} (replaces an existing index's settings))~",
         always, index::insert_index, true},
        {"references.updateIndex", "Update Index", "References › Index", "", R"~({})~", always, index::update_index,
         true},
    };
}

// The one record in these lists with a predicate other than `always`: has_connector decides
// whether the command is available. Replacing it with `always` would offer the command where that
// test now holds it back.
std::vector<CommandSpec> own_connect() {
    // The text tells a missing end from a null one. Null asks for that end to be unglued, while a
    // key left out is simply not given, so a caller can't use the two interchangeably.
    return {
        {"shape.connect", "Connect Shapes", "Shape Format › Insert Shapes", "",
         R"~({"start"?: end, "end"?: end}  end: {"path": [..], "off": n, "site"?: n} (glue to that body shape's connection site; nearest one when omitted) | {"x": pt, "y": pt, "page"?: n} (drag the end there: it glues to a shape's site within 12 pt, else stays free there) | null (unglue))~",
         connectors::has_connector, connectors::connect, true},
    };
}

// Starting, stopping and editing exceptions all go through this one command, told apart by its
// arguments. A new option means extending both this text and what protect::restrict reads, not
// adding a record.
std::vector<CommandSpec> own_restrict() {
    return {
        {"review.restrict", "Restrict Editing", "Review › Protect", "",
         R"~({"mode"?: "none|readOnly|comments|trackedChanges|forms" (start enforcing; "none" stops), "formatting"?: bool (limit formatting to unlocked styles), "lockedStyles"?: [style id or name] (the styles that can't be applied; every other style is unlocked), "password"?: string (set when enforcing; required to stop a password-protected document), "stop"?: bool, "exception"?: "add" (the selection stays editable for everyone) | "remove" (exceptions touching the selection) | "removeAll"} → state)~",
         always, protect::restrict, true},
    };
}

// Moves one list onto the end of another, keeping its order. `more` is taken by value, so a named
// list passed in is copied first and the caller's own stays whole. Nothing is compared: two
// records with the same id would both end up in the result.
void append(std::vector<CommandSpec>& all, std::vector<CommandSpec> more) {
    // The move iterators let insert take over the strings of each record. With plain iterators
    // every title and argument text would be copied once more.
    all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Each append is a statement of its own, so the order of the lines is the order of the records. A
// new list of records has to be appended here as well; defining its function alone leaves its
// commands out of the registry.
std::vector<CommandSpec> all_records() {
    std::vector<CommandSpec> all;
    // Room for the whole list up front, so the appends below don't move the records to a larger
    // buffer again and again. It is no upper limit: with more records the vector just grows.
    all.reserve(640);
    append(all, text::specs());
    append(all, caret::specs());
    // The lists held here are slotted in between the modules' lists instead of gathered at the
    // end, so moving such a line moves its records in the final order.
    append(all, own_select_column());
    append(all, edit::specs());
    append(all, own_paste_special());
    append(all, format::specs());
    append(all, own_fonts_phonetic());
    append(all, para::specs());
    append(all, own_lists_inspector());
    append(all, view::specs());
    append(all, outline::specs());
    append(all, insert::specs());
    append(all, equation::specs());
    append(all, page::specs());
    append(all, table::specs());
    // Its position between table::specs() and table_mouse::specs() puts the style, drawing and
    // resizing records in the middle of the table commands.
    append(all, own_table_extra());
    append(all, table_mouse::specs());
    append(all, review::specs());
    append(all, file::specs());
    append(all, options::specs());
    append(all, design::specs());
    append(all, references::specs());
    append(all, fields::specs());
    append(all, mailings::specs());
    append(all, citations::specs());
    // Index records follow the citations, so the lists from references to here stand in one
    // stretch, with the mailings among them.
    append(all, own_index());
    append(all, objects::specs());
    append(all, smart_art::specs());
    append(all, chart::specs());
    append(all, draw::specs());
    append(all, canvas::specs());
    append(all, wordart::specs());
    append(all, own_connect());
    append(all, tools::specs());
    append(all, templates::specs());
    append(all, own_restrict());
    append(all, speech::specs());
    append(all, controls::specs());
    // Returned by name, so the vector is moved or built in place and its records are not copied.
    return all;
}

}  // namespace

// Every call runs all the record functions again and gives the fresh list to a new Registry.
// Nothing is cached here, so a caller that needs it often does better to keep the result.
Registry registry() { return Registry(all_records()); }

}  // namespace quirewell::engine::cmd
