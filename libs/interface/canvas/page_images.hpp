#pragma once
// Page images for the document area: pages rendered on a worker thread, handed to the host as
// textures on the interface thread. An image is kept for as long as its page looks the same: a new
// layout, scale or set of view options asks again only for the pages whose content or drawing
// changed, and until the new image arrives the former one is drawn. Drawing never waits.
//
// When only a page's content changed (a typed character), the worker compares the page's new
// display list with the one its image was drawn from and draws again only the rows that changed,
// which the host writes into the texture in place: the edit shows within a frame or two.
//
// Pages are drawn in the order they are asked for, rows drawn again before whole pages, and a
// frame takes back what the frame before asked and the worker has not begun: a page scrolled
// past is never drawn for nothing. A page drawn from an earlier layout takes its image when it
// looks the same in the new one. What a frame asks goes to the worker once the frame is shown
// (or with the next frame's uploads), so that the drawing does not take the processor from the
// frame that asked, the one that shows a typed key; and the drawing leaves one processor the
// process may run on to the frames.
//
//   images.show(doc, layout, scale, view);  // each frame, before drawing pages
//   if (auto tex = images.texture(i)) ...   // asks for page i when missing or changed
//   images.keep_only(wanted);               // after drawing: frees images of pages far away
//   images.start();                         // once the frame is shown: the worker begins
//
// A page taller than one image may well be (the one long page of the Draft, Web and Outline
// views) is drawn in bands of rows, each an image of its own: only the bands in view and near it
// are drawn and kept, each at the scale in force, so the page shows as sharp as any other.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "interface/forward.hpp"
#include "layout/display/draw.hpp"
#include "layout/display/options.hpp"
#include "layout/page/records.hpp"
#include "render/options.hpp"

namespace quirewell::interface {

// The view settings that change how a page is drawn.
struct PageView {
    layout::display::DisplayOptions display;
    bool dark = false;  // dark page
    friend bool operator==(const PageView&, const PageView&) = default;
};

// The renderer's options for pages drawn in a view.
render::RenderOptions render_options(const PageView& view);

// Whether two laid-out pages draw the same: the same size and number and the same items, paragraph pieces
// compared by the identity of their shared paragraph layout and their line range; table cells and
// object frames draw nothing of their own.
bool same_look(const layout::Page& a, const layout::Page& b);
// Whether two documents give every page the same background: its colour or picture, the
// watermark, and what pages draw from the document besides their items (the theme's body font of
// charts and diagrams, mirrored margins for change bars).
bool same_background(const doc::Document& a, const doc::Document& b);

// The rows of a page image, [first, second) counted from its top, that change when a page drawn
// from `before` is drawn from `after` at `scale` pixels per point into `height` rows: an empty
// range when nothing changes, none when the change cannot be bounded (a command without a known
// extent, such as a turned group or a shape with its effects).
std::optional<std::pair<std::uint32_t, std::uint32_t>> changed_rows(const layout::display::DrawList& before,
                                                                    const layout::display::DrawList& after,
                                                                    double scale, std::uint32_t height);

class PageImages {
public:
    // A page drawn taller than this many rows is drawn in bands of `kBandRows` rows.
    static constexpr std::uint32_t kWholeRows = 8192;
    static constexpr std::uint32_t kBandRows = 2048;

    explicit PageImages(Host* host);
    ~PageImages();
    PageImages(const PageImages&) = delete;
    PageImages& operator=(const PageImages&) = delete;

