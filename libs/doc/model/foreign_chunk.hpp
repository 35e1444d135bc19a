#pragma once
// Text a document keeps in another format for the program that opens it to convert (an HTML,
// MHT, RTF or plain-text part of a word-processing package). The reader that finds it keeps, where
// it stood, a paragraph of its own holding an opaque object of the "chunk" format: its markup is
// the part's content type, a line feed and the part's bytes; it shows no text. Whoever opens the
// document puts what it can convert in the paragraph's place.
#include <optional>
#include <string>
#include <string_view>

#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"

namespace quirewell::doc::para {

struct ForeignChunk {
    std::string_view content_type;
    std::string_view bytes;
};

// The paragraph that stands for a part of that content type and those bytes.
Paragraph foreign_chunk_paragraph(std::string_view content_type, std::string_view bytes);
// The part a paragraph stands for, or nothing when it is not such a paragraph.
std::optional<ForeignChunk> foreign_chunk_of(const Paragraph& p);

}  // namespace quirewell::doc::para
