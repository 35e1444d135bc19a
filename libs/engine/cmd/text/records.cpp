// The command records of the `text` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/text/text.hpp"

namespace quirewell::engine::cmd::text {

// Builds the list afresh on each call and hands it over by value, so a caller may change its copy.
// Every record ties a dotted `text.` id to a handler declared in text.hpp, and the two names need
// not match: `text.typeCode` runs insert_code, and `text.delete` runs delete_, since `delete` is a
// C++ keyword. A new handler needs both the declaration there and a record here.
std::vector<CommandSpec> specs() {
    // Fields are filled by position, so a value left out or swapped upsets the rest of its record.
    // Two shortcuts for one command share a string, parted by " / ", as in "Mod+Backspace /
    // Alt+Backspace". The argument text describes the JSON for a reader and cannot itself be
    // parsed as JSON where it holds a bare `string` or a `"ansi"?` key.
    return {
        {"text.insert", "Type Text", "Editing", "", R"~({"text": string})~", always, insert, true},
        {"text.newParagraph", "New Paragraph", "Editing", "Enter", R"~({})~", always, new_paragraph, true},
        {"text.lineBreak", "Line Break", "Editing", "Shift+Enter", R"~({})~", always, line_break, true},
        {"text.pageBreak", "Page Break", "Insert › Pages", "Mod+Enter", R"~({})~", always, page_break, true},
        {"text.columnBreak", "Column Break", "Layout › Breaks", "Mod+Shift+Enter", R"~({})~", always, column_break,
         true},
        {"text.tab", "Tab", "Editing", "Tab", R"~({})~", always, tab, true},
        {"text.backTab", "Shift+Tab", "Editing", "Shift+Tab", R"~({})~", always, back_tab, true},
        {"text.backspace", "Backspace", "Editing", "Backspace", R"~({})~", always, backspace, true},
        {"text.delete", "Delete", "Editing", "Delete", R"~({})~", always, delete_, true},
        {"text.deleteZuvaBack", "Delete Previous Dore", "Editing", "Mod+Backspace / Alt+Backspace", R"~({})~", always,
         delete_zuva_back, true},
        {"text.deleteZuvaForward", "Delete Next Dore", "Editing", "Mod+Delete / Alt+Delete", R"~({})~", always,
         delete_zuva_fwd, true},
        {"text.nbsp", "Nonbreaking Space", "Insert › Symbols", "Mod+Shift+Space", R"~({})~", always, nbsp, true},
        {"text.nbHyphen", "Nonbreaking Hyphen", "Insert › Symbols", "Mod+Shift+-", R"~({})~", always, nb_hyphen, true},
        {"text.optionalHyphen", "Optional Hyphen", "Insert › Symbols", "Mod+-", R"~({})~", always, optional_hyphen,
         true},
        {"text.toggleUnicode", "Toggle Unicode Character", "Editing", "", R"~({})~", always, toggle_unicode, true},
        {"text.typeCode", "Type Character Code", "Editing", "",
         R"~({"code": string (decimal digits as typed on the keypad, e.g. "0233"), "ansi"?: 874 | 1250–1258 (the leading-0 code page, default 1252), "oem"?: 437 | 737 | 850 | 852 | 857 | 866 (default from the locale)})~",
         always, insert_code, true},
        {"text.emDash", "Em Dash", "Insert › Symbols", "Mod+Alt+-", R"~({})~", always, em_dash, true},
        {"text.copyright", "Copyright Sign", "Insert › Symbols", "", R"~({})~", always, copyright, true},
        {"text.registered", "Registered Sign", "Insert › Symbols", "", R"~({})~", always, registered, true},
        {"text.trademark", "Trademark Sign", "Insert › Symbols", "", R"~({})~", always, trademark, true},
        {"text.ellipsis", "Ellipsis", "Insert › Symbols", "", R"~({})~", always, ellipsis, true},
    };
}

}  // namespace quirewell::engine::cmd::text
