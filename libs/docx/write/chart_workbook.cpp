#include "docx/write/chart_workbook.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "base/log.hpp"
#include "charts/chart/record.hpp"
#include "docx/common/names.hpp"
#include "xml/write.hpp"
#include "zip/package.hpp"

namespace quirewell::docx::write {

namespace {

namespace chart_xml = charts::chart_spec;
using xml::W;

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

std::string declared(W& w) { return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + w.take(); }

std::optional<double> number(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

void text_cell(W& w, const std::string& ref, const std::string& text) {
    w.open("c", {{"r", ref}, {"t", "inlineStr"}});
    w.open("is");
    w.leaf("t", {{"xml:space", "preserve"}}, text);
    w.close("is");
    w.close("c");
}

void number_cell(W& w, const std::string& ref, double v) {
    w.open("c", {{"r", ref}});
    w.leaf("v", {}, chart_xml::number_text(v));
    w.close("c");
}

std::string sheet_xml(const doc::chart::ChartSpec& chart) {
    const std::size_t rows = chart.categories.size() + 1, columns = chart.series.size() + 1;
    // A scatter chart's x values are numbers when every category that is not empty is one (as
    // its chart part writes them).
    bool numeric_x = chart.type == doc::chart::ChartType::scatter;
    for (const auto& c : chart.categories) numeric_x = numeric_x && (c.empty() || number(c));
    W w(4096);
    w.open("worksheet", {{"xmlns", kMain}});
    w.empty("dimension", {{"ref", "A1:" + chart_xml::column_name(columns - 1) + std::to_string(rows)}});
    w.open("sheetData");
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string row = std::to_string(r + 1);
        w.open("row", {{"r", row}});
        if (r > 0 && !chart.categories[r - 1].empty()) {
            const std::string& c = chart.categories[r - 1];
            if (numeric_x)
                number_cell(w, "A" + row, *number(c));
            else
                text_cell(w, "A" + row, c);
        }
        for (std::size_t s = 0; s < chart.series.size(); ++s) {
            const std::string ref = chart_xml::column_name(s + 1) + row;
            const auto& series = chart.series[s];
            if (r == 0) {
                if (!series.name.empty()) text_cell(w, ref, series.name);
            } else if (r - 1 < series.values.size() && series.values[r - 1] && std::isfinite(*series.values[r - 1])) {
                number_cell(w, ref, *series.values[r - 1]);
            }
        }
        w.close("row");
    }
    w.close("sheetData");
    w.close("worksheet");
    return declared(w);
}

std::string rels_xml(std::initializer_list<std::pair<std::string_view, std::string_view>> rels) {
    W w;
    w.open("Relationships", {{"xmlns", names::ns_package_rels}});
    std::size_t n = 0;
    for (const auto& [type, target] : rels)
        w.empty("Relationship", {{"Id", "rId" + std::to_string(++n)}, {"Type", type}, {"Target", target}});
    w.close("Relationships");
    return declared(w);
}

}  // namespace

std::string chart_workbook(const doc::chart::ChartSpec& chart) {
    if (!chart_xml::writes_workbook(chart)) return {};
    W types;
    types.open("Types", {{"xmlns", names::ns_content_types}});
    types.empty("Default", {{"Extension", "rels"}, {"ContentType", names::ct_relationships}});
    types.empty("Default", {{"Extension", "xml"}, {"ContentType", names::ct_xml}});
    types.empty("Override",
                {{"PartName", "/xl/workbook.xml"},
                 {"ContentType", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"}});
    types.empty("Override",
                {{"PartName", "/xl/worksheets/sheet1.xml"},
                 {"ContentType", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"}});
    types.empty("Override",
                {{"PartName", "/xl/styles.xml"},
                 {"ContentType", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"}});
    types.close("Types");

    W book;
    book.open("workbook", {{"xmlns", kMain}, {"xmlns:r", xml::names::ns_r}});
    book.open("sheets");
    book.empty("sheet", {{"name", chart_xml::kSheetName}, {"sheetId", "1"}, {"r:id", "rId1"}});
    book.close("sheets");
    book.close("workbook");

    // The least a style sheet holds: one font, the two fills every workbook has, one border
    // and one cell format.
    W styles;
    styles.open("styleSheet", {{"xmlns", kMain}});
    styles.open("fonts", {{"count", "1"}}).open("font");
    styles.empty("sz", {{"val", "11"}}).empty("name", {{"val", "Calibri"}});
    styles.close("font").close("fonts");
    styles.open("fills", {{"count", "2"}});
    styles.open("fill").empty("patternFill", {{"patternType", "none"}}).close("fill");
    styles.open("fill").empty("patternFill", {{"patternType", "gray125"}}).close("fill");
    styles.close("fills");
    styles.open("borders", {{"count", "1"}}).open("border");
    styles.empty("left").empty("right").empty("top").empty("bottom").empty("diagonal");
    styles.close("border").close("borders");
    styles.open("cellStyleXfs", {{"count", "1"}});
    styles.empty("xf", {{"numFmtId", "0"}, {"fontId", "0"}, {"fillId", "0"}, {"borderId", "0"}});
    styles.close("cellStyleXfs");
    styles.open("cellXfs", {{"count", "1"}});
    styles.empty("xf", {{"numFmtId", "0"}, {"fontId", "0"}, {"fillId", "0"}, {"borderId", "0"}, {"xfId", "0"}});
    styles.close("cellXfs");
    styles.close("styleSheet");

    const zip::PartList parts{
        {"[Content_Types].xml", declared(types)},
        {"_rels/.rels", rels_xml({{names::rel_office_document, "xl/workbook.xml"}})},
        {"xl/workbook.xml", declared(book)},
        {"xl/_rels/workbook.xml.rels",
         rels_xml({{kRelWorksheet, "worksheets/sheet1.xml"}, {names::rel_styles, "styles.xml"}})},
        {"xl/worksheets/sheet1.xml", sheet_xml(chart)},
        {"xl/styles.xml", declared(styles)},
    };
    auto zipped = zip::zip_entries(parts);
    if (!zipped) {
        QW_LOG_WARN("quirewell_docx::write", "chart workbook left out: {}", zipped.error().message());
        return {};
    }
    return std::move(*zipped);
}

}  // namespace quirewell::docx::write
