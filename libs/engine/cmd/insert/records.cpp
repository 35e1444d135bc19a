// The command records of the `insert` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"

#include <nlohmann/json.hpp>

#include "engine/cmd/insert/bookmarks.hpp"
#include "engine/cmd/insert/cover_symbol.hpp"
#include "engine/cmd/insert/date_time.hpp"
#include "engine/cmd/insert/headers.hpp"
#include "engine/cmd/insert/picture.hpp"
#include "engine/cmd/insert/table_shapes.hpp"
#include "engine/cmd/insert/text_commands.hpp"

namespace quirewell::engine::cmd::insert {

// Each record fills a CommandSpec by position: the id, the label, the place in the interface, the
// shortcut (empty for none), a hint of the arguments, the test that can refuse the command, the
// handler and a flag. The first five are all text, so two of them swapped would still compile. Ids
// are distinct here but labels are not: insert.link and link.targets are both "Link", and
// insert.closeHeader and insert.removeEmptyHeaders are both "Close Header and Footer". Code that
// has to tell commands apart must therefore go by the id.
std::vector<CommandSpec> specs() {
    // The argument hints are plain text and check nothing; handlers read the JSON themselves, so a
    // new argument needs a change in both places. The header and footer records wrap their
    // handlers in lambdas because header_footer, edit_hf and create_hf take a third argument, true
    // for the header and false for the footer; a wrong value there compiles and acts on the other
    // part. The closing flag is false for link.targets, insert.editHeader, insert.editFooter and
    // insert.closeHeader, and true for the rest.
    return {
        {"insert.pageBreak", "Page Break", "Insert › Pages", "", R"~({})~", always, insert::page_break, true},
        {"insert.blankPage", "Blank Page", "Insert › Pages", "", R"~({})~", always, insert::blank_page, true},
        {"insert.coverPage", "Cover Page", "Insert › Pages", "",
         R"~({"title"?: string, "subtitle"?: string, "author"?: string})~", always, insert::cover_page, true},
        {"insert.table", "Table", "Insert › Tables", "", R"~({"rows": n, "cols": n, "style"?: string})~", always,
         insert::table, true},
        {"insert.picture", "Pictures", "Insert › Illustrations", "",
         R"~({"path"?: string, "data"?: base64, "width"?: pt, "alt"?: string})~", always, insert::picture, true},
        {"insert.icon", "Icons", "Insert › Illustrations", "",
         R"~({"id"?: string (omit to list the library), "color"?: "RRGGBB", "size"?: pt, "query"?: string, "category"?: string})~",
         always, insert::icon, true},
        {"insert.shape", "Shapes", "Insert › Illustrations", "",
         R"~({"kind": "rectangle|roundedRectangle|ellipse|triangle|diamond|line|arrow|star|heart|straightConnector|elbowConnector|curvedConnector", "width"?: pt, "height"?: pt, "fill"?: "RRGGBB", "stroke"?: "RRGGBB", "arrow"?: "none"|"start"|"end"|"both" (lines and connectors; glue a connector's ends with shape.connect)})~",
         always, insert::shape, true},
        {"insert.textBox", "Text Box", "Insert › Text", "", R"~({"text"?: string, "width"?: pt, "height"?: pt})~",
         [](const Session& s) -> Reason {
             // Only the focus end of the selection is looked at. text_box leaves the caret inside
             // the box it has just made, so the command is refused straight after it succeeds,
             // until the caret moves out of that box.
             const doc::StoryRef& story = s.selection.focus.story;
             // No reason means the command may run; the body isn't a part, so it is let through
             // before the lookup by part id.
             if (story.is_body()) return std::nullopt;
             auto it = s.doc.parts.find(story.id);
             // The end test must come first, as an id without a part has no kind to read.
             if (it != s.doc.parts.end() && it->second.kind == doc::PartKind::textBox)
                 return "text boxes can't go inside a text box";
             // Reached in parts of another kind, and also when the id names no part: neither case
             // blocks the command.
             return std::nullopt;
         },
         insert::text_box, true},
        {"insert.link", "Link", "Insert › Links", "Mod+K",
         R"~({"url": string} | {"bookmark": name} | {"heading": block (see link.targets)} | {"top": true}, "text"?: string (Place in This Document: a bookmark, a heading or the top of the document))~",
         always, link, true},
        {"link.targets", "Link", "Insert › Links", "", R"~({})~", always, link_targets, false},
        {"insert.removeLink", "Remove Hyperlink", "Insert › Links", "", R"~({})~", always, insert::remove_link, true},
        {"insert.bookmark", "Bookmark", "Insert › Links", "Mod+Shift+F5", R"~({"name": string})~", always, bookmark,
         true},
        {"insert.deleteBookmark", "Delete Bookmark", "Insert › Links", "", R"~({"name": string})~", always,
         delete_bookmark, true},
        {"insert.header", "Header", "Insert › Header & Footer", "",
         R"~({"text"?: string, "preset"?: "blank|blankThree|title"})~", always,
         [](Session& s, const Json& a) { return header_footer(s, a, true); }, true},
        {"insert.footer", "Footer", "Insert › Header & Footer", "",
         R"~({"text"?: string, "preset"?: "blank|blankThree|pageNumber"})~", always,
         [](Session& s, const Json& a) { return header_footer(s, a, false); }, true},
        {"insert.pageNumber", "Page Number", "Insert › Header & Footer", "",
         R"~({"position"?: "top|bottom|current", "align"?: "left|center|right", "format"?: "x of y"})~", always,
         page_number, true},
        {"insert.editHeader", "Edit Header", "Insert › Header & Footer › Header", "",
         R"~({"page"?: number (0-based: the header that page shows, created if it has none)})~", always,
         [](Session& s, const Json& a) { return edit_hf(s, a, true); }, false},
        {"insert.editFooter", "Edit Footer", "Insert › Header & Footer › Footer", "",
         R"~({"page"?: number (0-based: the footer that page shows, created if it has none)})~", always,
         [](Session& s, const Json& a) { return edit_hf(s, a, false); }, false},
        {"insert.createHeader", "Header", "Insert › Header & Footer", "",
         R"~({"page"?: number (0-based; default: the caret's section)} — the header that page shows, created if it has none, with the caret in it)~",
         always, [](Session& s, const Json& a) { return create_hf(s, a, true); }, true},
        {"insert.createFooter", "Footer", "Insert › Header & Footer", "",
         R"~({"page"?: number (0-based; default: the caret's section)} — the footer that page shows, created if it has none, with the caret in it)~",
         always, [](Session& s, const Json& a) { return create_hf(s, a, false); }, true},
        {"insert.closeHeader", "Close Header and Footer", "Header & Footer", "", R"~({})~", always, close_header,
         false},
        {"insert.removeEmptyHeaders", "Close Header and Footer", "Header & Footer", "", R"~({})~", always,
         remove_empty_headers, true},
        {"insert.removeHeader", "Remove Header", "Insert › Header & Footer › Header", "", R"~({})~", always,
         remove_header, true},
        {"insert.removeFooter", "Remove Footer", "Insert › Header & Footer › Footer", "", R"~({})~", always,
         remove_footer, true},
        {"insert.dateTime", "Date & Time", "Insert › Text", "", R"~({"format"?: "M/d/yyyy", "update"?: bool})~", always,
         date_time, true},
        {"insert.symbol", "Symbol", "Insert › Symbols", "",
         R"~({"char": string, "font"?: family (the symbol's own font)})~", always, insert::symbol, true},
        {"insert.field", "Field", "Insert › Text › Quick Parts", "Mod+F9", R"~({"instr": string, "result"?: string})~",
         always, field, true},
        {"insert.dateField", "Insert Date Field", "Insert › Text › Quick Parts", "Ctrl+Shift+D", R"~({})~", always,
         [](Session& s, const Json&) {
             // The caller's arguments are dropped, so the shortcut gives the same DATE field
             // whatever comes with it. Sharing the handler of insert.field means a change there
             // reaches this record and the two below as well.
             return field(s, Json{{"instr", "DATE"}});
         },
         true},
        {"insert.timeField", "Insert Time Field", "Insert › Text › Quick Parts", "Ctrl+Shift+T", R"~({})~", always,
         [](Session& s, const Json&) {
             // Only "instr" is passed, without the optional "result", so what the field first
             // shows is left to the handler.
             return field(s, Json{{"instr", "TIME"}});
         },
         true},
        {"insert.pageField", "Insert Page Field", "Insert › Text › Quick Parts", "Ctrl+Shift+P", R"~({})~", always,
         [](Session& s, const Json&) {
             // This puts a PAGE field in through the general field command, while
             // insert.pageNumber has its own handler with position, alignment and format.
             return field(s, Json{{"instr", "PAGE"}});
         },
         true},
        {"insert.dropCap", "Drop Cap", "Insert › Text", "", R"~({"lines"?: n (0 = none)})~", always, insert::drop_cap,
         true},
        {"insert.horizontalLine", "Horizontal Line", "Home › Paragraph › Borders", "", R"~({})~", always,
         insert::horizontal_line, true},
        {"insert.textFromFile", "Text from File", "Insert › Text › Object", "", R"~({"path": string})~", always,
         insert::text_from_file, true},
    };
}

}  // namespace quirewell::engine::cmd::insert
