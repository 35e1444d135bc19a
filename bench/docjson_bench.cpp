// The document's JSON form on a large real document (bug65649.docx, a Japanese report of 15
// sections, 21 tables and footnotes): writing and reading the native JSON text and the
// recovery snapshot, with nlohmann-json parsing the same text into its DOM in the same run as
// the comparison; and that DOM written as one line the way control replies go out, beside the
// library's own compact dump. Bytes processed give MB/s; peak_rss_mb is the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <spanstream>
#include <string>

#include <nlohmann/json.hpp>

#include "docjson/docjson.hpp"
#include "docjson/limited.hpp"
#include "docjson/snapshot.hpp"
#include "docjson/value_text.hpp"
#include "docx/read/read.hpp"

namespace quirewell::docjson::detail {
// The compact snapshot written into memory (docjson/write.cpp).
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc);
}  // namespace quirewell::docjson::detail

namespace {

using namespace quirewell;

// The static is filled on the first call and shared from then on, so the file is read once however
// many benchmarks run. When the read fails, a default-constructed Document takes its place and the
// benchmarks run on that instead.
const doc::Document& document() {
    static const doc::Document d = [] {
        const char* p = std::getenv("QW_DOCX_BENCH_FILE");
        std::ifstream in(p ? p : std::string(QW_BENCH_TESTDATA) + "/docx/bug65649.docx", std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto doc = docx::read::read(b);
        return doc ? std::move(*doc) : doc::Document();
    }();
    return d;
}

// Built from document() on first use. It serves both as input for the native readers and as the
// byte count for WriteNative; a failed write leaves it an empty string.
const std::string& native_text() {
    static const std::string t = docjson::write_native(document()).value_or(std::string());
    return t;
}

const std::string& snapshot() {
    // The version, info and generation match those WriteSnapshot passes, since that benchmark
    // reports this text's size as its own output. Change both places together.
    static const std::string t =
        docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1,
                                       {"0123456789abcdef0123456789abcdef", "bench", "now"}, 1, document())
            .value_or(std::string());
    return t;
}

// Takes the size of one iteration's text, not a running total, and multiplies it by the iteration
// count: 2,048 bytes over 10 iterations reports text_kb 2 and 20,480 bytes processed.
void finish(benchmark::State& state, std::size_t bytes) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["text_kb"] = static_cast<double>(bytes) / 1024.0;
    // Linux gives ru_maxrss in KiB, so one division yields MiB. It is a high-water mark for the
    // whole process, so a benchmark that runs later also shows the peaks of those before it.
    state.counters["peak_rss_mb"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void WriteNative(benchmark::State& state) {
    // Fetched before the loop so that reading the DOCX file, if this is the first use, stays out
    // of the timing.
    const auto& d = document();
    for (auto _ : state) {
        auto t = docjson::write_native(d);
        benchmark::DoNotOptimize(t);
    }
    // The text may be built here for the first time, after timing has ended. It is built before
    // finish() samples memory, so it can count in the peak.
    finish(state, native_text().size());
}
BENCHMARK(WriteNative)->Unit(benchmark::kMillisecond);

void ReadNative(benchmark::State& state) {
    const auto& t = native_text();
    for (auto _ : state) {
        auto d = docjson::document_from_json(t);
        if (!d) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(d);
    }
    finish(state, t.size());
}
BENCHMARK(ReadNative)->Unit(benchmark::kMillisecond);

// Parses the very string ReadNative reads, so the two rates share a byte count. Freeing each
// result at the end of an iteration falls inside the timing in both.
void NlohmannParseNative(benchmark::State& state) {
    const auto& t = native_text();
    for (auto _ : state) {
        auto j = nlohmann::json::parse(t);
        benchmark::DoNotOptimize(j);
    }
    finish(state, t.size());
}
BENCHMARK(NlohmannParseNative)->Unit(benchmark::kMillisecond);

void WriteSnapshot(benchmark::State& state) {
    const auto& d = document();
    for (auto _ : state) {
        // A new output is opened in each iteration, so the open is part of the time. /dev/null
        // discards the bytes, which keeps disk speed out of the figure.
        docjson::Limited out(::open("/dev/null", O_WRONLY | O_CLOEXEC), docjson::kMaxSnapshotBytes);
        auto r = docjson::write_snapshot(out, 1, {"0123456789abcdef0123456789abcdef", "bench", "now"}, 1, d);
        // The flush is tried only when the write succeeded, and its result is checked too, so an
        // error that shows up only on flushing still fails the run.
        if (!r || !out.flush()) state.SkipWithError("write failed");
    }
    // Nothing can be measured from /dev/null, so the size comes from the in-memory copy.
    finish(state, snapshot().size());
}
BENCHMARK(WriteSnapshot)->Unit(benchmark::kMillisecond);

void ReadSnapshot(benchmark::State& state) {
    const auto& t = snapshot();
    for (auto _ : state) {
        // The reader takes ownership of a stream buffer, so each iteration makes a new one over
        // the same static string, without copying the text. The const_cast is needed because
        // spanbuf takes a span of mutable char; opening it with ios_base::in alone gives it no put
        // area, so the shared text is not written through it.
        auto s = docjson::snapshot_from_json(
            std::make_unique<std::spanbuf>(std::span<char>(const_cast<char*>(t.data()), t.size()), std::ios_base::in));
        if (!s) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(s);
    }
    finish(state, t.size());
}
BENCHMARK(ReadSnapshot)->Unit(benchmark::kMillisecond);

void NlohmannParseSnapshot(benchmark::State& state) {
    const auto& t = snapshot();
    for (auto _ : state) {
        auto j = nlohmann::json::parse(t);
        benchmark::DoNotOptimize(j);
    }
    finish(state, t.size());
}
BENCHMARK(NlohmannParseSnapshot)->Unit(benchmark::kMillisecond);

// Parsed once from native_text() and shared, so ValueText and NlohmannDump write the same DOM and
// parsing stays out of both timings.
const nlohmann::json& native_value() {
    static const nlohmann::json v = nlohmann::json::parse(native_text());
    return v;
}

void ValueText(benchmark::State& state) {
    const auto& v = native_value();
    std::size_t n = 0;
    for (auto _ : state) {
        auto t = docjson::value_text(v);
        // Assigned rather than added up, because finish() does the multiplying by iterations.
        n = t.size();
        benchmark::DoNotOptimize(t);
    }
    finish(state, n);
}
BENCHMARK(ValueText)->Unit(benchmark::kMillisecond);

void NlohmannDump(benchmark::State& state) {
    const auto& v = native_value();
    std::size_t n = 0;
    for (auto _ : state) {
        // Indent -1 puts everything on one line. With ensure_ascii false, Japanese text stays as
        // UTF-8, three bytes for a typical character where an escape would take six. The replace
        // handler turns invalid UTF-8 into U+FFFD where the default would throw.
        auto t = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        n = t.size();
        benchmark::DoNotOptimize(t);
    }
    finish(state, n);
}
BENCHMARK(NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace
