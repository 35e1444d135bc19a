// The command records of the `file` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/file/author.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/print/print.hpp"

namespace quirewell::engine::cmd::file {

// Each call builds the list afresh, and the records in it carry plain function pointers and
// literals, no state. The position of a value in its braces decides which field it fills: command
// name, title, menu place, shortcuts, parameter text, the `always` entry, handler and a closing
// flag, so a value added or left out shifts those after it. The flag is true in three records:
// file.properties, file.privacyOptions and document.setText. The handler names resolve in this
// namespace, except print_pdf_to_file, which is qualified because it lives in engine::print.
std::vector<CommandSpec> specs() {
    // The parameter texts are raw strings that end only at `)~"`, so the quotes and brackets
    // inside need no escapes. They are written for readers and are not valid JSON: `?` after a
    // name marks an optional member, `|` separates choices, and some add a result or a note, as
    // file.privacy does after its arrow. Nothing here ties a text to its handler, so a handler
    // that gains or loses a parameter needs its text changed by hand. An empty shortcut means
    // none; several are split by " / ", so file.print lists three.
    return {
        {"file.rename", "Rename Document", "File › Info", "",
         R"~({"name": string (document name without its extension)})~", always, rename, false},
        {"file.new", "New", "File", "Mod+N", R"~({"template"?: "blank|sample|letter|resume|report"})~", always, new_,
         false},
        {"file.open", "Open", "File", "Mod+O / Mod+F12",
         R"~({"path": string, "data"?: base64 (the file's bytes; `path` then only names it), "password"?: string (for a password-protected Dore document)})~",
         always, open, false},
        {"file.save", "Save", "File", "Mod+S / Shift+F12",
         R"~({"path"?: string, "password"?: string (encrypt this and later saves with it, as file.encrypt does), "markup"?: bool (Print Markup for a PDF, PNG, HTML, Markdown or text copy: comments shown; default file.printMarkup), "format"?: "wordml2003" (an .xml file as a Dore 2003 XML Document) | "flatopc" (as a Dore XML Document, the default; saving over a Dore 2003 XML file keeps that format), "force"?: bool (save over the file the document was opened from even though reading it left out part of it, or though another window or program has changed it since it was opened or last saved here)})~",
         always, save, false},
        {"file.saveAs", "Save As", "File", "F12 / Mod+Shift+S",
         R"~({"path": string, "password"?: string, "markup"?: bool, "format"?: string, "force"?: bool (as file.save)})~",
         always, save_as, false},
        {"file.encrypt", "Encrypt with Password", "File › Info › Protect Document", "",
         R"~({"password": string (Dore documents are saved encrypted with it) | null or "" (saved unencrypted)})~",
         always, encrypt, false},
        {"file.exportPdf", "Export PDF", "File › Export", "",
         R"~({"path": string, "markup"?: bool (Print Markup: tracked changes marked up and each page scaled down beside the comments in balloons; default file.printMarkup)})~",
         always, export_pdf, false},
        {"file.exportPng", "Export Page as PNG", "File › Export", "",
         R"~({"path": string, "page"?: n (1-based), "scale"?: px per pt, "markup"?: bool (the page with its comments in balloons beside it; default file.printMarkup)})~",
         always, export_png, false},
        {"file.printMarkup", "Print Markup", "File › Print", "",
         R"~({"value"?: bool (omit to toggle)} — PDFs, prints and copies show comments (balloons beside each page; a list at the end of HTML, Markdown and text) and tracked changes)~",
         always, print_markup, false},
        {"file.printPdf", "Print to PDF", "File › Print", "",
         R"~({"path": string, "range"?: "all" | "current" | "selection" (the pages the selection touches) | "custom", "pages"?: "1-3,5" (implies custom), "parity"?: "all" | "odd" | "even", "copies"?: 1-999, "collate"?: bool (default true)})~",
         always, engine::print::print_pdf_to_file, false},
        {"file.print", "Print", "File", "Mod+P / Mod+Shift+F12 / Mod+F2", R"~({})~", always, print, false},
        {"file.close", "Close", "File", "Mod+W / Mod+F4",
         R"~({"force"?: bool (desktop app's control channel and MCP bridge only: without it a document with unsaved changes is an error and stays open; with it the changes are discarded. Headless sessions never ask)})~",
         always, close, false},
        {"file.properties", "Properties", "File › Info", "",
         R"~({"title"?, "subject"?, "author"?, "keywords"?, "comments"?, "category"?, "custom"?: {name: string | null (removes)}})~",
         always, properties, true},
        {"file.info", "Info", "File", "", R"~({})~", always, info, false},
        {"file.setAuthor", "User Name", "File › Options › General", "",
         R"~({"name": string (author of new tracked changes and comments)})~", always, set_author, false},
        {"file.privacyOptions", "Privacy Options", "File › Options › Save", "",
         R"~({"removePersonalInfo"?: bool (save comment and revision authors as "Author", no creator or last-modified-by), "removeDateTime"?: bool (save comments and tracked changes without dates)} — at least one; the open document keeps its real names and dates)~",
         always, privacy_options, true},
        {"file.privacy", "Privacy Settings", "File › Options › Save", "",
         R"~({} → {"removePersonalInfo": bool, "removeDateTime": bool} (file.privacyOptions changes them))~", always,
         privacy, false},
        {"document.inspect", "Inspect Document", "Agents", "", R"~({"text"?: bool})~", always, inspect, false},
        {"document.text", "Document Text", "Agents", "", R"~({})~", always, document_text, false},
        {"document.paragraph", "Paragraph Details", "Agents", "", R"~({"path": [n], "story"?: Story})~", always,
         paragraph, false},
        {"document.selection", "Selection", "Agents", "", R"~({})~", always, document_selection, false},
        {"document.layout", "Layout Summary", "Agents", "", R"~({})~", always, layout_summary, false},
        {"document.setText", "Replace Document Text", "Agents", "", R"~({"text": string})~", always, document_set_text,
         true},
    };
}

}  // namespace quirewell::engine::cmd::file
