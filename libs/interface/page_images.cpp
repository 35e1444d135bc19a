/*
 * Renders pages on one worker thread and turns the results into host textures on the interface
 * thread. show() sets what is drawn and starts a new generation, texture() and ask() queue missing
 * pages, work() renders them, and upload_ready() swaps the finished pixels in. The mutex guards
 * the queues, the generation and the job inputs; the image map and the asked set belong to the
 * interface thread alone. Each job carries its generation, so a result that outlived a change is
 * thrown away.
 */
#include "interface/page_images.hpp"

#include <chrono>

#include "interface/host.hpp"
#include "render/render.hpp"

namespace quirewell::interface {

namespace {

double clock_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Compares shared values by address, which is cheap. Equal contents held at another address count
// as different, which costs only a redraw.
template <class T>
const void* identity(const base::Shared<T>& s) {
    return &s.get();
}

// Declared ahead because same_item calls it for the items inside a clip.
bool same_items(const std::vector<layout::Placed>& a, const std::vector<layout::Placed>& b);

bool same_item(const layout::Placed& pa, const layout::Placed& pb) {
    namespace p = layout::placed;
    // Past this test both hold the same alternative, so each pb.get below finds its item whenever
    // pa.get did.
    if (pa.v.index() != pb.v.index()) return false;
    if (auto a = pa.get<p::Lines>()) {
        auto b = pb.get<p::Lines>();
        return identity(a->para) == identity(b->para) && a->l0 == b->l0 && a->l1 == b->l1 && a->x == b->x &&
               a->y == b->y && a->turn == b->turn;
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
        // Both must have a freeform or both lack one; that is settled first, so b's is read only
        // when it exists.
        const bool same_freeform = a->freeform.has_value() == b->freeform.has_value() &&
                                   (!a->freeform || identity(*a->freeform) == identity(*b->freeform));
        return a->rect == b->rect && a->kind == b->kind && a->fill == b->fill && a->stroke == b->stroke &&
               a->stroke_width == b->stroke_width && same_freeform && a->effects == b->effects && a->spin == b->spin &&
               a->extra == b->extra;
    }
    if (auto a = pa.get<p::Graphic>()) {
        auto b = pb.get<p::Graphic>();
        return identity(a->graphic) == identity(b->graphic) && a->rect == b->rect && a->spin == b->spin;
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

}  // namespace

render::RenderOptions render_options(const PageView& view) {
    render::RenderOptions options;
    options.darken = true;
    options.display = view.display;
    options.dark = view.dark;
    return options;
}

bool same_look(const layout::Page& a, const layout::Page& b) {
    return a.w == b.w && a.h == b.h && same_items(a.items, b.items) && same_items(a.header_items, b.header_items) &&
           same_items(a.footer_items, b.footer_items);
}

// The thread may enter work() at once, so the mutex, the condition variable and the queues must be
// built before it: worker has to stay the last member.
PageImages::PageImages(Host* host) : host(host), worker([this] { work(); }) {}

PageImages::~PageImages() {
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep. The join then waits for a page still being rendered, and the host must
        // live until that is over.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
    for (auto& [page, image] : images) forget(image);
}

// Clears the handle as well, so a second call does not destroy the texture twice.
void PageImages::forget(Image& image) {
    if (host && image.texture) host->destroy_texture(image.texture);
    image.texture = 0;
}

std::size_t PageImages::bytes() const {
    std::size_t n = 0;
    for (const auto& [page, image] : images) n += image.bytes;
    return n;
}

void PageImages::show(const doc::Document& doc, std::shared_ptr<const layout::DocLayout> layout, double scale,
                      const PageView& view) {
    // Layouts are compared by pointer and the document not at all: an edit is picked up when it
    // comes with a new layout object.
    if (layout == layout_ && scale == scale_ && view == view_) return;
    layout_ = std::move(layout);
    scale_ = scale;
    view_ = view;
    asked.clear();
    // Images of pages that look the same stay current; the others are drawn until replaced.
    const std::size_t pages = layout_ ? layout_->pages.size() : 0;
    for (auto it = images.begin(); it != images.end();) {
        Image& image = it->second;
        // With 10 pages cut to 7, the images of indexes 7, 8 and 9 are released here.
        if (it->first >= pages) {
            forget(image);
            it = images.erase(it);
            continue;
        }
        // An image once out of date stays so, even if the page returns to its former look, until
        // upload_ready() replaces it.
        image.current = image.current && image.scale == scale && image.view == view &&
                        same_look(image.page, layout_->pages[it->first]);
        if (image.current) image.page = layout_->pages[it->first];  // share the new layout's items
        ++it;
    }
    auto copy = std::make_shared<const doc::Document>(doc);  // shares its blocks
    std::lock_guard lock(mutex);
    // Outdates the job the worker may be rendering now; clearing the queues below handles the ones
    // waiting.
    ++generation;
    doc_ = std::move(copy);
    job_layout = layout_;
    job_scale = scale;
    job_view = view;
    jobs.clear();
    done.clear();
}

// Returns an outdated texture rather than 0 when there is one. The time noted is that of the first
// request, since try_emplace leaves an existing entry alone.
std::uint64_t PageImages::texture(std::size_t index) {
    auto it = images.find(index);
    const bool current = it != images.end() && it->second.current;
    if (!current) shown_at.try_emplace(index, clock_ms());
    ask(index);
    return it == images.end() ? 0 : it->second.texture;
}

void PageImages::ask(std::size_t index) {
    auto it = images.find(index);
    const bool current = it != images.end() && it->second.current;
    // The insert comes last, so only a page that is really queued is marked, and repeated calls do
    // not queue it again.
    if (!current && layout_ && index < layout_->pages.size() && asked.insert(index).second) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(Job{generation, index});
        }
        wake.notify_one();
    }
}

bool PageImages::current(std::size_t index) const {
    auto it = images.find(index);
    return it != images.end() && it->second.current;
}

// Counts every page rendered, including results dropped as outdated.
std::uint64_t PageImages::drawn() const {
    std::lock_guard lock(mutex);
    return drawn_;
}

void PageImages::upload_ready() {
    std::deque<Done> ready;
    std::uint64_t now;
    {
        std::lock_guard lock(mutex);
        // Swapping keeps the lock short: textures are created after it is released, without
        // holding up the worker.
        ready.swap(done);
        now = generation;
        // Requests the worker has not begun are asked again by this frame's pages, if still shown.
        for (const Job& job : jobs) asked.erase(job.index);
        // A job the worker has already taken is not in this queue, so its page stays in asked and
        // is not queued twice.
        jobs.clear();
    }
    for (auto& d : ready) {
        if (d.generation != now || !host || !layout_ || d.index >= layout_->pages.size()) continue;
        const std::uint64_t tex = host->create_texture(d.width, d.height, d.rgba.data());
        // The map is touched only after this test, so a failed creation leaves the former image in
        // place.
        if (!tex) continue;
        Image& image = images[d.index];
        forget(image);
        image = Image{tex, d.rgba.size(), layout_->pages[d.index], scale_, view_, true};
        if (auto at = shown_at.find(d.index); at != shown_at.end()) {
            waits.push_back(static_cast<float>(clock_ms() - at->second));
            ++waited_;
            if (waits.size() > 64) waits.pop_front();
            shown_at.erase(at);
        }
    }
}

void PageImages::work() {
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
            job = jobs.front();
            jobs.pop_front();
            // These shared pointers keep the document and layout alive while the page is rendered
            // without the lock, even if show() replaces them meanwhile.
            doc = doc_;
            layout = job_layout;
            scale = job_scale;
            view = job_view;
        }
        if (!doc || !layout || job.index >= layout->pages.size()) continue;
        auto r = render::render_page(*doc, layout->pages[job.index], scale, render_options(view));
        {
            std::lock_guard lock(mutex);
            ++drawn_;
            if (job.generation != generation) continue;
            done.push_back(Done{job.generation, job.index, r.width, r.height, std::move(r.data)});
        }
        // Asks for a frame, so that upload_ready() runs and collects the result. This call is made
        // on the worker thread.
        if (host) host->request_repaint(0);
    }
}

}  // namespace quirewell::interface
