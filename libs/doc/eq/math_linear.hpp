#pragma once
// The linear-format reader: one line of Unicode text, in which structures are spelled with
// operator characters, read into an equation row. Every text gives a row; characters without a
// meaning become text. The text is cut at 20,000 characters, and nesting past 64 levels or more
// than 400,000 parse steps leave the rest of the text as one plain run.
#include <optional>
#include <string_view>
#include <utility>

#include "doc/eq/math.hpp"
#include "doc/function_ref.hpp"

namespace quirewell::doc::math_linear {

math::Row parse(std::string_view text);
// Drops single-space runs and runs that are empty or only placeholders (U+2B1A) at every depth,
// then merges equal neighbouring runs.
math::Row clean(math::Row row);
// Whether the character ends an operand (space, operators, relations, arrows, closers).
bool is_boundary(char32_t c);
// A script of `base`: a subscript and superscript joined into one script when the base is a
// script of the other kind, otherwise a new script around the base.
math::MNode attach_script(std::optional<math::MNode> base, bool sup, math::Row script);

// The node with every argument row replaced by f of it, in declaration order; scalar members
// and runs are kept.
math::MNode map_args(math::MNode node, FunctionRef<math::Row(math::Row)> f);

}  // namespace quirewell::doc::math_linear
