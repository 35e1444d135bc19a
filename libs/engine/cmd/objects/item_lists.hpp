#pragma once
// Reading chart series and SmartArt items from command arguments.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine::cmd {

using Json = nlohmann::json;

namespace chart {
// A JSON number, or a string holding a decimal number; finite values only.
std::optional<double> number(const Json& value);
// null: empty; a string: its clean text; anything else: the clean text of its JSON.
std::string cell_text(const Json& value);
// The shape of a chart's data, named in the messages of its readers.
inline constexpr std::string_view kDataShape =
    R"({"categories": [string], "series": [{"name": string, "values": [number|null]}]})";
// The first 255 series of a "series" array.
std::expected<std::vector<doc::chart::ChartSeries>, CmdError> series_list(const Json& series);
}  // namespace chart

namespace canvas {
// One object per member: {"height", "index", "width", "x", "y"}; sizes only for pictures,
// graphics, shapes and groups; numbers that are not finite as null.
Json members(const std::vector<doc::para::GroupChild>& children);
}  // namespace canvas

namespace smart_art {
inline constexpr std::string_view kItemShape =
    R"([string | {"text": string, "level"?: 0-7}] (a string's leading tabs are its level))";
// The first 100 items of an "items" array; at least one.
std::expected<std::vector<doc::smart_art::SmartArtItem>, CmdError> items_of(const Json& items);
}  // namespace smart_art

}  // namespace quirewell::engine::cmd
