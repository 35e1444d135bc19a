// The package layer on a generated package of about 20 MB with many parts: opening (inflating
// every entry), zipping the parts again, the two together, and parsing one large XML part.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include <fmt/core.h>

#include "docx/common/container.hpp"

using namespace quirewell::docx;

namespace {

// A paragraph-heavy story part of roughly `bytes` bytes.
std::string story_part(std::mt19937& rng, std::size_t bytes) {
    static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "quire", "well", "page", "margin", "text"};
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    // The size is tested before each paragraph, so the result passes `bytes` by up to one
    // paragraph, plus the closing tags.
    while (out.size() < bytes) {
        out += "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">";
        // The modulus must equal the number of entries in `words`. Each word brings a trailing
        // space, which xml:space="preserve" keeps significant.
        for (int i = 0; i < 12; ++i) out += std::string(words[rng() % 10]) + " ";
        out += "</w:t></w:r></w:p>";
    }
    return out + "</w:body></w:document>";
}

const PartList& parts() {
    static const PartList list = [] {
        // A fixed seed yields the same parts on every run, so timings from different runs compare
        // like with like. The one generator runs on through all the parts, so their contents
        // differ.
        std::mt19937 rng(42);
        PartList p;
        p.emplace_back("[Content_Types].xml",
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
        // 1,900 parts of 24 KiB come to about 45 MiB of repetitive text that deflates well.
        for (int i = 0; i < 1900; ++i) p.emplace_back(fmt::format("word/part{}.xml", i), story_part(rng, 24 * 1024));
        for (int i = 0; i < 500; ++i) {
            std::string bytes(32 * 1024, '\0');
            // Random bytes hardly compress, much like real image data, so these 500 entries of 32
            // KiB add nearly their full 16 MiB to the package.
            for (char& c : bytes) c = static_cast<char>(rng());
            p.emplace_back(fmt::format("word/media/image{}.png", i), std::move(bytes));
        }
        return p;
    }();
    return list;
}

const std::string& package_bytes() {
    // Zipped once from parts(), then reused as the input of both opening benchmarks.
    static const std::string bytes = *zip_entries(parts());
    return bytes;
}

void BM_OpenPackage(benchmark::State& state) {
    const std::string& bytes = package_bytes();
    for (auto _ : state) {
        auto p = Package::open(bytes);
        benchmark::DoNotOptimize(p);
    }
    // The rate counts zipped bytes here, while BM_ZipEntries counts unzipped ones, so their MB/s
    // figures can't be set side by side; compare the times.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["package_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["parts"] = static_cast<double>(parts().size());
}
BENCHMARK(BM_OpenPackage)->Unit(benchmark::kMillisecond);

void BM_ZipEntries(benchmark::State& state) {
    const PartList& list = parts();
    std::size_t total = 0;
    // Sums the contents only; entry names are left out.
    for (const auto& [n, d] : list) total += d.size();
    for (auto _ : state) {
        auto z = zip_entries(list);
        benchmark::DoNotOptimize(z);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_ZipEntries)->Unit(benchmark::kMillisecond);

void BM_OpenAndRewrite(benchmark::State& state) {
    const std::string& bytes = package_bytes();
    for (auto _ : state) {
        auto p = Package::open(bytes);
        // Copies every part into the list form zip_entries takes, and that copy is timed along
        // with the open and the zip.
        PartList list(p->parts.begin(), p->parts.end());
        auto z = zip_entries(list);
        benchmark::DoNotOptimize(z);
    }
    // Counts the input package once, although each iteration both reads and writes a package.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_OpenAndRewrite)->Unit(benchmark::kMillisecond);

void BM_ParseLargePart(benchmark::State& state) {
    std::mt19937 rng(7);
    // Built before the loop, with its own generator, so only the parse of this 8 MiB string and
    // the release of its result are timed.
    std::string xml = story_part(rng, 8 * 1024 * 1024);
    for (auto _ : state) {
        auto el = parse_ns(xml);
        benchmark::DoNotOptimize(el);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ParseLargePart)->Unit(benchmark::kMillisecond);

}  // namespace
