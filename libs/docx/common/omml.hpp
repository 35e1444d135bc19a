#pragma once
// Office Math markup ("m:oMath") read into equation trees. Both the reader and the writer use it:
// the writer reads kept markup back to compare it with the equation it is about to write.
#include <optional>

#include "doc/eq/math.hpp"
#include "doc/props/color.hpp"
#include "docx/common/container.hpp"

namespace quirewell::docx::read::math {

// An "m:oMath" element as an equation with the given justification.
doc::math::Math read_omath(const xml::El& omath, doc::math::MathJc jc);
// The colour every run of the equation carries, taken off the runs; nothing otherwise.
std::optional<doc::props::Rgb> lift_color(doc::math::Math& math);

}  // namespace quirewell::docx::read::math
