#pragma once
// Bringing the stored results of the document's fields up to date: sequence numbers, style
// references, bookmark texts and pages, dates, document properties and word counts, then the
// citations, the generated lists and the table of contents. Only the main story is updated;
// locked fields keep their results, and so do fields that would have to read a file, a web
// address or another program (INCLUDETEXT, INCLUDEPICTURE, DDE and the like).
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "doc/forward.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::references {

std::expected<void, CmdError> update_fields(Session& s);
// Numbers the SEQ fields of the main story in reading order and refreshes its STYLEREF fields.
std::expected<void, CmdError> update_seq(Session& s);
// The `\*` value a caption writes for a number format name ("roman", "upperLetter", …).
std::string seq_format(std::string_view name);
// The date picture of an instruction's `\@` switch, if any.
std::optional<std::string> date_picture(std::string_view instr);
// The trimmed text of the body's first bookmark of that name, cut at the end of its first paragraph.
// Given the document, not only the body's blocks: the text is read from a copy of the range, which
// the document makes (styles, numbering and symbol fonts come with it).
std::optional<std::string> bookmark_text(const doc::Document& d, std::string_view name);

// `references.addText`: {"level": 0 (body text) | 1-9} on the selected paragraphs.
CmdResult add_text(Session& s, const Json& args);
// `references.updateFields`: every field, then the selected fields show their results.
CmdResult update_fields_command(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::references
