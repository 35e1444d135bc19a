#pragma once
// Page images for the document area: every visible page is rendered by the renderer into a
// texture, in the frame, and shown as one image. A page's image is kept while its key (the view
// settings, the render scale and the page's laid-out content: `page_key`) stays the same, so
// steady frames render nothing and a typed character renders only the pages whose content changed.
// A page whose key changed is first made into its display list: where that list equals the one
// its image was drawn from, the image stays; where it differs in commands whose reach is known
// (text, fills, lines, marks), only the bands of rows they reach are drawn again, into the image
// in place.
//
// A frame renders at most two pages that already have an image and at most four in all; a page
// beyond that budget shows its former image (or its paper) and asks for another frame. Images of
// pages far from the view are let go.
//
//   PassResult r = page_pass(app.canvas, cache, host, input);  // each frame, inside the page area
//   for (const PassPage& p : r.pages) ... draw p.texture over p.rect ...
//   evict(cache, input, keep);                                 // then, after the page loop
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"
#include "layout/display/draw.hpp"
#include "layout/display/options.hpp"
#include "layout/page/records.hpp"
#include "render/options.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::interface {

// The view settings that change how a page is drawn.
struct PageView {
    layout::display::DisplayOptions display;
    bool dark = false;  // dark page
    friend bool operator==(const PageView&, const PageView&) = default;
};

// The renderer's options for pages drawn in a view, as pictures of them (print preview, caret
// colour sampling) take them: small text is not thickened.
render::RenderOptions render_options(const PageView& view);

namespace canvas {

struct CanvasState;
struct PassInput;
struct PassResult;

// The view settings of a session that change how its page images look, with whether the caret
// is in a header or footer.
PageView page_view(const engine::Session& s, bool caret_in_header_footer);
// The hash of everything besides a page's own content that changes how its image looks.
std::uint64_t view_options_key(const engine::Session& s, bool caret_in_header_footer);
// The options the canvas renders its pages with: on screen, small text thickened.
render::RenderOptions page_render_options(const PageView& view);

// The page images: page index → (key, texture). Removing or replacing an entry frees its texture.
class PageCache {
public:
    struct Entry {
        std::uint64_t key = 0;
        std::uint64_t texture = 0;
        std::uint32_t width = 0, height = 0;  // the texture's size in pixels
        float top = 0, length = 0;            // the stretch of the page it shows, points; 0 long: all
        // The display list the image shows, and the hash of what else made it (the view, the
        // scale, the sizes): an image of the same making is drawn again only where a new list
        // of the page differs. None: not kept.
        std::shared_ptr<const layout::display::DrawList> draws;
        std::uint64_t made = 0;
    };
    explicit PageCache(Host* host);
    ~PageCache();
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    const Entry* find(std::size_t index) const;
    // Stores a rendered image of page `index` under `key`: into its texture in place when the
    // page has one of the same size, else into a new texture (freeing the one it replaces).
    // False when the host made no texture.
    bool store(std::size_t index, std::uint64_t key, const render::Rendered& image, float top = 0, float length = 0,
               std::shared_ptr<const layout::display::DrawList> draws = nullptr, std::uint64_t made = 0);
    // Page `index` takes over the texture of page `from`, whose entry goes (its image is let go
    // in this pass anyway): `store` then writes the new image into it in place instead of making
    // a texture. What `from`'s entry held, without its texture; none, changing nothing, when
    // `from` has no texture of that size.
    std::optional<Entry> hand_over(std::size_t from, std::size_t index, std::uint32_t width, std::uint32_t height);
    // A page other than `index` whose texture is `width` × `height` and for which `gone` is true.
    template <class Gone>
    std::optional<std::size_t> texture_of(std::size_t index, std::uint32_t width, std::uint32_t height,
                                          Gone&& gone) const {
        for (const auto& [i, e] : entries)
            if (i != index && e.texture && e.width == width && e.height == height && gone(i)) return i;
        return std::nullopt;
    }
    void erase(std::size_t index);
    template <class Drop>
    void erase_if(Drop&& drop) {
        for (auto it = entries.begin(); it != entries.end();) {
            if (!drop(it->first)) {
                ++it;
                continue;
            }
            free(it->second);
            it = entries.erase(it);
        }
    }
    std::size_t size() const { return entries.size(); }
    std::size_t bytes() const;

    // Pages rendered since the start.
    std::uint64_t rendered() const { return rendered_; }
    // How long the last pages shown without their current image waited for it (ms), and how many
    // have waited in all: what the program's own tests and benchmarks read of the window (they
    // are shown to scripts only under test).
    const std::deque<float>& recent_waits() const { return waits; }
    std::uint64_t waited() const { return waited_; }
    // A page shown without its current image since `now_ms` (the first such frame counts), and
    // a page whose current image is shown.
    void waiting(std::size_t index, double now_ms);
    void shown(std::size_t index, double now_ms);

private:
    // Steps of the pass over the pages.
    friend PassResult page_pass(CanvasState& state, PageCache& cache, Host* host, const PassInput& in);
    // Writes the rows of page `index`'s image from `top_row` on (`rows`, an image as wide as
    // the page's) into its texture, which then shows `draws` under `key`. False, changing
    // nothing, when the page has no texture of that width and enough rows.
    bool store_rows(std::size_t index, std::uint64_t key, const render::Rendered& rows, std::uint32_t top_row,
                    std::shared_ptr<const layout::display::DrawList> draws);
    // The image of page `index` shows `draws` (equal to the list it was drawn from) under `key`.
    void rekey(std::size_t index, std::uint64_t key, std::shared_ptr<const layout::display::DrawList> draws);
    // Textures made for the pages rendered since the start.
    std::uint64_t textures_made() const { return made_; }

