#pragma once
// The canvas's tool for drawing objects on the pages (pictures, shapes, text boxes, groups,
// connectors, charts): the selected object and the text box holding the caret, what lies under
// the pointer (an object's body, a frame handle, the turning knob, a connector end), the pointer
// shape over them, the arrow keys and Enter on a selected object, and the selection frames.
// The records that carry what the pointer hit (Active, Grab, ConnectorEnds, ObjectDrag) are in
// interface/canvas/object_grabs.hpp, so that this header needs no hit-testing records (the object
// hit is declared in layout/forward.hpp).
#include <optional>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "interface/canvas/frame.hpp"
#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::objects {

using layout::hit::ObjectHit;

// What the pointer hit and what is done with it (interface/canvas/object_grabs.hpp).
struct Active;
struct Grab;
struct ConnectorEnds;
struct ObjectDrag;

// The single selected drawing object of the body, a header or a footer.
std::optional<doc::Pos> selected(const canvas::CanvasContext& ctx);

std::optional<Active> active(const canvas::CanvasContext& ctx, const layout::DocLayout& laid);

bool movable(const canvas::CanvasContext& ctx, const ObjectHit& hit);
bool fixed(const canvas::CanvasContext& ctx, const ObjectHit& hit);
bool behind_draggable(const canvas::CanvasContext& ctx, const ObjectHit& hit);

enum class GrabKind : uint8_t { move, resize, turn };
std::optional<Grab> grab_at(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                            const std::vector<ScreenRect>& pages, float scale, float px, float py);
// A secondary click: selects the object under the pointer; true when one is (or stays) selected.
bool select_at(canvas::CanvasContext& ctx, const layout::DocLayout& laid, const std::vector<ScreenRect>& pages,
               float scale, float px, float py);

std::optional<ConnectorEnds> connector_ends(const canvas::CanvasContext& ctx, const layout::DocLayout& laid);
// Which end of the selected connector is under the pointer (true: the end, false: the start).
std::optional<std::pair<bool, ConnectorEnds>> connector_end_at(const canvas::CanvasContext& ctx,
                                                               const layout::DocLayout& laid,
                                                               const std::vector<ScreenRect>& pages, float scale,
                                                               float px, float py);

enum class Cursor : uint8_t { arrow, crosshair, copy, move, resize_ew, resize_ns, resize_nesw, resize_nwse };
std::optional<Cursor> cursor(const canvas::CanvasContext& ctx, const layout::DocLayout& laid,
                             const std::vector<ScreenRect>& pages, float scale, float px, float py);

// A key press on the canvas (SDL scancode); true when the object tool used it.
bool key(canvas::CanvasContext& ctx, int scancode, const Mods& mods);
// Puts the caret at the end of the selected text box's chain text; true when it moved.
bool enter_text_box(canvas::CanvasContext& ctx);

void paint(canvas::CanvasContext& ctx, ImDrawList* dl, const theme::Tokens& t, const layout::DocLayout& laid,
           const std::vector<ScreenRect>& pages, float scale);

// ---- drags ----

// The pointer on the pages, before the text's own handling; true when the event was used.
bool pointer(canvas::CanvasContext& ctx, bool hovered, const layout::DocLayout& laid, float scale);
// Moves a drag's rectangle onto the nearest alignment guides of its page.
void snap_move(const layout::DocLayout& laid, ObjectDrag& d, float scale);
// Renders the dragged object once into a texture.
void preview(ObjectDrag& d, canvas::CanvasContext& ctx, const layout::DocLayout& laid, float scale);
void paint_guides(const ObjectDrag& d, ImDrawList* dl, uint32_t colour, const layout::DocLayout& laid,
                  const std::vector<ScreenRect>& pages, float scale);
}  // namespace quirewell::interface::objects
