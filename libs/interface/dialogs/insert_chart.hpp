#pragma once
// The chart type page of the Insert family: nine chart kinds as tiles with drawn previews, for
// inserting a new chart (Insert Chart) or changing the selected one's type (Change Chart Type).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/drawing/chart.hpp"
#include "interface/forward.hpp"

struct ImDrawList;

namespace quirewell::interface::dialogs {

struct ChartKindText {
    doc::chart::ChartType type;
    std::string_view id, label;  // the identifier of commands and scripts; the English tile label
};
extern const std::array<ChartKindText, 9> kChartKinds;
std::string_view chart_kind_id(doc::chart::ChartType type);

struct ChartTypeForm {
    doc::chart::ChartType type = doc::chart::ChartType::column;
    bool change = false;
};

// The form for "insertChart" (change false) or "changeChartType" (change true, none without
// exactly one selected chart).
std::optional<ChartTypeForm> chart_type_form(const ZuvaApp& app, bool change);
nlohmann::json chart_type_json(const ChartTypeForm& f);
// The command and arguments that apply `type`.
std::pair<std::string_view, nlohmann::json> chart_type_command(const ChartTypeForm& f, doc::chart::ChartType type);

// The three preview colours: the document's theme accents 1 to 3, each with its own fallback.
std::array<uint32_t, 3> chart_preview_palette(const ZuvaApp& app);
// Paints the schematic preview of a chart kind into the rectangle (screen points).
void chart_preview(ImDrawList* dl, float left, float top, float right, float bottom, doc::chart::ChartType kind,
                   const std::array<uint32_t, 3>& palette, uint32_t axis, uint32_t surface);

// Draws the page (tiles and buttons); true when the dialog closes.
bool chart_type_ui(ZuvaApp& app, ChartTypeForm& f);

}  // namespace quirewell::interface::dialogs
