// Page rendering of a large real document (bug65649.docx): every page at 96 and at 300 dpi,
// band-parallel (the renderer's worker pool) and on one thread in the same run, beside the same
// pages rasterised from the reference PDF by pdftoppm (the program a user would reach for),
// and playback of the largest EMF and WMF fixtures. Counters: pages per second and the peak
// resident memory of the process. Then the first page of a document of four very large pictures.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "docx/read/read.hpp"
#include "layout/display/page.hpp"
#include "layout/page/entry.hpp"
#include "render/background.hpp"
#include "render/media.hpp"
#include "render/render.hpp"
#include "render/render_internal.hpp"

namespace quirewell::render::detail {
void clear_media_caches();
}  // namespace quirewell::render::detail

namespace {

using namespace quirewell;

struct Laid {
    doc::Document doc;
    layout::DocLayout layout;
};

// The DOCX file at `path` read and laid out, or none.
const Laid* read_and_lay_out(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto d = docx::read::read(bytes);
    if (!d) return nullptr;
    auto* out = new Laid{std::move(*d), {}};
    layout::LayoutCache cache;
    out->layout = layout::layout(out->doc, cache, layout::LayoutOptions{});
    return out;
}

const Laid* laid() {
    static const Laid* l = read_and_lay_out(std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx");
    return l;
}

double peak_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Every page rendered (and, with `png`, written as a PNG file's bytes, as pdftoppm -png does).
void render_pages(benchmark::State& state, bool png, bool screen = false) {
    const Laid* l = laid();
    if (!l || l->layout.pages.empty()) {
        state.SkipWithError("bug65649.docx did not lay out");
        return;
    }
    const double dpi = double(state.range(0));
    // cores 1: on the calling thread; otherwise the pool a machine of that many cores gets
    // (0: this machine's).
    const auto cores = unsigned(state.range(1));
    const unsigned workers = cores == 1 ? 0 : render::worker_count(cores ? cores : std::thread::hardware_concurrency());
    const double s = dpi / 72.0;
    // On screen, as the canvas renders its pages: small text thickened.
    render::RenderOptions options;
    options.display.screen = screen;
    options.darken = screen;
    std::size_t n = 0;
    std::size_t png_bytes = 0;
    for (auto _ : state) {
        for (const auto& page : l->layout.pages) {
            auto draws = layout::display::page_display(l->doc, page, options.display);
            auto r = render::render_list(l->doc, draws, render::clamp_side(page.w * s), render::clamp_side(page.h * s),
                                         render::Affine::scale(s, s), options, workers, page.w, page.h, page.markup_w);
            benchmark::DoNotOptimize(r.data.data());
            if (png) {
                const auto file = r.to_png();
                png_bytes += file.size();
                benchmark::DoNotOptimize(file.data());
            }
            ++n;
        }
    }
    state.counters["pages/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    if (png) state.counters["png_KiB/page"] = double(png_bytes) / 1024.0 / double(n ? n : 1);
    state.counters["peak_MiB"] = peak_mib();
}
void pages(benchmark::State& state) { render_pages(state, false); }
void pages_png(benchmark::State& state) { render_pages(state, true); }
BENCHMARK(pages)
    ->ArgNames({"dpi", "cores"})
    ->Args({96, 1})
    ->Args({96, 4})
    ->Args({96, 0})
    ->Args({300, 1})
    ->Args({300, 4})
    ->Args({300, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// As the document canvas renders them: small text thickened.
void screen_pages(benchmark::State& state) { render_pages(state, false, true); }
BENCHMARK(screen_pages)
    ->ArgNames({"dpi", "cores"})
    ->Args({96, 1})
    ->Args({96, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(pages_png)
    ->ArgNames({"dpi", "cores"})
    ->Args({96, 0})
    ->Args({300, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The display lists alone (built afresh for every rendering, on the calling thread).
void display_lists(benchmark::State& state) {
    const Laid* l = laid();
    if (!l || l->layout.pages.empty()) {
        state.SkipWithError("bug65649.docx did not lay out");
        return;
    }
    std::size_t n = 0;
    for (auto _ : state)
        for (const auto& page : l->layout.pages) {
            auto draws = layout::display::page_display(l->doc, page, {});
            benchmark::DoNotOptimize(draws.data());
            ++n;
        }
    state.counters["pages/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(display_lists)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page background under a caret in the middle of each page, as the canvas asks for it after
// an edit (`background_at`), beside the same point looked up in the page's whole display list.
void caret_background(benchmark::State& state, bool whole) {
    const Laid* l = laid();
    if (!l || l->layout.pages.empty()) {
        state.SkipWithError("bug65649.docx did not lay out");
        return;
    }
    const render::RenderOptions options;
    std::size_t n = 0;
    for (auto _ : state)
        for (const auto& page : l->layout.pages) {
            const float x = page.w / 2, y = page.h / 2;
            const auto colour =
                whole ? render::background_of(layout::display::page_display(l->doc, page, options.display),
                                              options.paper, options, x, y)
                      : render::background_at(l->doc, page, options, x, y);
            benchmark::DoNotOptimize(colour);
            ++n;
        }
    state.counters["pages/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    // Points down the middle of every page where the two lookups would disagree (none expected).
    std::size_t differing = 0;
    for (const auto& page : l->layout.pages)
        for (int k = 1; k < 20; ++k) {
            const float x = page.w / 2, y = page.h * float(k) / 20;
            differing += render::background_at(l->doc, page, options, x, y) !=
                         render::background_of(layout::display::page_display(l->doc, page, options.display),
                                               options.paper, options, x, y);
        }
    state.counters["differing"] = double(differing);
}
BENCHMARK_CAPTURE(caret_background, near_lines, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(caret_background, whole_page, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// pdftoppm over the reference PDF of the same document at the same resolutions.
void pdftoppm(benchmark::State& state) {
    // QW_REFERENCE_DIR, else shared/ beside the checkout (or beside the folder of work trees).
    const char* dir = std::getenv("QW_REFERENCE_DIR");
    std::string path;
    for (std::string d :
         {dir ? std::string(dir) : std::string(), std::string(QW_BENCH_TESTDATA) + "/../../shared/corpus/reference",
          std::string(QW_BENCH_TESTDATA) + "/../../../shared/corpus/reference"})
        if (!d.empty() && std::ifstream(d + "/bug65649.pdf")) {
            path = d + "/bug65649.pdf";
            break;
        }
    if (path.empty()) {
        state.SkipWithError("reference PDF not found");
        return;
    }
    const std::string cmd = "pdftoppm -png -r " + std::to_string(state.range(0)) + " '" + path + "' /tmp/qw_bench_ppm";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("pdftoppm failed");
    state.counters["pages/s"] = benchmark::Counter(
        double(state.iterations()) * double(laid() ? laid()->layout.pages.size() : 0), benchmark::Counter::kIsRate);
}
BENCHMARK(pdftoppm)->ArgName("dpi")->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// Metafile playback: the largest EMF and WMF fixtures (both a bitmap clipped to a star) parsed,
// placed and drawn into a 600-pixel picture.
void metafile_playback(benchmark::State& state, const char* file) {
    std::ifstream in(std::string(QW_BENCH_TESTDATA) + "/metafile/" + file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    doc::Document d;
    for (auto _ : state) {
        d.media["m"] = bytes;  // a new buffer: parsed again, not taken from the cache
        auto r = render::render_items(d, {layout::display::Image{"m", "", {0, 0, 600, 600}, {0, 0, 0, 0}, 1}},
                                      render::RenderOptions{}, 0, 0, 600, 600, 1);
        benchmark::DoNotOptimize(r.data.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK_CAPTURE(metafile_playback, emf, "star_picture_save_as.emf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(metafile_playback, wmf, "star_picture_save_as.wmf")->Unit(benchmark::kMillisecond);

}  // namespace

// A document of four 11,500 × 11,500 pixel pictures (bench/gen_docx_big_pictures.py, written
// once a run): from its bytes to its first page at 96 dpi, read, laid out and drawn with the
// pictures decoded afresh, on one thread and over the pool of a machine of 3 cores and of this
// one. The peak resident memory is the process's most while doing it (its count restarted
// first), beside what it held before.
std::string big_pictures() {
    static const std::string bytes = [] {
        const std::string path = "/tmp/qw-render-bench-" + std::to_string(::getpid()) + "-four.docx";
        const std::string command = "/usr/bin/python3 '" QW_BENCH_SOURCE "/gen_docx_big_pictures.py' '" + path + "'";
        if (std::system(command.c_str()) != 0) return std::string();
        std::ifstream in(path, std::ios::binary);
        std::string out((std::istreambuf_iterator<char>(in)), {});
        std::remove(path.c_str());
        return out;
    }();
    return bytes;
}

// VmRSS or VmHWM of this process in MiB.
double status_mib(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}

void first_page_of_big_pictures(benchmark::State& state) {
    const std::string bytes = big_pictures();
    if (bytes.empty()) {
        state.SkipWithError("the document could not be generated (python3-docx, python3-pil)");
        return;
    }
    const auto cores = unsigned(state.range(0));
    const unsigned workers = cores == 1 ? 0 : render::worker_count(cores ? cores : std::thread::hardware_concurrency());
    double peak = 0, before = 0;
    for (auto _ : state) {
        render::detail::clear_media_caches();
        before = status_mib("VmRSS:");
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        auto d = docx::read::read(bytes);
        if (!d) {
            state.SkipWithError("the document did not open");
            return;
        }
        layout::LayoutCache cache;
        const auto laid = layout::layout(*d, cache, layout::LayoutOptions{});
        if (laid.pages.empty()) {
            state.SkipWithError("the document did not lay out");
            return;
        }
        const auto& page = laid.pages.front();
        const double s = 96.0 / 72.0;
        auto draws = layout::display::page_display(*d, page, {});
        auto r = render::render_list(*d, draws, render::clamp_side(page.w * s), render::clamp_side(page.h * s),
                                     render::Affine::scale(s, s), render::RenderOptions{}, workers, page.w, page.h,
                                     page.markup_w);
        benchmark::DoNotOptimize(r.data.data());
        peak = std::max(peak, status_mib("VmHWM:"));
    }
    state.counters["peak_MiB"] = peak;
    state.counters["before_MiB"] = before;
    state.counters["cache_MiB"] = double(render::image_cache_stats().bytes) / (1024.0 * 1024.0);
}
BENCHMARK(first_page_of_big_pictures)
    ->ArgName("cores")
    ->Arg(1)
    ->Arg(3)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// A page of body text as the document canvas draws it after a jump (the window at 165 %: 1348 x
// 1745 pixels, small text thickened, B, G, R, A bytes): page 20 of a document of bench/gen_docx_pages.py
// (headings, paragraphs of bold and italic runs, list items, a table on every other page), on one
// thread and over the pool of this machine.
const Laid* generated() {
    static const Laid* l = []() -> const Laid* {
        const std::string path = "/tmp/qw-render-bench-" + std::to_string(::getpid()) + "-pages.docx";
        const std::string command = "/usr/bin/python3 '" QW_BENCH_SOURCE "/gen_docx_pages.py' 40 '" + path + "'";
        if (std::system(command.c_str()) != 0) return nullptr;
        const Laid* out = read_and_lay_out(path);
        std::remove(path.c_str());
        return out;
    }();
    return l;
}

void canvas_page(benchmark::State& state) {
    const Laid* l = generated();
    if (!l || l->layout.pages.size() < 21) {
        state.SkipWithError("the document could not be generated (python3-docx)");
        return;
    }
    const auto cores = unsigned(state.range(0));
    const unsigned workers = cores == 1 ? 0 : render::worker_count(cores ? cores : std::thread::hardware_concurrency());
    render::RenderOptions options;
    options.display.screen = true;
    options.darken = true;
    options.paper = doc::props::Rgb{255, 255, 255};
    const auto& page = l->layout.pages[20];
    const double s = 1.65 * 4 / 3;
    const auto draws = layout::display::page_display(l->doc, page, options.display);
    for (auto _ : state) {
        auto r = render::render_list(l->doc, draws, render::clamp_side(page.w * s), render::clamp_side(page.h * s),
                                     render::Affine::scale(s, s), options, workers, page.w, page.h, page.markup_w);
        benchmark::DoNotOptimize(r.data.data());
    }
}
BENCHMARK(canvas_page)->ArgName("cores")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same page after a character of one of its lines changed, as the canvas draws it again: the
// rows that can differ (`changed_rows`, `render_rows`), beside the whole page drawn afresh; over
// the pool of this machine. Counter `rows`: how many rows of the page were drawn.
void canvas_typed(benchmark::State& state, bool whole) {
    const Laid* l = generated();
    if (!l || l->layout.pages.size() < 21) {
        state.SkipWithError("the document could not be generated (python3-docx)");
        return;
    }
    const unsigned workers = render::worker_count(std::thread::hardware_concurrency());
    render::RenderOptions options;
    options.display.screen = true;
    options.darken = true;
    const auto& page = l->layout.pages[20];
    const double s = 1.65 * 4 / 3;
    const auto before = layout::display::page_display(l->doc, page, options.display);
    auto after = before;
    for (auto& d : after)
        if (auto* g = std::get_if<layout::display::Glyphs>(&d); g && g->glyphs.size() > 3) {
            g->glyphs.back().id = g->glyphs.front().id;
            break;
        }
    const std::uint32_t w = render::clamp_side(page.w * s), h = render::clamp_side(page.h * s);
    const render::Affine view = render::Affine::scale(s, s);
    std::uint32_t rows = h;
    for (auto _ : state) {
        if (whole) {
            auto r = render::render_list(l->doc, after, w, h, view, options, workers, page.w, page.h, page.markup_w);
            benchmark::DoNotOptimize(r.data.data());
            continue;
        }
        const auto span = render::changed_rows(before, after, w, h, view, workers);
        if (!span) {
            state.SkipWithError("the change's rows are not known");
            return;
        }
        auto r = render::render_rows(l->doc, after, w, h, view, options, workers, *span, page.w, page.h, page.markup_w);
        rows = r.height;
        benchmark::DoNotOptimize(r.data.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK_CAPTURE(canvas_typed, rows, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(canvas_typed, whole_page, true)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
