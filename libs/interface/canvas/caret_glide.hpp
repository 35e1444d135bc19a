#pragma once
// The caret's glide and soft blink. When typing or a key moves the caret, the drawn caret glides
// from its old place to the new one over the glide time with an eased curve, and it blinks by
// fading in and out instead of switching. Its rectangles are relative to the scroll area's
// content so that scrolling is no movement.
//
//   Look look = caret_glide::look(ctx, geometry, caret, shown, origin, blink_ms, visible);
#include <array>
#include <cstdint>
#include <optional>

#include <imgui.h>

namespace quirewell::interface::canvas {
struct CanvasContext;
struct Geometry;
}  // namespace quirewell::interface::canvas

namespace quirewell::interface::canvas::caret_glide {

// A caret as a rectangle: its corners, the caret's two ends (a line as thin as a caret has no
// width or no height).
struct Rect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct FrameInput {
    Rect caret_line;
    Rect clip;  // the visible rectangle
    uint64_t caret_key = 0;
    uint64_t context_key = 0;
    double time = 0;            // input time, seconds
    uint64_t frame_number = 0;  // cumulative
    double blink_time = 0;      // seconds since the last command
    bool shown = false;
    bool keyboard = false;  // a key, text or input-method event in this frame
    bool pointer = false;   // a pointer button is down or changed in this frame
};

struct Look {
    Rect line;
    float opacity = 0;
    bool animating = false;
};

// The glide time in seconds from QUIREWELL_CARET_GLIDE_MS, read once.
double glide_secs();

// The caret animation of one window, kept in the toolkit's memory under "caret_glide".
struct CaretGlide {
    bool gliding = false;
    Rect from, to;  // where the glide started (moved with its target) and where it goes
    double glide_start = 0;
    bool fading = false;
    double fade_start = 0;
    float fade_from = 0;               // the opacity when the ramp began
    double glide_time = glide_secs();  // seconds of a glide, of the ramp and of a blink's fades
    uint64_t position_key = 0;         // the caret's place in the last frame: a glide starts only when it changes
    uint64_t second_key = 0;           // what else the caret stood in: when it changes, a glide is dropped
    uint64_t last_frame = 0;
    std::optional<Rect> caret_rect, drawn_rect;  // the caret's own and the drawn line of the last frame
    float opacity = 0;                           // drawn in the last frame
    std::array<bool, 2> last_flags{};            // the frame's typing and pointer activity, last frame

    // Advances the state by one frame.
    Look frame(const FrameInput& in);
};

// The caret rectangle to draw this frame and its opacity, once a frame per caret: the caret
// glides and blinks softly while the caret animation and the interface's animations are on and
// the glide time is above 0, else it stays where it is and blinks hard (`visible_phase`). The
// state lives in the toolkit's memory, one per window; asks for the repaints the animation needs.
// `blink_ms`: milliseconds since the last command; `origin`: the content's top-left on screen.
Look look(CanvasContext& ctx, const Geometry& g, const Rect& caret, bool shown, ImVec2 origin, double blink_ms,
          bool visible_phase);

// The soft blink's opacity t seconds after the last command with fade time f.
float blink(double t, double f);

}  // namespace quirewell::interface::canvas::caret_glide
