#pragma once
// The drawing order of ink strokes: the number a new stroke receives.
#include <cstdint>

#include "engine/forward.hpp"

namespace quirewell::engine::cmd::draw {

// The largest order number of the body's ink strokes plus one (1 without any), saturating.
uint32_t next_order(const Session& s);

}  // namespace quirewell::engine::cmd::draw
