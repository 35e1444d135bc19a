// Paragraph layout over every body paragraph of a large real document (bug65649.docx: 15
// sections, Russian text) at its section's column width, beside raw HarfBuzz shaping of the
// same texts in the same run: each paragraph in the face its layout starts with (the fair
// comparison; also with kerning off, as this document's runs are laid out) and, as earlier runs
// measured it, all in DejaVu Sans. Counters: paragraphs per
// second, the ratio of layout time to raw shaping time, the memory held by the laid-out
// paragraph records, and the shaped-word cache's size and hit rate. The cold run empties that
// cache before every pass, so only words repeated within the document are found in it; the warm
// run keeps it, as a relayout of a document already shown does. The first layout of the process
// (loading the font catalogue and faces) is reported apart.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "fonts/face.hpp"
#include "layout/para/face.hpp"
#include "layout/para/layout.hpp"

namespace {

using namespace quirewell;

struct Item {
    const doc::para::Paragraph* para;
    float width;
};

// A HarfBuzz font made from the bytes of a face of the font database.
struct HbFont {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
};

HbFont hb_font_of(std::span<const std::uint8_t> bytes, unsigned index) {
    HbFont f;
    f.blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                            HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    f.face = hb_face_create(f.blob, index);
    f.font = hb_font_create(f.face);
    return f;
}

struct Corpus {
    doc::Document doc;
    std::vector<Item> items;
    std::vector<hb_font_t*> fonts;  // per item: the face its layout starts with
    double first_layout_s = 0;      // the process's first layout of every paragraph
};

const Corpus* corpus() {
    static const Corpus* c = []() -> const Corpus* {
        const char* p = std::getenv("QW_LAYOUT_BENCH_FILE");
        std::string path = p ? p : std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx";
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto d = docx::read::read(bytes);
        if (!d) return nullptr;
        auto* out = new Corpus{std::move(*d), {}, {}};
        auto sections = out->doc.sections();
        std::size_t s = 0;
        for (std::size_t i = 0; i < out->doc.body.size(); ++i) {
            while (s + 1 < sections.size() && sections[s].first < i) ++s;
            const auto* para = out->doc.body[i]->para();
            if (!para) continue;
            auto cols = sections[s].second->column_boxes();
            out->items.push_back({para, cols.empty() ? 468.0f : cols[0].second});
        }
        layout::para::ParaEnv env;
        env.doc = &out->doc;
        std::map<std::uint32_t, hb_font_t*> fonts;
        auto t0 = std::chrono::steady_clock::now();
        std::vector<const fonts::FontFace*> faces;
        for (const Item& it : out->items) {
            env.width = it.width;
            auto pl = layout::para::layout_para(*it.para, env);
            faces.push_back(pl.styles.empty() ? nullptr
                                              : static_cast<const fonts::FontFace*>(pl.styles[0].face.handle));
        }
        out->first_layout_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        HbFont fallback = hb_font_of({}, 0);
        for (const fonts::FontFace* f : faces) {
            if (!f) {
                out->fonts.push_back(fallback.font);
                continue;
            }
            auto [at, fresh] = fonts.try_emplace(f->id, nullptr);
            if (fresh) at->second = hb_font_of(f->data.bytes(), f->index).font;  // kept for the process
            out->fonts.push_back(at->second);
        }
        return out;
    }();
    return c;
}

std::size_t bytes_of(const layout::para::ParaLayout& pl) {
    std::size_t n = sizeof pl + pl.styles.heap_bytes() + pl.glyphs.bytes() + pl.clusters.bytes() +
                    pl.extras().hyph_after.get().capacity() * 4 + pl.extras().bidi_levels.get().capacity() +
                    pl.lines.capacity() * sizeof(layout::para::Line);
    for (const auto& l : pl.lines) n += l.xs.heap_bytes() + l.extras_bytes();
    return n;
}

// Shapes every paragraph's text with the item's own face, or all with `one`; `kern` false turns
// kerning off as the document's runs do.
double raw_shaping_seconds(const Corpus& c, hb_font_t* one, bool kern = true) {
    const hb_feature_t no_kern{HB_TAG('k', 'e', 'r', 'n'), 0, 0, static_cast<unsigned>(-1)};
    hb_buffer_t* buf = hb_buffer_create();
    auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const Item& it = c.items[i];
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf8(buf, it.para->text.data(), static_cast<int>(it.para->text.size()), 0, -1);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(one ? one : c.fonts[i], buf, kern ? nullptr : &no_kern, kern ? 0 : 1);
        benchmark::DoNotOptimize(hb_buffer_get_length(buf));
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    hb_buffer_destroy(buf);
    return s;
}

hb_font_t* dejavu_sans() {
    static hb_font_t* font = [] {
        hb_blob_t* blob = hb_blob_create_from_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return hb_font_create(hb_face_create(blob, 0));
    }();
    return font;
}

void lay_out(benchmark::State& state, bool cold) {
    const Corpus* c = corpus();
    if (!c) {
        state.SkipWithError("document not found or unreadable");
        return;
    }
    layout::para::ParaEnv env;
    env.doc = &c->doc;
    double layout_s = 0, shaping_s = 0, unkerned_s = 0, dejavu_s = 0;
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
        shaping_s += raw_shaping_seconds(*c, nullptr);
        unkerned_s += raw_shaping_seconds(*c, nullptr, false);
        dejavu_s += raw_shaping_seconds(*c, dejavu_sans());
        state.ResumeTiming();
    }
    double n = static_cast<double>(c->items.size()) * static_cast<double>(state.iterations());
    state.counters["paragraphs"] = static_cast<double>(c->items.size());
    state.counters["paras_per_s"] = n / layout_s;
    state.counters["layout_over_hb_shape"] = layout_s / shaping_s;
    state.counters["layout_over_hb_shape_unkerned"] = layout_s / unkerned_s;
    state.counters["layout_over_hb_shape_dejavu"] = layout_s / dejavu_s;
    state.counters["first_layout_ms"] = c->first_layout_s * 1000;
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
