// The command records of the `references` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/references/captions.hpp"
#include "engine/cmd/references/notes.hpp"
#include "engine/cmd/references/toc.hpp"
#include "engine/cmd/references/update.hpp"

namespace quirewell::engine::cmd::references {

// Each record joins a command id, title, menu place, shortcut and argument help to its handler.
// The help is a plain literal that nothing here ties to the handler, so a key renamed or a range
// changed in, say, toc_instr has to be changed here by hand too. The raw strings use the ~
// delimiter because their text holds quotes and brackets. The last value is false for nextFootnote
// and notes, which step through or list what is there, and true for the commands that insert,
// convert, remove or update. The order of the rows is the order of the returned vector.
std::vector<CommandSpec> specs() {
    return {
        {"references.toc", "Table of Contents", "References › Table of Contents", "",
         R"~({"levels"?: 1-9, "title"?: string, "pageNumbers"?: bool, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|none", "hyperlinks"?: bool, "headingStyles"?: bool, "outlineLevels"?: bool, "tcFields"?: bool, "styleLevels"?: {style name: 1-9}} (replaces an existing table; {} updates it))~",
         always, insert_toc, true},
        {"references.updateToc", "Update Table", "References › Table of Contents", "", R"~({})~", always, update_toc,
         true},
        {"references.removeToc", "Remove Table of Contents", "References › Table of Contents", "", R"~({})~", always,
         remove_toc, true},
        {"references.addText", "Add Text", "References › Table of Contents", "",
         R"~({"level": 0 (do not show) | 1-9})~", always, add_text, true},
        {"references.footnote", "Insert Footnote", "References › Footnotes", "Mod+Alt+F",
         R"~({"text"?: string, "mark"?: string (a custom mark instead of the number)})~", always, footnote, true},
        {"references.endnote", "Insert Endnote", "References › Footnotes", "Mod+Alt+E",
         R"~({"text"?: string, "mark"?: string (a custom mark instead of the number)})~", always, endnote, true},
        {"references.convertNotes", "Convert Notes", "References › Footnotes", "",
         R"~({"to": "endnote" (footnotes become endnotes) | "footnote" (endnotes become footnotes) | "swap"})~", always,
         convert_notes, true},
        {"references.nextFootnote", "Next Footnote", "References › Footnotes", "", R"~({})~", always, next_footnote,
         false},
        {"references.notes", "Show Notes", "References › Footnotes", "", R"~({})~", always, list_notes, false},
        {"references.caption", "Insert Caption", "References › Captions", "",
         R"~({"label"?: "Figure|Table|Equation|any label", "text"?: string, "position"?: "below|above", "excludeLabel"?: bool, "format"?: "ARABIC|alphabetic|ALPHABETIC|roman|ROMAN", "chapter"?: heading level 1-9, "separator"?: "-|.|:|—|–"})~",
         always, caption, true},
        {"references.updateFields", "Update Field", "References", "F9", R"~({})~", always, update_fields_command, true},
    };
}

}  // namespace quirewell::engine::cmd::references
