// The command records of the `chart` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/chart/chart.hpp"

namespace quirewell::engine::cmd::chart {

// Each record ties a command id to its labels, the shape of its parameters, an availability check
// and a handler. Inserting needs no chart and is offered at all times; the others are gated by
// has_chart, though their handlers look up the chart again and fail by themselves if there is
// none.
std::vector<CommandSpec> specs() {
    // The lists of types and legend places repeat the ones used in the error texts of chart.cpp,
    // so a new name has to be added in both.
    return {
        {"insert.chart", "Chart", "Insert › Illustrations", "",
         R"~({"type"?: "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter", "data"?: {"categories": [string], "series": [{"name": string, "values": [number|null]}]}, "title"?: string, "legend"?: "right|left|top|bottom|none", "dataLabels"?: bool, "width"?: pt, "height"?: pt} (no params: the chart type picker))~",
         always, chart::insert, true},
        {"chart.type", "Change Chart Type", "Chart Design › Type", "",
         R"~({"type": "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter"})~", chart::has_chart,
         chart::type, true},
        {"chart.editData", "Edit Data", "Chart Design › Data", "",
         R"~({"data": {"categories"?: [string], "series"?: [{"name": string, "values": [number|null]}]}})~",
         chart::has_chart, chart::edit_data, true},
        {"chart.title", "Chart Title", "Chart Design › Chart Layouts › Add Chart Element", "",
         R"~({"text"?: string|null} (no text: switch the title on or off))~", chart::has_chart, chart::title, true},
        {"chart.legend", "Legend", "Chart Design › Chart Layouts › Add Chart Element", "",
         R"~({"pos"?: "right|left|top|bottom|none"} (no pos: switch the legend on or off))~", chart::has_chart,
         chart::legend, true},
        {"chart.dataLabels", "Data Labels", "Chart Design › Chart Layouts › Add Chart Element", "",
         R"~({"on"?: bool} (no value: switch the data labels on or off))~", chart::has_chart, chart::data_labels, true},
    };
}

}  // namespace quirewell::engine::cmd::chart
