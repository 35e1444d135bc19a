#pragma once
// The document canvas's state kept in the interface root between frames: what the last frame
// drew (the page area, the page rectangles, the scale, the scroll offset), the requests for the
// next frame (focus, caret into view) and the memories of the mouse and keyboard handling.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/position.hpp"
#include "engine/session/selection.hpp"
#include "interface/a11y/tree.hpp"
#include "interface/canvas/autoscroll.hpp"
#include "interface/canvas/page_keys.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"
#include "interface/widgets/scroll.hpp"

namespace quirewell::doc::section {
struct SectionProps;
}

namespace quirewell::interface {

// A comment card the last balloon pass drew: the comment's id and the card's corners on the
// screen (edges count as on the card).
struct BalloonRect {
    uint32_t id = 0;
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool contains(float px, float py) const { return px >= min_x && px <= max_x && py >= min_y && py <= max_y; }
};

namespace objects {
struct ObjectDrag;
}
namespace table_resize {
struct ResizeDrag;
}
namespace table_mouse {
struct TableMouseDrag;
}
namespace ink {
struct Stroke;
struct Lasso;
struct ReplayStroke;
// What the ink tools keep between frames beyond the stroke being drawn: the lasso gesture and
// Ink Replay.
struct InkUi {
    std::shared_ptr<Lasso> lasso;  // a lasso loop or a drag of its selection
    // The strokes drawn again, in their drawing order; none while no replay is prepared.
    std::optional<std::vector<ReplayStroke>> replay;
    float clock = 0;       // the replay's time, seconds
    bool playing = false;  // the clock advances
    // The generation of the document whose ink the replay draws: another document in its place
    // would otherwise be shown the strokes of one no longer open.
    uint64_t replay_document = 0;
};
}  // namespace ink
namespace crop {
struct CropDrag;
}

namespace content_controls {
// The open pop-up of a list or date control: its control (by content position), the drop-down
// button it hangs from and the month its calendar shows.
struct ControlUi {
    doc::Pos at;
    ScreenRect anchor;
    int32_t year = 1970, month = 1;
};

}  // namespace content_controls

namespace canvas {

struct ChangeCards;
class PageCache;
struct PreparedPage;

// The last accepted press of the primary button: when (seconds), where and its click count.
struct Press {
    double time = 0;
    float x = 0, y = 0;
    uint8_t count = 1;
};

// A selection drag by whole units after the press that selected the first one.
struct UnitDrag {
    doc::Pos start, end;  // the first unit's ends, in order
    doc::Pos last_pos;    // the pointer's text position last sent (at first, the press's)
    std::string unit;     // "zuva", "sentence", "paragraph", "line" or "document"
    uint8_t clicks = 0;   // the click count of the press
};

// An eraser sweep: the button went down on the pages, at least one stroke was erased, or none.
enum class Eraser : uint8_t { idle, armed, erased };

// The table tools of the canvas: the pen draws tables and splits cells, the eraser merges them.
enum class TablePen : uint8_t { none, draw, eraser };

// A stroke of a table tool in progress: its page and its start and current points (page points).
struct PenStroke {
    std::size_t page = 0;
    float x0 = 0, y0 = 0;
    float x1 = 0, y1 = 0;
};

// The tracked changes markup_needs found in the body, block by block (see canvas_internal.hpp).
struct MarkupScan;

// The tracked changes of a document that need the markup column beside the pages (its comments
// are looked at in the document itself).
struct MarkupNeeds {
    bool formatting = false;  // tracked formatting changes
    bool moves = false;       // tracked moves
    bool deletions = false;   // tracked deletions (not moves)
};

// A pointer shape the toolkit has no name for, set by the canvas for the frame.
enum class PointerShape : uint8_t { toolkit, crosshair, grabbing };

// A column (block) selection drag: where it began and the last corner sent, in page points.
struct ColumnDrag {
    std::size_t origin_page = 0;
    float origin_x = 0, origin_y = 0;
    std::size_t page = 0;
    float x = 0, y = 0;
};

// A window split in two panes over the same document, one above the other: the pane last
// clicked shows the caret and takes the keys and the full handling of the pages; the other one
// shows the pages at a scroll offset of its own and takes the wheel.
struct Split {
    float fraction = 0.5f;            // the top pane's share of the height the panes have
    bool top_active = false;          // the pane last clicked is the top one
    float other_x = 0, other_y = 0;   // the other pane's scroll offset
    float other_w = 0, other_h = 0;   // the other pane's visible page area in the last frame
    bool other_set = true;            // its scroll area takes other_x and other_y in the next frame
    ScreenRect top, divider, bottom;  // where the last frame drew them
};

// A point or a size in the page area, px.
struct Offset {
    float x = 0, y = 0;
};

// Beyond the members the canvas's steps name, the record keeps zeroed numbers and flags of its
// own frame logic, and a few more members, each with the reason it stays beside it.
struct CanvasState {
    CanvasState();
    ~CanvasState();
    CanvasState(const CanvasState&) = delete;
    CanvasState& operator=(const CanvasState&) = delete;

