#pragma once
// The exact scroll amount of one frame from its raw wheel events, and the canvas's own wheel
// scrolling and zooming.
#include <cstdint>
#include <optional>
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

// The frame's scroll amount in points: lines take `line_points` each, pages `page_points`.
std::pair<float, float> unsmoothed_scroll(const std::vector<WheelEvent>& events, float line_points, float page_points,
                                          const Options& options);

// What the canvas's wheel handling needs of the toolkit: its keys, how many points a wheel line
// moves and how much zoom one point of wheel travel makes (one notch of 40 points is one step).
struct InputOptions {
    Options keys;
    float line_step = 40;
    float zoom_speed = 1.0f / 400;
};

// One event of a frame as the canvas's wheel handling sees it: a wheel turn, a zoom gesture (its
// factor) or one of the events that end a scroll's follow-up (typing, a key, a button press).
struct FrameEvent {
    enum class Kind : uint8_t { wheel, zoom, text, key_press, pointer_press };
    Kind kind = Kind::wheel;
    WheelEvent wheel;
    float factor = 1;
};

// A frame's input: its events, the input time (seconds), the time since the last frame and the
// screen's height (points); `gesture_zoom` the zoom of a touch gesture in progress.
struct FrameInput {
    std::vector<FrameEvent> events;
    double time = 0;
    float dt = 0;
    float screen_height = 0;
    std::optional<float> gesture_zoom;
};

// The canvas's wheel and trackpad: whole notches scroll smoothly, trackpad deltas at once, and a
// zoom gesture steps the zoom evenly. One per window, in the canvas state.
struct CanvasScroll {
    float pending_x = 0, pending_y = 0;  // still to be scrolled smoothly, points
    double last_zoom_time = -1e300;      // input time of the last wheel zoom
    float zoom_remainder = 0;            // what the wheel zoom had short of a whole step
    // The canvas frame's follow-up of its scrolling: a value and two flags it keeps here,
    // cleared together by anything that ends scrolling (a key, typing, a click, a wheel notch).
    struct FollowUp {
        double value = 0;
        bool first = false, second = false;
    } follow_up;

    // This frame's scroll in points (to subtract from the scroll offset). `belongs`: the wheel
    // is the canvas's; `smooth`: animations are on; `step`: points per wheel line; `page`:
    // points per wheel page.
    std::pair<float, float> frame(const FrameInput& in, const InputOptions& options, bool belongs, bool smooth,
                                  float step, float page);
    // This frame's zoom factor (1 leaves the zoom as it is).
    float zoom(const FrameInput& in, const InputOptions& options, bool smooth);
};

}  // namespace quirewell::interface::scroll
