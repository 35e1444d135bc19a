// The command records of the `index` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/index/commands.hpp"
#include "engine/cmd/index/entries.hpp"

namespace quirewell::engine::cmd::index {

// Index lines are written as they are, never as tracked changes: a document whose protection
// tracks every change refuses the commands that write them.
std::vector<CommandSpec> specs() {
    return {
        {"references.markEntry", "Mark Entry", "References › Index", "",
         R"~({"entry"?: string (the selection), "subentry"?: string, "crossReference"?: "See …", "bookmark"?: page-range bookmark, "bold"?: bool, "italic"?: bool, "all"?: bool (Mark All: every paragraph's first match of "text" or the selection)})~",
         always, mark_entry, true},
        {"references.index", "Insert Index", "References › Index", "",
         R"~({"type"?: "indented|runIn", "columns"?: 1-4, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|none", "headings"?: bool (letter headings)} (replaces an existing index's settings))~",
         always, insert_index, true},
        {"references.updateIndex", "Update Index", "References › Index", "", R"~({})~", always, update_index, true},
    };
}

}  // namespace quirewell::engine::cmd::index
