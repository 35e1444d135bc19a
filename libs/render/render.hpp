#pragma once
// Rendering entry points: display lists into pixel images on the CPU.
//
//   Rendered r = render_list(doc, draws, w, h, Affine::scale(s, s), opts);  // page background + list
//   Rendered p = render_items(doc, draws, opts, x, y, w, h, scale);        // transparent preview
//   std::vector<uint8_t> png = r.to_png();
//
// A page rendering spreads bands of rows over workers of its own (one fewer than the processors,
// at most 8), ended before it returns; previews rasterise on the calling thread.
#include <cstdint>
#include <functional>
#include <optional>

#include "doc/forward.hpp"
#include "layout/forward.hpp"
#include "render/affine.hpp"
#include "render/options.hpp"

namespace quirewell::render {

// Workers of a page rendering for `processors` (0: unknown): one fewer than the processors, at
// most 8, the rule every page caller sizes its rendering's pool by.
unsigned worker_count(unsigned processors);

// The page colour, page picture and text watermark of the document's settings, then the commands,
// into a width × height pixmap under `view` (page points to pixels). `workers` 0 draws on the
// calling thread. `watermark` false leaves the watermark out (a page whose header and footer do
// not carry the watermark a file drew: `shows_watermark`). What `render_region` does after it has
// built the page's list, open to the canvas, which keeps each page's list to find the rows an
// edit changed (`changed_rows`) and draws from it without building the list again.
Rendered render_list(const doc::Document& document, const layout::display::DrawList& draws, std::uint32_t width,
                     std::uint32_t height, const Affine& view, const RenderOptions& options, unsigned workers,
                     float page_width = 0, float page_height = 0, float markup_width = 0, bool watermark = true);

// Whether the page draws the settings' watermark: always for one made here, only on the pages
// showing a header or footer that drew it for one read from a file.
bool shows_watermark(const doc::Document& document, const layout::Page& page);

// A stretch of rows [top, bottom) of a page image.
struct RowSpan {
    std::uint32_t top = 0, bottom = 0;
    bool empty() const { return top >= bottom; }
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The rows of a width × height rendering under `view` with `workers` (as `render_list` makes
// it) that can differ between the display lists `before` and `after` of the same page: the whole
// bands of the rendering that the commands between their equal start and equal end can reach.
// Empty when the lists are equal or their difference paints outside the image; none when it
// holds a command whose reach is not known (a group, a shape, a picture, a path). With
// `render_rows` it lets the canvas draw a page again after a typed character in 0.27 ms instead
// of 0.76 ms (bench's canvas_typed: 327 of the page's 1,743 rows, the same pixels).
std::optional<RowSpan> changed_rows(const layout::display::DrawList& before, const layout::display::DrawList& after,
                                    std::uint32_t width, std::uint32_t height, const Affine& view, unsigned workers);

// The rows `rows` (a span `changed_rows` gave, at the same size, view and workers) of the
// rendering `render_list` makes: the same pixels, as an image of width × (bottom − top). A span
// that does not fall on the bands of the rendering gives the whole image.
Rendered render_rows(const doc::Document& document, const layout::display::DrawList& draws, std::uint32_t width,
                     std::uint32_t height, const Affine& view, const RenderOptions& options, unsigned workers,
                     RowSpan rows, float page_width = 0, float page_height = 0, float markup_width = 0,
                     bool watermark = true);

// One laid-out page: page colour, page picture, watermark and the page's display list, into a
// width × height pixmap (each clamped to 1..16,000) under `view`, over the worker pool.
Rendered render_region(const doc::Document& document, const layout::Page& page, std::uint32_t width,
                       std::uint32_t height, const Affine& view, const RenderOptions& options);

// A whole page at `scale` pixels per point: the page callers' sizing (each side the page's
// extent times the scale, rounded up and clamped) in one place for export, screenshots and
// previews.
Rendered render_page(const doc::Document& document, const layout::Page& page, double scale,
                     const RenderOptions& options);

// The page background under a point (page points): the page colour with the covering fills and
// filled shapes of the page's display list blended over it.
Rgb background_at(const doc::Document& document, const layout::Page& page, const RenderOptions& options, float x,
                  float y);

// The commands over a transparent background: the rectangle (x, y)–(x + w, y + h) of their
// coordinates at `scale` pixels per point (1 when not finite or not positive).
Rendered render_items(const doc::Document& document, const layout::display::DrawList& items,
                      const RenderOptions& options, float x, float y, float width, float height, float scale);

}  // namespace quirewell::render
