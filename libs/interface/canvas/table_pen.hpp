#pragma once
// The draw-table pen and the table eraser: "Draw Table" and "Eraser" switch the tool on or off;
// while one is on, a stroke on the pages draws a table or splits cells, a click on a border
// merges the cells beside it, and the pages show what the stroke or the click would do.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::table_pen {

// The command entry's turn: `table.draw` and `table.eraser` without a page switch their tool
// (on, off, or as {"on": bool} says) and answer {"tool": …}; anything else is not for the pen.
std::optional<nlohmann::json> toggle(canvas::CanvasContext& ctx, std::string_view id, const nlohmann::json& args);

// The pointer while a tool is on: true when it took it (the canvas's own mouse handling then
// skips the frame). `page_rects` are this frame's pages on the screen, one per page of `laid`;
// `hovered` whether the page area holds the pointer.
bool pointer(canvas::CanvasContext& ctx, bool hovered, std::span<const ScreenRect> page_rects,
             const layout::DocLayout& laid, float scale);

// The tool's feedback over the pages.
void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           std::span<const ScreenRect> page_rects, float scale);

// The outline of a rectangle in 5 px dashes with 3 px gaps, from the top-left corner clockwise, a
// dash first.
void dashed_rect(ImDrawList* dl, const ScreenRect& r, float width, uint32_t color);

}  // namespace quirewell::interface::table_pen
