#pragma once
// Phonetic guides as the legacy formats (binary documents, RTF) keep them: an EQ field whose
// instruction overstrikes the guide, raised, on the base text, with the guide's alignment and
// size given as switches:
//
//   EQ \* jc2 \* "Font:MS Mincho" \* hps10 \o\ad(\s\up 9(とうきょう),東京)
//
// `jcN` aligns the guide (0 centred, 1 spread letter by letter, 2 spread with space at both
// ends, 3 left, 4 right), `hpsN` is its size in half-points and `\s\up N` raises it N points.
#include <optional>
#include <string_view>

#include "doc/model/inline_object.hpp"

namespace quirewell::doc::eq {

// The guide of an EQ field instruction of that form, or none for any other instruction.
std::optional<doc::para::obj::Ruby> ruby_field(std::string_view instr);

}  // namespace quirewell::doc::eq
