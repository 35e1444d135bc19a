#pragma once
// Steps the page area's own files share with the rest of the interface: page scales, scaled
// colours, link tips, the markup column's needs and its cards' labels and pointer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/forward.hpp"
#include "engine/forward.hpp"
#include "interface/canvas/balloons.hpp"
#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::canvas {

// A page's own scale on screen: its rectangle's width over its width in points, else the fallback.
float page_scale(const ScreenRect& r, const layout::DocLayout& laid, std::size_t page, float fallback);
// A colour scaled by a factor in linear light, alpha included, packed for the toolkit.
uint32_t scaled_color(theme::Rgba c, float f);
// The hover text of a link: its target as it stands, a line break, and how to follow it.
std::string link_tip_text(const std::string& target);

// The tracked changes of the document that need the markup column, for the view's settings.
MarkupNeeds markup_needs(const engine::Session& s);
// The same, looking only at the body blocks that are not those `scan` looked at last (a typed
// character replaces one block of thousands): `scan` is made when absent and follows the
// document; the whole body is looked at again when its revisions changed.
MarkupNeeds markup_needs(const engine::Session& s, std::shared_ptr<MarkupScan>& scan);
// The same of a document that no session holds yet (one being read, on the thread reading it).
MarkupNeeds markup_needs(const doc::Document& d, std::shared_ptr<MarkupScan>& scan);
// The label of a tracked formatting change's card: "Formatted", then ": " and the descriptions
// of its first 64 property changes joined by ", " when there are any.
std::string format_label(const std::vector<nlohmann::json>& props);
// Whether (x, y) lies on a card the last balloon pass drew: the card holds the pointer there.
bool on_card(const CanvasState& c, float x, float y);

// Whether the one card of the active comment floats over the canvas: comments shown in
// "selected" display while nothing else needs the column.
bool floating_comment(CanvasContext& ctx);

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

// A card of the markup column placed on its page: its anchor and the position it belongs to.
struct BalloonEntry {
    float x = 0, y = 0;  // the anchor: the bottom of its caret, page points
    Balloon balloon;
    doc::Pos anchor;
};

// The story a press at a page point edits, for the current story and whether the point lies in a
// header or footer margin of print layout: notes and text boxes are entered with one click, a
// header or footer (and a text box in it) keeps the caret until a double click leaves it. A
// press that may switch stories (into a margin from the body, or outside the margins from a
// header, footer, note or comment) selects no word or paragraph with its second and third clicks.
struct PressStory {
    doc::StoryRef target;
    bool switching = false;
};

namespace rulers {
// The strip the rulers take along the top and the left of the canvas area, px.
inline constexpr float kStrip = 22;
// Whether the rulers show in this view.
bool shown(const CanvasContext& ctx);
}  // namespace rulers

}  // namespace quirewell::interface::canvas
