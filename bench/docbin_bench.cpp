// Reading legacy binary documents whole into the document model, next to antiword's text
// extraction of the same files in the same run (run as a process, as a user would).
//   build/bench/bench_docbin [--benchmark_filter=...]
// QW_DOCBIN_BENCH_FILE names another document to read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docbin/docbin.hpp"

namespace {

std::string bench_file(const char* name) {
    if (const char* f = std::getenv("QW_DOCBIN_BENCH_FILE")) return f;
    return std::string(QW_BENCH_SHARED) + "/corpus/doc/" + name;
}

std::vector<std::uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string t = s.str();
    return {t.begin(), t.end()};
}

void read_doc(benchmark::State& state, const char* name) {
    const auto bytes = bytes_of(bench_file(name));
    if (bytes.empty()) {
        state.SkipWithError("the document is missing");
        return;
    }
    for (auto _ : state) {
        auto d = quirewell::docbin::read_with_password(bytes, std::nullopt);
        if (!d) {
            state.SkipWithError(d.error().message().c_str());
            return;
        }
        benchmark::DoNotOptimize(d->paragraph_count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void antiword(benchmark::State& state, const char* name) {
    if (std::system("command -v antiword >/dev/null 2>&1") != 0) {
        state.SkipWithError("antiword is not installed");
        return;
    }
    const std::string cmd = "antiword -w 0 '" + bench_file(name) + "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("antiword failed");
}

void BM_ReadPictures(benchmark::State& s) { read_doc(s, "testPictures.doc"); }
void BM_AntiwordPictures(benchmark::State& s) { antiword(s, "testPictures.doc"); }
void BM_ReadLongText(benchmark::State& s) { read_doc(s, "MarkAuthorsTable.doc"); }
void BM_AntiwordLongText(benchmark::State& s) { antiword(s, "MarkAuthorsTable.doc"); }
void BM_ReadTables(benchmark::State& s) { read_doc(s, "Bug33519.doc"); }
void BM_AntiwordTables(benchmark::State& s) { antiword(s, "Bug33519.doc"); }

BENCHMARK(BM_ReadPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AntiwordPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLongText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AntiwordLongText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AntiwordTables)->Unit(benchmark::kMillisecond);

}  // namespace
