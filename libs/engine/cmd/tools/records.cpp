// The command records of the `tools` module, in registry order.
#include <nlohmann/json.hpp>

#include "engine/cmd/records.hpp"
#include "engine/cmd/review/accessibility.hpp"
#include "engine/cmd/tools/autocorrect.hpp"
#include "engine/cmd/tools/compare.hpp"
#include "engine/cmd/tools/content.hpp"
#include "engine/cmd/tools/file_view.hpp"
#include "engine/cmd/tools/hidden_content.hpp"
#include "engine/cmd/tools/keyboard.hpp"
#include "engine/cmd/tools/language.hpp"
#include "engine/cmd/tools/macros.hpp"
#include "engine/cmd/tools/ribbon.hpp"
#include "engine/cmd/tools/search.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::tools {

// Returns a fresh list by value on each call. The ids are more than labels: `macros` compares a
// step's id with "tools.macros" to skip it, and stored macro steps name their commands by id, so
// renaming one here affects replay. Some handlers serve two ids: `compare` runs both
// review.compare and review.combine, and `quick_parts` runs insert.quickParts and insert.autoText.
// A handler receives only the session and the arguments, not the id, so a change to a shared one
// reaches both commands.
std::vector<CommandSpec> specs() {
    // Fields are matched by position, so a new row must follow the same order. The parameter texts
    // are raw strings that end only at the closing parenthesis, tilde and quote together, so they
    // can hold plain quotes and parentheses. They describe the arguments but don't enforce them:
    // `customize_keyboard`, `language` and `macros` look up members by name themselves, so text
    // and handler must be changed together. Every row passes `always`, so a refusal such as
    // "nothing to repeat" comes from the handler. file.recover uses a lambda because its work is a
    // member function of the session.
    return {
        {"edit.repeat", "Repeat", "Quick Access Toolbar", "F4", R"~({})~", always, repeat, false},
        {"tools.recordMacro", "Record Macro", "View › Macros", "", R"~({"name"?: string} (call again to stop))~",
         always, record_macro, false},
        {"tools.macros", "Macros", "View › Macros", "",
         R"~({"run"?: name, "define"?: {"name": string, "steps": [{"command", "params"}]}, "delete"?: name})~", always,
         macros, false},
        {"tools.autocorrect", "AutoCorrect Options", "File › Options › Proofing", "",
         R"~({"enabled"?: bool (all of AutoCorrect), "replaceText"|"twoInitialCaps"|"capSentences"|"capCells"|"capDays"|"capsLock"|"smartQuotes"|"fractions"|"ordinals"|"dashes"|"links"|"bullets"|"numbering"|"borderLines"?: bool, "add"?: {"from": string, "to": string} (adds or replaces an entry), "delete"?: string (an entry's "from", built in or added), "addException"?: string, "deleteException"?: string, "addInitialCapsException"?: string (keeps TWo INitial CApitals, like "IDs"), "deleteInitialCapsException"?: string} → options, entries and exceptions)~",
         always, autocorrect_options, false},
        {"tools.customizeKeyboard", "Customize Keyboard", "File › Options", "",
         R"~({"command"?: id (its keys), "key"?: "Mod+Shift+K" (the command it runs), "assign"?: {"command": id, "key": string}, "remove"?: {"command": id, "key": string}, "reset"?: true (built-in keys only)} → {custom: {assigned: {key: id}, removed: [key]}, …}; no params opens the dialog)~",
         always, customize_keyboard, false},
        {"tools.customizeRibbon", "Customize Ribbon", "File › Options", "",
         R"~({"hide"?: tab, "show"?: tab, "newTab"?: {"name"?, "after"?: tab}, "newGroup"?: {"tab", "name"?}, "add"?: {"tab", "group", "command", "after"?: id}, "remove"?: {"tab", "group"?, "command"?}, "rename"?: {"tab", "group"?, "to"}, "move"?: {"tab", "group"?, "command"?, "by": int}, "qatAdd"?: id, "qatRemove"?: id, "qatMove"?: {"command", "by": int}, "reset"?: true | "ribbon" | "qat", "layout"?: object} → {tabs: [{name, custom?, hidden?, groups?: [{name, commands}]}], qat: [id]}; only custom tabs and groups can be renamed or removed (built-in tabs can be hidden and moved); no params opens the dialog)~",
         always, customize_ribbon, false},
        {"tools.search", "Search", "Title Bar", "",
         R"~({"query"?: string} → {matches: [{id, label, location, shortcut}]} (every word of the query in the label, location or id; at most 50); no query opens the Search box)~",
         always, search_commands, false},
        {"review.compare", "Compare", "Review › Compare", "",
         R"~({"path"?: string (revised document), "text"?: string (revised text), "original"?: string (original document; default: this one), "author"?: string (label changes with), "caseChanges"?: bool, "whiteSpace"?: bool, "formatting"?: bool (default true: differences count), "level"?: "zuva|character", "showIn"?: "original|revised|new" (revised/new: an untitled document), "moves"|"comments"|"tables"|"headersFooters"|"footnotes"|"textBoxes"|"fields"?: bool (accepted; not honoured yet except tables, always compared)})~",
         always, compare, true},
        {"review.combine", "Combine", "Review › Compare", "",
         R"~({"path"?: string (revised document), "text"?: string (revised text), "original"?: string (original document; default: this one), "author"?: string (label changes with), "caseChanges"?: bool, "whiteSpace"?: bool, "formatting"?: bool (default true: differences count), "level"?: "zuva|character", "showIn"?: "original|revised|new" (revised/new: an untitled document), "moves"|"comments"|"tables"|"headersFooters"|"footnotes"|"textBoxes"|"fields"?: bool (accepted; not honoured yet except tables, always compared)})~", always,
         compare, true},
        {"file.accessibility", "Check Accessibility", "Review › Accessibility", "", R"~({})~", always,
         accessibility::check_command, false},
        {"file.inspect", "Inspect Document", "File › Info", "",
         R"~({"remove"?: ["comments", "revisions", "properties", "hidden", "headers"]} → {found: {comments, revisions, properties, hiddenText, hiddenCount, hidden: [{story: "body|header|footer|footnote|endnote|comment|textBox", part?, text}] (at most 1000), truncated, unsupported: [{story, object: "table|opaque", ..}] (hidden text not inspected: table styles, verbatim objects), headers}, removed, residual: [..] (hidden text a removal couldn't reach), removedNotes: [{kind, part, text}] (notes whose hidden reference was removed)}; whole hidden paragraphs go with their marks)~",
         always, inspect_doc, true},
        {"file.protect", "Protect Document", "File › Info", "",
         R"~({"mode": "none|readOnly|comments|trackedChanges"})~", always, protect_document, true},
        {"file.versions", "Version History", "File › Info", "", R"~({"save"?: label, "restore"?: index})~", always,
         versions, false},
        {"file.recover", "Recover Unsaved Documents", "File › Info", "",
         R"~({"restore"?: recoveryId, "discard"?: recoveryId, "refresh"?: true}; desktop only; returns {enabled,busy,documents,error}; restore loads asynchronously without a file path)~",
         always, [](Session& s, const Json& args) { return s.recover(args); }, false},
        {"file.newFromTemplate", "New from Template", "File › New", "", R"~({"path": string})~", always,
         new_from_template, false},
        {"file.saveTemplate", "Save as Template", "File › Save As", "", R"~({"path": string})~", always, save_template,
         false},
        {"file.autosave", "AutoSave", "Quick Access Toolbar", "", R"~({})~", always, autosave, false},
        {"file.compatibility", "Check Compatibility", "File › Info", "", R"~({})~", always, compatibility, false},
        {"file.share", "Share", "File", "", R"~({})~", always, share, false},
        {"insert.quickParts", "Quick Parts", "Insert › Text", "",
         R"~({"save"?: name (from the selection), "insert"?: name, "delete"?: name} → list)~", always, quick_parts,
         true},
        {"insert.autoText", "AutoText", "Insert › Text › Quick Parts", "", R"~({"save"?: name, "insert"?: name})~",
         always, quick_parts, true},
        {"insert.docProperty", "Document Property", "Insert › Text › Quick Parts", "",
         R"~({"name": "Title|Author|Subject|Keywords|Comments|Category"})~", always, doc_property, true},
        {"insert.signatureLine", "Signature Line", "Insert › Text", "", R"~({"signer"?: string, "title"?: string})~",
         always, signature_line, true},
        {"insert.object", "Object", "Insert › Text", "", R"~({"path": string})~", always, insert_object, true},
        {"insert.spreadsheet", "Spreadsheet Table", "Insert › Tables", "", R"~({"csv"?: string})~", always, spreadsheet,
         true},
        {"layout.linkToPrevious", "Link to Previous", "Header & Footer › Navigation", "", R"~({"footer"?: bool})~",
         always, link_to_previous, true},
        {"hf.next", "Next Section", "Header & Footer › Navigation", "", R"~({})~", always, hf_next, false},
        {"hf.previous", "Previous Section", "Header & Footer › Navigation", "", R"~({})~", always, hf_previous, false},
        {"hf.position", "Header/Footer Position", "Header & Footer › Position", "",
         R"~({"header"?: pt, "footer"?: pt})~", always, hf_position, true},
        {"table.cellMargins", "Cell Margins", "Table Layout › Alignment", "",
         R"~({"top"?, "left"?, "bottom"?, "right"? (pt)})~", always, cell_margins, true},
        {"table.borderPainter", "Border Painter", "Table Design › Borders", "", R"~({})~", always, border_painter,
         true},
        {"para.setNumberingValue", "Set Numbering Value", "Home › Paragraph › Numbering", "", R"~({"value": n})~",
         always, set_numbering_value, true},
        {"para.defineBullet", "Define New Bullet", "Home › Paragraph › Bullets", "", R"~({"char": string})~", always,
         define_bullet, true},
        {"para.defineNumber", "Define New Number Format", "Home › Paragraph › Numbering", "",
         R"~({"format": "decimal|upperRoman|lowerLetter…", "text"?: "%1.", "start"?: n})~", always, define_number,
         true},
        {"review.language", "Language", "Review › Language", "",
         R"~({"lang"?: "en-US|en-GB|pl-PL|fr-FR|…" (BCP 47; default en-US), "noProof"?: bool, "detect"?: bool (detect language automatically, a preference), "default"?: bool (also the document's default language)})~",
         always, tools::language, true},
        {"review.showMarkup", "Show Markup", "Review › Tracking", "", R"~({})~", always, show_markup, false},
        {"review.editor", "Editor", "Home › Editor", "", R"~({})~", always, editor, false},
        {"select.similar", "Select Text with Similar Formatting", "Home › Editing › Select", "", R"~({})~", always,
         select_similar, false},
        {"select.extend", "Extend Selection", "Editing › Selection", "F8", R"~({})~", always, extend_selection, false},
        {"design.effects", "Effects", "Design › Document Formatting", "", R"~({})~", always, theme_effects, true},
        {"view.immersive", "Immersive Reader", "View › Immersive", "", R"~({})~", always, immersive, false},
        {"view.vertical", "Vertical", "View › Page Movement", "", R"~({})~", always, page_movement_vertical, false},
        {"view.sideToSide", "Side to Side", "View › Page Movement", "", R"~({})~", always, page_movement_side, false},
    };
}

}  // namespace quirewell::engine::cmd::tools
