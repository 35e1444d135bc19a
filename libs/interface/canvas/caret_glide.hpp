#pragma once
// The caret's glide and soft blink. When typing or a key moves the caret, the drawn caret glides
// from its old line to the new one over the glide time with an eased curve, and it blinks by
// fading in and out instead of switching. Lines are relative to the scroll area's content so that
// scrolling is no movement.
//
//   Look look = caret_glide::look(ctx, geometry, line, shown, origin, blink_ms, visible);
#include <cstdint>
#include <optional>

#include <imgui.h>

#include "interface/input.hpp"

namespace quirewell::interface::canvas {
struct CanvasContext;
struct Geometry;
}  // namespace quirewell::interface::canvas

namespace quirewell::interface::canvas::caret_glide {

// A caret line: its two end points.
struct Line {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const Line&, const Line&) = default;
};

struct FrameInput {
    Line caret;
    Line clip;  // the visible rectangle as (min x, min y, max x, max y)
    uint64_t caret_key = 0;
    uint64_t context_key = 0;
    double time = 0;        // input time, seconds
    uint64_t frame = 0;     // cumulative frame number
    double blink_time = 0;  // seconds since the last command
    bool shown = false;
    bool keyboard = false;  // a key, text or input-method event in this frame
    bool pointer = false;   // a pointer button is down or changed in this frame
};

struct Look {
    Line line;
    float opacity = 0;
    bool animating = false;
};

struct CaretGlide {
    bool gliding = false;
    Line from, to;
    double glide_start = 0;
    bool fading = false;
    double fade_start = 0;
    float fade_opacity = 0;
    double glide_time = 0.1;
    uint64_t last_caret_key = 0, last_context_key = 0, last_frame = 0;
    std::optional<Line> last_caret, last_drawn;
    float last_opacity = 0;
    bool last_keyboard = false, last_pointer = false;

    // Advances the state by one frame.
    Look frame(const FrameInput& in);
    void reset();
};

// The caret line to draw this frame and its opacity, once a frame per caret: the line glides and
// the caret blinks softly while the caret animation and the interface's animations are on and
// the glide time is above 0, else the line stays where it is and blinks hard (`visible_phase`).
// The state lives in the canvas state, one per window; asks for the repaints the animation needs.
// `blink_ms`: milliseconds since the last command; `origin`: the content's top-left on screen.
Look look(CanvasContext& ctx, const Geometry& g, const Line& line, bool shown, ImVec2 origin, double blink_ms,
          bool visible_phase);

// Keyboard activity of a frame's events: a key press, typed text or input-method text (a key
// going up is none). Pointer activity: a button pressed or released (the caller adds the
// buttons held).
bool keyboard_activity(const InputQueue& events);
bool pointer_activity(const InputQueue& events);

// The glide time in seconds from QUIREWELL_CARET_GLIDE_MS, read once.
double glide_secs();
// The glide time for a value of the variable (none: absent).
double parse_glide_ms(const char* text);
// The soft blink's opacity t seconds after the last command with fade time f.
float blink(double t, double f);

}  // namespace quirewell::interface::canvas::caret_glide
