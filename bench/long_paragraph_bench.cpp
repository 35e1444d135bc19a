// A paragraph of millions of characters: what a caret move costs in it, and what the undo history
// holds when every typed character takes an undo step of its own.
//
// BM_CaretAcrossLongParagraph: Left and Right, 100 of each a iteration, with the caret in the
// middle of one paragraph of `range(0)` characters whose last word is Hebrew (right-to-left text
// far from the caret), laid out by the page layout as in the program. The counter `us_per_move`
// is the time of one move.
//
// BM_UndoStepPerCharacter: `range(1)` characters typed one by one into the middle of one paragraph
// of `range(0)` characters, each followed by a caret move away and back, so that each character
// takes an undo step of its own (the history keeps 500). Counters: the resident memory the typing
// added per character (after the allocator gave its free pages back), over all of them and over
// those after the tenth (the document and the newest step hold a copy of the paragraph each, whatever
// the number of steps), the steps the history kept
// and the bytes it counts as their own, the time a character took (the typing and its two moves)
// and the time of undoing every step.
// The engine alone, without a layout: the history is what is measured here.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/history_internal.hpp"
#include "layout/page/records.hpp"
#include "resident.hpp"
#include "varied_words.hpp"

namespace {

using namespace quirewell;
using Clock = std::chrono::steady_clock;
using engine::Json;

// `chars` bytes of English words ending in a Hebrew word (or in an English one).
doc::Document long_paragraph(std::size_t chars, bool hebrew_end = true) {
    static const std::string sentence = "the quick brown fox jumps over the lazy dog and then sleeps in the sun ";
    const std::string hebrew = hebrew_end ? "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D" : "shalom";  // shalom
    std::string text;
    text.reserve(chars + sentence.size());
    while (text.size() + hebrew.size() < chars) text += sentence;
    text.resize(chars - hebrew.size());
    text += hebrew;
    return doc::Document::from_text(text);
}

void BM_CaretAcrossLongParagraph(benchmark::State& state) {
    const auto chars = static_cast<std::size_t>(state.range(0));
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    engine::Session s(long_paragraph(chars), std::move(svc));
    s.selection = engine::Selection::caret(doc::Pos::body(0, chars / 2));
    (void)s.layout();
    const Json none = Json::object();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(s.run("caret.left", none));
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(s.run("caret.right", none));
    }
    if (s.selection.focus.off != chars / 2) state.SkipWithError("the caret did not come back where it started");
    state.counters["us_per_move"] = benchmark::Counter(double(state.iterations()) * 200.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_CaretAcrossLongParagraph)->Arg(100'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);

// BM_TypeInLongParagraph: a character typed in the middle of one paragraph of `range(0)`
// characters and the page layout made again after it, as the program's frame that takes the key
// makes it (no page is drawn here). The text (`range(1)`): 0 the sentence repeated, 1 the same
// with a last word in Hebrew, 2 words in no repeating order (bench/varied_words.hpp). The layout
// (`range(2)`): 0 the whole one a command asks for, 1 the one the frame shows, which may leave the
// lines far behind the edit unsettled (settled on a thread of its own once keys stop coming), 2
// the same with keys at a person's pace, 40 to 240 ms apart, so that a key often comes while the
// lines settle.
// Counters: the median and 99th percentile of a character's time.
void BM_TypeInLongParagraph(benchmark::State& state) {
    const auto chars = static_cast<std::size_t>(state.range(0));
    engine::Services svc;
    svc.layout = engine::page_layout_service();
    engine::Session s(state.range(1) == 2 ? doc::Document::from_text(bench::varied_words(chars))
                                          : long_paragraph(chars, state.range(1) == 1),
                      std::move(svc));
    s.selection = engine::Selection::caret(doc::Pos::body(0, chars / 2));
    (void)s.layout();
    const Json x{{"text", "x"}};
    std::vector<double> ms;
    unsigned pace = 1;
    for (auto _ : state) {
        if (state.range(2) == 2) {
            // 40 to 240 ms since the last key, the same sequence every run.
            pace = pace * 1103515245u + 12345u;
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(40 + (pace >> 16) % 201));
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(s.run("text.insert", x));
        benchmark::DoNotOptimize(state.range(2) == 0 ? s.layout() : s.view_layout());
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["pages"] = double(s.layout()->pages.size());
    state.counters["ms_p50"] = ms[ms.size() / 2];
    state.counters["ms_p99"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}
BENCHMARK(BM_TypeInLongParagraph)
    ->ArgNames({"chars", "text", "frame"})
    ->Args({100'000, 0, 0})
    ->Args({4'000'000, 0, 0})
    ->Args({4'000'000, 1, 0})
    ->Args({4'000'000, 2, 0})
    ->Args({4'000'000, 0, 1})
    ->Args({4'000'000, 2, 1})
    ->Args({4'000'000, 0, 2})
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

void BM_UndoStepPerCharacter(benchmark::State& state) {
    const auto chars = static_cast<std::size_t>(state.range(0));
    const auto typed = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        const double before = bench::trimmed_resident_mib();
        auto s = std::make_unique<engine::Session>(long_paragraph(chars), engine::Services{});
        const std::string original = s->doc.body[0]->para()->text;
        s->selection = engine::Selection::caret(doc::Pos::body(0, chars / 2));
        const double opened = bench::trimmed_resident_mib();
        const Json none = Json::object();
        double typing_ms = 0, after_ten = 0;
        for (int i = 0; i < typed; ++i) {
            const auto t0 = Clock::now();
            (void)s->run("text.insert", Json{{"text", "x"}});
            (void)s->run("caret.left", none);
            (void)s->run("caret.right", none);
            typing_ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (i == 9) after_ten = bench::trimmed_resident_mib();
        }
        const double after = bench::trimmed_resident_mib();
        const std::size_t steps = s->undo_stack.size();
        const double history_kib = double(engine::history::history_bytes(*s)) / 1024.0;
        const auto t0 = Clock::now();
        while (s->undo()) {}
        const double undo_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const bool back = s->doc.body[0]->para()->text.size() == original.size() + std::size_t(typed) - steps;
        state.counters["opened_mib"] = opened - before;
        state.counters["growth_kib_per_char"] = (after - opened) * 1024.0 / typed;
        state.counters["late_growth_kib_per_char"] = (after - after_ten) * 1024.0 / (typed - 10);
        state.counters["steps_kept"] = double(steps);
        state.counters["history_kib"] = history_kib;
        state.counters["ms_per_char"] = typing_ms / typed;
        state.counters["undo_all_ms"] = undo_ms;
        if (!back) state.SkipWithError("undoing every step did not give back the text");
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoStepPerCharacter)
    ->Args({4'000'000, 100})
    ->Args({4'000'000, 600})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
