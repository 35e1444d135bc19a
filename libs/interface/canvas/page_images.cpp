#include "interface/canvas/page_images.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include <sched.h>

#include "base/thread_entry.hpp"
#include "interface/host.hpp"
#include "layout/display/page.hpp"
#include "render/render.hpp"

namespace quirewell::interface {

namespace {

// A wait before each page is drawn, for tests of what the pages show while their images are
// awaited: QUIREWELL_PAGE_IMAGE_PAUSE_MS (whole milliseconds up to 10 s), else none.
std::chrono::milliseconds page_image_pause() {
    const char* text = std::getenv("QUIREWELL_PAGE_IMAGE_PAUSE_MS");
    if (!text || !*text || std::strlen(text) > 5 || std::strspn(text, "0123456789") != std::strlen(text))
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::min(std::atoi(text), 10000));
}

// The processors this process may run on, or the machine's when that is not known.
unsigned usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

double clock_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether both hold the very same value (the records need not be complete here).
template <class T>
bool same_value(const base::Shared<T>& a, const base::Shared<T>& b) {
    return base::Shared<T>::ptr_eq(a, b);
}

bool same_items(const std::vector<layout::Placed>& a, const std::vector<layout::Placed>& b);

bool same_item(const layout::Placed& pa, const layout::Placed& pb) {
    namespace p = layout::placed;
    if (pa.v.index() != pb.v.index()) return false;
    if (auto a = pa.get<p::Lines>()) {
        auto b = pb.get<p::Lines>();
        return same_value(a->para, b->para) && a->l0 == b->l0 && a->l1 == b->l1 && a->x == b->x && a->y == b->y &&
               a->turn == b->turn && a->under == b->under;
    }
    if (auto a = pa.get<p::Fill>()) {
        auto b = pb.get<p::Fill>();
        return a->rect == b->rect && a->color == b->color;
    }
    if (auto a = pa.get<p::Rule>()) {
        auto b = pb.get<p::Rule>();
        return a->x0 == b->x0 && a->y0 == b->y0 && a->x1 == b->x1 && a->y1 == b->y1 && a->border == b->border;
    }
    if (auto a = pa.get<p::Image>()) {
        auto b = pb.get<p::Image>();
        return a->rect == b->rect && a->media == b->media && a->crop == b->crop && a->spin == b->spin;
    }
    if (auto a = pa.get<p::Shape>()) {
        auto b = pb.get<p::Shape>();
        const bool same_freeform = a->freeform.has_value() == b->freeform.has_value() &&
                                   (!a->freeform || same_value(*a->freeform, *b->freeform));
        const bool same_look =
            a->look_.has_value() == b->look_.has_value() && (!a->look_ || same_value(*a->look_, *b->look_));
        return a->rect == b->rect && a->kind == b->kind && a->fill == b->fill && a->stroke == b->stroke &&
               a->stroke_width == b->stroke_width && same_freeform && same_look && a->spin == b->spin;
    }
    if (auto a = pa.get<p::Graphic>()) {
        auto b = pb.get<p::Graphic>();
        return same_value(a->graphic, b->graphic) && a->rect == b->rect && a->spin == b->spin;
    }
    if (auto a = pa.get<p::Clip>()) {
        auto b = pb.get<p::Clip>();
        return a->rect == b->rect && a->spin == b->spin && same_items(a->items, b->items);
    }
    return true;  // table cells and object frames draw nothing
}

bool same_items(const std::vector<layout::Placed>& a, const std::vector<layout::Placed>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_item(a[i], b[i])) return false;
    return true;
}

namespace display = layout::display;

// The page points from top to bottom a command paints on, or none when that is not known.
struct Extent {
    float top = INFINITY, bottom = -INFINITY;
    void add(float y0, float y1) {
        top = std::min(top, y0);
        bottom = std::max(bottom, y1);
    }
};

