#pragma once
// The markup column beside the pages in print layout: one card per comment thread and per
// tracked formatting change, move side and deletion, stacked without overlap beside its page and
// joined to its place in the text; a click on a comment card opens it for editing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "engine/forward.hpp"
#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::canvas {

// A card of the markup column, as one group of shapes: a shadow 1 px below it, the card (`fill`
// when selected, else white), a border inside it in `accent` (1.5 px when selected, else 1 px)
// and a 4 px bar in `accent` along its left edge, all with corners of 4 px. With a `slot`, a
// channel of the drawing layer reserved for the card (the layer split, its shapes drawn after
// into another channel), the group fills that channel and the channels are merged, so the card
// lies below what was drawn into the others; without one the shapes are appended.
void card_shapes(ImDrawList* dl, theme::Rgba fill, theme::Rgba shadow, const ScreenRect& r, theme::Rgba accent,
                 bool selected, std::optional<int> slot = std::nullopt);

// The markup column's width in points: 216 when balloons show beside the pages, else 0.
float markup_width(CanvasContext& ctx);

// One card of the column.
struct Balloon {
    std::optional<uint32_t> comment;  // a comment thread; else a change
    std::string author, label;
    friend bool operator==(const Balloon&, const Balloon&) = default;
};
// Paints the column and the cards (inside the page area's clip) and takes clicks on them;
// `page_rects` are this frame's pages on the screen, one per page of `laid` in its order.
void balloons(CanvasContext& ctx, ImDrawList* dl, std::span<const ScreenRect> page_rects, const layout::DocLayout& laid,
              float scale, const ScreenRect& visible);

// Closes the open comment card, committing its pending edits and reply.
void deselect_balloon(CanvasContext& ctx);

}  // namespace quirewell::interface::canvas
