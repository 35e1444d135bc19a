// Paragraph layout over every body paragraph of a large real document (bug65649.docx: 15
// sections, Russian text) at its section's column width, beside raw HarfBuzz shaping of the
// same texts with DejaVu Sans in the same run. Counters: paragraphs per second, the ratio of
// layout time to raw shaping time, the memory held by the laid-out paragraph records, and the
// shaped-word cache's size and hit rate. The cold run empties that cache before every pass, so
// only words repeated within the document are found in it; the warm run keeps it, as a
// relayout of a document already shown does.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "layout/para/face.hpp"
#include "layout/para/layout.hpp"

namespace {

using namespace quirewell;

struct Item {
    const doc::para::Paragraph* para;
    float width;
};

struct Corpus {
    doc::Document doc;
    std::vector<Item> items;
};

const Corpus* corpus() {
    static const Corpus* c = []() -> const Corpus* {
        const char* p = std::getenv("QW_LAYOUT_BENCH_FILE");
        std::string path = p ? p : std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx";
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto d = docx::read::read(bytes);
        if (!d) return nullptr;
        auto* out = new Corpus{std::move(*d), {}};
        auto sections = out->doc.sections();
        std::size_t s = 0;
        for (std::size_t i = 0; i < out->doc.body.size(); ++i) {
            while (s + 1 < sections.size() && sections[s].first < i) ++s;
            const auto* para = out->doc.body[i]->para();
            if (!para) continue;
            auto cols = sections[s].second->column_boxes();
            out->items.push_back({para, cols.empty() ? 468.0f : cols[0].second});
        }
        return out;
    }();
    return c;
}

std::size_t bytes_of(const layout::para::ParaLayout& pl) {
    std::size_t n = sizeof pl + pl.styles.capacity() * sizeof(layout::para::StyleRun) +
                    pl.glyphs.capacity() * sizeof(layout::para::Glyph) +
                    pl.clusters.capacity() * sizeof(layout::para::Cluster) + pl.hyph_after.capacity() * 4 +
                    pl.bidi_levels.capacity() + pl.lines.capacity() * sizeof(layout::para::Line);
    for (const auto& l : pl.lines) n += l.xs.capacity() * sizeof(float) + l.vis.capacity() * sizeof(layout::para::VisCl);
    return n;
}

double raw_shaping_seconds(const Corpus& c) {
    hb_blob_t* blob = hb_blob_create_from_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buf = hb_buffer_create();
    auto t0 = std::chrono::steady_clock::now();
    for (const Item& it : c.items) {
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf8(buf, it.para->text.data(), static_cast<int>(it.para->text.size()), 0, -1);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(font, buf, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(buf));
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return s;
}

void lay_out(benchmark::State& state, bool cold) {
    const Corpus* c = corpus();
    if (!c) {
        state.SkipWithError("document not found or unreadable");
        return;
    }
    layout::para::ParaEnv env;
    env.doc = &c->doc;
    double layout_s = 0, shaping_s = 0;
    std::size_t peak = 0, total = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            layout::fontsvc::clear_word_cache();
            state.ResumeTiming();
        }
        auto t0 = std::chrono::steady_clock::now();
        std::size_t sum = 0;
        for (const Item& it : c->items) {
            env.width = it.width;
            auto pl = layout::para::layout_para(*it.para, env);
            std::size_t b = bytes_of(pl);
            sum += b;
            peak = std::max(peak, b);
            benchmark::DoNotOptimize(pl);
        }
        total = sum;
        layout_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        shaping_s += raw_shaping_seconds(*c);
        state.ResumeTiming();
    }
    double n = static_cast<double>(c->items.size()) * static_cast<double>(state.iterations());
    state.counters["paragraphs"] = static_cast<double>(c->items.size());
    state.counters["paras_per_s"] = n / layout_s;
    state.counters["layout_over_hb_shape"] = layout_s / shaping_s;
    state.counters["records_total_mb"] = static_cast<double>(total) / (1024.0 * 1024.0);
    state.counters["record_peak_kb"] = static_cast<double>(peak) / 1024.0;
    auto words = layout::fontsvc::word_cache_stats();
    state.counters["word_cache_kb"] = static_cast<double>(words.bytes) / 1024.0;
    state.counters["word_hit_rate"] =
        words.hits + words.misses ? static_cast<double>(words.hits) / static_cast<double>(words.hits + words.misses)
                                  : 0;
}

void LayOutEveryParagraph(benchmark::State& state) { lay_out(state, false); }
void LayOutEveryParagraphCold(benchmark::State& state) { lay_out(state, true); }
BENCHMARK(LayOutEveryParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(LayOutEveryParagraphCold)->Unit(benchmark::kMillisecond);

}  // namespace
