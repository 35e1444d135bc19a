// Compare of two documents of about 50 pages (1,000 paragraphs of two lines): a revision that
// changes a word in every seventh paragraph, drops every fiftieth and adds one every hundredth,
// and a revision that shares no paragraph with the original, through Session::run.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

constexpr int kParagraphs = 1000;

std::string line(int i, const char* animal) {
    return "Paragraph " + std::to_string(i) + " of the compared document: the quick brown " + animal +
           " jumps over the lazy dog, and then the dog sleeps in the sun for a while.\n";
}

std::string original() {
    std::string text;
    for (int i = 0; i < kParagraphs; ++i) text += line(i, "fox");
    return text;
}

std::string revised() {
    std::string text;
    for (int i = 0; i < kParagraphs; ++i) {
        if (i % 50 == 49) continue;
        text += line(i, i % 7 == 0 ? "cat" : "fox");
        if (i % 100 == 0) text += "An added paragraph after " + std::to_string(i) + ".\n";
    }
    return text;
}

std::string unrelated() {
    std::string text;
    for (int i = 0; i < kParagraphs; ++i)
        text += "Another text " + std::to_string(i) + " that shares words but no paragraph with the first.\n";
    return text;
}

void compare_with(benchmark::State& state, const std::string& revision) {
    const doc::Document first = doc::Document::from_text(original());
    Session s{first};
    const Json args{{"text", revision}};
    for (auto _ : state) {
        state.PauseTiming();
        s.set_document(first);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.run("review.compare", args));
    }
}

void BM_Compare50PagesEdited(benchmark::State& state) { compare_with(state, revised()); }
BENCHMARK(BM_Compare50PagesEdited)->Unit(benchmark::kMillisecond);

void BM_Compare50PagesUnrelated(benchmark::State& state) { compare_with(state, unrelated()); }
BENCHMARK(BM_Compare50PagesUnrelated)->Unit(benchmark::kMillisecond);

}  // namespace