    void free(Entry& e);
    Host* host;
    std::unordered_map<std::size_t, Entry> entries;
    std::unordered_map<std::size_t, double> waiting_since;
    std::deque<float> waits;
    std::uint64_t waited_ = 0;
    std::uint64_t rendered_ = 0;
    std::uint64_t made_ = 0;
};

// A page's image drawn before its layout reached the window (a long document's first page, drawn
// where the file was read): the pass takes it in place of drawing the page when it would draw it
// from the same layout and display list, at the same scale and size, with the same options.
struct PreparedPage {
    std::shared_ptr<const layout::DocLayout> layout;
    std::size_t index = 0;
    float scale = 0;  // the render scale, pixels per page point
    render::RenderOptions options;
    std::shared_ptr<const layout::display::DrawList> draws;
    render::Rendered image;
};

// Page `index` of `laid` drawn as the pass draws it for a display of `display` pixels a point
// with textures at most `max_side` pixels a side; none beyond the layout's pages and for a page
// too tall for a texture (the pass draws a stretch of it). `sized`, when given, is told the
// image's width and height in pixels before it is drawn (a host can make its texture meanwhile).
std::shared_ptr<const PreparedPage> prepare_page(
    const doc::Document& doc, std::shared_ptr<const layout::DocLayout> laid, std::size_t index, float display,
    float max_side, const render::RenderOptions& options,
    const std::function<void(std::uint32_t, std::uint32_t)>& sized = nullptr);

// What the page pass works from, for one frame.
struct PassInput {
    const doc::Document* doc = nullptr;
    std::shared_ptr<const layout::DocLayout> layout;
    const std::vector<CornerRect>* placements = nullptr;          // content coordinates, page order
    const std::vector<std::pair<float, float>>* bands = nullptr;  // the part of each page shown
    float scale = 1;                                              // screen points per page point
    float ppp = 1;                                                // physical pixels per screen point
    float max_side = 16384;                                       // the largest texture side, pixels
    ScreenRect clip;                                              // what the toolkit draws into
    float origin_x = 0, origin_y = 0;                             // the content's top-left on screen
    std::uint64_t view_key = 0;
    render::RenderOptions options;
    // Another view of the same pages (the other pane of a split window), in this one's screen
    // coordinates: its pages count as visible, and are kept, as this view's own.
    std::optional<ScreenRect> also_shown;
    double start_ms = 0;  // when the pass began
    // A page drawn ahead, taken where it matches what the pass would draw.
    std::shared_ptr<const PreparedPage> prepared;
};

// A page the pass placed.
struct PassPage {
    std::size_t index = 0;
    ScreenRect rect;                 // on screen; snapped to whole pixels when its image is current
    std::pair<float, float> band{};  // the part shown, from its top
    bool visible = false;
    std::uint64_t texture = 0;  // its image, current or stale; 0: none
    ScreenRect image;           // where the image is drawn: the page, or the stretch of it rendered
    bool current = false;       // the image is the page's current one
    bool snapped = false;       // the image falls one texel on each pixel
};

struct PassResult {
    std::vector<ScreenRect> rects;  // one per page of the layout that has a placement, page order
    std::vector<PassPage> pages;    // the same pages, with what to draw
    std::size_t renders = 0;
    bool repaint = false;        // a page waits for its turn: another frame is asked for
    bool took_prepared = false;  // the page drawn ahead is shown
};

// Steps of the pass up to the drawing: visibility, keys, rendering under the budget, pixel
// snapping. Records the render time in the canvas state when a page was rendered.
PassResult page_pass(CanvasState& state, PageCache& cache, Host* host, const PassInput& in);

// The stretch [top, top + height) of a page, in page points, that is rendered at the display
// scale when the whole page would be too tall for a texture (a long document in Draft, Web or
// Outline view is one page): the view and one view's height above and below, on steps of one
// view so that scrolling within a step renders nothing. None when the whole page fits.
struct Stretch {
    float top = 0, height = 0;
};

// The wall clock the pass measures with, ms since the Unix epoch (0 before it).
double pass_clock_ms();

// Lets go of the images of pages that no longer exist or stand outside the keep region: the
// clip widened by its width left and right and by three heights above and below.
void evict(PageCache& cache, const PassInput& in);
// Whether `evict` lets page `index`'s image go.
bool evicted(const PassInput& in, std::size_t index);

}  // namespace canvas
}  // namespace quirewell::interface
