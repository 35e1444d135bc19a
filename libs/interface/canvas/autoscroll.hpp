#pragma once
// Middle-button auto-scroll of the pages: a middle press on the pages plants a marker, and the
// view then scrolls vertically at a speed that grows with the pointer's distance from it, until a
// click, a key, the wheel or leaving the window ends it (or, when the press was dragged past the
// dead zone, its release). It runs only while `enabled`, which nothing in the program sets yet,
// so on Linux the middle button keeps pasting the primary selection.
#include <array>
#include <cstdint>
#include <optional>

#include "interface/geometry.hpp"

struct ImDrawList;

namespace quirewell::interface::canvas {

// What the pointer and keyboard did in one frame, as auto-scroll reads it.
struct ScrollInput {
    std::optional<float> hover_x, hover_y;  // the pointer over the window, if it is
    std::optional<float> press_x, press_y;  // a middle press this frame (finite), if any
    std::array<bool, 5> down{};             // buttons held: 0 primary, 1 secondary, 2 middle, 3 and 4 extra
    bool middle_released = false;
    std::optional<int> other_press;  // the first other button pressed: 0 primary, 1 secondary, 3, 4 extra
    bool cancel = false;             // another button, focus lost, a key, a pinch or the wheel
    double frame_time = 0;           // seconds
    bool canvas_on_top = false;      // the pages, not a popup, lie under the middle press
};

// What one frame of auto-scroll asks of the canvas.
struct ScrollStep {
    float dy = 0;              // scroll movement, positive towards the document's start
    bool more_frames = false;  // keep frames coming without input
    bool take_escape = false;  // remove this frame's plain Escape presses from the input
};

struct CanvasContext;

struct AutoScroll {
    std::optional<std::array<float, 2>> origin;  // the marker (x, y), exactly while active
    bool held = false;                           // the middle button that started it is still down
    bool moved = false;                          // held and dragged past the dead zone
    bool taken = false;                          // it owns the pointer this frame
    bool enabled = false;
    std::optional<int> awaited;  // a button whose release is still to be swallowed (2: middle)

    // One frame, before the canvas scrolls: reads the frame's pointer and keys from the canvas's
    // interface (`list` gives the clip rectangle, the window hovered the layer under the pointer)
    // over `area`, the visible pages, and gives the scroll movement (x always 0; y positive
    // towards the document's start). Takes plain Escape presses that end it and asks for frames.
    std::array<float, 2> update(CanvasContext& ctx, const ImDrawList& list, const ScreenRect& area);
    // Everything but `enabled` back to rest: the step the canvas takes whenever a dialog is open
    // (it clears the state then and skips `update`).
    void reset();
    // The marker, while active, on `list` clipped to `area`, in the theme's colours; sets the
    // pointer's shape.
    void paint(ImDrawList& list, const ScreenRect& area) const;

private:
    // The step of `update` that decides the frame on one snapshot of the input; `area` is
    // already limited to the clip.
    ScrollStep step(const ScrollInput& in, const ScreenRect& area);
    friend struct AutoScrollSteps;  // the tests' way to that step, with input of their own
};

}  // namespace quirewell::interface::canvas
