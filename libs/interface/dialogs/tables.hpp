#pragma once
// The Insert Table and Table Properties dialogs.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct InsertTableForm {
    uint32_t rows = 2, cols = 5;
};
// The table at the caret as the Table Properties dialog edits it; lengths in the unit.
struct TableForm {
    bool widthOn = false;
    float width = 0;
    std::string align = "left";
    float indent = 0;
    bool rtl = false;
    bool rowHeightOn = false;
    float rowHeight = 0;
    bool rowExact = false;
    bool allowBreak = true, headerRow = false;
    float columnWidth = 0;
    bool cellWidthOn = false;
    float cellWidth = 0;
    std::string valign = "top";
    friend bool operator==(const TableForm&, const TableForm&) = default;
};
struct TablePropertiesForm {
    TableForm form;
    TableForm opened;  // not serialised
};
Json json(const InsertTableForm& f);
Json json(const TablePropertiesForm& f);
bool draw(ZuvaApp& app, InsertTableForm& f);
bool draw(ZuvaApp& app, TablePropertiesForm& f);
std::optional<Dialog> open_insert_table(ZuvaApp& app, const OpenContext& c);
std::optional<Dialog> open_table_properties(ZuvaApp& app, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
