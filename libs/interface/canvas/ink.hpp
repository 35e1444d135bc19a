#pragma once
// Ink on the canvas: while a pen, pencil or highlighter of the Draw tab is in use a drag on the
// pages draws a stroke (shown as it grows and sent as one `draw.stroke` on release); with the
// eraser every stroke the pointer touches while the button is held is erased, one sweep one undo
// step. Strokes are kept in page points so that zooming during a stroke does not distort it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/drawing/freeform.hpp"
#include "doc/props/color.hpp"
#include "interface/canvas/frame.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::ink {

// The stroke being drawn: its points on its page (page points) and its tool.
struct Stroke {
    std::vector<frame::Point> points;
    std::size_t page = 0;
    doc::freeform::InkTool tool = doc::freeform::InkTool::pen;
};

// A lasso gesture: a loop being drawn, or the lasso selection being dragged (page points).
struct Lasso {
    bool move = false;
    std::size_t page = 0;
    std::vector<frame::Point> points;  // the loop
    frame::Point start, current;       // the drag
};

// One stroke of Ink Replay: its paths on its page, its pen and when it is drawn (seconds).
struct ReplayStroke {
    std::vector<std::vector<frame::Point>> paths;
    std::size_t page = 0;
    theme::Rgba color{0, 0, 0, 255};  // the pen's colour premultiplied by its alpha
    float width = 1;                  // pt
    float start = 0, duration = 0;
};

// Once a frame: prepares the replay when it was switched on, advances its clock, drops it when
// it was switched off.
void replay_tick(canvas::CanvasContext& ctx);
// The player bar at the bottom of the canvas while a replay runs.
void replay_bar(canvas::CanvasContext& ctx, const ScreenRect& canvas);
// Ends the replay: the page images show the ink again.
void stop_replay(canvas::CanvasContext& ctx);

// The pointer on the pages while an ink tool is in use; true when it was the ink's.
bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale);
// Escape ends a replay, else drops a lasso selection; Backspace and Delete delete a lasso
// selection; true when the key was used.
bool key(canvas::CanvasContext& ctx, int scancode);
// The lasso loop, the frame round the lasso selection and the stroke being drawn.
void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           float scale);

// The colour ink is shown in: on a dark page its lightness turned over (the hue kept) and lifted
// above the page's grey; premultiplied by the alpha.
theme::Rgba screen_ink(bool dark, doc::props::Rgb color, uint8_t alpha);

}  // namespace quirewell::interface::ink
