#pragma once
// The chart type page of the Insert family: nine chart kinds as tiles with drawn previews, for
// inserting a new chart (Insert Chart) or changing the selected one's type (Change Chart Type).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing/chart.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

struct ImDrawList;

namespace quirewell::interface::dialogs_chart {

struct ChartTypeForm {
    doc::chart::ChartType type = doc::chart::ChartType::column;
    bool change = false;
};

// Paints the schematic preview of a chart kind into the rectangle (screen points); a doughnut's
// hole takes the surface colour of the appearance in force.
void preview(ImDrawList* dl, float left, float top, float right, float bottom, doc::chart::ChartType kind,
             const std::array<uint32_t, 3>& palette, uint32_t axis);

// Draws the page (tiles and buttons); true when the dialog closes.
bool type_ui(dialogs::DialogContext& ctx, ChartTypeForm& f);

// The Edit Data page: the selected chart's data as a small table of texts, read as numbers on OK.
struct ChartDataForm {
    std::vector<std::string> categories;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> cells;  // by row (category), then series
    std::string message;

    static ChartDataForm of(const doc::chart::ChartSpec& chart);
    // The arguments of chart.editData, or the message naming the first cell that is no number.
    std::variant<nlohmann::json, std::string> params() const;
};

bool data_ui(dialogs::DialogContext& ctx, ChartDataForm& f);

}  // namespace quirewell::interface::dialogs_chart
