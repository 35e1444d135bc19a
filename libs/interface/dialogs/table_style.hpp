#pragma once
// The New and Modify Table Style dialogs: one table style, region by region.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::doc::styles {
struct StyleSheet;
struct TableStyleProps;
}  // namespace quirewell::doc::styles
namespace quirewell::doc::props {
struct TableLook;
}

namespace quirewell::interface::dialogs {

struct TableRegion {
    bool borders = false;
    std::string fill;  // "RRGGBB"; empty for no fill
    bool bold = false;
    std::string color;  // "RRGGBB"; empty when none is set
    friend bool operator==(const TableRegion&, const TableRegion&) = default;
};

// The regions of a table style: whole table, header row, total row, first column, last column,
// banded rows and banded columns.
inline constexpr std::size_t kTableRegions = 7;

struct TableStyleForm {
    std::optional<std::string> id;  // the style modified; none for a new style
    std::string name, based_on;     // `based_on` is a style id
    std::size_t region = 0;         // the region being edited
    std::array<TableRegion, kTableRegions> regions{};
    std::array<TableRegion, kTableRegions> initial{};  // as opened or last reloaded from the base (not serialised)
};
Json json(const TableStyleForm& f);
bool draw(dialogs::DialogContext& ctx, TableStyleForm& f);
// The seven region summaries of a table style (wholeTable, headerRow, lastRow, firstColumn,
// lastColumn, bandedRows, bandedColumns); empty ones when the id is not a table style.
std::array<TableRegion, kTableRegions> table_regions(const dialogs::DialogContext& ctx, const std::string& style);
// The style id of the table at the caret (the innermost table around it), or none.
std::optional<std::string> current_table_style(const dialogs::DialogContext& ctx);

// The preview's sample table, five rows of five cells, drawn in the style `table.newStyle` or
// `table.modifyStyle` would make from the arguments OK sends: one cell's look under a table look
// (fill and text colour "RRGGBB" or empty).
struct PreviewCell {
    std::string fill;
    bool bold = false;
    std::string color;
    bool top = false, left = false, bottom = false, right = false;  // a visible line on that side
    friend bool operator==(const PreviewCell&, const PreviewCell&) = default;
};

}  // namespace quirewell::interface::dialogs
