#pragma once
// Pasted content from outside the program: a foreign document adopted into the session's
// document (its media, lists, styles and revisions taken over, references remapped, pictures
// fitted to the pages), and pasted paragraphs given the formatting of the place they go to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::paste {

using ParaVisitor = std::function<void(doc::para::Paragraph&)>;

// Calls the visitor with every paragraph of the block, table cells included (copying shared
// cell blocks before they change); blocks nested deeper than 64 levels are skipped.
void each_para(doc::Block& block, std::size_t depth, const ParaVisitor& visit);

// The revision references of a foreign table's formatting records (the table's, its rows' and
// its cells', and so of the tables in its cells, 64 levels deep) moved behind the destination's
// own revisions. `revisions` holds the foreign document's revision count and the number of
// revisions the destination had before the adoption; a reference outside the foreign list, or
// one that would not fit, goes.
void remap_table_changes(doc::Block& block, std::size_t depth, std::pair<uint64_t, uint64_t> revisions);

// A pasted section break keeps its page but leaves its header and footer links and its
// title-page flag behind, so that it uses the headers and footers it inherits where it lands.
void unlink_sections(doc::para::Paragraph& p);

// What comes along with the foreign body besides its text boxes: nothing, or its footnotes,
// endnotes and comments (the text of another file, or pasted markup that holds notes). Pastes
// carry them: left behind, the pasted note and comment marks would name missing parts, or
// whatever part of this document has the pasted file's id.
enum class Carry : std::uint8_t { text_boxes, notes_and_comments };

// Consumes the foreign document and gives its body as a fragment whose media, list, style and
// revision references are the session document's, in its text boxes too; with
// `notes_and_comments` its notes and comments are added to the session's document and the
// body refers to them under their new ids. Never fails.
doc::edit::Fragment adopt(Session& s, doc::Document foreign, Carry carry = Carry::text_boxes);

// Gives every paragraph of the fragment the paragraph properties at the selection's start and
// every run the typing properties, keeping only its own emphasis, link and change marks.
void merge_formatting(Session& s, doc::edit::Fragment& fragment);

}  // namespace quirewell::engine::cmd::paste
