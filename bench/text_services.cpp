// Text services called per paragraph or per table cell: cluster starts (the shaper), sort
// keys (table and paragraph sorting), cell-number parsing and number labels.
#include <benchmark/benchmark.h>

#include <string>

#include "doc/text/cluster.hpp"
#include "doc/text/collate.hpp"
#include "doc/text/locale_number.hpp"
#include "doc/text/num_format.hpp"

namespace {

using namespace quirewell::doc;

// Whole units are appended until the text holds at least `bytes` bytes, so a multi-byte character
// is never cut and the result may run over: the 38-byte ASCII unit gives 108 copies, 4104 bytes
// for 4096. The unit must not be empty, or the loop never ends.
std::string paragraph(std::string_view unit, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

void BM_ClusterStartsLatin(benchmark::State& state) {
    const std::string text = paragraph("Ünïcödé text, with some accents e\u0301 and punctuation. ", 4096);
    for (auto _ : state) benchmark::DoNotOptimize(cluster::cluster_starts(text));
    // Counts the real length, since the text may be longer than the 4096 asked for.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ClusterStartsLatin);

void BM_ClusterStartsAscii(benchmark::State& state) {
    const std::string text = paragraph("Plain English text, with punctuation. ", 4096);
    for (auto _ : state) benchmark::DoNotOptimize(cluster::cluster_starts(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ClusterStartsAscii);

void BM_ClusterStartsMyanmar(benchmark::State& state) {
    // Each Myanmar code point takes three bytes in UTF-8, so a byte rate here covers about a third
    // as many characters as in ASCII text.
    const std::string text = paragraph("\u1019\u103C\u1014\u103A\u1019\u102C\u1000\u1039\u1000\u1014\u103A ", 4096);
    for (auto _ : state) benchmark::DoNotOptimize(cluster::cluster_starts(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ClusterStartsMyanmar);

void BM_SortKey(benchmark::State& state) {
    const std::string words[] = {"Ångström", "zebra", "Czech chata", "Dzsessz", "Smörgåsbord", "naïve café"};
    const char* tags[] = {"sv", nullptr, "cs", "hu", "sv", "fr"};
    for (auto _ : state) {
        // A null tag has to become nullopt here, because a string_view must not be built from a
        // null pointer. The 6 is the length of both arrays and is repeated in the item count.
        for (int i = 0; i < 6; ++i)
            benchmark::DoNotOptimize(
                collate::sort_key(words[i], tags[i] ? std::optional<std::string_view>(tags[i]) : std::nullopt));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 6);
}
BENCHMARK(BM_SortKey);

void BM_ParseNumber(benchmark::State& state) {
    const std::string_view cells[] = {"1.234,50 €", "USD 1,234.50", "50 %", "-7", "12 345,6"};
    for (auto _ : state) {
        for (auto c : cells) benchmark::DoNotOptimize(locale_number::parse_number(c, "de-DE"));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 5);
}
BENCHMARK(BM_ParseNumber);

void BM_NumFormat(benchmark::State& state) {
    const NumFormat formats[] = {NumFormat::upperRoman, NumFormat::ordinalText, NumFormat::japaneseCounting,
                                 NumFormat::decimal};
    uint32_t n = 0;
    for (auto _ : state) {
        // n advances per format, not per pass. With four formats and 5000 divisible by four,
        // upperRoman gets 1, 5, 9 and so on, while decimal gets 4, 8 and, at n = 5000, 0.
        for (auto f : formats) benchmark::DoNotOptimize(f.format(++n % 5000));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 4);
}
BENCHMARK(BM_NumFormat);

}  // namespace
