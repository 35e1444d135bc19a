// Reading recipient workbooks: a worksheet of 10,000 rows of shared strings, numbers and dates,
// a hostile one whose single cell is made of two million character references, and a small
// workbook whose archive directory lists two million empty entries more.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "formats/sheet/sheet.hpp"
#include "zip/package.hpp"

namespace {

using namespace quirewell;

std::string workbook_with(const std::string& rows, const std::string& strings) {
    const std::string rels =
        R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
    zip::PartList parts{
        {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/sharedStrings.xml", "<sst>" + strings + "</sst>"},
        {"xl/styles.xml", R"(<styleSheet><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}};
    return *zip::zip_entries(parts);
}

void BM_XlsxTenThousandRows(benchmark::State& state) {
    std::string strings, rows;
    for (int i = 0; i < 10'000; ++i) {
        strings += "<si><t>Name " + std::to_string(i) + "</t></si>";
        rows += "<row r=\"" + std::to_string(i + 1) + "\"><c t=\"s\"><v>" + std::to_string(i) + "</v></c><c><v>" +
                std::to_string(i * 1.25) + "</v></c><c s=\"1\"><v>" + std::to_string(40'000 + i) + "</v></c></row>";
    }
    const std::string bytes = workbook_with(rows, strings);
    for (auto _ : state) benchmark::DoNotOptimize(formats::sheet::read_rows(bytes, formats::sheet::Index{0}));
}
BENCHMARK(BM_XlsxTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_XlsxCellOfCharacterReferences(benchmark::State& state) {
    std::string cell = "<row><c t=\"inlineStr\"><is><t>" + std::string(32'767, 'a');
    for (int i = 0; i < 2'000'000; ++i) cell += "&amp;";
    const std::string bytes = workbook_with(cell + "</t></is></c></row>", {});
    for (auto _ : state) benchmark::DoNotOptimize(formats::sheet::read_rows(bytes, formats::sheet::Index{0}));
}
BENCHMARK(BM_XlsxCellOfCharacterReferences)->Unit(benchmark::kMillisecond);

// The archive with `extra` empty entries listed after its own in the central directory (which
// then takes the ZIP64 end records); they all point at the first local header.
std::string with_extra_entries(const std::string& zip, std::size_t extra) {
    auto u16 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(zip[at])) | std::uint32_t(std::uint8_t(zip[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t eocd = zip.size() - 22;
    const std::size_t cd_size = u32(eocd + 12), cd_offset = u32(eocd + 16), own = u16(eocd + 10);
    std::string out = zip.substr(0, cd_offset + cd_size);
    auto put = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    for (std::size_t n = 0; n < extra; ++n) {
        const std::string name = "e/" + std::to_string(n);
        put(0x02014b50, 4), put(20, 2), put(20, 2), put(0, 2), put(0, 2), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
        put(name.size(), 2), put(0, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 4), put(0, 4);
        out += name;
    }
    const std::uint64_t total = own + extra, directory = out.size() - cd_offset, record = out.size();
    put(0x06064b50, 4), put(44, 8), put(45, 2), put(45, 2), put(0, 4), put(0, 4), put(total, 8), put(total, 8);
    put(directory, 8), put(cd_offset, 8);
    put(0x07064b50, 4), put(0, 4), put(record, 8), put(1, 4);
    put(0x06054b50, 4), put(0, 2), put(0, 2), put(0xFFFF, 2), put(0xFFFF, 2), put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4);
    put(0, 2);
    return out;
}

// About 110 MB of directory: the reader's memory and time grow in proportion to the file (measured
// 1.7 s and 387 MB peak, with the bench's own copies of the file, keeping every entry; capping the
// kept entries at 100,000 saved no time).
void BM_XlsxTwoMillionEntries(benchmark::State& state) {
    std::string rows;
    for (int i = 0; i < 100; ++i) rows += "<row><c><v>" + std::to_string(i) + "</v></c></row>";
    const std::string bytes = with_extra_entries(workbook_with(rows, {}), 2'000'000);
    for (auto _ : state) {
        auto got = formats::sheet::read_rows(bytes, formats::sheet::Index{0});
        if (!got) state.SkipWithError(got.error().c_str());
        benchmark::DoNotOptimize(got);
    }
    state.counters["file_mb"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_XlsxTwoMillionEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
