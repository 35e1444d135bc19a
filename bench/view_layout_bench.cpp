// What the window's ways of getting a layout save on a long document (some 500 pages, the
// generated text of five_hundred_pages.hpp), each against the whole layout made where it is asked
// for.
//
// BM_FirstFrameOfOpenedDocument: the layout the first frame after opening shows. `range(0)`: 0 the
// whole layout (`Session::layout`), 1 the first pages while the rest is laid out on a thread of
// its own (`Session::view_layout`). Counter `first_frame_ms`.
//
// BM_CaretMoveWhileLaidOutBehind: a caret move down from the top of a document just opened, right
// after the first frame started the whole layout behind the window. `range(0)`: 0 the move waits
// for the whole layout (`Session::layout`), 1 the move takes the pages laid out so far when they
// hold the caret (`Session::layout_for`). Counter `move_ms`.
//
// BM_PrintAfterPreview: printing to PDF once the print view has shown its preview. `range(0)`: 0
// printing lays the document out again (nothing holds the preview's layout), 1 the preview's
// layout, still held, is the one printed. Counter `print_ms`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/heap_retention.hpp"
#include "engine/layout_service.hpp"
#include "engine/pdf_service.hpp"
#include "engine/print/print.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "five_hundred_pages.hpp"
#include "layout/page/records.hpp"

namespace {

using namespace quirewell;
using Clock = std::chrono::steady_clock;
using engine::Json;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The heap kept as the program keeps it (its main sets this before any thread starts).
const bool kHeapBound = [] {
    base::bound_heap_retention(std::thread::hardware_concurrency());
    return true;
}();

// A session with the long document just opened, as the program has it before its first frame.
std::unique_ptr<engine::Session> opened(const doc::Document& d) {
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    svc.print.plan = engine::print::plan;
    svc.print.write_pdf = engine::pdf_page_writer();
    auto s = std::make_unique<engine::Session>(doc::Document{}, std::move(svc));
    s->set_document(d, false);
    return s;
}

void BM_FirstFrameOfOpenedDocument(benchmark::State& state) {
    const doc::Document d = bench::five_hundred_pages();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = opened(d);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(state.range(0) == 0 ? s->layout() : s->view_layout());
        total += ms_since(t0);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["first_frame_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_FirstFrameOfOpenedDocument)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CaretMoveWhileLaidOutBehind(benchmark::State& state) {
    const doc::Document d = bench::five_hundred_pages();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = opened(d);
        s->selection = engine::Selection::caret(doc::Pos::body(0, 0));
        (void)s->view_layout();
        s->frame_presented();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        if (state.range(0) == 0) benchmark::DoNotOptimize(s->layout());
        benchmark::DoNotOptimize(s->run("caret.down", Json::object()));
        total += ms_since(t0);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.counters["move_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_CaretMoveWhileLaidOutBehind)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PrintAfterPreview(benchmark::State& state) {
    const doc::Document d = bench::five_hundred_pages();
    auto s = opened(d);
    (void)s->layout();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s->relayout();
        // The preview: a layout for print, held while the print view shows it.
        std::shared_ptr<const layout::DocLayout> preview = s->export_layout_with(false);
        if (state.range(0) == 0) preview.reset();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        auto printed = s->print_pdf(Json::object());
        total += ms_since(t0);
        if (!printed) {
            state.SkipWithError(printed.error().message().c_str());
            break;
        }
        benchmark::DoNotOptimize(printed);
    }
    state.counters["print_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_PrintAfterPreview)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
