#pragma once
// The canvas's tool for drawing objects on the pages (pictures, shapes, text boxes, groups,
// connectors, charts): the selected object and the text box holding the caret, what lies under
// the pointer (an object's body, a frame handle, the turning knob, a connector end), the pointer
// shape over them, the arrow keys and Enter on a selected object, and the selection frames.
#include <optional>
#include <vector>

#include "doc/model/position.hpp"
#include "interface/canvas/frame.hpp"
#include "interface/canvas/state.hpp"
#include "layout/hit/hit.hpp"

struct ImDrawList;

namespace quirewell::interface {
class ZuvaApp;
struct Mods;
namespace theme {
struct Tokens;
}
}  // namespace quirewell::interface

namespace quirewell::interface::objects {

using layout::hit::ObjectHit;

// The single selected drawing object of the body, a header or a footer.
std::optional<doc::Pos> selected(const ZuvaApp& app);

struct Active {
    ObjectHit hit;
    bool caret_box = false;  // the text box the caret is in (else the selected object)
};
std::optional<Active> active(const ZuvaApp& app, const layout::DocLayout& laid);

// The story whose objects the pointer reaches: the one holding the caret's text box, else the caret's.
doc::StoryRef context_story(const ZuvaApp& app, const layout::DocLayout& laid);

bool movable(const ZuvaApp& app, const ObjectHit& hit);
bool fixed(const ZuvaApp& app, const ObjectHit& hit);
bool behind_draggable(const ZuvaApp& app, const ObjectHit& hit);

enum class GrabKind : uint8_t { move, resize, turn };
struct Grab {
    ObjectHit hit;
    GrabKind kind = GrabKind::move;
    frame::Handle handle;  // resize grabs
};
std::optional<Grab> grab_at(const ZuvaApp& app, const layout::DocLayout& laid, const std::vector<ScreenRect>& pages,
                            float scale, float px, float py);
// A secondary click: selects the object under the pointer; true when one is (or stays) selected.
bool select_at(ZuvaApp& app, const layout::DocLayout& laid, const std::vector<ScreenRect>& pages, float scale, float px,
               float py);

struct ConnectorEnds {
    ObjectHit hit;
    frame::Point start, end;  // page points
};
std::optional<ConnectorEnds> connector_ends(const ZuvaApp& app, const layout::DocLayout& laid);
// Which end of the selected connector is under the pointer (true: the end, false: the start).
std::optional<std::pair<bool, ConnectorEnds>> connector_end_at(const ZuvaApp& app, const layout::DocLayout& laid,
                                                               const std::vector<ScreenRect>& pages, float scale,
                                                               float px, float py);

enum class Cursor : uint8_t { arrow, crosshair, copy, move, resize_ew, resize_ns, resize_nesw, resize_nwse };
Cursor handle_cursor(frame::Handle h);
std::optional<Cursor> cursor(const ZuvaApp& app, const layout::DocLayout& laid, const std::vector<ScreenRect>& pages,
                             float scale, float px, float py);

// A key press on the canvas (SDL scancode); true when the object tool used it.
bool key(ZuvaApp& app, int scancode, const Mods& mods);
// Puts the caret at the end of the selected text box's chain text; true when it moved.
bool enter_text_box(ZuvaApp& app);

void paint(ZuvaApp& app, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           const std::vector<ScreenRect>& pages, float scale);

}  // namespace quirewell::interface::objects
