#pragma once
// What one frame of middle-button auto-scroll reads and decides: the steps of `AutoScroll::update`
// that its file, the canvas and the tests share.
#include <array>
#include <optional>

#include "interface/canvas/autoscroll.hpp"

namespace quirewell::interface::canvas {

// What the pointer and keyboard did in one frame, as auto-scroll reads it.
struct ScrollInput {
    std::optional<float> hover_x, hover_y;  // the pointer over the window, if it is
    std::optional<float> press_x, press_y;  // a middle press this frame (finite), if any
    std::array<bool, 5> down{};             // buttons held: 0 primary, 1 secondary, 2 middle, 3 and 4 extra
    bool middle_released = false;
    std::optional<int> other_press;  // the first other button pressed: 0 primary, 1 secondary, 3, 4 extra
    bool cancel = false;             // another button, the window without the focus, a key or the wheel
    double frame_time = 0;           // seconds
    bool canvas_on_top = false;      // the pages, not a popup, lie under the middle press
};

// What one frame of auto-scroll asks of the canvas.
struct ScrollStep {
    float dy = 0;              // scroll movement, positive towards the document's start
    bool more_frames = false;  // keep frames coming without input
    bool take_escape = false;  // remove this frame's plain Escape presses from the input
};

// Everything but `enabled` back to rest: what the canvas does whenever a dialog is open (it then
// skips `update`), and what a frame does while auto-scroll may not run.
void reset(AutoScroll& a);

}  // namespace quirewell::interface::canvas
