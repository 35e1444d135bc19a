#pragma once
// The entry points of the lightweight formats for whole files, chosen by extension alone.
// Each answers three ways: unsupported (no value: no reader or writer for the extension), the
// result, or a failure with the reader's or writer's own text.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/losses.hpp"
#include "doc/props/section_props.hpp"

namespace quirewell::formats {

using Imported = std::optional<std::expected<doc::Document, std::string>>;
using Exported = std::optional<std::expected<std::string, std::string>>;

// The tables a reader cut to the column limit are added to `losses` when one is given.
Imported import(std::string_view ext, std::string_view bytes, doc::Losses* losses = nullptr);
// Plain text on the caller's page setup; other formats on their own.
Imported import_on(std::string_view ext, std::string_view bytes, const doc::section::SectionProps& page,
                   doc::Losses* losses = nullptr);
Exported export_(std::string_view ext, const doc::Document& d);
Exported export_with(std::string_view ext, const doc::Document& d, bool with_comments);
// Whether export_ has a writer for the extension.
bool can_export(std::string_view ext);

// What a document holds that the writer of the extension leaves out, by kind with how many: the
// parts and comments with text in them ("header", "footer", "footnote", "endnote", "comment",
// "textBox"; RTF and OpenDocument keep the headers and footers that the sections show) and the
// pictures of the main story that stand apart from the text ("floatingPicture"), which go in line
// with it, or, for plain text, Markdown and LaTeX, which keep no picture data, all its pictures
// ("picture"); in the order of doc::LeftOut, whose keywords these are. Then the charts, diagrams
// and ink drawings (the ink strokes drawn here among them) of the main story and the stories
// written with it ("chart", "diagram", "ink"), and their other shapes and groups, a group once
// ("shape"), which no writer here keeps. After them, for plain text,
// Markdown, HTML and LaTeX, which write the text as if every change were accepted, the main
// story's tracked changes ("trackedChange"); for RTF and OpenDocument, which mark insertions and
// deletions of text, the changes written as if accepted ("unmarkedChange"): formatting changes and
// inserted or deleted table rows, of the main story and the headers and footers they write. Last
// the document properties the writer leaves out: the category ("category"), which RTF alone
// keeps, and the custom properties ("customProperty"), which RTF and OpenDocument keep but for
// those whose value only the full format holds. After them an editing restriction in force
// ("protection"), which none of these formats keeps. Nor does any keep the citation and
// bibliography fields of the main story ("citation", "bibliography": their shown text stays) or
// the sources they draw on ("source"), nor the fields that number captions and equations
// ("sequence") or make cross-references ("crossReference"); these come just before what the
// writers draw differently: the equations that RTF, Markdown and plain text write as their
// linear text ("equation"), the tables of contents that all but OpenDocument and RTF write as
// plain paragraphs ("tableOfContents"), the stretches of small capitals of Markdown and LaTeX
// ("smallCaps") and the tables in a style beyond the plain grid, whose lines and text formatting
// LaTeX does not keep ("tableStyle"); then, for RTF, OpenDocument and HTML, the paragraphs whose
// lines they do not write ("paragraphBorder": RTF and HTML any but a horizontal rule's, OpenDocument
// those of a paragraph's style), the paragraphs shaded in another colour than the page's
// ("paragraphShading"), and the tables they write as their cells' paragraphs ("nestedTable": RTF
// every table in a table's cell, the others those nested eight tables deep or more); last the
// editing restriction.
// `with_comments` is the switch of export_with. Empty for an extension without a writer here.
// Whether the document enforces an editing restriction (a mode or the formatting limit).
bool editing_restricted(const doc::Document& d);

struct NotKept {
    std::string kind;
    std::size_t count = 0;
    bool operator==(const NotKept&) const = default;
};
std::vector<NotKept> not_kept(std::string_view ext, const doc::Document& d, bool with_comments = false);

}  // namespace quirewell::formats
