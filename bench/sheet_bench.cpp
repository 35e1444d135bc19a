// Reading recipient workbooks: a worksheet of 10,000 rows of shared strings, numbers and dates,
// and a hostile one whose single cell is made of two million character references.
#include <benchmark/benchmark.h>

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
    for (auto _ : state) benchmark::DoNotOptimize(formats::sheet::read_rows(bytes, formats::sheet::SheetIndex{0}));
}
BENCHMARK(BM_XlsxTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_XlsxCellOfCharacterReferences(benchmark::State& state) {
    std::string cell = "<row><c t=\"inlineStr\"><is><t>" + std::string(32'767, 'a');
    for (int i = 0; i < 2'000'000; ++i) cell += "&amp;";
    const std::string bytes = workbook_with(cell + "</t></is></c></row>", {});
    for (auto _ : state) benchmark::DoNotOptimize(formats::sheet::read_rows(bytes, formats::sheet::SheetIndex{0}));
}
BENCHMARK(BM_XlsxCellOfCharacterReferences)->Unit(benchmark::kMillisecond);

}  // namespace