    // The document, its layout, pixels per point and view the next images are drawn from.
    void show(const doc::Document& doc, std::shared_ptr<const layout::DocLayout> layout, double scale,
              const PageView& view);
    // How many bands of rows page `index` is drawn in at the scale in force: 1 for a page drawn
    // whole.
    std::size_t bands(std::size_t index) const;
    // The page points, from the page's top, that band `band` of page `index` covers at the scale
    // in force.
    std::pair<double, double> band_span(std::size_t index, std::size_t band) const;
    // The bands [first, second) of page `index` that reach into the page points [top, bottom).
    std::pair<std::size_t, std::size_t> bands_between(std::size_t index, double top, double bottom) const;
    // The texture of band `band` of page `index` to show: its image, or the former one while a
    // new one is drawn (then it is asked for); 0 when it has none yet.
    std::uint64_t texture(std::size_t index, std::size_t band = 0);
    // How much of the texture of a band the page covers, across and down (at most 1 each): an
    // image is whole pixels a side, so its last column and row reach a little past the page.
    // Drawn over its span with these as its far texture coordinates, an image of the scale in
    // force maps one texel onto one pixel.
    std::pair<float, float> extent(std::size_t index, std::size_t band = 0) const;
    // The page points, from the page's top, that the texture of a band shows: those of the
    // scale it was drawn at (the whole page for a page drawn whole).
    std::pair<double, double> span(std::size_t index, std::size_t band = 0) const;
    // Whether a band has an image drawn at the scale in force: drawn over its span as `extent`
    // says, it falls one texel on each pixel.
    bool exact(std::size_t index, std::size_t band = 0) const;
    // Asks for the image of a band ahead of showing it, unless it has its current one.
    void ask(std::size_t index, std::size_t band = 0);
    // Hands the pages this frame asked for to the worker; once the frame is shown. The next
    // `upload_ready` hands on what is still unstarted.
    void start();
    // Whether page `index` shows its current image: for a page in bands, every band the last
    // frame showed.
    bool current(std::size_t index) const;
    // Turns the images the worker finished into textures and takes back the requests it has not
    // begun; once a frame, on the interface thread, before the pages ask.
    void upload_ready();
    // Frees the images of the pages, or of the bands of pages, for which `wanted` says false:
    // it is asked (page index) or (page index, band).
    template <class Wanted>
    void keep_only(Wanted&& wanted) {
        auto keep = [&](std::size_t index, std::size_t band) {
            if constexpr (std::is_invocable_v<Wanted&, std::size_t, std::size_t>)
                return bool(wanted(index, band));
            else
                return bool(wanted(index));
        };
        for (auto it = images.begin(); it != images.end();) {
            if (keep(index_of(it->first), band_of(it->first))) {
                ++it;
                continue;
            }
            retire(it->second);
            asked.erase(it->first);
            it = images.erase(it);
        }
        std::erase_if(pending, [&](const Job& job) {
            if (keep(job.index, job.band)) return false;
            asked.erase(key(job.index, job.band));
            return true;
        });
        // A page no longer asked for stops waiting.
        std::erase_if(shown_at, [&](const auto& entry) { return !asked.contains(entry.first); });
    }
    // How many images the worker has drawn since the start, and how many of them were drawn in
    // part (only the rows that changed).
    std::uint64_t drawn() const;
    std::uint64_t patched() const;
    // The bytes of the images held.
    std::size_t bytes() const;
    // How long the last pages shown without their image waited for it, in milliseconds, and how
    // many pages have waited in all.
    const std::deque<float>& recent_waits() const { return waits; }
    std::uint64_t waited() const { return waited_; }
    // How many bands this frame drew with a former image or with none (from one upload to the
    // next): 0 when every page it showed shows its current image.
    std::size_t shown_former() const { return shown_former_; }

private:
    // Images, requests and waits are kept by page and band, in one number.
    static constexpr unsigned kBandBits = 20;
    static std::uint64_t key(std::size_t index, std::size_t band) {
        return (std::uint64_t(index) << kBandBits) | std::uint64_t(band);
    }
    static std::size_t index_of(std::uint64_t key) { return std::size_t(key >> kBandBits); }
    static std::size_t band_of(std::uint64_t key) { return std::size_t(key & ((1u << kBandBits) - 1)); }
    // The rows a page `points` tall takes at `scale` pixels a point, before any limit.
    static std::uint32_t rows_of(double points, double scale);
    // How many bands a page of `rows` rows is drawn in.
    static std::size_t band_count(std::uint32_t rows);

    using Draws = std::shared_ptr<const layout::display::DrawList>;
    struct Job {
        std::uint64_t generation;
        std::uint64_t look = 0;  // the scale, view and background it is drawn with
        std::size_t index;
        std::size_t band = 0;
        Draws before;  // what the band's image shows, when only its content changed
        std::uint32_t width = 0, height = 0;
    };
    struct Done {
        std::uint64_t generation;
        std::uint64_t look;
        std::optional<layout::Page> page;  // the page drawn, as its layout had it
        std::size_t index;
        std::size_t band;
        std::uint32_t row0;  // the page's row the band's image starts at (0 for a whole page)
        std::uint32_t width, height;
        render::PixelBytes rgba;
        Draws draws;
        std::optional<std::uint32_t> top;  // the first row of a part drawn again: `height` rows from it
        Draws before;                      // the image's display list the part was compared with
    };
    // A page's texture and what it was drawn from.
    struct Image {
        std::uint64_t texture = 0;
        std::size_t bytes = 0;
        layout::Page page;
        double scale = 0;
        PageView view;
        bool current = false;
        Draws draws;
        std::uint32_t width = 0, height = 0;
        std::uint64_t look = 0;  // the scale, view and background it was drawn with
        std::uint32_t row0 = 0;  // the page's row the image starts at
    };
    void work();
    static Done draw(const doc::Document& doc, const layout::Page& page, const Draws& draws, double scale,
                     const PageView& view, bool bgra, const Job& job);
    void forget(Image& image);
    // Lets go of the texture of an image no longer wanted at the next upload of another, or
    // at once when a few wait: each change of textures makes the host draw the whole window
    // again, so one frame takes both.
    void retire(Image& image);
    void release_retired();

    Host* host;
    const bool bgra;                                   // images drawn with their bytes in the order the host prefers
    std::shared_ptr<const layout::DocLayout> layout_;  // interface thread
    double scale_ = 0;
    PageView view_;
    std::unordered_map<std::uint64_t, Image> images;             // page and band → image, interface thread
    std::vector<std::pair<std::uint64_t, std::size_t>> retired;  // textures to let go, and their bytes
    std::unordered_set<std::uint64_t> asked;                     // bands queued or drawn this generation
    std::vector<Job> pending;                                    // asked this frame, not yet handed to the worker
    std::unordered_map<std::uint64_t, double> shown_at;          // when a band was first shown without its image
    // The bands of pages in bands that the frame showed, by page (from one upload to the next).
    std::unordered_map<std::size_t, std::vector<std::size_t>> shown_bands;
    std::deque<float> waits;  // the last 64 waits from then to its image, ms
    std::uint64_t waited_ = 0;
    std::size_t shown_former_ = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::uint64_t generation = 0;
    // Changed with the scale, view or background: an image drawn from an earlier layout under
    // the same `look` still shows a page that looks the same.
    std::uint64_t look = 0;
    std::atomic<std::uint64_t> drawn_{0};
    std::atomic<std::uint64_t> patched_{0};
    std::shared_ptr<const doc::Document> doc_;            // written under mutex, by the interface thread only
    std::shared_ptr<const layout::DocLayout> job_layout;  // under mutex
    double job_scale = 1;
    PageView job_view;
    std::deque<Job> jobs;
    std::deque<Done> done;
    std::thread worker;
};

}  // namespace quirewell::interface
