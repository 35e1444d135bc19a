// Reading legacy binary documents whole into the document model, next to antiword's text
// extraction of the same files in the same run (run as a process, as a user would), and the
// peak memory of reading a large document whose Data stream is stored in one piece or in
// pieces (each read in a process of its own).
//   build/bench/bench_docbin [--benchmark_filter=...]
// QW_DOCBIN_BENCH_FILE names another document to read.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cfb/cfb.hpp"
#include "docbin/docbin.hpp"
#include "docbin/tests/bytes_builder.hpp"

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

// ---- peak memory ----

std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t off) {
    return b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (std::uint32_t(b[off + 3]) << 24);
}
void set32(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// testPictures.doc with its stream `grown` (the Data or the main stream) grown to `mib` MiB (what
// it held stays where it was), written with 4096-byte sectors; with `pieces` that stream's
// sectors are then stored in the reverse order, so that no sector follows the one before it.
std::vector<std::uint8_t> large_document(std::size_t mib, bool pieces, const std::string& grown) {
    const auto original = bytes_of(bench_file("testPictures.doc"));
    auto file = quirewell::cfb::File::open(original);
    if (!file) return {};
    std::vector<std::vector<std::uint8_t>> held;
    std::vector<std::string> paths;
    for (const auto& e : file->entries())
        if (e.kind == quirewell::cfb::Kind::stream) {
            held.push_back(*file->read(e.path));
            paths.push_back(e.path);
            if (e.path == grown) held.back().resize(mib << 20, 0);
        }
    std::vector<quirewell::cfb::NewStream> streams;
    for (std::size_t k = 0; k < held.size(); ++k) streams.push_back({paths[k], held[k]});
    auto bytes = quirewell::cfb::write(streams, 4);
    if (!bytes || !pieces) return bytes ? *bytes : std::vector<std::uint8_t>();
    std::vector<std::uint8_t>& b = *bytes;
    auto sector = [](std::uint32_t s) { return std::size_t{4096} + std::size_t{4096} * s; };
    auto fat_entry = [&](std::uint32_t s) { return sector(get32(b, 76 + 4 * (s / 1024))) + 4 * (s % 1024); };
    // The grown stream's entry, in the directory's first sector (32 entries).
    const std::size_t dir = sector(get32(b, 48));
    std::size_t entry = 0;
    const std::string want = grown.substr(1);
    for (std::size_t e = 0; e < 32; ++e) {
        const std::size_t at = dir + 128 * e;
        const std::size_t units = (b[at + 64] | (b[at + 65] << 8)) / 2;
        std::string name;
        for (std::size_t u = 0; u + 1 < units && u < 31; ++u) name += static_cast<char>(b[at + 2 * u]);
        if (name == want) entry = at;
    }
    if (entry == 0) return {};
    std::vector<std::uint32_t> chain;
    for (std::uint32_t s = get32(b, entry + 116); s < 0xFFFFFFFA; s = get32(b, fat_entry(s))) chain.push_back(s);
    std::vector<std::uint32_t> slots = chain;
    std::sort(slots.rbegin(), slots.rend());
    const std::vector<std::uint8_t> old = b;
    for (std::size_t k = 0; k < chain.size(); ++k)
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(sector(chain[k])), 4096,
                    b.begin() + static_cast<std::ptrdiff_t>(sector(slots[k])));
    set32(b, entry + 116, slots[0]);
    for (std::size_t k = 0; k < slots.size(); ++k)
        set32(b, fat_entry(slots[k]), k + 1 < slots.size() ? slots[k + 1] : 0xFFFFFFFE);
    return b;
}

