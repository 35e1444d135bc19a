#pragma once
// Rectangles on the screen, in interface points.

namespace quirewell::interface {

// A rectangle in screen points.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// A point in screen points.
struct ScreenPoint {
    float x = 0, y = 0;
};

// A rectangle by its corners: `min` the top-left one, `max` the bottom-right one.
struct CornerRect {
    ScreenPoint min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

}  // namespace quirewell::interface
