#pragma once
// The nodes of a gallery template, with the limit placement its large operators take.
#include "doc/eq/math.hpp"
#include "engine/math_gallery.hpp"

namespace quirewell::engine::cmd::equation {

// The template's nodes: its linear text parsed, with its limit placement applied. Public for the
// ribbon's gallery tiles, which draw each structure as the equation commands insert it.
doc::math::Row template_nodes(const math_gallery::Template& t);

}  // namespace quirewell::engine::cmd::equation
