#pragma once
// Steps the page area's own files share with the rest of the interface: page scales, scaled
// colours, link tips, the markup column's needs and its cards' labels and pointer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/forward.hpp"
#include "engine/forward.hpp"
#include "interface/canvas/balloons.hpp"
#include "interface/canvas/page_keys.hpp"
#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "interface/input.hpp"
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

namespace caret_glide {
// Keyboard activity of a frame's events: a key press, typed text or input-method text (a key
// going up is none). Pointer activity: a button pressed or released (the caller adds the
// buttons held).
bool keyboard_activity(const InputQueue& events);
bool pointer_activity(const InputQueue& events);
}  // namespace caret_glide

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

// ---- page keys ----

// SipHash-1-3 with a zero key over the bytes written, in order.
class SipHash13 {
public:
    void bytes(const void* data, std::size_t n);
    void u8(std::uint8_t v) { bytes(&v, 1); }
    void u64(std::uint64_t v);      // little-endian
    void f32(float v);              // its bit pattern, little-endian
    void text(std::string_view s);  // its bytes and 0xFF
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t m);
    std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                  v3 = 0x7465646279746573ULL;
    std::uint64_t tail = 0;
    std::size_t length = 0;
};

// Serial numbers standing for shared objects (paragraph layouts, graphics, freeforms, shape
// looks): an object keeps its number while anything holds it, and an object made later never
// takes the number of one gone, even at the same address. Interface thread.
class Identities {
public:
    Identities();
    ~Identities();
    Identities(const Identities&) = delete;
    Identities& operator=(const Identities&) = delete;
    // The number of the object `held` holds, keeping it alive; `address` is the object's.
    struct Held;
    std::uint64_t number(const void* address, std::unique_ptr<Held> (*hold)(const void*), const void* shared);
    // Lets go of the objects only this table still holds.
    void sweep();
    std::size_t size() const;

private:
    struct Table;
    std::unique_ptr<Table> table;
};

// The hash of a page's laid-out content: its size and its three item lists.
std::uint64_t content_hash(const layout::Page& page, Identities& identities);

// The key of a page's image kept in `keys` (what `page_key` does with the canvas state's).
std::uint64_t page_key(PageKeys& keys, const std::shared_ptr<const layout::DocLayout>& layout, std::size_t index,
                       std::uint64_t view, float scale);

namespace rulers {
// The strip the rulers take along the top and the left of the canvas area, px.
inline constexpr float kStrip = 22;
// Whether the rulers show in this view.
bool shown(const CanvasContext& ctx);
}  // namespace rulers

}  // namespace quirewell::interface::canvas

namespace quirewell::interface::ink {
struct ReplayStroke;
// How many replay strokes have begun at `clock`: those starting at or before it (the first one
// from 0); the bar counts them, and the inspection of the window reports them.
std::size_t begun(const std::vector<ReplayStroke>& strokes, float clock);
}  // namespace quirewell::interface::ink

namespace quirewell::interface::table_resize {
// The dashes of a line from a to b: 3 px long with 3 px gaps, a dash first (the table drags'
// previews).
std::vector<std::array<float, 4>> dashes(float ax, float ay, float bx, float by);
}  // namespace quirewell::interface::table_resize
