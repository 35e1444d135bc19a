// The command records of the `page` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/page/page.hpp"

namespace quirewell::engine::cmd::page {

// Builds the table that ties each `layout.` command id to its title, its place in the ribbon, a
// text describing its arguments and result, and the handler that runs it. The handlers are the
// functions page.hpp declares in this same namespace, named here without qualification, so a
// handler renamed there must be renamed here too. Nothing in the table checks arguments: it only
// describes them, and each handler reads its own JSON and reports its own errors. Each record
// names `always` as its condition, so no command here depends on the selection or the document to
// be offered. Each call builds a new vector, and no state is kept between calls.
std::vector<CommandSpec> specs() {
    // The argument texts restate limits and defaults that live in the handlers, so the two must be
    // changed together. For example, `layout.size` promises sides clamped to 7.2–1584 pt, and it
    // is `size` that turns a width of 2000 into 1584; editing the text alone changes nothing. The
    // texts are raw strings closed only by `)~"`, so they can hold quotes and parentheses without
    // escapes. The last member is false for just two records, `layout.manualHyphenation` and
    // `layout.section`; the handler of the latter, `section_query`, reads the section and changes
    // nothing, so a new record needs this value chosen with care.
    return {
        {"layout.margins", "Margins", "Layout › Page Setup", "",
         R"~({"preset"?: "normal|narrow|moderate|wide|mirrored|office2003", "top"?: pt, "bottom"?: pt, "left"?: pt, "right"?: pt, "gutter"?: pt, "mirror"?: bool})~",
         always, margins, true},
        {"layout.orientation", "Orientation", "Layout › Page Setup", "", R"~({"value": "portrait|landscape"})~", always,
         orientation, true},
        {"layout.size", "Size", "Layout › Page Setup", "",
         R"~({"name"?: "Letter|Legal|A4|…", "width"?: pt, "height"?: pt} (each side clamped to 7.2–1584 pt, 0.1–22 in; the section keeps its orientation))~",
         always, size, true},
        {"layout.columns", "Columns", "Layout › Page Setup", "",
         R"~({"count": 1-12, "space"?: pt, "separator"?: bool, "preset"?: "left|right", "widths"?: [[width pt, space after pt], …] (unequal columns; sets the count), "apply"?: "section|document|forward"})~",
         always, columns, true},
        {"layout.break", "Breaks", "Layout › Page Setup", "",
         R"~({"kind": "page|column|textWrapping|nextPage|continuous|evenPage|oddPage"})~", always, breaks, true},
        {"layout.lineNumbers", "Line Numbers", "Layout › Page Setup", "",
         R"~({"value"?: "none|continuous|restartPage|restartSection", "start"?: 1-32767, "countBy"?: 1-100, "distance"?: pt (0 = auto)})~",
         always, line_numbers, true},
        {"layout.hyphenation", "Hyphenation", "Layout › Page Setup", "",
         R"~({"value"?: bool (automatic; toggles when nothing is given), "zone"?: pt, "caps"?: bool (hyphenate words in capitals), "limit"?: n (consecutive hyphens, 0 = no limit)})~",
         always, hyphenation, true},
        {"layout.manualHyphenation", "Manual Hyphenation", "Layout › Page Setup › Hyphenation", "",
         R"~({"from"?: Pos (default: the caret)} → the next word at a line end that could be hyphenated: {"zuva", "pos", "points": [char index], "suggest": char index} or {"done": true})~",
         always, manual_hyphenation, false},
        {"layout.pageSetup", "Page Setup", "Layout › Page Setup", "", R"~({"section"?: SectionProps})~", always,
         page_setup, true},
        {"layout.verticalAlign", "Vertical Alignment", "Layout › Page Setup › Layout", "",
         R"~({"value": "top|center|justify|bottom"} (also both|justified; anything else is top). Justified shares each page's spare room between its paragraphs and tables)~",
         always, vertical_align, true},
        {"layout.sectionRtl", "Right-to-Left Section", "Layout › Page Setup", "",
         R"~({"value"?: bool} (true: the section's columns run right to left; without a value it toggles))~", always,
         section_rtl, true},
        {"layout.textDirection", "Text Direction", "Layout › Page Setup", "",
         R"~({"value"?: "horizontal|down|up"} (also lrTb|tbRl|btLr; down: rotate all text 90°, lines top to bottom stacking right to left; up: 270°; default: the next after the current). In a table cell it turns the selected cells, in a text box the box; anywhere else the section(s) of the selection)~",
         always, text_direction, true},
        {"layout.differentFirstPage", "Different First Page", "Header & Footer › Options", "", R"~({})~", always,
         different_first_page, true},
        {"layout.differentOddEven", "Different Odd & Even Pages", "Header & Footer › Options", "", R"~({})~", always,
         different_odd_even, true},
        {"layout.pageNumberFormat", "Format Page Numbers", "Insert › Header & Footer › Page Number", "",
         R"~({"format"?: "decimal|lowerRoman|upperRoman|lowerLetter|upperLetter", "start"?: n})~", always,
         page_number_format, true},
        {"layout.documentGrid", "Document Grid", "Layout › Page Setup › Document Grid", "",
         R"~({"type"?: "none|lines|linesAndChars|snapToChars", "linesPerPage"?: n (sets the line pitch from the text height), "charsPerLine"?: n (sets the character pitch from the text width), "linePitch"?: pt, "charSpace"?: n (4096ths of a point added to the default font size: the character pitch)} — left out stays as it is; returns the grid with its lines per page and characters per line)~",
         always, document_grid, true},
        {"layout.section", "Section Properties", "Layout › Page Setup", "", R"~({})~", always, section_query, false},
    };
}

}  // namespace quirewell::engine::cmd::page
