// The DOCX reader on a large real document (15 sections and 21 tables, the largest of 125,000
// elements): time to read it into a document, and the process's peak resident
// memory after. The phases are timed alone too: opening the package (inflating every part),
// parsing the body a block at a time as the reader does, and parsing the style sheet whole
// (both into the read-only trees the reader walks).
// bench/docx_read_compare.sh runs this beside python-docx opening the same file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "docx/common/container.hpp"
#include "docx/read/read.hpp"
#include "xml/view.hpp"

namespace {

std::string path() {
    const char* p = std::getenv("QW_DOCX_BENCH_FILE");
    return p ? p : std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx";
}

const std::string& bytes() {
    static const std::string b = [] {
        std::ifstream in(path(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return b;
}

const quirewell::zip::Package* package() {
    static const auto p = quirewell::zip::Package::open(bytes());
    return p ? &*p : nullptr;
}

double peak_rss_mb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

double smallest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void ReadLargeDocument(benchmark::State& state) {
    const std::string& b = bytes();
    if (b.empty()) {
        state.SkipWithError("document not found");
        return;
    }
    // The paragraphs are counted once, outside the timing; one document is held at a time.
    for (auto _ : state) {
        auto doc = quirewell::docx::read::read(b);
        if (!doc) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(doc);
    }
    auto doc = quirewell::docx::read::read(b);
    state.counters["paragraphs"] = doc ? static_cast<double>(doc->paragraph_count()) : 0.0;
    state.counters["file_kb"] = static_cast<double>(b.size()) / 1024.0;
    state.counters["peak_rss_mb"] = peak_rss_mb();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}
BENCHMARK(ReadLargeDocument)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", smallest);

void OpenPackage(benchmark::State& state) {
    for (auto _ : state) {
        auto p = quirewell::zip::Package::open(bytes());
        if (!p) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(OpenPackage)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", smallest);

// The body's blocks parsed one at a time and dropped, as the reader takes them.
void ParseBody(benchmark::State& state) {
    const auto* p = package();
    const std::string* main = p ? p->get("word/document.xml") : nullptr;
    if (!main) {
        state.SkipWithError("no main part");
        return;
    }
    std::size_t blocks = 0;
    for (auto _ : state) {
        quirewell::xml::ElemStream s(*main, {}, "a:ext");
        if (!s.start()) return state.SkipWithError("parse failed");
        s.enter();
        const auto mark = s.mark();
        blocks = 0;
        while (true) {
            auto c = s.start();
            if (!c) return state.SkipWithError("parse failed");
            if (!*c) break;
            if ((*c)->name == "w:body") {
                s.enter();
                continue;
            }
            auto block = s.finish();
            if (!block) return state.SkipWithError("parse failed");
            s.release(mark);
            ++blocks;
        }
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(ParseBody)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", smallest);

void ParseStyles(benchmark::State& state) {
    const auto* p = package();
    const std::string* styles = p ? p->get("word/styles.xml") : nullptr;
    if (!styles) {
        state.SkipWithError("no style part");
        return;
    }
    for (auto _ : state) {
        auto el = quirewell::xml::Tree::parse(*styles);
        if (!el) return state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(el);
    }
}
BENCHMARK(ParseStyles)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", smallest);

}  // namespace
