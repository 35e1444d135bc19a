#pragma once
// Charts: inserting one from a sample or the caller's data, and changing the selected chart's
// type, data, title, legend and data labels through its description (every change draws it
// again).
#include <optional>
#include <vector>

#include "base/shared.hpp"
#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/color.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::chart {

// The description of the chart that is the first object of the selection, or none.
std::optional<base::Shared<doc::chart::ChartSpec>> selected_chart(const Session& s);

// A chart graphic drawn from the sanitised description in a w × h box (pt).
doc::graphic::Graphic chart_graphic(doc::chart::ChartSpec chart_def, const std::vector<doc::props::Rgb>& theme, float w,
                                    float h);

// Draws an editable chart object again at its own size (after it was resized); any other object
// stays as it is.
void redraw(doc::para::InlineObject& object, const std::vector<doc::props::Rgb>& theme);

// Argument readers. The "type" member: none when absent or null.
std::expected<std::optional<doc::chart::ChartType>, CmdError> chart_type(const Json& args);

CmdResult insert(Session& s, const Json& args);
CmdResult type(Session& s, const Json& args);
CmdResult edit_data(Session& s, const Json& args);
CmdResult title(Session& s, const Json& args);
CmdResult legend(Session& s, const Json& args);
CmdResult data_labels(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::chart
