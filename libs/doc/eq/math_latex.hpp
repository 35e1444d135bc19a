#pragma once
// LaTeX math source (a formula body without its math delimiters) read into equation rows and
// written from them. The reader never fails: unknown commands become text, missing arguments
// become empty rows. It reads at most 20,000 characters and nests at most 64 levels; past that
// the rest of the input is dropped.
#include <string>
#include <string_view>

#include "doc/eq/math.hpp"

namespace quirewell::doc::math_latex {

math::Row parse_latex(std::string_view source);
// The LaTeX of a row, trimmed of white space at both ends.
std::string to_latex(const math::Row& row);

}  // namespace quirewell::doc::math_latex