    // ---- the last frame ----
    std::optional<ScreenRect> canvas_rect;    // the page area
    std::optional<ScreenRect> viewport_rect;  // its visible part
    std::vector<ScreenRect> page_rects;       // one per page, in page order
    // The document (its generation) they were placed for: without it, a caret asked for in the
    // frame that replaced the document would be placed on the former document's pages.
    uint64_t rects_document = 0;
    float last_scale = 4.0f / 3.0f;  // screen points per page point
    // Physical pixels per screen point, the view size the pages were last placed for and the
    // markup column's width: the first page of a file read beside the window is laid out and drawn
    // for them, so that the frame that takes the document shows it at once.
    float last_ppp = 1;
    float last_fit_w = 0, last_fit_h = 0;
    float last_markup = 0;
    Offset scroll_offset;         // the scroll area's offset after the last frame
    scroll::CanvasScroll scroll;  // wheel scrolling still to be done, the zoom's rest
    Offset max_scroll;            // the largest offset: content size less the view's, at least 0
    // The part of a pixel the deltas moved that the scroll area's whole-pixel offset has not
    // taken yet: without it a slow edge scroll (under a pixel a frame) would never move down.
    Offset scroll_rest;
    AutoScroll auto_scroll;  // middle-button auto-scroll (dormant: nothing enables it)
    float content_w = 0, content_h = 0;
    bool had_focus = false;  // the page area held the keyboard focus
    // What the key-to-screen counts of `ui.inspect` (a program started for tests) are made from:
    // the pages took keys or text in this frame (until the frame is presented), and when each key
    // they took that changed the document arrived (`input_clock_ms`; one a key, its text with it;
    // not the caret's or the selection's keys), until a presented frame shows every page in view
    // with its image of the layout they made.
    bool took_keys = false;
    std::vector<double> keys_unshown;
    double render_ms = 0;  // time the last page pass that rendered pages took, up to the end of its page loop
    std::vector<bool> pages_current;  // per page rectangle: its image is the page's current one
    std::size_t pages_unshown = 0;    // pages in view the last pass showed without their current image

    std::size_t page_columns = 1;                     // pages in a row of the last frame (in read mode: all pages)
    std::vector<std::pair<float, float>> page_bands;  // the part of each page shown (the seams of hidden white space)
    std::optional<Split> split;                       // the window shows two panes (the Split command)

    // ---- read mode ----
    std::optional<std::pair<float, float>> read_view_size;  // the page area measured for the read pages
    double read_resized_at = 0;                             // when it last changed, seconds
    bool read_relayout_pending = false;           // read settings changed: show the reader's place after the relayout
    bool read_restore = false;                    // show the reader's place with this frame's layout
    std::optional<doc::Pos> read_anchor;          // the reader's place: the text at the top of the page shown
    std::optional<std::size_t> read_turn_target;  // the page being turned to
    float read_wheel_accumulator = 0;             // pixel wheel deltas not yet a page turn
    float read_stride = 0;                        // px from one read page to the next
    std::optional<nlohmann::json> read_bar;       // the page bar's controls as the last frame drew them, for scripts

    // When the last editing activity was (a command, a drag extending the selection), ms since
    // the Unix epoch: the caret blinks and AutoSave waits from then.
    double last_activity_ms = 0;

    // ---- requests for the next frame ----
    bool focus_request = true;
    bool keep_caret_visible = true;
    bool caret_page_to_top = false;           // show the caret's line 40 points below the top of the view
    std::optional<Offset> scroll_target;      // an offset to jump to in this frame, taken before the pages scroll
    bool context_menu_request = false;        // open the context menu at the caret
    std::optional<std::string> pending_link;  // a web page to open in the system browser, taken by the frame
    std::optional<std::string> link_tip;      // the target of the link under the resting pointer, for scripts

    // ---- context menu ----
    std::optional<std::pair<float, float>> context_menu_anchor;  // where it opens (screen)
    bool context_menu_open = false;                              // it was open at the end of the last frame
    std::optional<nlohmann::json> context_spelling;              // the finding at the caret when it opened
    std::optional<nlohmann::json> context_synonyms;              // the synonyms of the word at the caret

    // This frame's pointer shape over the pages, and the name of the shape the window shows after
    // the last frame (the toolkit has no crosshair or grabbing hand of its own).
    PointerShape pointer_shape = PointerShape::toolkit;
    std::string cursor_name = "arrow";

