#pragma once
// The Insert family of dialogs: Columns, Symbol (with its Special Characters tab), Field, Insert
// SmartArt, Insert Chart / Change Chart Type and Edit Data share one form, named for scripts by
// its member "form". The family opens them by kind name, draws the page of the one open and ends
// the Columns, Field and Symbol pages with its own button row.
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/insert_chart.hpp"
#include "interface/dialogs/insert_columns.hpp"
#include "interface/dialogs/insert_field.hpp"
#include "interface/dialogs/insert_smart_art.hpp"
#include "interface/dialogs/insert_symbol.hpp"

namespace quirewell::interface::dialogs {

struct InsertDialog {
    std::string form;     // columns, symbol, field, smartArt, chartType, chartData
    bool change = false;  // the chart-type form edits an existing chart
    std::optional<FieldForm> field = std::nullopt;
    std::optional<SymbolForm> symbol = std::nullopt;
    std::optional<ColumnsForm> columns = std::nullopt;
    std::optional<ChartTypeForm> chartType = std::nullopt;
    std::optional<ChartDataForm> chartData = std::nullopt;
    std::optional<dialogs_smart_art::SmartArtForm> smartArt = std::nullopt;
};

std::optional<Dialog> open_insert_family(dialogs::DialogContext& ctx, const OpenContext& c);
Json json(const InsertDialog& f);
bool draw(dialogs::DialogContext& ctx, InsertDialog& f);

// The family's bottom row: 8 points, then the translated `cancel` at the right edge (a click or
// Escape) and the primary `confirm` to its left (a click, or Enter only while `enabled`, unless
// `enter_confirms` is off: the page-layout and review dialogs confirm by their button alone);
// both captions English. Gives (confirmed, cancelled); the page decides when both come together.
std::pair<bool, bool> insert_buttons(dialogs::DialogContext& ctx, const char* confirm, const char* cancel, bool enabled,
                                     bool enter_confirms = true);

}  // namespace quirewell::interface::dialogs
