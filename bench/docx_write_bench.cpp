// The DOCX writer on a large real document (the report the reader benchmark reads): time to
// turn the document into package entries, and to zip them into the package bytes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "doc/model/document.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"

namespace {

// The static is filled once, on the first call, so both benchmarks share one parsed document and
// reading it stays outside their timed loops. QW_DOCX_BENCH_FILE, when set, replaces the default
// path. The pointer stays good for the rest of the run, and is null if the read gave no document,
// which callers turn into a skipped benchmark.
const quirewell::doc::Document* document() {
    static const auto doc = [] {
        const char* p = std::getenv("QW_DOCX_BENCH_FILE");
        std::ifstream in(p ? std::string(p) : std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx", std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return quirewell::docx::read::read(b);
    }();
    return doc ? &*doc : nullptr;
}

void WriteParts(benchmark::State& state) {
    const auto* d = document();
    if (!d) {
        state.SkipWithError("document not read");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto entries = quirewell::docx::write::write_parts(*d, quirewell::docx::Flavor::Document);
        // Reset on each pass, so parts_kb is the total of one write and not a sum over the
        // iterations.
        bytes = 0;
        for (const auto& [name, data] : *entries) bytes += data.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["paragraphs"] = static_cast<double>(d->paragraph_count());
    state.counters["parts_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(WriteParts)->Unit(benchmark::kMillisecond);

void WritePackage(benchmark::State& state) {
    const auto* d = document();
    if (!d) {
        state.SkipWithError("document not read");
        return;
    }
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = quirewell::docx::write::write_as(*d, quirewell::docx::Flavor::Document);
        // A write that yields nothing counts as 0 bytes; package_kb shows the result of the last
        // pass.
        size = bytes ? bytes->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["package_kb"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(WritePackage)->Unit(benchmark::kMillisecond);

}  // namespace
