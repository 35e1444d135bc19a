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

// One frame's input and decision (the file's internal header).
struct ScrollInput;
struct ScrollStep;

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
