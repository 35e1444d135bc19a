// The handlers of the citation-style, bibliography, table-of-figures, table-of-authorities,
// mark-citation and Researcher commands.
#include "engine/cmd/citations/commands.hpp"
#include "engine/cmd/citations/citations_internal.hpp"

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/citations/lists.hpp"
#include "engine/cmd/citations/styles.hpp"
#include "engine/cmd/citations/update.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::citations {

namespace {

// Lists the style names for the error text as a bracketed, quoted row. The separator is added once
// something follows the opening bracket.
std::string style_names() {
    std::string out = "[";
    for (const CiteStyle& row : STYLES) {
        if (out.size() > 1) out += ", ";
        out += '"';
        out += row.display_name;
        out += '"';
    }
    return out + "]";
}

}  // namespace

CmdResult citation_style(Session& s, const Json& args) {
    const std::string asked = std::string(p::str(args, "style").value_or("APA"));
    const CiteStyle* row = find_style(asked);
    if (!row) return std::unexpected(CmdError::bad_params("style must be one of " + style_names()));
    // The style is stored in both the session and the document settings before the refreshes,
    // which receive only the session and so can't be told the new style any other way.
    s.citation_style = std::string(row->display_name);
    s.doc.settings.bibStyle = s.citation_style;
    QW_TRY(refresh_citations(s));
    QW_TRY(update_generated(s));
    return Json{{"style", row->display_name}};
}

CmdResult bibliography(Session& s, const Json& args) {
    // Without a `title`, the heading comes from the current style, or from the first style when
    // the stored name is unknown.
    const std::string heading = std::string(p::str(args, "title").value_or(style_or_first(s.citation_style).bib_title));
    QW_TRY(generated_list(s, "BIBLIOGRAPHY", heading));
    return sel_result(s);
}

CmdResult table_of_figures(Session& s, const Json& args) {
    const std::string label = std::string(p::str(args, "label").value_or("Figure"));
    // The label becomes part of the field instruction: "Figure" gives `TOC \c "Figure"`.
    QW_TRY(generated_list(s, "TOC \\c \"" + label + "\"", ""));
    return sel_result(s);
}

CmdResult update_lists(Session& s, const Json&) {
    QW_TRY(update_generated(s));
    return sel_result(s);
}

CmdResult mark_citation(Session& s, const Json& args) {
    // The selected text is trimmed, but a given `entry` is used as it is. The outer std::string
    // copies the result before the temporary selection text is gone.
    const std::string entry = std::string(p::str(args, "entry").value_or(base::trim_white_space(s.selected_text())));
    if (entry.empty()) return std::unexpected(CmdError::bad_params("select a citation or give `entry`"));
    std::string text = entry;
    // Quotes delimit the entry inside the instruction, so those within it are dropped: `Doe v.
    // "Roe"` is stored as `Doe v. Roe`. The reply still carries the entry as given.
    std::erase(text, '"');
    doc::para::obj::Field field;
    field.instr = "TA \\l \"" + text + "\"";
    // Inserting at the later end puts the field after the marked text, whichever way the selection
    // was made.
    auto r = s.doc.insert_object(s.selection.ordered().second, std::move(field), doc::props::CharProps{});
    if (!r) return std::unexpected(CmdError::from(r.error()));
    return Json{{"entry", entry}};
}

CmdResult table_of_authorities(Session& s, const Json&) {
    QW_TRY(generated_list(s, "TOA", "Table of Authorities"));
    return sel_result(s);
}

CmdResult researcher(Session& s, const Json&) {
    // Reported as a message and a normal result, not as an error; the document isn't touched.
    s.message = "Researcher needs an online service; Velmarrow Dore keeps your documents offline.";
    return Json{{"available", false}};
}

}  // namespace quirewell::engine::cmd::citations
