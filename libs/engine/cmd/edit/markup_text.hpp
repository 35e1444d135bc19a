#pragma once
// The pasteboard's HTML and RTF as documents, through the HTML and RTF readers.
#include <expected>
#include <string>
#include <string_view>

#include "doc/model/document.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine::cmd::paste {

// HTML as a document; fails only past the reading budget.
std::expected<doc::Document, CmdError> import_html(std::string_view html);
// RTF as a document, or the reader's failure (a plain error).
std::expected<doc::Document, CmdError> import_rtf(std::string_view rtf);

}  // namespace quirewell::engine::cmd::paste
