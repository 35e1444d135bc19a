#pragma once
// The selection frame of a floating object: an outline turned with the object, eight round
// handles and a turning knob; which handle a pointer grabs; and the drag that turns pointer
// movement into a moved, resized or turned rectangle.
#include <cstdint>
#include <optional>
#include <vector>

#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::frame {

// A handle: -1 left or top, +1 right or bottom, 0 the middle (never both 0).
struct Handle {
    int8_t dx = 0, dy = 0;
    friend bool operator==(const Handle&, const Handle&) = default;
};
// Top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
inline constexpr Handle kHandles[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

// A page rectangle (x, y, width, height; points).
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Box&, const Box&) = default;
};
struct Point {
    float x = 0, y = 0;
};

std::optional<Handle> handle_at(const ScreenRect& r, float degrees, float px, float py);

void paint(ImDrawList* dl, const theme::Tokens& t, const ScreenRect& r, bool dashed, bool handles, bool knob,
           float degrees);
void paint_outline(ImDrawList* dl, const theme::Tokens& t, const ScreenRect& r, float degrees);
void paint_turning(ImDrawList* dl, const theme::Tokens& t, const ScreenRect& r, float degrees);

Box resized(const Box& start, Handle h, bool keep_aspect, float ddx, float ddy, float min_side);
Box resized_turned(const Box& start, Handle h, bool keep_aspect, float degrees, float ddx, float ddy, float min_side);

enum class Mode : uint8_t { move, resize, turn };

struct Drag {
    Box start;
    Box rect;
    std::size_t start_page = 0;
    Point grab;  // the pointer at the press (px)
    std::size_t page = 0;
    float angle = 0;
    Mode mode = Mode::move;
    Handle handle;
    bool moved = false;

    void update(const std::vector<ScreenRect>& pages, bool keep_aspect, Point pointer, float scale, float min_side);
    void turn_to(const std::vector<ScreenRect>& pages, bool snap, Point pointer, float scale);
};

}  // namespace quirewell::interface::frame
