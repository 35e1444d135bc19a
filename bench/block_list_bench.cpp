// What the shared chunks of a block list save over one handle per block when a document is
// copied for every undo step: the generated 5,000-page document (100,000 paragraphs), 500 undo
// steps (the most the history keeps), each the copy of the body and a write to one block, with
// the body held as the chunked list and as a plain vector of shared handles. Counted: heap bytes
// in use after the steps beyond those before (mallinfo2) and the time of the steps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "five_hundred_pages.hpp"

namespace {

using namespace quirewell;
constexpr std::size_t kSteps = 500;

std::size_t heap_in_use() { return mallinfo2().uordblks; }

template <class Body>
void steps(const char* name, Body body, std::size_t doc_bytes) {
    const std::size_t before = heap_in_use();
    const auto start = std::chrono::steady_clock::now();
    std::vector<Body> history;
    history.reserve(kSteps);
    const std::size_t n = body.size();
    for (std::size_t i = 0; i < kSteps; ++i) {
        history.push_back(body);
        auto& b = body[(i * 197) % n];  // write access: the edited block's holder becomes this body's own
        b = doc::SharedBlock(b);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::size_t added = heap_in_use() - before;
    std::printf(
        "%-22s %8.2f ms for %zu steps (%.3f ms a step), %8.1f MiB held by the history "
        "(%.1f %% of the document's %.1f MiB)\n",
        name, ms, kSteps, ms / double(kSteps), double(added) / (1 << 20), 100.0 * double(added) / double(doc_bytes),
        double(doc_bytes) / (1 << 20));
}

void history(benchmark::State& state) {
    const std::size_t empty = heap_in_use();
    doc::Document d = bench::five_thousand_pages();
    const std::size_t doc_bytes = heap_in_use() - empty;
    std::printf("document: %zu blocks, %.1f MiB\n", d.body.size(), double(doc_bytes) / (1 << 20));
    steps("chunked list", d.body, doc_bytes);
    steps("one handle per block", std::vector<doc::SharedBlock>(d.body.begin(), d.body.end()), doc_bytes);
    for (auto _ : state) {}
}
BENCHMARK(history)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
