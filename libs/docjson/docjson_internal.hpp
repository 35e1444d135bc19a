#pragma once
// Steps the JSON forms' own files share, not offered to the rest of the program.
#include <cstddef>

#include "doc/forward.hpp"

namespace quirewell::docjson {

// Drops what refers to something the document lacks, for a document read back from a recovery
// snapshot, whose paragraphs' runs are also rebuilt (`Paragraph::normalize`) where they do not
// lie end to end over the whole text on character boundaries: text no run covers is neither
// shown nor saved. Gives the number of references dropped.
std::size_t mend_snapshot(doc::Document& doc);

}  // namespace quirewell::docjson
