#pragma once
// The drawing order of ink strokes: the number a new stroke receives.
#include <cstdint>

#include "doc/model/document.hpp"

namespace quirewell::engine::cmd::draw {

// The largest order number of the body's ink strokes plus one (1 without any), saturating.
uint32_t next_order(const doc::Document& d);

}  // namespace quirewell::engine::cmd::draw
