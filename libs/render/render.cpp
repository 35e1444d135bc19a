#include "render/render.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ascii.hpp"
#include "base/thread_entry.hpp"
#include "layout/display/page.hpp"
#include "layout/page/records.hpp"
#include "picture/picture.hpp"
#include "render/background.hpp"
#include "render/media.hpp"
#include "render/text.hpp"

namespace quirewell::render {
namespace {

constexpr std::uint32_t kMaxSide = 16000;

void page_picture(Painter& painter, const doc::Document& document, const Affine& view, float page_w, float page_h) {
    const auto& pp = document.settings.pagePicture;
    if (!pp) return;
    auto it = document.media.find(pp->media);
    if (it == document.media.end()) return;
    auto info = picture::info(*it->second);
    if (!info || info->width == 0 || info->height == 0 || std::uint64_t(info->width) * info->height > 67108864) return;
    double W = page_w, H = std::min(double(page_h), 1e6);
    if (!(W > 0 && H > 0 && std::isfinite(W) && std::isfinite(H))) return;
    bool tile = base::ascii_iequal(pp->fill_type, "tile");
    // Stretched over the page, the picture is decoded for the page's size in pixels; a tile keeps
    // its own.
    const auto side = [](double v) {
        return std::isfinite(v) && v >= 1 ? std::uint32_t(std::min(std::ceil(v), 4e9)) : 1u;
    };
    const auto pix = tile ? pixmap_for(document.media, pp->media)
                          : pixmap_for(document.media, pp->media, side(W * std::hypot(view.a, view.b)),
                                       side(H * std::hypot(view.c, view.d)));
    if (!pix) return;
    painter.image(*pix, view, 0, 0, W, H, tile, 0.75);
}

// The band painters: threads started on the first banded rendering and kept, so that a
// rendering starts its helpers without starting threads. One rendering uses them at a time; a
// rendering that finds them busy (another thread renders meanwhile) starts threads of its own.
class BandPool {
public:
    static BandPool& get() {
        static BandPool* pool = new BandPool;  // never ended: its threads wait out the process
        return *pool;
    }

    // Runs `work` on the calling thread and on up to `helpers` threads of the pool at once;
    // returns when every call of it has returned. False, having run nothing, when the pool is
    // in use.
    bool run(unsigned helpers, const std::function<void()>& work) {
        std::unique_lock in_use(use, std::try_to_lock);
        if (!in_use.owns_lock()) return false;
        {
            std::lock_guard lock(mutex);
            while (started < helpers) {
                std::thread(&BandPool::serve, this).detach();
                ++started;
            }
            job = &work;
            open = helpers;
            running = 0;
            ++round;
        }
        wake.notify_all();
        work();
        std::unique_lock lock(mutex);
        open = 0;  // a helper that wakes only now finds nothing left to join
        done.wait(lock, [&] { return running == 0; });
        job = nullptr;
        return true;
    }

private:
    void serve() {
        base::thread_entry("render band", [this] {
            std::uint64_t seen = 0;
            std::unique_lock lock(mutex);
            for (;;) {
                wake.wait(lock, [&] { return round != seen && open > 0; });
                seen = round;
                --open;
                ++running;
                const std::function<void()>* work = job;
                lock.unlock();
                (*work)();
                lock.lock();
                if (--running == 0) done.notify_all();
            }
        });
    }

