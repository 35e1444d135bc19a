#pragma once
// Editable charts and chart part XML: the chart part written from the model's chart
// description, the drawing of a description, and the description of a part written that way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/xml.hpp"
#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/props/color.hpp"

namespace quirewell::charts::chart_spec {

// The ids of the two axes every chart with axes is written with: the category axis (the
// horizontal value axis of a scatter chart) and the value axis (the vertical one).
inline constexpr std::string_view kCategoryAxisId = "500000001";
inline constexpr std::string_view kValueAxisId = "500000002";

// A chart part another program wrote with an embedded workbook is brought to an edited
// description with its data in that workbook, made again from the description: one sheet with
// the categories in column A from row 2 down, each series in the next column (its name in row 1,
// its values below). The chart part refers to those cells, caches their values and relates the
// workbook under this id.
inline constexpr std::string_view kSheetName = "Sheet1";
inline constexpr std::string_view kWorkbookRelId = "rId1";
// Whether a workbook can hold the chart's data: when there are categories to fill it.
bool writes_workbook(const doc::chart::ChartSpec& chart);
// The column letters of a zero-based column ("A", …, "Z", "AA", …).
std::string column_name(std::size_t column);
// The absolute reference to `rows` cells of a column from a zero-based row down
// ("Sheet1!$B$2:$B$5"; a single cell without the colon).
std::string sheet_range(std::size_t column, std::size_t first_row, std::size_t rows);

// The chart part ("c:chartSpace" document) of a chart description, its data held as literal
// values: the part every chart made here is saved with.
std::string chart_xml(const doc::chart::ChartSpec& chart);
// The same, with `workbook` referring to the workbook's cells (and caching their values) when
// `writes_workbook`.
std::string chart_xml(const doc::chart::ChartSpec& chart, bool workbook);

// The drawing of a chart description in a w × h box (pt): its chart part drawn as an imported
// chart is; empty when the part cannot be read back.
std::vector<doc::graphic::GraphicItem> chart_items(const doc::chart::ChartSpec& chart_def,
                                                   const std::vector<doc::props::Rgb>& theme, float w, float h);

// The point count a series (or a data element of it) declares: the first "c:ptCount" anywhere
// below it, its "val" read as an unsigned decimal number with an optional "+"; 0 when there is
// none, or it is anything else or beyond 64 bits.
std::uint64_t declared_count(const El& el);
// A point value as written: the whole text as a decimal number (sign, fraction, exponent, or the
// words for infinity and not-a-number in any case), not trimmed; nothing when it is not one.
std::optional<double> point_value(std::string_view text);

// The description of a chart part's root; nothing unless writing that description with its
// values alone gives back the same element tree, so that only charts this program can save
// unchanged become editable.
std::optional<doc::chart::ChartSpec> spec_of(const El& root);
// The data of any chart part whose first plot is of a described kind (3-D variants included):
// type, categories and series from the cached or literal values, title, legend and data
// labels; nothing for other plots or for more than one plot. What the description cannot hold
// (formatting, 3-D) is not in it: a chart rebuilt from it is drawn as this program draws its own.
std::optional<doc::chart::ChartSpec> data_of(const El& root);

// What bringing a chart part to a description changed.
struct Rewrite {
    bool applied = false;       // the part has a description and was brought to the new one
    bool data_changed = false;  // its categories or series differ: a workbook of them is stale
};
// Brings a chart part another program wrote (its "c:chartSpace" root) to the description
// `after`, changing only what differs from the description `data_of` gives of it: the title,
// the legend, the data labels, the series' data in the plot's own element, or, for another
// type, the plot element with the part's own series data, formatting and axes (axis titles
// included) wherever the new type has room for them. Everything else the part holds (its
// date system, language, empty titles, styles, 3-D view, workbook link) stays as it was. Not
// applied when the part has no description.
Rewrite rewrite(El& root, const doc::chart::ChartSpec& after);

// The point texts of the first "c:strLit" or "c:numLit" child at their indices, sized by its
// point count (at most 4,001); empty texts where a point is missing. References and their
// caches are not read.
std::vector<std::string> literal(const El& data);
// The same points from the first literal child, or from the cache of the first "c:strRef" or
// "c:numRef" child that has one: the data of a chart another program wrote.
std::vector<std::string> points(const El& data);

// A numeric literal: every present finite value as a point at its index.
void num_lit(W& w, const std::vector<std::optional<double>>& values);
// A string literal: every non-empty text as a point at its index.
void str_lit(W& w, const std::vector<std::string>& texts);
// The same points under another element ("c:numCache", "c:strCache").
void num_cache(W& w, std::string_view element, const std::vector<std::optional<double>>& values);
void str_cache(W& w, std::string_view element, const std::vector<std::string>& texts);
// The value written for a number: "0" for zero, else the shortest plain decimal that reads back
// to the same value.
std::string number_text(double v);

void value_axis(W& w, std::string_view id, std::string_view crossing, std::string_view position, bool gridlines,
                std::string_view cross_between);
void category_axis(W& w, std::string_view position);

// Structural equality of two element trees: names, attributes in any order, the non-blank
// text of each element and the child elements in order; false below 256 levels.
bool same(const El& a, const El& b, int depth = 0);

}  // namespace quirewell::charts::chart_spec
