#pragma once
// The Insert family of dialogs: Columns, Symbol (with its Special Characters tab), Field, Insert
// SmartArt, Insert Chart / Change Chart Type and Edit Data share one form, named for scripts by
// its member "form". The family opens them by kind name, draws the page of the one open and ends
// the Columns, Field and Symbol pages with its own button row.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/insert_chart.hpp"
#include "interface/dialogs/insert_columns.hpp"
#include "interface/dialogs/insert_field.hpp"
#include "interface/dialogs/insert_smart_art.hpp"
#include "interface/dialogs/insert_symbol.hpp"

namespace quirewell::interface::dialogs_insert {

// The pages, in the family's order; each holds its form.
struct InsertDialog {
    std::variant<ColumnsForm, SymbolForm, FieldForm, dialogs_smart_art::SmartArtForm, dialogs_chart::ChartTypeForm,
                 dialogs_chart::ChartDataForm>
        form;
};

// The page of a kind name the family knows, or none (the framework then asks the other families).
std::optional<dialogs::Dialog> open(dialogs::DialogContext& ctx, const dialogs::OpenContext& c);
nlohmann::json json(const InsertDialog& f);
// Draws the open page and acts on its buttons; true when the dialog closes this frame.
bool body(dialogs::DialogContext& ctx, InsertDialog& f);
// The framework's drawing of the family: `body`.
bool draw(dialogs::DialogContext& ctx, InsertDialog& f);

// The family's bottom row: 8 points, then the translated `close` at the right edge (a click or
// Escape) and the primary `action` to its left (a click, or Enter while `enabled`); both
// captions English. Gives (action, close); the page decides when both come together.
std::pair<bool, bool> buttons(dialogs::DialogContext& ctx, const char* action, const char* close, bool enabled);

}  // namespace quirewell::interface::dialogs_insert