bool extent_of(const display::Draw& d, Extent& e) {
    // Text reaches above and below its baseline by less than its size (accents, descenders,
    // emphasis marks and underlines included); lines and pictures by their own extent.
    auto text = [&](float y, float size) {
        const float s = std::isfinite(size) ? std::fabs(size) : 0;
        e.add(y - 1.5f * s, y + 0.8f * s);
    };
    if (auto g = std::get_if<display::Glyphs>(&d)) {
        for (const auto& p : g->glyphs) text(p.y, g->size);
        return true;
    }
    if (auto f = std::get_if<display::Fill>(&d)) {
        e.add(std::min(f->rect.y, f->rect.y + f->rect.h), std::max(f->rect.y, f->rect.y + f->rect.h));
        return true;
    }
    if (auto l = std::get_if<display::Line>(&d)) {
        const float w = 2 * std::fabs(l->width) + 2;  // double and wavy lines reach beyond the width
        e.add(std::min(l->y0, l->y1) - w, std::max(l->y0, l->y1) + w);
        return true;
    }
    if (auto m = std::get_if<display::Mark>(&d)) {
        text(m->y, m->size);
        return true;
    }
    if (auto m = std::get_if<display::MarkText>(&d)) {
        text(m->y, m->size);
        return true;
    }
    if (auto i = std::get_if<display::Image>(&d)) {
        e.add(std::min(i->rect.y, i->rect.y + i->rect.h), std::max(i->rect.y, i->rect.y + i->rect.h));
        return true;
    }
    if (auto p = std::get_if<display::Polyline>(&d)) {
        for (const auto& pt : p->points) e.add(pt.y - std::fabs(p->width), pt.y + std::fabs(p->width));
        return true;
    }
    return false;  // shapes with effects, paths, graphics, groups and text effects
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> changed_rows(const display::DrawList& before,
                                                                    const display::DrawList& after, double scale,
                                                                    std::uint32_t height) {
    // Commands are painted in order: what both lists share at their start and at their end is
    // painted the same, and the commands between, of either list, cover every changed pixel.
    const std::size_t n = before.size(), m = after.size();
    std::size_t head = 0;
    while (head < n && head < m && before[head] == after[head]) ++head;
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && before[n - 1 - tail] == after[m - 1 - tail]) ++tail;
    Extent e;
    for (std::size_t i = head; i < n - tail; ++i)
        if (!extent_of(before[i], e)) return std::nullopt;
    for (std::size_t i = head; i < m - tail; ++i)
        if (!extent_of(after[i], e)) return std::nullopt;
    if (!(e.top <= e.bottom)) return std::make_pair(0u, 0u);
    if (!std::isfinite(e.top) || !std::isfinite(e.bottom) || !(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    // Anti-aliased edges reach into the next pixel: two rows more on each side.
    const double top = std::floor(e.top * scale) - 2, bottom = std::ceil(e.bottom * scale) + 2;
    const double h = height;
    const auto first = static_cast<std::uint32_t>(std::clamp(top, 0.0, h));
    const auto last = static_cast<std::uint32_t>(std::clamp(bottom, 0.0, h));
    return std::make_pair(first, std::max(first, last));
}

render::RenderOptions render_options(const PageView& view) {
    // Pages look on screen as they print and export: small text is not thickened, which made
    // body text on the pages look bold beside the same page as a picture or in PDF.
    render::RenderOptions options;
    options.display = view.display;
    options.dark = view.dark;
    return options;
}

bool same_look(const layout::Page& a, const layout::Page& b) {
    // The number decides the side of change bars on the outside edge of mirrored pages.
    return a.w == b.w && a.h == b.h && a.number == b.number && same_items(a.items, b.items) &&
           same_items(a.header_items, b.header_items) && same_items(a.footer_items, b.footer_items);
}

bool same_background(const doc::Document& a, const doc::Document& b) {
    const doc::Settings &x = a.settings, &y = b.settings;
    return x.pageColor == y.pageColor && x.pagePicture == y.pagePicture && x.watermark == y.watermark &&
           x.minorFont == y.minorFont && x.mirrorMargins == y.mirrorMargins;
}

PageImages::PageImages(Host* host)
    : host(host),
      bgra(host && host->preferred_order() == Host::PixelOrder::bgra),
      worker([this] { base::thread_entry("page images", [this] { work(); }); }) {}

PageImages::~PageImages() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
    for (auto& [page, image] : images) forget(image);
    release_retired();
}

void PageImages::forget(Image& image) {
    if (host && image.texture) host->destroy_texture(image.texture);
    image.texture = 0;
}

void PageImages::retire(Image& image) {
    if (image.texture) retired.emplace_back(image.texture, image.bytes);
    image.texture = 0;
    if (retired.size() > 4) release_retired();
}

void PageImages::release_retired() {
    if (host)
        for (const auto& [texture, size] : retired) host->destroy_texture(texture);
    retired.clear();
}

std::size_t PageImages::bytes() const {
    std::size_t n = 0;
    for (const auto& [texture, size] : retired) n += size;
    for (const auto& [page, image] : images) n += image.bytes;
    return n;
}

void PageImages::show(const doc::Document& doc, std::shared_ptr<const layout::DocLayout> layout, double scale,
                      const PageView& view) {
    // The document the worker draws from changes only on this thread, which reads it unlocked.
    const bool background = doc_ && same_background(*doc_, doc);
    if (layout == layout_ && scale == scale_ && view == view_ && background) return;
    layout_ = std::move(layout);
    scale_ = scale;
    view_ = view;
    asked.clear();
    pending.clear();
    // Images of pages that look the same stay current; the others are drawn until replaced.
    const std::size_t pages = layout_ ? layout_->pages.size() : 0;
    for (auto it = images.begin(); it != images.end();) {
        Image& image = it->second;
        const std::size_t index = index_of(it->first);
        if (index >= pages) {
            forget(image);
            it = images.erase(it);
            continue;
        }
        image.current = image.current && background && image.scale == scale && image.view == view &&
                        same_look(image.page, layout_->pages[index]);
        if (image.current) image.page = layout_->pages[index];  // share the new layout's items
        ++it;
    }
    // The worker's side is made here and swapped in under the lock; what it replaces (the former
    // document and layout, images drawn for them) is let go after unlocking, so the worker never
    // waits on this thread's releases, nor this thread on the worker's.
    std::shared_ptr<const doc::Document> next_doc = std::make_shared<const doc::Document>(doc);  // shares its blocks
    std::shared_ptr<const layout::DocLayout> next_layout = layout_;
    // Pages being drawn or drawn and not yet shown are kept: one that looks the same in the
    // new layout takes its image. Typing on one page would otherwise throw away, key after
    // key, the image of a page beside it that took longer to draw than a key to come.
    std::deque<Job> dropped_jobs;
    {
        std::lock_guard lock(mutex);
        ++generation;
        if (!(background && scale == job_scale && view == job_view)) ++look;
        doc_.swap(next_doc);
        job_layout.swap(next_layout);
        job_scale = scale;
        job_view = view;
        jobs.swap(dropped_jobs);
    }
}

std::uint32_t PageImages::rows_of(double points, double scale) {
    const double v = std::ceil(std::min(points, 1e6) * scale);
    return !(v > 0) ? 1 : v >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : std::uint32_t(v);
}

std::size_t PageImages::band_count(std::uint32_t rows) {
    if (rows <= kWholeRows) return 1;
    return std::min<std::size_t>((std::size_t(rows) + kBandRows - 1) / kBandRows, (std::size_t(1) << kBandBits) - 1);
}

std::size_t PageImages::bands(std::size_t index) const {
    if (!layout_ || index >= layout_->pages.size()) return 1;
    return band_count(rows_of(layout_->pages[index].h, scale_));
}

std::pair<double, double> PageImages::band_span(std::size_t index, std::size_t band) const {
    if (!layout_ || index >= layout_->pages.size()) return {0.0, 0.0};
    const double h = std::min(double(layout_->pages[index].h), 1e6);
    if (bands(index) <= 1 || !(scale_ > 0)) return {0.0, h};
    return {std::min(h, double(band) * kBandRows / scale_), std::min(h, double(band + 1) * kBandRows / scale_)};
}

std::pair<std::size_t, std::size_t> PageImages::bands_between(std::size_t index, double top, double bottom) const {
    const std::size_t n = bands(index);
    if (n <= 1 || !(scale_ > 0)) return {0, n};
    auto at = [&](double points) {
        const double b = std::floor(points * scale_ / kBandRows);
        return !(b > 0) ? std::size_t(0) : b >= double(n) ? n : std::size_t(b);
    };
    const std::size_t first = at(top);
    return {first, std::max(first, std::min(n, at(bottom) + 1))};
}

std::uint64_t PageImages::texture(std::size_t index, std::size_t band) {
    const std::uint64_t k = key(index, band);
    auto it = images.find(k);
    const bool current = it != images.end() && it->second.current;
    if (!current) {
        shown_at.try_emplace(k, clock_ms());
        ++shown_former_;
    }
    if (bands(index) > 1) shown_bands[index].push_back(band);
    ask(index, band);
    return it == images.end() ? 0 : it->second.texture;
}

std::pair<float, float> PageImages::extent(std::size_t index, std::size_t band) const {
    auto it = images.find(key(index, band));
    if (it == images.end() || !it->second.width || !it->second.height) return {1.0f, 1.0f};
    const Image& image = it->second;
    auto part = [&](double points, std::uint32_t pixels) {
        const double f = points * image.scale / double(pixels);
        return std::isfinite(f) && f > 0 ? static_cast<float>(std::min(f, 1.0)) : 1.0f;
    };
    const auto [top, bottom] = span(index, band);
    return {part(image.page.w, image.width), part(bottom - top, image.height)};
}

std::pair<double, double> PageImages::span(std::size_t index, std::size_t band) const {
    auto it = images.find(key(index, band));
    if (it == images.end()) return band_span(index, band);
    const Image& image = it->second;
    const double h = std::min(double(image.page.h), 1e6);
    if (image.row0 == 0 && band_count(rows_of(h, image.scale)) <= 1) return {0.0, h};
    if (!(image.scale > 0)) return {0.0, 0.0};
    return {std::min(h, image.row0 / image.scale), std::min(h, (double(image.row0) + image.height) / image.scale)};
}

void PageImages::ask(std::size_t index, std::size_t band) {
    const std::uint64_t k = key(index, band);
    auto it = images.find(k);
    const bool current = it != images.end() && it->second.current;
    if (!current && layout_ && index < layout_->pages.size() && band < bands(index) && asked.insert(k).second) {
        Job job{0, 0, index, band, nullptr};
        // Only the content changed: the worker may draw again just the rows that differ. A new
        // background (page colour, page picture, watermark) shows on every row.
        if (it != images.end() && it->second.texture && it->second.scale == scale_ && it->second.view == view_ &&
            it->second.look == look) {
            job.before = it->second.draws;
            job.width = it->second.width;
            job.height = it->second.height;
        }
        job.generation = generation;  // changed only on this thread
        job.look = look;
        pending.push_back(std::move(job));
    }
}

void PageImages::start() {
    if (pending.empty()) return;
    {
        std::lock_guard lock(mutex);
        for (Job& job : pending) jobs.push_back(std::move(job));
    }
    pending.clear();
    wake.notify_one();
}

bool PageImages::exact(std::size_t index, std::size_t band) const {
    auto it = images.find(key(index, band));
    return it != images.end() && it->second.texture && it->second.scale == scale_;
}

bool PageImages::current(std::size_t index) const {
    auto one = [&](std::size_t band) {
        auto it = images.find(key(index, band));
        return it != images.end() && it->second.current;
    };
    if (bands(index) <= 1) return one(0);
    auto shown = shown_bands.find(index);
    if (shown == shown_bands.end() || shown->second.empty()) return false;
    return std::all_of(shown->second.begin(), shown->second.end(), one);
}

std::uint64_t PageImages::drawn() const { return drawn_.load(std::memory_order_relaxed); }

std::uint64_t PageImages::patched() const { return patched_.load(std::memory_order_relaxed); }

void PageImages::upload_ready() {
    std::deque<Done> ready;
    std::deque<Job> unbegun;
    std::uint64_t now, now_look;
    {
        std::lock_guard lock(mutex);
        ready.swap(done);
        unbegun.swap(jobs);
        now = generation;
        now_look = look;
    }
    // Requests the worker has not begun are asked again by this frame's pages, if still shown;
    // those the last frame made and did not hand over go now.
    for (const Job& job : unbegun) asked.erase(key(job.index, job.band));
    unbegun.clear();
    start();
    shown_bands.clear();
    shown_former_ = 0;
    const Host::PixelOrder order = bgra ? Host::PixelOrder::bgra : Host::PixelOrder::rgba;
    for (auto& d : ready) {
        if (!host || !layout_ || d.index >= layout_->pages.size()) continue;
        // Drawn from an earlier layout: the page's image still when it looks the same in this one.
        if (d.generation != now && (d.look != now_look || !d.page || !same_look(*d.page, layout_->pages[d.index])))
            continue;
        const std::uint64_t k = key(d.index, d.band);
        if (d.top) {
            // Rows drawn again: written into the image the worker compared them with. An image
            // that has changed since (or a write that fails) is asked for again in full.
            auto it = images.find(k);
            Image* image = it == images.end() ? nullptr : &it->second;
            release_retired();
            const bool fits = image && image->texture && image->draws == d.before && image->width == d.width &&
                              image->scale == scale_ && image->view == view_;
            if (!fits || (d.height > 0 &&
                          !host->update_texture(image->texture, 0, *d.top, d.width, d.height, d.rgba.data(), order))) {
                if (image) image->draws.reset();
                asked.erase(k);
                continue;
            }
            image->page = layout_->pages[d.index];
            image->draws = std::move(d.draws);
            image->current = true;
        } else {
            release_retired();
            const std::uint64_t tex = host->create_texture(d.width, d.height, d.rgba.data(), order);
            if (!tex) continue;
            Image& image = images[k];
            forget(image);
            image = Image{tex,
                          d.rgba.size(),
                          layout_->pages[d.index],
                          scale_,
                          view_,
                          true,
                          std::move(d.draws),
                          d.width,
                          d.height,
                          d.look,
                          d.row0};
        }
        if (auto at = shown_at.find(k); at != shown_at.end()) {
            waits.push_back(static_cast<float>(clock_ms() - at->second));
            ++waited_;
            if (waits.size() > 64) waits.pop_front();
            shown_at.erase(at);
        }
    }
}

PageImages::Done PageImages::draw(const doc::Document& doc, const layout::Page& page, const Draws& draws, double scale,
                                  const PageView& view, bool bgra, const Job& job) {
    render::RenderOptions options = render_options(view);
    options.bgra = bgra;
    const std::uint32_t width = render::clamp_side(page.w * scale);
    // A page in bands draws the rows of its band, [row0, row0 + height) of the page's.
    const std::uint32_t rows = rows_of(page.h, scale);
    const bool banded = band_count(rows) > 1;
    const std::uint32_t row0 =
        banded ? static_cast<std::uint32_t>(std::min<std::size_t>(job.band * std::size_t(kBandRows), rows - 1)) : 0;
    const std::uint32_t height = banded ? std::min(kBandRows, rows - row0) : render::clamp_side(rows);
    // One processor the process may run on is left to the interface thread and the graphics
    // driver's, which draw the frames: with as many drawing threads as processors, a frame
    // that showed a typed key waited for the processor behind them.
    const unsigned usable = usable_processors();
    const unsigned workers = usable <= 2 ? 0 : render::worker_count(usable - 1);
    auto render_rows = [&](std::uint32_t from, std::uint32_t count) {
        return render::render_list(doc, *draws, width, count,
                                   render::Affine::translate(0, -double(from)) * render::Affine::scale(scale, scale),
                                   options, workers, page.w, page.h, page.markup_w);
    };
    if (job.before && job.width == width && job.height == height)
        if (auto changed = changed_rows(*job.before, *draws, scale, banded ? rows : height)) {
            // The changed rows within the band, counted from its top.
            const std::uint32_t first = std::clamp(changed->first, row0, row0 + height) - row0;
            const std::uint32_t last = std::clamp(changed->second, row0, row0 + height) - row0;
            if (last - first <= height / 2) {
                render::PixelBytes rgba;
                if (last > first) rgba = std::move(render_rows(row0 + first, last - first).data);
                return Done{job.generation, job.look,     std::nullopt,    job.index, job.band, row0,
                            width,          last - first, std::move(rgba), draws,     first,    job.before};
            }
        }
    auto r = render_rows(row0, height);
    return Done{job.generation, job.look, std::nullopt,      job.index, job.band,     row0,
                r.width,        r.height, std::move(r.data), draws,     std::nullopt, nullptr};
}

void PageImages::work() {
    const std::chrono::milliseconds pause = page_image_pause();
    // The display list of the page drawn last, for its next band: what it was made from.
    struct Made {
        std::shared_ptr<const doc::Document> doc;
        std::shared_ptr<const layout::DocLayout> layout;
        std::size_t index = 0;
        layout::display::DisplayOptions display;
        Draws draws;
    } made;
    for (;;) {
        Job job;
        std::shared_ptr<const doc::Document> doc;
        std::shared_ptr<const layout::DocLayout> layout;
        double scale;
        PageView view;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            if (stopping) return;
            // Rows drawn again go first: the page a key was typed on, before the pages
            // drawn whole that were asked for ahead of it.
            auto next = std::find_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.before != nullptr; });
            if (next == jobs.end()) next = jobs.begin();
            job = std::move(*next);
            jobs.erase(next);
            doc = doc_;
            layout = job_layout;
            scale = job_scale;
            view = job_view;
        }
        if (!doc || !layout || job.index >= layout->pages.size()) continue;
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        std::optional<Done> drawn;
        try {
            const layout::Page& page = layout->pages[job.index];
            // The bands of one long page share its display list; other pages are drawn once.
            const bool banded = band_count(rows_of(page.h, scale)) > 1;
            if (!(banded && made.draws && made.doc == doc && made.layout == layout && made.index == job.index &&
                  made.display == view.display)) {
                made = Made{};
                Draws draws =
                    std::make_shared<const display::DrawList>(display::page_display(*doc, page, view.display));
                if (banded) made = Made{doc, layout, job.index, view.display, draws};
                drawn = draw(*doc, page, draws, scale, view, bgra, job);
            } else {
                drawn = draw(*doc, page, made.draws, scale, view, bgra, job);
            }
        } catch (const std::exception& e) {
            // The page keeps the image it has; the next change of the document asks again.
            base::report_panic({}, std::string("page images: ") + e.what());
            continue;
        }
        Done& d = *drawn;
        d.page = layout->pages[job.index];
        {
            std::lock_guard lock(mutex);
            drawn_.fetch_add(1, std::memory_order_relaxed);
            if (d.top) patched_.fetch_add(1, std::memory_order_relaxed);
            if (job.look != look) continue;  // drawn the way no longer shown: let go after unlocking
            done.push_back(std::move(d));
        }
        if (host) host->request_repaint(0);
    }
}

}  // namespace quirewell::interface
