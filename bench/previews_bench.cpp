// The preview cache on a document of 200 styles: the styles key the first time and again, and a
// gallery's first frame (nine style samples laid out and rendered) against a frame that finds
// all of them cached.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "interface/host.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/tests/texture_host.hpp"

namespace {

using namespace quirewell;
using nlohmann::json;

engine::Session& two_hundred_styles() {
    static engine::Session* s = [] {
        auto* session = new engine::Session(doc::Document::from_text("Sample text"));
        engine::Services services;
        services.layout = engine::page_layout_service();
        session->set_services(std::move(services));
        (void)session->run("select.all", json::object());
        for (int i = 0; session->doc.styles.styles.size() < 200; ++i)
            (void)session->run("styles.create", json{{"name", "Style " + std::to_string(i)}});
        return session;
    }();
    return *s;
}

void BM_StylesKeyFirstTime(benchmark::State& state) {
    engine::Session& s = two_hundred_styles();
    uint64_t token = 1;
    for (auto _ : state) {
        interface::previews::PreviewCache cache(nullptr);
        benchmark::DoNotOptimize(cache.styles_key(s.doc, ++token));
    }
}
BENCHMARK(BM_StylesKeyFirstTime)->Unit(benchmark::kMillisecond);

void BM_StylesKeyAgain(benchmark::State& state) {
    engine::Session& s = two_hundred_styles();
    interface::previews::PreviewCache cache(nullptr);
    (void)cache.styles_key(s.doc, 7);
    for (auto _ : state) benchmark::DoNotOptimize(cache.styles_key(s.doc, 7));
}
BENCHMARK(BM_StylesKeyAgain);

// A gallery frame of nine tiles: all made (the first frame), or all found in the cache.
void gallery_frame(interface::previews::PreviewCache& cache, engine::Session& s, uint64_t frame) {
    const std::string styles = std::to_string(cache.styles_key(s.doc, s.edit_generation));
    for (int i = 0; i < 9; ++i) {
        const std::string id = s.doc.styles.styles[static_cast<std::size_t>(i)].id;
        benchmark::DoNotOptimize(cache.get_or("style:" + styles + ":" + id, frame, [&] {
            return interface::previews::snippet(s, id, "AaBbCcDd", false, 220, 30, 2, 1);
        }));
    }
}

void BM_GalleryFirstFrame(benchmark::State& state) {
    engine::Session& s = two_hundred_styles();
    interface::TextureHost host;
    uint64_t frame = 0;
    for (auto _ : state) {
        interface::previews::PreviewCache cache(&host);
        gallery_frame(cache, s, ++frame);
    }
}
BENCHMARK(BM_GalleryFirstFrame)->Unit(benchmark::kMillisecond);

void BM_GalleryCachedFrame(benchmark::State& state) {
    engine::Session& s = two_hundred_styles();
    interface::TextureHost host;
    interface::previews::PreviewCache cache(&host);
    gallery_frame(cache, s, 1);
    uint64_t frame = 1;
    for (auto _ : state) gallery_frame(cache, s, ++frame);
}
BENCHMARK(BM_GalleryCachedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
