#pragma once
// RTF documents: the reader (tokenizer, destinations, tables, sections, pictures, code pages)
// and the writer, both over the interchange flow.
#include <expected>
#include <string>
#include <string_view>

#include "doc/forward.hpp"
#include "doc/model/losses.hpp"

namespace quirewell::formats::rtf {

// A document on the file's own page setup, its headers and footers as parts.
// The tables cut to the column limit are added to `losses` when one is given.
std::expected<doc::Document, std::string> import(std::string_view bytes, doc::Losses* losses = nullptr);
std::string export_(const doc::Document& d);

}  // namespace quirewell::formats::rtf
