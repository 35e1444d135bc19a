#pragma once
// The workbook of an edited chart another program made with one: a one-sheet spreadsheet
// package holding the chart's new data in the cells its chart part refers to
// (charts/chart/record.hpp), so that a program that edits the chart's data in a spreadsheet finds
// the values the chart shows rather than the data before the edit.
#include <string>
#include <string_view>

#include "doc/drawing/chart.hpp"

namespace quirewell::docx::write {

inline constexpr std::string_view kRelPackage =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";
inline constexpr std::string_view kCtWorkbookPackage =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The spreadsheet package (ZIP bytes) of the chart's data: row 1 holds the series names from
// column B on, column A the categories from row 2 down, each series its values below its name
// (numbers as the chart part caches them; missing values are empty cells). Empty when the chart
// is written without a workbook.
std::string chart_workbook(const doc::chart::ChartSpec& chart);

}  // namespace quirewell::docx::write
