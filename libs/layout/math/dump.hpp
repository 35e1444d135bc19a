#pragma once
// A readable text form of a laid-out equation, one item or caret slot a line in drawing order,
// lengths in points to two decimals. Tests compare it with expected files that a reviewer can
// read in a diff.
#include <string>

#include "layout/math/math_layout.hpp"

namespace quirewell::layout::math {

std::string dump(const MathLayout& ml);

}  // namespace quirewell::layout::math
