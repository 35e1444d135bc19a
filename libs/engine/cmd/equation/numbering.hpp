#pragma once
// Taking the equation number off an equation: the linear notation's number mark "#" in a
// top-level math run and the number after it.
#include "doc/eq/math.hpp"

namespace quirewell::engine::cmd::equation {

// The node list cut before its number mark: the nodes before the first math run that is neither
// normal text nor literal and holds "#", then that run's text before its first "#" (with the
// run's properties) when that text is not empty. A list without a mark comes back unchanged.
doc::math::Row without_number(doc::math::Row nodes);

}  // namespace quirewell::engine::cmd::equation
