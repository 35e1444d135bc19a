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

inline constexpr float kMarkupColumn = 216;  // points beside each page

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

// Whether the one card of the active comment floats over the canvas: comments shown in
// "selected" display while nothing else needs the column.
bool floating_comment(CanvasContext& ctx);

// One card of the column.
struct Balloon {
    std::optional<uint32_t> comment;  // a comment thread; else a change
    std::string author, label;
    friend bool operator==(const Balloon&, const Balloon&) = default;
};
struct BalloonEntry {
    float x = 0, y = 0;  // the anchor: the bottom of its caret, page points
    Balloon balloon;
    doc::Pos anchor;
};

// The cards of the tracked changes, each kind listed when the markup first shows it and kept
// until the document or the interface language changes: listing them walks the whole body, 13 ms
// a frame on some 5,000 pages with 600 cards (bench_engine's BM_MarkupCards100k), four fifths of
// a 60 Hz frame. The cards are the very ones a fresh listing gives.
struct ChangeCards {
    using Cards = std::vector<std::pair<doc::Pos, Balloon>>;
    uint64_t document = 0, edit = 0;  // the session's generations they were listed for
    const void* language = nullptr;   // the interface language of their labels
    std::optional<Cards> formatted, moved, deleted;
    std::size_t listings = 0;  // the lists made so far
};

// Paints the column and the cards (inside the page area's clip) and takes clicks on them;
// `page_rects` are this frame's pages on the screen, one per page of `laid` in its order.
void balloons(CanvasContext& ctx, ImDrawList* dl, std::span<const ScreenRect> page_rects, const layout::DocLayout& laid,
              float scale, const ScreenRect& visible);

// Closes the open comment card, committing its pending edits and reply.
void deselect_balloon(CanvasContext& ctx);

}  // namespace quirewell::interface::canvas
