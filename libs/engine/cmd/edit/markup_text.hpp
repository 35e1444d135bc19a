#pragma once
// The pasteboard's HTML and RTF as documents, through the HTML and RTF readers; and the plain
// text of either.
#include <expected>
#include <string>
#include <string_view>

#include "doc/model/document.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine::cmd::paste {

// The text of HTML without its markup: block ends as line ends, cells separated by tabs,
// character references decoded, style, script and head content left out.
std::string html_plain_text(std::string_view html);
// The text of RTF: paragraph and line ends as line ends, tabs, special characters and Unicode
// escapes decoded; font, colour and style tables, pictures, fields' instructions and the other
// skipped destinations left out. Fails when the text is not RTF or nests too deep.
std::expected<std::string, CmdError> rtf_plain_text(std::string_view rtf);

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