// Reads the file in a child process and gives that process's peak resident memory in MiB; with
// `refusal`, a document the reader refuses counts as read.
double child_peak_mib(const std::string& path, bool refusal = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The file read straight into one buffer of its size, as the file layer holds it.
        std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
        std::ifstream(path, std::ios::binary)
            .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        auto d = quirewell::docbin::read_with_password(bytes, std::nullopt);
        _exit(refusal || (d && !d->media.empty()) ? 0 : 1);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Writes `bytes` to a file of its own under `tag`, reads it as `child_peak_mib` does in each
// iteration and gives the last peak; -1 (the benchmark marked failed) when it could not be read.
double file_peak_mib(benchmark::State& state, const std::string& tag, const std::vector<std::uint8_t>& bytes,
                     bool refusal) {
    const auto path =
        std::filesystem::temp_directory_path() / ("qw-docbin-" + tag + "-" + std::to_string(::getpid()) + ".doc");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    double peak = 0;
    for (auto _ : state) peak = child_peak_mib(path.string(), refusal);
    std::filesystem::remove(path);
    if (peak < 0) state.SkipWithError("the document could not be read");
    return peak;
}

void peak_memory(benchmark::State& state, bool pieces, const std::string& grown) {
    const std::size_t mib = 256;
    const auto bytes = large_document(mib, pieces, grown);
    if (bytes.empty()) {
        state.SkipWithError("testPictures.doc is missing");
        return;
    }
    const double peak = file_peak_mib(state, pieces ? "peak-pieces" : "peak-one", bytes, false);
    if (peak < 0) return;
    state.counters["file_mib"] = static_cast<double>(mib);
    state.counters["peak_rss_mib"] = peak;
}

void BM_PeakMemoryDataInOnePiece(benchmark::State& s) { peak_memory(s, false, "/Data"); }
void BM_PeakMemoryDataInPieces(benchmark::State& s) { peak_memory(s, true, "/Data"); }
void BM_PeakMemoryMainStreamInOnePiece(benchmark::State& s) { peak_memory(s, false, "/WordDocument"); }
void BM_PeakMemoryMainStreamInPieces(benchmark::State& s) { peak_memory(s, true, "/WordDocument"); }

BENCHMARK(BM_PeakMemoryDataInOnePiece)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryDataInPieces)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryMainStreamInOnePiece)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryMainStreamInPieces)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- memory the read document holds ----

// The heap the document read from `name` holds once the reader has returned (the bytes in use
// with it less those in use before the read), and the time of the read.
void held_memory(benchmark::State& state, const char* name) {
    const auto bytes = bytes_of(bench_file(name));
    if (bytes.empty()) {
        state.SkipWithError("the document is missing");
        return;
    }
    double held = 0;
    for (auto _ : state) {
        const auto before = mallinfo2();
        auto d = quirewell::docbin::read_with_password(bytes, std::nullopt);
        const auto after = mallinfo2();
        if (!d) {
            state.SkipWithError(d.error().message().c_str());
            return;
        }
        held = static_cast<double>((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd));
    }
    state.counters["held_kib"] = held / 1024.0;
}

// Each document's held memory, as BM_Held followed by what the document stands for.
const bool kHeldRegistered = [] {
    static constexpr std::pair<const char*, const char*> kDocs[] = {{"Pictures", "testPictures.doc"},
                                                                    {"LongText", "MarkAuthorsTable.doc"},
                                                                    {"Tables", "Bug33519.doc"},
                                                                    {"Fields", "test_2006ml.doc"}};
    for (const auto& [label, file] : kDocs)
        benchmark::RegisterBenchmark((std::string("BM_Held") + label).c_str(), [name = file](benchmark::State& s) {
            held_memory(s, name);
        })->Unit(benchmark::kMicrosecond);
    return true;
}();

// A main text of `marks` empty paragraphs (one 8-bit paragraph mark each), read in a child
// process: its peak resident memory (past a million paragraphs the reading budget stops the read
// and refuses the document).
void paragraph_marks(benchmark::State& state) {
    const std::uint32_t marks = static_cast<std::uint32_t>(state.range(0));
    qw_docbin_test::Le main = qw_docbin_test::fib_header(0x00C1, 0x5D, marks);
    const std::uint32_t at = static_cast<std::uint32_t>(main.size());
    main.b.resize(main.b.size() + marks, '\r');
    qw_docbin_test::Le table;
    table.u8(2).u32(4 * 2 + 8).u32(0).u32(marks).u16(0).u32(0x40000000 | (2 * at)).u16(0);
    main.put32(qw_docbin_test::fc_lcb_at(67), static_cast<std::uint32_t>(table.size()));
    const auto bytes = qw_docbin_test::compound({{"WordDocument", main.b}, {"1Table", table.b}});
    const double peak = file_peak_mib(state, "marks-" + std::to_string(marks), bytes, true);
    if (peak < 0) return;
    state.counters["marks"] = static_cast<double>(marks);
    state.counters["peak_rss_mib"] = peak;
}

BENCHMARK(paragraph_marks)
    ->Name("BM_PeakMemoryParagraphMarks")
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
