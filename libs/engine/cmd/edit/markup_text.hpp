#pragma once
// The pasteboard's HTML and RTF as documents, through the HTML and RTF readers.
#include <expected>
#include <string>
#include <string_view>

#include "doc/model/document.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine::cmd::paste {

// Clipboard content past the reading budget is refused, its error ("too large to paste: more
// than 1,000,000 paragraphs") naming the limit: pasting only the part within it would drop the
// rest without a word.
bool too_large(const CmdError& e);
// HTML as a document; fails only past the reading budget.
std::expected<doc::Document, CmdError> import_html(std::string_view html);
// RTF as a document, or the reader's failure (a plain error).
std::expected<doc::Document, CmdError> import_rtf(std::string_view rtf);
// Fails when plain text of a paragraph a line is past the reading budget.
std::expected<void, CmdError> text_within_budget(std::string_view text);

}  // namespace quirewell::engine::cmd::paste
