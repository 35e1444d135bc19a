#pragma once
// Editable charts: the description a chart is drawn and saved from (type, categories, series,
// title, legend, data labels), the data a new chart starts with, and the clean-up that bounds
// sizes and cleans texts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/keywords.hpp"

namespace quirewell::doc::chart {

enum class ChartType : std::uint8_t {
    column,
    columnStacked,
    bar,  // horizontal bars
    barStacked,
    line,
    area,
    pie,
    doughnut,
    scatter,
};

enum class LegendPos : std::uint8_t { right, left, top, bottom };

// The type or legend position named by a user-facing id: its keyword, after trimming white
// space from both ends and ignoring ASCII letter case. Any other id gives nothing.
std::optional<ChartType> chart_type_from_id(std::string_view id);
std::optional<LegendPos> legend_pos_from_id(std::string_view id);

struct ChartSeries {
    std::string name;                           // shown in the legend
    std::vector<std::optional<double>> values;  // one per category; absent = missing data point

    bool operator==(const ChartSeries&) const = default;
};

struct ChartSpec {
    ChartType type = ChartType::column;
    std::vector<std::string> categories;  // one label per data point of each series
    std::vector<ChartSeries> series;      // drawn in order
    std::optional<std::string> title;     // absent = no title
    std::optional<LegendPos> legend;      // absent = no legend
    bool dataLabels = false;

    bool operator==(const ChartSpec&) const = default;

    // The data of a newly inserted chart of this type.
    static ChartSpec sample(ChartType type);

    // Brings the chart within bounds: n ≤ 4,000 categories with every series exactly n values
    // long, at most 255 series and 100,000 values in all, only finite values, clean texts and
    // no empty title.
    void sanitize();
    [[nodiscard]] ChartSpec sanitized() && {
        sanitize();
        return std::move(*this);
    }
};

// The cleaned form of one label, name or title (SmartArt item texts pass the same rule): at
// most the first 1,020 characters with control characters (U+0000–U+001F, U+007F–U+009F)
// turned into spaces, white space trimmed from both ends, at most 255 characters kept, white
// space trimmed from the end again. The result is well-formed UTF-8.
std::string clean_text(std::string_view text);

}  // namespace quirewell::doc::chart

namespace quirewell::doc {
template <>
struct Keywords<chart::ChartType> {
    static constexpr std::array<std::string_view, 9> names{"column", "columnStacked", "bar",      "barStacked", "line",
                                                           "area",   "pie",           "doughnut", "scatter"};
};
template <>
struct Keywords<chart::LegendPos> {
    static constexpr std::array<std::string_view, 4> names{"right", "left", "top", "bottom"};
};
}  // namespace quirewell::doc
