#pragma once
// The New and Modify Table Style dialogs: one table style, region by region.
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct TableRegion {
    bool borders = false;
    std::string fill;  // "RRGGBB"; empty for no fill
    bool bold = false;
    std::string color;  // "RRGGBB"; empty when none is set
    friend bool operator==(const TableRegion&, const TableRegion&) = default;
};

struct TableStyleForm {
    std::optional<std::string> id;         // the style modified; none for a new style
    std::string name, based_on;            // `based_on` is a style id
    std::size_t region = 0;                // the region being edited
    std::array<TableRegion, 7> regions{};  // in the order Whole Table, Header Row, Total Row, First
                                           // Column, Last Column, Banded Rows, Banded Columns
    std::array<TableRegion, 7> initial{};  // as opened or last reloaded from the base (not serialised)
};
Json json(const TableStyleForm& f);
bool draw(dialogs::DialogContext& ctx, TableStyleForm& f);
// The seven region summaries of a table style (wholeTable, headerRow, lastRow, firstColumn,
// lastColumn, bandedRows, bandedColumns); empty ones when the id is not a table style.
std::array<TableRegion, 7> table_regions(const dialogs::DialogContext& ctx, const std::string& style);
// The style id of the table at the caret (the innermost table around it), or none.
std::optional<std::string> current_table_style(const dialogs::DialogContext& ctx);

}  // namespace quirewell::interface::dialogs
