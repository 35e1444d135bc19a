#pragma once
// Stretches of paragraph text that hold only object placeholders. Internal to the engine.
#include <cstddef>

#include "doc/model/paragraph.hpp"

namespace quirewell::engine::cmd {

// Whether every character of [from, to) (cut at the end of the text) is a U+FFFC whose object
// `holds` accepts: it is given none for a U+FFFC past the object list. True for an empty range.
bool only_objects(const doc::para::Paragraph& p, std::size_t from, std::size_t to,
                  bool (*holds)(const doc::para::InlineObject*));

}  // namespace quirewell::engine::cmd
