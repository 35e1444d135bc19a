#pragma once
// The Insert Table and Table Properties dialogs.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "doc/model/position.hpp"
#include "doc/props/table_props.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"

namespace quirewell::doc {
class Document;
namespace table {
struct Table;
}
}  // namespace quirewell::doc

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

    // The table, row, grid column and cell of the caret, lengths in the user's unit
    // (`options::UNIT`); nothing when the caret is not in a table cell.
    static std::optional<TableForm> read(const dialogs::DialogContext& ctx);
    // The `table.properties` arguments for what differs between the edited form and the one
    // taken at opening, lengths in points; an empty object when nothing differs.
    static Json changes(const TableForm& form, const TableForm& initial);
};
struct TablePropertiesForm {
    TableForm form;
    TableForm initial;  // not serialised
};
Json json(const TableForm& f);
Json json(const InsertTableForm& f);
Json json(const TablePropertiesForm& f);
bool draw(dialogs::DialogContext& ctx, InsertTableForm& f);
bool draw(dialogs::DialogContext& ctx, TablePropertiesForm& f);

// The block of 8 × 10 cells of the ribbon's Table menu: the caption names the size under the
// pointer in the previous frame ("Insert Table" when none), those cells are highlighted, and a
// click runs insert.table with that size and closes the enclosing menu.
void table_grid_picker(widgets::WidgetContext& ctx);

// What OK of each dialog does with its form: runs the command (Table Properties only when
// something changed), whose result is not looked at: the command entry tells a refusal.
void apply(dialogs::DialogContext& ctx, const InsertTableForm& f);
void apply(dialogs::DialogContext& ctx, const TablePropertiesForm& f);

}  // namespace quirewell::interface::dialogs
