// The file layer and the recovery store: opening and saving bug65649.docx through io (signature
// sniffing, reading, the durable replace with its two flushes), and one recovery snapshot of a
// 500-page document written, read back, compared and renamed on the recovery worker's side. The
// open is measured through io and through the file.open command, which also stamps the file.
// peak_rss_mb is the process's peak resident memory after the runs. For comparison, python-docx
// opening and saving the same file: /usr/bin/python3 -m timeit -s 'import docx'
// 'docx.Document("testdata/docx/bug65649.docx").save("/tmp/x.docx")'.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "docjson/snapshot.hpp"
#include "engine/io/io.hpp"
#include "engine/io/save.hpp"
#include "engine/recovery/store.hpp"
#include "engine/session.hpp"

using namespace quirewell;
namespace fs = std::filesystem;

namespace {

const fs::path kSample = fs::path(QW_BENCH_TESTDATA) / "docx" / "bug65649.docx";

void peak(benchmark::State& state) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mb"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

fs::path scratch() {
    std::string t = (fs::temp_directory_path() / "qw_bench_files_XXXXXX").string();
    return ::mkdtemp(t.data());
}

void BM_OpenDocx(benchmark::State& state) {
    for (auto _ : state) {
        auto d = engine::io::open_path(kSample);
        if (!d) state.SkipWithError(d.error().message().c_str());
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(kSample)));
    peak(state);
}
BENCHMARK(BM_OpenDocx)->Unit(benchmark::kMillisecond);

// The same file opened as the window's File > Open does it (the command, with the file's stamp
// and the hash of its bytes that a later save compares), for the cost beside io alone.
void BM_OpenDocxCommand(benchmark::State& state) {
    engine::Session s{doc::Document::from_text("x")};
    const nlohmann::json args{{"path", kSample.string()}};
    for (auto _ : state) {
        auto r = s.run("file.open", args);
        if (!r) state.SkipWithError(r.error().message().c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(kSample)));
    peak(state);
}
BENCHMARK(BM_OpenDocxCommand)->Unit(benchmark::kMillisecond);

void BM_SaveDocx(benchmark::State& state) {
    auto d = engine::io::open_path(kSample);
    if (!d) {
        state.SkipWithError(d.error().message().c_str());
        return;
    }
    fs::path dir = scratch();
    for (auto _ : state) {
        auto w = engine::io::save_path_with(dir / "out.docx", *d, std::nullopt, {});
        if (!w) state.SkipWithError(w.error().message().c_str());
    }
    peak(state);
    fs::remove_all(dir);
}
BENCHMARK(BM_SaveDocx)->Unit(benchmark::kMillisecond);

// About 500 pages of text: 12,000 paragraphs of a line each.
doc::Document long_document() {
    std::string text;
    for (int i = 0; i < 12000; ++i)
        text += "Paragraph " + std::to_string(i) + " of the long report, with enough words to fill a line.\n";
    return doc::Document::from_text(text);
}

void BM_RecoverySnapshot500Pages(benchmark::State& state) {
    fs::path dir = scratch();
    engine::recovery::desktop::Store store(dir);
    docjson::Snapshot s;
    s.version = 1;
    s.info = {"0123456789abcdef0123456789abcdef", "Long report", "2026-01-01T00:00:00Z"};
    s.document = long_document();
    for (auto _ : state) {
        auto w = store.write_snapshot(s);
        if (!w) state.SkipWithError(w.error().message().c_str());
    }
    peak(state);
    fs::remove_all(dir);
}
BENCHMARK(BM_RecoverySnapshot500Pages)->Unit(benchmark::kMillisecond);

// What the interface thread pays to hand a snapshot to the worker: a copy of the document,
// whose blocks are shared.
void BM_RecoveryHandOver500Pages(benchmark::State& state) {
    doc::Document d = long_document();
    for (auto _ : state) {
        doc::Document copy = d;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_RecoveryHandOver500Pages)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
