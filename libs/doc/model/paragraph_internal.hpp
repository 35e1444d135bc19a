#pragma once
// Stretches of paragraph text that hold only object placeholders, for the libraries that edit
// and lay out paragraphs.
#include <cstddef>

#include "doc/model/paragraph.hpp"

namespace quirewell::doc::para {

// Whether every character of [from, to) (cut at the end of the text) is a U+FFFC whose object
// `holds` accepts: it is given none for a U+FFFC past the object list. True for an empty range.
bool only_objects(const Paragraph& p, std::size_t from, std::size_t to, bool (*holds)(const InlineObject*));

}  // namespace quirewell::doc::para
