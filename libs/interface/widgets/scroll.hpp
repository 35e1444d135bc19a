#pragma once
// The exact scroll amount of one frame, from its raw wheel events: used in place of the
// toolkit's own amount when animations are off.
#include <utility>
#include <vector>

#include "interface/input.hpp"

namespace quirewell::interface::scroll {

// A wheel event's place in a trackpad gesture; a mouse wheel's steps are all `moving`.
enum class Phase : uint8_t { start, moving, end, cancelled };

struct WheelEvent {
    float dx = 0, dy = 0;
    WheelUnit unit = WheelUnit::points;
    Phase phase = Phase::moving;
    Mods mods;
};

// Which keys zoom and which turn the wheel sideways or upright; an empty pattern matches nothing.
struct Options {
    Mods zoom{false, false, false, true};
    Mods horizontal{false, false, true, false};
    Mods vertical;
};

// Whether the keys held match a pattern.
bool matches(const Mods& held, const Mods& pattern);
// The frame's scroll amount in points: lines take `line_points` each, pages `page_points`.
std::pair<float, float> unsmoothed_scroll(const std::vector<WheelEvent>& events, float line_points, float page_points,
                                          const Options& options);

}  // namespace quirewell::interface::scroll
