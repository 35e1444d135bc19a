#pragma once
// Plain text: bytes of unstated encoding decoded (byte-order marks, UTF-16 without a mark,
// UTF-8, else a legacy encoding guessed from byte statistics), text sniffing, and plain-text
// files read into and written from documents. Nothing here fails on malformed input: it
// becomes U+FFFD.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/forward.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::txt {

std::string decode(std::string_view bytes);
std::string utf16(std::string_view bytes, bool little_endian);
std::string legacy(std::string_view bytes);
// In the encoding an encoding label names (a byte-order mark wins); none when the label names
// no encoding.
std::optional<std::string> decode_as(std::string_view bytes, std::string_view label);
bool is_text(std::string_view bytes);

// The document of the text, a paragraph a line; with `over_budget`, a text past the reading
// budget (more lines than a document may have paragraphs, a line longer than a paragraph may
// be) gives an empty document and the budget's message there, before any paragraph is built.
doc::Document import(std::string_view bytes, std::string* over_budget = nullptr);
std::string export_(const doc::Document& d);
void blocks_text(const std::vector<model::FBlock>& blocks, std::vector<std::string>& lines,
                 model::ListCounter& counters);

}  // namespace quirewell::formats::txt
