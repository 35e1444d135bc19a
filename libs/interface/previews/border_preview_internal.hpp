#pragma once
// The zig-zag line of a wavy border side, which only the border preview and its tests use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "interface/previews/border_preview.hpp"

namespace quirewell::interface::dialogs_para::detail {

// The zig-zag line of a wavy border side: `length` points from `start` along the unit vector
// `direction`, swinging 1.5 points to either side along the unit vector `normal` (first point
// towards −normal). One segment per 4 points of length, at least 1 and at most 400, so a side of
// any length costs a bounded number of points. A negative or non-finite length counts as 0.
std::vector<geom::Point> zigzag_line(geom::Point start, geom::Point direction, geom::Point normal, float length);

}  // namespace quirewell::interface::dialogs_para::detail
