#pragma once
// The object tool's records that carry what the pointer hit: the active object, a grab, a
// connector's ends and a drag in progress. Apart from interface/canvas/objects.hpp so that only
// the units that read them need the hit-testing records.
#include <cstdint>
#include <optional>
#include <vector>

#include "interface/canvas/frame.hpp"
#include "interface/canvas/guides.hpp"
#include "interface/canvas/objects.hpp"
#include "layout/hit/hit.hpp"

namespace quirewell::interface::objects {

struct Active {
    ObjectHit hit;
    bool caret_box = false;  // the text box the caret is in (else the selected object)
};

struct Grab {
    ObjectHit hit;
    GrabKind kind = GrabKind::move;
    frame::Handle handle;  // resize grabs
};

struct ConnectorEnds {
    ObjectHit hit;
    frame::Point start, end;  // page points
};

// One drag of an object (its body, a handle or the knob) or of a connector's end.
struct ObjectDrag {
    std::optional<uint64_t> preview;  // the dragged object rendered once it moved (a texture)
    ObjectHit hit;                    // the object at the press
    std::vector<guides::Guide> guides;
    frame::Drag drag;
    std::optional<bool> end;   // a connector's end: true the end, false the start
    frame::Point end_point;    // where the dragged end stands (page points)
    float min_side = 4;        // 18 for text boxes
    bool keep_aspect = false;  // pictures keep their proportions unless Shift is held
    bool behind = false;       // pressed on an object behind the text; the text click still stands
    bool copy = false;         // the primary modifier is held: the move copies
};

// A placed object behind the text of the story being edited, on the page under the screen point,
// that the pointer may drag directly: topmost first, grabbed up to 5 px outside its turned outline.
std::optional<Grab> behind_drag_at(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                                   const std::vector<ScreenRect>& pages, float scale, float px, float py);
// The topmost placed text box on the page whose rectangle (edges included) holds a page point.
std::optional<doc::Pos> link_click(const layout::DocLayout& laid, std::size_t page, float x, float y);
// The turned bounds of the page's floating objects a dragged object may snap to, in item order,
// leaving out the object itself and what lies in its own text box.
std::vector<geom::Rect> snap_targets(const layout::Page& page, const ObjectHit& dragged);

}  // namespace quirewell::interface::objects