    // ---- table tools ----
    TablePen table_pen_mode = TablePen::none;
    std::optional<PenStroke> table_pen_stroke;
    std::shared_ptr<table_resize::ResizeDrag> resize_drag;    // a table border being dragged
    std::shared_ptr<table_mouse::TableMouseDrag> table_drag;  // a table's move handle or selection strip held

    // ---- markup balloons ----
    std::vector<BalloonRect> balloon_rects;    // the comment cards of the last frame
    std::optional<uint32_t> selected_balloon;  // the comment open for editing
    float balloon_height = 0;                  // its card's height in the last frame
    bool balloon_focus = false;                // focus its editor in the next frame
    bool reply_open = false;                   // its card shows the reply box
    // What the document holds that needs the markup column, with the document and edit
    // generations it was found for.
    std::optional<std::pair<std::pair<uint64_t, uint64_t>, MarkupNeeds>> markup_facts;
    // What they were found from, block by block: an edit looks again only at the blocks it
    // replaced. Looking at the whole body after every edit costs 10.1 ms on the 5,000-page bench
    // document (57,500 blocks) against 0.06 ms, beside 6.7 ms from a key to the screen.
    std::shared_ptr<MarkupScan> markup_scan;
    std::shared_ptr<ChangeCards> change_cards;  // the tracked changes' cards, made once an edit and language

    // ---- rulers ----
    // The section the rulers last showed, kept while the document and the page's section stay:
    // finding it walks the body, 2.9 ms a frame on the 5,000-page bench document.
    struct RulerSection {
        uint64_t document = 0, edit = 0;
        std::size_t index = 0;
        std::shared_ptr<const doc::section::SectionProps> props;
    };
    std::optional<RulerSection> ruler_section;

    // ---- drawing objects ----
    std::shared_ptr<objects::ObjectDrag> object_drag;  // a drag of an object or a connector's end
    std::optional<doc::Pos> link_source;               // a text box waiting for the box it continues in

    // ---- mini toolbar ----
    std::optional<ScreenRect> mini_toolbar_anchor;           // the selection's topmost visible rectangle
    std::optional<engine::Selection> toolbar_dismissed_for;  // the selection a press outside the canvas hid it for
    std::optional<ScreenRect> mini_rect;                     // where the bar was drawn, for scripts
    std::string last_highlight = "yellow";                   // what the highlight split buttons apply

    // ---- remembered colours ----
    std::string last_font_color = "C00000";  // what the Font Color split buttons apply
    std::string last_shading = "FFF2CC";     // what the Shading split buttons apply

    // ---- ink ----
    std::shared_ptr<ink::Stroke> pen_stroke;  // the stroke being drawn
    ink::InkUi ink;                           // the lasso gesture and Ink Replay
    Eraser eraser = Eraser::idle;

    // ---- crop mode ----
    std::optional<doc::Pos> crop_target;        // the picture being cropped on the page
    std::shared_ptr<crop::CropDrag> crop_drag;  // a crop handle being dragged

    // ---- content controls ----
    std::vector<std::pair<ScreenRect, doc::Pos>> control_zones;       // check boxes of the last paint
    std::optional<std::pair<ScreenRect, doc::Pos>> control_dropdown;  // the drop-down button drawn

    // ---- mouse ----
    std::optional<Press> last_press;
    std::optional<UnitDrag> unit_drag;
    std::optional<ColumnDrag> column_drag;
    bool text_drag_active = false;
    // Ends a text-selection drag, by words or lines or by columns; the selection made stays. The
    // column drag goes too: left running, it would go on extending the selection after an object
    // took the press.
    void cancel_text_drag() {
        text_drag_active = false;
        unit_drag.reset();
        column_drag.reset();
    }

    // ---- keyboard ----
    std::string composition_text;  // the input method's text being composed
    // Drops the next text, after an Alt chord the key map ran, until a key goes down.
    bool swallow_next_text = false;
    // Where the input method was last told the caret is: the host is told again only of a move.
    std::optional<ScreenRect> ime_rect;

    // ---- screen readers ----
    // The tree of the pages last built for them and what it was built from; emptied while none
    // listens or the pages are not shown.
    a11y::A11yCache a11y;

    // ---- caret ----
    std::optional<std::pair<uint64_t, theme::Rgba>> caret_color;  // where it was last sampled, and the colour
    uint64_t frame_number = 0;

    // ---- page images ----
    std::unique_ptr<PageCache> page_images;  // made with the first frame that shows pages
    PageKeys page_keys;                      // the content hashes of the current layout's pages
    // The first page of the document just opened, drawn where it was read, until the pass shows
    // it or the layout it was drawn from is no longer the one shown.
    std::shared_ptr<const PreparedPage> prepared_page;
    std::uint64_t prepared_shown = 0;  // pages shown from such an image since the start
};

}  // namespace canvas
}  // namespace quirewell::interface
