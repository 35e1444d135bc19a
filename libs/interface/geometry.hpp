#pragma once
// Rectangles on the screen, in interface points.

namespace quirewell::interface {

// A rectangle in screen points.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

}  // namespace quirewell::interface
