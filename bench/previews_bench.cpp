// The preview cache on a document of 200 styles: the styles key the first time and again, and a
// gallery's first frame (nine style samples laid out and rendered) against a frame that finds
// all of them cached; a frame of a scrolling font list whose names are drawn in their faces; and
// the interface's glyph atlas rasterised.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "fonts/fontdb.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/host.hpp"
#include "interface/previews/font_previews_internal.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/tests/texture_host.hpp"
#include "interface/tests/toolkit_context.hpp"
#include "interface/widgets/font_boxes.hpp"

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

// The interface fonts' atlas the program rasterises while its window is made, in English at one
// pixel a point: its time is part of the program's start.
void BM_InterfaceAtlas(benchmark::State& state) {
    const interface::i18n::LangInfo& lang = interface::i18n::english();
    for (auto _ : state) benchmark::DoNotOptimize(interface::fonts::prebuild(lang, 1.0f, "Document1"));
}
BENCHMARK(BM_InterfaceAtlas)->Unit(benchmark::kMillisecond);

void BM_StylesKeyFirstTime(benchmark::State& state) {
    engine::Session& s = two_hundred_styles();
    uint64_t token = 1;
    for (auto _ : state) {
        interface::previews::Previews cache(nullptr);
        benchmark::DoNotOptimize(cache.styles_key(s.doc, ++token));
    }
}
BENCHMARK(BM_StylesKeyFirstTime)->Unit(benchmark::kMillisecond);

void BM_StylesKeyAgain(benchmark::State& state) {
    engine::Session& s = two_hundred_styles();
    interface::previews::Previews cache(nullptr);
    (void)cache.styles_key(s.doc, 7);
    for (auto _ : state) benchmark::DoNotOptimize(cache.styles_key(s.doc, 7));
}
BENCHMARK(BM_StylesKeyAgain);

// A gallery frame of nine tiles: all made (the first frame), or all found in the cache.
void gallery_frame(interface::previews::Previews& cache, engine::Session& s, uint64_t frame) {
    // A toolkit context of the gallery's own, never made current: the frame number is all the
    // cache reads of it, and the benchmarks after this one draw real frames in theirs.
    static ImGuiContext& context = []() -> ImGuiContext& {
        ImGuiContext* const current = ImGui::GetCurrentContext();
        ImGuiContext* const own = ImGui::CreateContext();
        ImGui::SetCurrentContext(current);
        return *own;
    }();
    context.FrameCount = static_cast<int>(frame);
    const std::string styles = std::to_string(cache.styles_key(s.doc, s.edit_generation));
    for (int i = 0; i < 9; ++i) {
        const std::string id = s.doc.styles.styles[static_cast<std::size_t>(i)].id;
        benchmark::DoNotOptimize(cache.get_or(context, "style:" + styles + ":" + id, [&] {
            return interface::previews::snippet(s, id, "AaBbCcDd", false, 220, 30, 2, 1);
        }));
    }
}

void BM_GalleryFirstFrame(benchmark::State& state) {
    engine::Session& s = two_hundred_styles();
    interface::TextureHost host;
    uint64_t frame = 0;
    for (auto _ : state) {
        interface::previews::Previews cache(&host);
        gallery_frame(cache, s, ++frame);
    }
}
BENCHMARK(BM_GalleryFirstFrame)->Unit(benchmark::kMillisecond);

void BM_GalleryCachedFrame(benchmark::State& state) {
    engine::Session& s = two_hundred_styles();
    interface::TextureHost host;
    interface::previews::Previews cache(&host);
    gallery_frame(cache, s, 1);
    uint64_t frame = 1;
    for (auto _ : state) gallery_frame(cache, s, ++frame);
}
BENCHMARK(BM_GalleryCachedFrame)->Unit(benchmark::kMicrosecond);

// The font list of 400 families scrolled two rows a frame: each frame draws the 20 rows in view
// with the font boxes' row painter, rasterising the names not seen yet (at most twelve a frame)
// and drawing the rest from the cache. The installed families are repeated to make up 400.
void BM_FontListScrollFrame(benchmark::State& state) {
    interface::ToolkitContext toolkit;
    interface::TextureHost host;
    const std::vector<std::string> installed =
        interface::widgets::font_boxes::offered_families(fonts::FontDb::global().families_in("en"));
    std::vector<std::string> names;
    for (std::size_t i = 0; names.size() < 400; ++i) names.push_back(installed[i % installed.size()]);
    const interface::widgets::RowPainter rows = interface::previews::Previews::font_preview_fn(&host);
    std::size_t first = 0;
    for (auto _ : state) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 520));
        ImGui::Begin("font list", nullptr, ImGuiWindowFlags_NoDecoration);
        for (std::size_t r = 0; r < 20; ++r) {
            ImGui::PushID(static_cast<int>(r));
            benchmark::DoNotOptimize(rows(0, 24 * static_cast<float>(r), 260, 24, names[(first + r) % names.size()]));
            ImGui::PopID();
        }
        ImGui::End();
        ImGui::Render();
        first = (first + 2) % names.size();
    }
    state.counters["families"] = static_cast<double>(installed.size());
    interface::font_previews::detail::forget();
}
BENCHMARK(BM_FontListScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace
