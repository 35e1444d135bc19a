// The command records of the `mailings` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/mailings/create.hpp"
#include "engine/cmd/mailings/handlers.hpp"
#include "engine/cmd/mailings/merge.hpp"
#include "engine/cmd/mailings/recipients.hpp"

namespace quirewell::engine::cmd::mailings {

// Builds the table that ties each mail-merge command's id to its label, its place in the menus, a
// text describing its arguments, a predicate and the handler that does the work. Nothing runs
// here: the handlers and predicates are only named, and a fresh vector is returned on each call.
// Commands that work on the list itself (edit, filter, sort) are paired with has_list, while
// preview, stepping through records, finding and finishing are paired with has_recipients. Loading
// a list is paired with always, since it has to be reachable before there is a list. Inserting
// fields, envelopes and labels are paired with always too.
std::vector<CommandSpec> specs() {
    // Entries are filled by position, and the first five values are all string literals, so
    // swapping two of them still compiles and shows up only as a wrong id, label or help text. The
    // argument text is plain data that nothing here checks against the handler, so a changed
    // argument has to be changed in both places. The ~ in the raw strings lets the text hold
    // quotes and brackets unescaped; only the sequence )~" would end it early. The closing flag
    // does not follow from the predicate: insertField has always with true, start has always with
    // false, so each is set on its own.
    return {
        {"mailings.start", "Start Mail Merge", "Mailings › Start Mail Merge", "",
         R"~({"kind": "letters|emails|envelopes|labels|directory|normal"})~", always, mailings::start, false},
        {"mailings.recipients", "Select Recipients", "Mailings › Start Mail Merge", "",
         R"~({"csv"?: string, "path"?: string (.csv/.tsv/.txt, or a .xlsx/.xlsm/.xls/.ods workbook), "data"?: base64 (a file's bytes, as for path), "encoding"?: string (a text list's encoding, e.g. "gbk", "big5", "shift_jis", "utf-16le"; default: detected), "sheet"?: name | number (1 = first; a workbook with several sheets and no sheet answers {"sheets": [...], "chooseSheet": true} and loads nothing), "headers"?: bool (default true: the first non-blank row names the fields; false: fields are Column 1…N), "rows"?: [{field: value}] | [[value]], "fields"?: [string] (column order; required with array rows)})~",
         always, mailings::recipients, false},
        {"mailings.editRecipients", "Edit Recipient List", "Mailings › Start Mail Merge", "",
         R"~({"rows"?: [{field: value}] | [[value]], "fields"?: [string]} (no params: the list as {headers, rows (every record), records (how many merge), rules, sort}))~",
         mailings::has_list, mailings::edit_recipients, false},
        {"mailings.filterRecipients", "Filter Recipients", "Mailings › Start Mail Merge › Edit Recipient List", "",
         R"~({"rules"?: [{"field": string, "op": "equal|notEqual|less|greater|lessOrEqual|greaterOrEqual|blank|notBlank|contains|notContains", "value"?: string, "join"?: "and|or" (with the rule before; And binds tighter)}], "sort"?: [{"field": string, "descending"?: bool}]} (replaces the filter; `sort` too when given; {} clears both). Preview, Finish & Merge and labels use only the matching records, in sort order)~",
         mailings::has_list, mailings::filter_recipients, false},
        {"mailings.sortRecipients", "Sort Recipients", "Mailings › Start Mail Merge › Edit Recipient List", "",
         R"~({"sort"?: [{"field": string, "descending"?: bool}]} | {"field": string, "descending"?: bool} (no params: the list's own order))~",
         mailings::has_list, mailings::sort_recipients, false},
        {"mailings.insertField", "Insert Merge Field", "Mailings › Write & Insert Fields", "", R"~({"field": string})~",
         always, mailings::insert_merge_field, true},
        {"mailings.addressBlock", "Address Block", "Mailings › Write & Insert Fields", "", R"~({})~", always,
         mailings::insert_address_block, true},
        {"mailings.greetingLine", "Greeting Line", "Mailings › Write & Insert Fields", "", R"~({})~", always,
         mailings::insert_greeting_line, true},
        {"mailings.rules", "Rules", "Mailings › Write & Insert Fields", "",
         R"~({"rule": "IF|SKIPIF|NEXTIF|NEXT|MERGEREC", "field"?, "value"?, "then"?, "else"?})~", always,
         mailings::insert_rule, true},
        {"mailings.matchFields", "Match Fields", "Mailings › Write & Insert Fields", "", R"~({})~", always,
         mailings::match_fields, false},
        {"mailings.highlightFields", "Highlight Merge Fields", "Mailings › Write & Insert Fields", "", R"~({})~",
         always, mailings::highlight_fields, false},
        {"mailings.preview", "Preview Results", "Mailings › Preview Results", "", R"~({})~", mailings::has_recipients,
         mailings::preview, true},
        {"mailings.next", "Next Record", "Mailings › Preview Results", "", R"~({})~", mailings::has_recipients,
         mailings::next_record, true},
        {"mailings.previous", "Previous Record", "Mailings › Preview Results", "", R"~({})~", mailings::has_recipients,
         mailings::previous_record, true},
        {"mailings.findRecipient", "Find Recipient", "Mailings › Preview Results", "", R"~({})~",
         mailings::has_recipients, mailings::find_recipient, true},
        {"mailings.checkErrors", "Check for Errors", "Mailings › Finish", "", R"~({})~", always, mailings::check_errors,
         false},
        {"mailings.finish", "Finish & Merge", "Mailings › Finish", "",
         R"~({"path"?: string (save the merged document), "from"?: n, "to"?: n})~", mailings::has_recipients,
         mailings::finish, true},
        {"mailings.envelopes", "Envelopes", "Mailings › Create", "",
         R"~({"delivery": string, "return"?: string, "size"?: "Envelope #10|#9|Monarch|DL|C4|C5|C6|B5", "width"?: pt, "height"?: pt, "add"?: bool (add to this document instead of a new one)})~",
         always, mailings::envelopes, true},
        {"mailings.labels", "Labels", "Mailings › Create", "",
         R"~({"text"?: string, "product"?: "letter-3x10|letter-2x10|letter-2x7|letter-2x5|letter-4x20|a4-3x7|a4-2x7|a4-3x8|a4-2x4", "rows"?: n, "cols"?: n, "fromRecipients"?: bool, "single"?: {"row": n, "col": n}})~",
         always, mailings::labels, true},
    };
}

}  // namespace quirewell::engine::cmd::mailings
