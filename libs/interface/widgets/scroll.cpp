#include "interface/widgets/scroll.hpp"

#include <cmath>

namespace quirewell::interface::scroll {

// The platform's command key is our primary modifier ("Mod", the Control key); the separate
// Control modifier matches a pattern that names either.
bool matches(const Mods& held, const Mods& pattern) {
    return (held.alt && pattern.alt) || (held.shift && pattern.shift) ||
           (held.ctrl && (pattern.ctrl || pattern.command)) || (held.command && pattern.command);
}

std::pair<float, float> unsmoothed_scroll(const std::vector<WheelEvent>& events, float line_points, float page_points,
                                          const Options& options) {
    float x = 0, y = 0;
    for (const WheelEvent& e : events) {
        if (e.phase != Phase::moving || matches(e.mods, options.zoom)) continue;
        const float unit = e.unit == WheelUnit::lines ? line_points : e.unit == WheelUnit::pages ? page_points : 1.0f;
        float ex = e.dx * unit, ey = e.dy * unit;
        if (!std::isfinite(ex) || !std::isfinite(ey)) ex = ey = 0;
        const bool h = matches(e.mods, options.horizontal), v = matches(e.mods, options.vertical);
        if (h && !v) {
            ex += ey;
            ey = 0;
        } else if (v && !h) {
            ey += ex;
            ex = 0;
        }
        x += ex;
        y += ey;
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return {0, 0};
    return {x, y};
}

}  // namespace quirewell::interface::scroll
