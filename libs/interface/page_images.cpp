#include "interface/page_images.hpp"

#include "interface/host.hpp"
#include "render/render.hpp"

namespace quirewell::interface {

PageImages::PageImages(Host* host) : host(host), worker([this] { work(); }) {}

PageImages::~PageImages() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
    drop_textures();
}

void PageImages::drop_textures() {
    if (host)
        for (auto& [page, tex] : textures) host->destroy_texture(tex);
    textures.clear();
    asked.clear();
}

void PageImages::show(const doc::Document& doc, std::shared_ptr<const layout::DocLayout> layout, double scale) {
    if (layout == layout_ && scale == scale_) return;
    layout_ = std::move(layout);
    scale_ = scale;
    drop_textures();
    auto copy = std::make_shared<const doc::Document>(doc);  // shares its blocks
    std::lock_guard lock(mutex);
    ++generation;
    doc_ = std::move(copy);
    job_layout = layout_;
    job_scale = scale;
    jobs.clear();
    done.clear();
}

std::uint64_t PageImages::texture(std::size_t index) {
    if (auto it = textures.find(index); it != textures.end()) return it->second;
    if (!layout_ || index >= layout_->pages.size() || asked[index]) return 0;
    asked[index] = true;
    {
        std::lock_guard lock(mutex);
        jobs.push_back(Job{generation, index});
    }
    wake.notify_one();
    return 0;
}

void PageImages::upload_ready() {
    std::deque<Done> ready;
    std::uint64_t current;
    {
        std::lock_guard lock(mutex);
        ready.swap(done);
        current = generation;
    }
    for (auto& d : ready) {
        if (d.generation != current || !host || textures.count(d.index)) continue;
        if (auto tex = host->create_texture(d.width, d.height, d.rgba.data())) textures[d.index] = tex;
    }
}

void PageImages::work() {
    for (;;) {
        Job job;
        std::shared_ptr<const doc::Document> doc;
        std::shared_ptr<const layout::DocLayout> layout;
        double scale;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            if (stopping) return;
            job = jobs.front();
            jobs.pop_front();
            doc = doc_;
            layout = job_layout;
            scale = job_scale;
        }
        if (!doc || !layout || job.index >= layout->pages.size()) continue;
        render::RenderOptions options;
        options.darken = true;
        auto r = render::render_page(*doc, layout->pages[job.index], scale, options);
        {
            std::lock_guard lock(mutex);
            if (job.generation != generation) continue;
            done.push_back(Done{job.generation, job.index, r.width, r.height, std::move(r.data)});
        }
        if (host) host->request_repaint(0);
    }
}

}  // namespace quirewell::interface
