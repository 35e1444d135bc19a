#pragma once
// The document canvas: each frame it runs the keyboard on the focused page area, places the
// laid-out pages for the zoom, scrolls (wheel, caret into view, edges of a selection drag), paints
// the page images with the selection, the find matches and the caret over them, and turns presses
// and drags on the pages into caret and selection commands.
//
//   canvas::show(ctx, tokens, area);   // once a frame while a document is shown
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc/forward.hpp"
#include "engine/forward.hpp"
#include "geom/geometry.hpp"
#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::canvas {

// Screen points per page point at a zoom of 1.
inline constexpr float kPointScale = 4.0f / 3.0f;

void show(CanvasContext& ctx, const theme::Tokens& tokens, ScreenRect area);

// Read mode: turns one page back (a negative direction) or forward (the page bar and the keys).
void turn_read_page(CanvasContext& ctx, float direction);

// Where the pages stand for a view: their rectangles in content coordinates (rows of pages
// centred with 18 px between them and around them, or in read mode one strip from left to
// right), the part of each page shown (its band, from the rectangle's top), the content size, the
// scale and the pages in a row. The fit modes choose the scale from the view's size `vw` × `vh`.
// With white space hidden (print layout, one page to a row, the caret in the body) each page shows
// only its body and 6 pt around it, the bands stacked 1 px apart.
struct Geometry {
    std::vector<CornerRect> rects;               // one per page, the whole page at the scale
    std::vector<std::pair<float, float>> bands;  // the part of each page shown, from its top
    struct Size {
        float w = 0, h = 0;
    } content_size;  // of the scrollable content
    std::size_t per_row = 1;
    float scale = kPointScale;  // px a point of every page
};
// It takes the view, whether the caret is in the body and the markup column's width rather than the
// interface root: the first page of a file read beside the window is placed on the reading thread,
// where reading the root would race the window's frame.
Geometry geometry(const layout::DocLayout& laid, const engine::session::ViewState& view, float vw, float vh,
                  bool focus_in_body = true, float markup = 0);

// The page nearest a screen point (inside pages by their vertical centre, else by distance with
// the vertical distance counting twice); none without pages.
std::optional<std::size_t> nearest_page(std::span<const ScreenRect> rects, float x, float y);

// A page point on the screen, by the page's rectangle of the last frame and its scale (the
// canvas's scale of the last frame for a page the current layout lacks); none for a page that
// has no rectangle.
std::optional<std::pair<float, float>> page_to_screen(const CanvasContext& ctx, std::size_t page, float x, float y);

// Whether the caret's story is a text box's part.
bool in_text_box(const CanvasContext& ctx);
// The story holding the text box the caret is in (the placed box found on the caret's page
// first, then on the others in page order); none outside a text box or when it is not placed.
std::optional<doc::StoryRef> text_box_host(const CanvasContext& ctx, const layout::DocLayout& laid);

struct PagePoint {
    std::size_t page = 0;
    float x = 0, y = 0;  // page points
};
// The nearest page to a screen point and the point on it.
std::optional<PagePoint> page_at(const std::vector<ScreenRect>& rects, const layout::DocLayout& laid,
                                 float fallback_scale, float x, float y);

// The caret's top-left screen point and its screen length.
struct CaretScreen {
    float x = 0, y = 0, h = 0;
};
std::optional<CaretScreen> caret_screen(const CanvasContext& ctx);
// Where the caret stands, in page points: in the equation being edited, at the slot of its caret
// position; otherwise the layout's caret at the selection's focus.
std::optional<engine::CaretBox> caret_box(const engine::Session& s, const layout::DocLayout& laid);

// The caret's colour at a point of a page (page points): opaque black or opaque white, whichever
// stands out more on the page background under it as the page image draws it (for the caret in a
// header or footer or not). The answer is kept until the layout, the page, the point or the tag
// (the view-options key of the page images) change; a page the layout lacks gives black.
theme::Rgba caret_color_at(CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page, uint64_t tag,
                           bool caret_in_header_footer, float x, float y);

// The name of the pointer shape a frame ends with: the canvas's own shape, else the toolkit's
// cursor ("arrow", "text", "hand", "resizeEW", "resizeNS", "crosshair", "grabbing", …).
std::string cursor_name(PointerShape own, int toolkit_cursor);

// The target of the hyperlink on the character after `pos` (else the one before it), only when
// the page point lies inside that character's rectangle on `page`; none elsewhere.
std::optional<std::string> link_under(const CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page,
                                      const doc::Pos& pos, float x, float y);

// The parts of `area` that none of `rects` covers, as rectangles that do not overlap.
std::vector<ScreenRect> uncovered(const ScreenRect& area, const std::vector<ScreenRect>& rects);

}  // namespace quirewell::interface::canvas
