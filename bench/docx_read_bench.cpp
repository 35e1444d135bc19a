// The DOCX reader on a large real document (15 sections and 21 tables, the largest of 125,000
// elements) or the one QW_DOCX_BENCH_FILE names: time to read it into a document (the file read
// from disk inside the timing, as a peer's open does), and the process's peak resident memory
// after. Processor time counts every thread of the process, the body's parse ahead among them.
// ReadOnce reads it once in a fresh process, the measure bench/docx_read_compare.sh pairs with a
// peer's fresh process. The phases are timed alone too: opening the package (inflating every part),
// parsing the body a block at a time as the reader does, and parsing the style sheet whole
// (both into the read-only trees the reader walks). It starts as the program does (its heap's
// thresholds, bench/program_start.hpp), so that a fresh process's read is the program's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "docx/common/container.hpp"
#include "docx/read/read.hpp"
#include "program_start.hpp"
#include "xml/view.hpp"

namespace {

std::string path() {
    const char* p = std::getenv("QW_DOCX_BENCH_FILE");
    return p ? p : std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx";
}

// Read as the program reads a file (engine/io): into room for all its stated size.
std::string load() {
    std::string out;
    const int fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

const std::string& bytes() {
    static const std::string b = load();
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

// Page faults the process has taken so far (each a page of memory touched for the first time).
double minor_faults() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_minflt);
}

// The heap's bytes in use (every arena, and the blocks mapped apart).
double heap_in_use_mib() {
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double smallest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void ReadLargeDocument(benchmark::State& state) {
    // One document is held at a time: the one before is dropped, outside the timing, before the
    // next is read.
    std::optional<quirewell::doc::Document> held;
    std::size_t file_size = 0;
    double faults = 0, model_mib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        held.reset();
        const double heap_before = heap_in_use_mib();
        state.ResumeTiming();
        const double faults_before = minor_faults();
        const std::string b = load();
        file_size = b.size();
        auto doc = quirewell::docx::read::read(b);
        faults += minor_faults() - faults_before;
        if (!doc) {
            state.SkipWithError(("read failed: " + doc.error().message()).c_str());
            return;
        }
        held.emplace(std::move(*doc));
        state.PauseTiming();
        model_mib = heap_in_use_mib() - heap_before - static_cast<double>(b.capacity()) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    state.counters["paragraphs"] = held ? static_cast<double>(held->paragraph_count()) : 0.0;
    state.counters["file_kb"] = static_cast<double>(file_size) / 1024.0;
    state.counters["peak_rss_mb"] = peak_rss_mb();
    // What the read document holds of the heap once the read is done, less the file's bytes.
    state.counters["model_mib"] = model_mib;
    // In a fresh process (ReadOnce) nearly every page the read writes is new to it.
    state.counters["page_faults"] = faults / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file_size));
}
BENCHMARK(ReadLargeDocument)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->ComputeStatistics("min", smallest);
BENCHMARK(ReadLargeDocument)
    ->Name("ReadOnce")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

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
        quirewell::xml::ElemStream s(*main);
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

QW_BENCHMARK_MAIN_AS_THE_PROGRAM()
