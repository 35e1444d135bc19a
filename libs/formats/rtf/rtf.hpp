#pragma once
// RTF documents: the reader (tokenizer, destinations, tables, sections, pictures, code pages)
// and the writer, both over the interchange flow.
#include <expected>
#include <string>
#include <string_view>

#include "doc/forward.hpp"

namespace quirewell::formats::rtf {

// A document on the file's own page setup, its headers and footers as parts.
std::expected<doc::Document, std::string> import(std::string_view bytes);
std::string export_(const doc::Document& d);

}  // namespace quirewell::formats::rtf
