// The command records of the `citations` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/citations/commands.hpp"
#include "engine/cmd/references/cross_ref.hpp"
#include "engine/cmd/references/notes.hpp"

namespace quirewell::engine::cmd::citations {

// Builds the table that ties the commands for citations, generated lists, cross-references, notes
// and research to their handlers. Each record puts the command id first, then the label and menu
// place, the argument text, the `always` condition and the handler, which takes the call's
// arguments and answers with a result or an error. The order of the records is the registry order,
// so a new one belongs where it should appear. The argument texts are plain literals that the
// compiler does not compare with what a handler reads.
std::vector<CommandSpec> specs() {
    // Two ids share one handler: "references.updateFigures" and "references.updateAuthorities"
    // both run `update_lists`, so a change made there for one reaches the other. The style names
    // offered for "references.citationStyle" are spelled out in its text and do not follow the
    // style table, so a style added there must be added here by hand. A raw text ends at the first
    // `)~"`, which therefore cannot occur inside one.
    return {
        {"references.sources", "Manage Sources", "References › Citations & Bibliography", "",
         R"~({"add"?: Source, "remove"?: tag} → list)~", always, sources, true},
        {"references.citation", "Insert Citation", "References › Citations & Bibliography", "",
         R"~({"tag"?: string, "source"?: Source (added if new), "pages"?: string})~", always, citation, true},
        {"references.citationStyle", "Style", "References › Citations & Bibliography", "",
         R"~({"style": "APA|Chicago|GB/T 7714|GOST (name sort)|GOST (title sort)|Harvard (Anglia)|IEEE|ISO 690 (author-date)|ISO 690 (numerical)|MLA|SIST02|Turabian" (Dore's style names work too)})~",
         always, citation_style, true},
        {"references.bibliography", "Bibliography", "References › Citations & Bibliography", "",
         R"~({"title"?: string})~", always, bibliography, true},
        {"references.tableOfFigures", "Insert Table of Figures", "References › Captions", "",
         R"~({"label"?: "Figure|Table|Equation"})~", always, table_of_figures, true},
        {"references.updateFigures", "Update Table", "References › Captions", "", R"~({})~", always, update_lists,
         true},
        {"references.markCitation", "Mark Citation", "References › Table of Authorities", "", R"~({"entry"?: string})~",
         always, mark_citation, true},
        {"references.tableOfAuthorities", "Insert Table of Authorities", "References › Table of Authorities", "",
         R"~({})~", always, table_of_authorities, true},
        {"references.updateAuthorities", "Update Table", "References › Table of Authorities", "", R"~({})~", always,
         update_lists, true},
        {"insert.crossReference", "Cross-reference", "Insert › Links", "",
         R"~({"to": "heading|bookmark|figure|table|equation", "target": string (text / name / number), "show"?: "text|page|number|aboveBelow"} or {} to list targets)~",
         always, cross_ref, true},
        {"references.noteOptions", "Footnote and Endnote", "References › Footnotes", "",
         R"~({"kind"?: "footnote|endnote", "pos"?: "pageBottom|beneathText" (footnotes) | "sectEnd|docEnd" (endnotes), "numFmt"?: "decimal|lowerRoman|upperRoman|lowerLetter|upperLetter|…", "numStart"?: 1-32767, "numRestart"?: "continuous|eachSect|eachPage" (each page: footnotes only), "scope"?: "document|section", "footnoteFormat"?: …, "endnoteFormat"?: …} — no settings: the options in effect at the caret)~",
         always, references::note_options, true},
        {"references.researcher", "Researcher", "References › Research", "", R"~({})~", always, researcher, false},
    };
}

}  // namespace quirewell::engine::cmd::citations
