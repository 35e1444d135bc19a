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
//
// BM_MemoryAfterLayoutBehind: the resident memory after the whole layout was made on its thread
// and the window let go of the layouts it had shown before. `range(0)`: 0 nothing more, 1 the
// thread gives back the free room at the top of its heap (`Session::give_back_layout_memory`).
// Counter `resident_mib` (peak resident is the same either way: the memory is given back after).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/large_page_heap.hpp"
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

double resident_mib() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peak_mib() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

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

void BM_MemoryAfterLayoutBehind(benchmark::State& state) {
    const doc::Document d = bench::five_hundred_pages();
    for (auto _ : state) {
        auto s = opened(d);
        (void)s->view_layout();
        s->frame_presented();
        // The frames that follow, until the whole layout has come.
        while (s->layout_progress()) {
            (void)s->view_layout();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        (void)s->view_layout();
        // An edit: the window lays the pages out again and lets go of those made on the thread.
        s->selection = engine::Selection::caret(doc::Pos::body(0, 0));
        (void)s->run("text.insert", Json{{"text", "x"}});
        (void)s->layout();
        (void)s->layout();
        malloc_trim(0);
        if (state.range(0) == 1) {
            s->give_back_layout_memory();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        state.counters["resident_mib"] = resident_mib();
        state.counters["peak_mib"] = peak_mib();
    }
}
BENCHMARK(BM_MemoryAfterLayoutBehind)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
