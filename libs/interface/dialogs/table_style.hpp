#pragma once
// The New and Modify Table Style dialogs: one table style, region by region.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct TableRegion {
    bool borders = false;
    std::string fill;
    bool bold = false;
    std::string color;
    friend bool operator==(const TableRegion&, const TableRegion&) = default;
};
struct TableStyleForm {
    std::optional<std::string> id;  // the style modified; none for a new style
    std::string name, based_on;
    std::size_t region = 0;
    std::array<TableRegion, 7> regions{};
    std::array<TableRegion, 7> opened{};  // not serialised
};
Json json(const TableStyleForm& f);
bool draw(ZuvaApp& app, TableStyleForm& f);
// The seven region summaries of a table style (wholeTable, headerRow, lastRow, firstColumn,
// lastColumn, bandedRows, bandedColumns); empty ones when the name is not a table style.
std::array<TableRegion, 7> table_regions(const ZuvaApp& app, const std::string& style);
// The style id of the table at the caret, or none.
std::optional<std::string> current_table_style(const ZuvaApp& app);
std::optional<Dialog> open_table_style(ZuvaApp& app, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