    std::mutex use;    // held by the rendering the pool serves
    std::mutex mutex;  // guards what follows
    std::condition_variable wake, done;
    const std::function<void()>* job = nullptr;
    std::uint64_t round = 0;  // one more for each rendering
    unsigned open = 0;        // helpers the current rendering may still take
    unsigned running = 0;     // helpers inside its work
    unsigned started = 0;
};

}  // namespace

std::uint32_t clamp_side(double pixels) {
    double v = std::ceil(pixels);
    std::uint32_t u = !(v > 0) ? 0 : v >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : std::uint32_t(v);
    return std::clamp<std::uint32_t>(u, 1, kMaxSide);
}

unsigned worker_count(unsigned processors) {
    if (processors == 0) return 2;
    if (processors == 1) return 1;
    return std::min(processors - 1, 8u);
}

Rendered render_list(const doc::Document& document, const layout::display::DrawList& draws, std::uint32_t width,
                     std::uint32_t height, const Affine& view, const RenderOptions& options, unsigned workers,
                     float page_width, float page_height, float markup_width) {
    width = std::clamp<std::uint32_t>(width, 1, kMaxSide);
    height = std::clamp<std::uint32_t>(height, 1, kMaxSide);
    // Bands paint premultiplied words into the result's own buffer and reorder their rows to
    // R, G, B, A bytes in place when done.
    Rendered out;
    out.width = width;
    out.height = height;
    out.data.resize(std::size_t(width) * height * 4);
    auto* px = reinterpret_cast<std::uint32_t*>(out.data.data());
    Rgb page = options.ink(document.settings.pageColor.value_or(options.paper));
    // Outlines and pictures are fetched here, before bands start, so workers only read them.
    OutlineTable outlines;
    if (workers > 1)
        outlines.add(document, draws, (std::hypot(view.a, view.b) + std::hypot(view.c, view.d)) / 2, workers);
    const Area whole = visible_area(view, width, height);
    auto paint_band = [&](std::uint32_t y0, std::uint32_t y1) {
        Painter painter(px + std::size_t(y0) * width, int(width), int(y1 - y0), int(width * 4));
        painter.use_outlines(&outlines);
        painter.clear_to(page);
        Affine band_view = Affine::translate(0, -double(y0)) * view;
        page_picture(painter, document, band_view, page_width, page_height);
        if (document.settings.watermark)
            draw_watermark(painter, *document.settings.watermark, page_width, page_height, markup_width, band_view,
                           options);
        // Bands skip what cannot reach their own rows: the page's visible area narrowed to the band
        // and a few pixels round it (the culling of each command already allows for its own reach).
        Area vis = whole;
        if (y0 > 0 || y1 < height) {
            const Area near = band_area(band_view, width, y1 - y0);
            vis = {std::max(vis.x0, near.x0), std::max(vis.y0, near.y0), std::min(vis.x1, near.x1),
                   std::min(vis.y1, near.y1)};
        }
        for (const auto& d : draws) painter.draw(document, d, band_view, vis, options);
        painter.flush();
        if (options.bgra)
            to_bgra_bytes(px + std::size_t(y0) * width, std::size_t(y1 - y0) * width);
        else
            to_rgba_bytes(px + std::size_t(y0) * width, std::size_t(y1 - y0) * width);
    };
    if (workers <= 1 || height < 64) {
        paint_band(0, height);
    } else {
        const std::uint32_t bands = std::min<std::uint32_t>(workers * 2, height / 32);
        const std::uint32_t step = (height + bands - 1) / bands;
        std::atomic<std::uint32_t> next{0};
        auto take_bands = [&] {
            for (std::uint32_t b = next++; b < bands; b = next++) {
                std::uint32_t y0 = b * step, y1 = std::min(height, y0 + step);
                if (y0 < y1) paint_band(y0, y1);
            }
        };
        base::HelperFailure failure;
        // The calling thread paints bands too while the pool's workers do; a band is never left
        // without a thread to paint it, nor a helper taken without a band.
        const unsigned helpers = std::min<unsigned>(workers, bands - 1);
        const std::function<void()> work = [&] { failure.run(take_bands); };
        if (!BandPool::get().run(helpers, work)) {
            std::vector<std::jthread> pool;
            for (unsigned w = 0; w < helpers; ++w) pool.emplace_back(work);
            work();
        }
        failure.rethrow();
    }
    return out;
}

Rendered render_region(const doc::Document& document, const layout::Page& page, std::uint32_t width,
                       std::uint32_t height, const Affine& view, const RenderOptions& options) {
    auto draws = layout::display::page_display(document, page, options.display);
    return render_list(document, draws, width, height, view, options, worker_count(std::thread::hardware_concurrency()),
                       page.w, page.h, page.markup_w);
}

Rendered render_page(const doc::Document& document, const layout::Page& page, double scale,
                     const RenderOptions& options) {
    return render_region(document, page, clamp_side(page.w * scale), clamp_side(std::min(double(page.h), 1e6) * scale),
                         Affine::scale(scale, scale), options);
}

namespace {

// Whether an item is body text standing well above or below the height y: what its lines paint
// under them (run shading and highlights, inline objects) stays within their own height, and
// the margin of that height again (at least an inch) covers text raised or lowered out of it.
bool text_away_from(const layout::Placed& item, float y) {
    const auto* l = item.get<layout::placed::Lines>();
    if (!l || !l->story.body || l->turn != doc::props::TextDirection::horizontal) return false;
    const auto [top, bottom] = layout::v_span(item);
    const float margin = std::max(72.0f, bottom - top);
    return std::isfinite(top) && std::isfinite(bottom) && std::isfinite(margin) &&
           (y < top - margin || y > bottom + margin);
}

}  // namespace

Rgb background_at(const doc::Document& document, const layout::Page& page, const RenderOptions& options, float x,
                  float y) {
    Rgb base = options.ink(document.settings.pageColor.value_or(options.paper));
    if (!std::isfinite(x) || !std::isfinite(y)) return base;
    // Only the body list's lines near the point are drawn to look under it: the other lines of
    // a page of text cost most of its display list and paint nothing there.
    const std::vector<layout::Placed>& items = page.items;
    const auto away = [&](const layout::Placed& it) { return text_away_from(it, y); };
    if (std::none_of(items.begin(), items.end(), away))
        return background_of(layout::display::page_display(document, page, options.display), base, options, x, y);
    layout::Page near = page;
    std::vector<layout::Placed> kept;
    kept.reserve(items.size());
    for (const auto& it : items)
        if (!away(it)) kept.push_back(it);
    near.items = std::move(kept);
    return background_of(layout::display::page_display(document, near, options.display), base, options, x, y);
}

Rendered render_items(const doc::Document& document, const layout::display::DrawList& items,
                      const RenderOptions& options, float x, float y, float width, float height, float scale) {
    double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    std::uint32_t w = clamp_side(double(width) * s), h = clamp_side(double(height) * s);
    std::vector<std::uint32_t> px(std::size_t(w) * h, 0);
    Affine view{s, 0, 0, s, -double(x) * s, -double(y) * s};
    {
        Painter painter(px.data(), int(w), int(h), int(w * 4));
        Area vis = visible_area(view, w, h);
        for (const auto& d : items) painter.draw(document, d, view, vis, options);
        painter.flush();
    }
    return to_rendered(px, w, h);
}

}  // namespace quirewell::render
