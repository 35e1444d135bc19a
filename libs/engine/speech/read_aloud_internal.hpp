#pragma once
// Steps of reading aloud that the read-aloud commands share with the sentence splitter.
#include <utility>
#include <vector>

#include "doc/model/fields.hpp"
#include "doc/model/position.hpp"

namespace quirewell::engine::speech {

// The citation fields among the field ranges of `story`, each from its start mark to just past
// its end mark (the end mark's path, its offset plus the 3 bytes of its U+FFFC): where Move Past
// Citation may go.
std::vector<std::pair<doc::Pos, doc::Pos>> past_citations(std::vector<doc::fields::FieldRange> fields,
                                                          doc::StoryRef story);

}  // namespace quirewell::engine::speech
