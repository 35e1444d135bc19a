// Formatting commands over a whole generated 500-page document (4,000 paragraphs of about 60
// words, eight to a page) through Session::run: bold, a paragraph style and numbering applied
// to a selection spanning everything, and the formatting state of that selection. Each iteration is one command with its undo step; the
// goal is at most 20 ms a command. peak_rss_mb is the process's peak resident memory (it grows
// with the number of iterations, each of which keeps an undo step of the whole document);
// held_mb_per_command is the heap that one command's undo step keeps.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

constexpr std::size_t kParagraphs = 4000;

doc::Document book() {
    std::string text;
    for (std::size_t i = 0; i < kParagraphs; ++i) {
        text += "Paragraph " + std::to_string(i) + ":";
        for (int w = 0; w < 60; ++w) text += " word";
        text += '\n';
    }
    return doc::Document::from_text(text);
}

void select_all(Session& s) {
    s.selection = Selection{s.doc.start_of(doc::StoryRef::Body()), s.doc.end_of(doc::StoryRef::Body())};
}

void peak(benchmark::State& state) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mb"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void run_whole(benchmark::State& state, const char* id, const nlohmann::json& args) {
    Session s(book());
    select_all(s);
    const std::size_t heap_before = mallinfo2().uordblks;
    for (auto _ : state) {
        auto r = s.run(id, args);
        if (!r) state.SkipWithError(r.error().message().c_str());
        benchmark::DoNotOptimize(r);
    }
    const double held = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heap_before);
    state.counters["held_mb_per_command"] = held / 1048576.0 / static_cast<double>(state.iterations());
    peak(state);
}

void BM_BoldWholeDocument(benchmark::State& state) { run_whole(state, "format.bold", nlohmann::json::object()); }
BENCHMARK(BM_BoldWholeDocument)->Unit(benchmark::kMillisecond);

// The formatting state of the whole document, as the Home tab asks for it: the effective
// formatting of the first 10,000 or so runs, read only (no undo step).
void BM_StateWholeDocument(benchmark::State& state) { run_whole(state, "format.state", nlohmann::json::object()); }
BENCHMARK(BM_StateWholeDocument)->Unit(benchmark::kMillisecond);

void BM_StyleWholeDocument(benchmark::State& state) {
    run_whole(state, "para.style", nlohmann::json{{"style", "Quote"}});
}
BENCHMARK(BM_StyleWholeDocument)->Unit(benchmark::kMillisecond);

void BM_NumberingWholeDocument(benchmark::State& state) {
    run_whole(state, "para.numbering", nlohmann::json::object());
}
BENCHMARK(BM_NumberingWholeDocument)->Unit(benchmark::kMillisecond);

}  // namespace
