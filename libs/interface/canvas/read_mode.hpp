#pragma once
// Read mode on the canvas: the pages are laid out at a size chosen from the window, stand side by
// side in one strip, and are turned one at a time with the wheel, the keys and the page bar; the
// reader's place (the text at the top of the page shown) survives a new page size.
//
//   read::before_layout(ctx, area, now);     // each frame in read mode, before the layout is fetched
//   read::after_layout(ctx, laid, stride);   // then, with the new layout
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "interface/input.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::canvas::read {

// The page turns of a frame's wheel events, while the wheel is the pages' (forward positive, at
// most 5 either way); pixel deltas add up in `accumulator` until they reach 55.
int wheel_turns(const InputQueue& events, float& accumulator);

// The page a strip scrolled to `offset` px stands on, pages `stride` px apart.
std::size_t page_at(float offset, float stride);

// The number (from 1) of the page the strip shows among `pages`: the page bar's page while
// reading; 1 before the strip has a stride.
std::size_t shown_page(const CanvasState& c, std::size_t pages);

// One page back (a negative direction) or forward from the page turned to, else from the one
// shown, within the pages.
void turn(CanvasState& c, float direction);

// Sizes the read pages for the canvas area (waiting until a resize pauses) and, after a change
// of size or read settings, asks for the reader's place to be shown again. `now` in seconds.
// Outside read mode it forgets the read state.
void before_layout(canvas::CanvasContext& ctx, const ScreenRect& area, double now);

// With the layout of the frame: the reader's place restored when asked for.
void after_layout(canvas::CanvasContext& ctx, const layout::DocLayout& laid, float stride);

// The reader's place: the start of the first body line on the page the strip shows.
void record_place(canvas::CanvasContext& ctx, const layout::DocLayout& laid, float stride);

}  // namespace quirewell::interface::canvas::read
