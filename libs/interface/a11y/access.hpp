#pragma once
// What the interface hands to screen readers each frame: the document canvas's tree (tree.hpp)
// and the interface's own controls, which the widget kit notes in a node store keyed by their
// toolkit ids. Nothing is built or noted while no assistive technology listens; the outlet (the
// bus adapter of atspi.hpp) says whether one does.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interface/a11y/tree.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"

namespace quirewell::interface::a11y {

// One frame's view for screen readers. Shared read-only once published.
struct Snapshot {
    std::string title;               // the document node's label
    std::optional<NodeId> document;  // the canvas's node; none while no canvas is shown
    std::optional<Bounds> document_bounds;
    Tree tree;                                     // the document's content
    std::vector<std::pair<NodeId, Node>> widgets;  // the interface's controls, in drawing order
    bool document_focused = false;                 // the pages hold the keyboard focus
    // Where the window's content stands on the screen, in pixels, and pixels per point.
    int window_x = 0, window_y = 0;
    float pixel_scale = 1;
};

// Where snapshots go: the bus adapter. Any thread may ask `listening`.
class Outlet {
public:
    virtual ~Outlet() = default;
    // Whether an assistive technology asked for the interface.
    virtual bool listening() const = 0;
    virtual void publish(std::shared_ptr<const Snapshot> snapshot) = 0;
};

// The interface root's accessibility state between frames.
struct State {
    std::shared_ptr<Outlet> outlet;
    bool exposed = false;  // the canvas exposed its tree in this frame
    std::optional<NodeId> canvas;
    std::optional<Bounds> canvas_bounds;
    bool canvas_focused = false;
    std::shared_ptr<const Snapshot> last;  // what was published last
    bool tree_changed = false;
};

// Whether the widget kit should note its controls in this frame (an assistive technology listens).
bool noting();
// Notes a control drawn in this frame under its toolkit id: role, accessible name, rectangle and
// whether it is enabled and shown checked. Does nothing while `noting` is false; a second note of
// one id replaces the first.
void note(unsigned id, Role role, std::string_view name, const ScreenRect& rect, bool enabled, bool checked);
// What a control shows besides its role, name and rectangle.
struct Control {
    Role role = Role::button;
    std::string_view name = {};
    ScreenRect rect = {};
    bool enabled = true;
    bool checked = false;                                  // a toggle shown on
    bool selected = false;                                 // the chosen tab of a tab strip
    std::optional<std::string_view> value = std::nullopt;  // the text a combo box shows
    bool editable = false;                                 // it takes typed text
    std::optional<Range> range = std::nullopt;             // a slider's value between its ends
};
void note(unsigned id, const Control& control);
// Notes the item the toolkit drew last (a control of the kit) under its id and rectangle,
// enabled unless drawn disabled or `control` says it is not; the rest comes from `control`, whose
// name is cut at a "##" that hides what follows.
void note_item(const Control& control);
// Names the next control noted without a name of its own: a text field drawn after its label.
void label_next(std::string_view name);
// Notes a control that holds others (a dialog, the tab strip): the controls noted until the
// matching `end_group` become its children, in drawing order. Groups nest.
void begin_group(unsigned id, const Control& control);
void end_group();
// Names the innermost open group when it has no name yet: a pane named by the title it draws.
void name_group(std::string_view name);
// Makes the control noted under `id` hold what the toolkit draws in its current window (an open
// menu's popup) for the rest of the frame: the controls noted while that window is drawn become
// its children, unless a group begun after this call is open. Menus need no end call: their
// fillers draw into the popup and return.
void hold_window(unsigned id);
// Notes the toolkit's current window (an open popup) as a menu named `name` (unnamed when empty)
// and makes it hold what is drawn in it (`hold_window`).
void note_menu(std::string_view name);
// The controls noted since the last `end_frame`.
std::span<const std::pair<NodeId, Node>> noted();

// Called by the canvas once a frame with its own widget id, the shared layout, the screen
// rectangle of every page in page order, the page count and its visible rectangle: builds the
// tree when its inputs changed, keeps the cached one otherwise.
void expose(canvas::CanvasContext& ctx, unsigned canvas_id, const std::shared_ptr<const layout::DocLayout>& layout,
            std::span<const ScreenRect> page_rects, std::size_t page_count, const ScreenRect& visible);

// At the end of the interface's frame: publishes what changed to the outlet, empties the cache
// when the canvas was not shown, clears the node store and decides whether the next frame notes.
void end_frame(ZuvaApp& app);

}  // namespace quirewell::interface::a11y
