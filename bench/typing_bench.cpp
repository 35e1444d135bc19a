// Everyday editing through Session::run on a large document: typing, deleting and caret moves,
// 1,000 commands each, and finding every match of a common word. The document has 10,000
// paragraphs of about two lines each (some 500 pages). An iteration runs 1,000 commands, so its
// time in milliseconds is the cost of one command in microseconds.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "five_hundred_pages.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

// A session with its caret in the middle of the document.
Session& middle_session() {
    static Session* s = [] {
        auto* made = new Session(bench::five_hundred_pages());
        made->selection = Selection::caret(doc::Pos::body(5000, 20));
        return made;
    }();
    return *s;
}

void run_1000(benchmark::State& state, const char* id, const Json& args) {
    Session& s = middle_session();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(s.run(id, args));
        state.PauseTiming();
        s.selection = Selection::caret(doc::Pos::body(5000, 20));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_Type1000(benchmark::State& state) { run_1000(state, "text.insert", Json{{"text", "a"}}); }
BENCHMARK(BM_Type1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Backspace1000(benchmark::State& state) { run_1000(state, "text.backspace", Json::object()); }
BENCHMARK(BM_Backspace1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CaretRight1000(benchmark::State& state) { run_1000(state, "caret.right", Json::object()); }
BENCHMARK(BM_CaretRight1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindAllCommonWord(benchmark::State& state) {
    Session& s = middle_session();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.run("edit.advancedFind", Json{{"text", "the"}, {"highlight", true}}));
}
BENCHMARK(BM_FindAllCommonWord)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same on 5,000 pages (100,000 such paragraphs), with what the kept matches cost: "keptMiB"
// as the session keeps them (two offsets and two paragraph numbers a match, and the story's
// paragraph paths once), "pairsMiB" as a list of two positions a match would.
void BM_FindAllCommonWord5000Pages(benchmark::State& state) {
    static Session* s = new Session(bench::five_thousand_pages());
    for (auto _ : state)
        benchmark::DoNotOptimize(s->run("edit.advancedFind", Json{{"text", "the"}, {"highlight", true}}));
    const double matches = static_cast<double>(s->find.matches.size());
    const double paragraphs = static_cast<double>(s->doc.para_paths(doc::StoryRef::Body()).size());
    state.counters["matches"] = matches;
    state.counters["keptMiB"] = (matches * 24 + paragraphs * sizeof(doc::Path)) / (1 << 20);
    state.counters["pairsMiB"] = matches * sizeof(Match) / (1 << 20);
}
BENCHMARK(BM_FindAllCommonWord5000Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
