#pragma once
// A character class the linear-format reader shares with the LaTeX reader. Internal to the
// library.
#include "doc/eq/math_linear.hpp"

namespace quirewell::doc::math_linear {

// Whether the character is a relation, an arrow or a binary operator beyond Latin-1.
bool is_operator_char(char32_t c);

}  // namespace quirewell::doc::math_linear
