#pragma once
// Steps of the accessibility tree that the canvas's exposing shares.
#include <cstddef>
#include <span>
#include <utility>

#include "interface/geometry.hpp"

namespace quirewell::interface::a11y {

// The pages to expose: from one before the first page that touches `visible` to one after the
// last (end exclusive), within the page count; (0, 0) when no page touches it.
std::pair<std::size_t, std::size_t> page_window(std::span<const ScreenRect> page_rects, std::size_t page_count,
                                                const ScreenRect& visible);

}  // namespace quirewell::interface::a11y
