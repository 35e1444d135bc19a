/*
 * Joins six dialog pages into one variant and sends each call to the page it holds. `open` turns a
 * kind name into a filled form, `body` draws that form frame by frame until it returns true, and
 * `json` describes its state. The visitors have one overload for each alternative, so a page added
 * to the variant does not compile until both handle it. `buttons` is the bottom row that pages
 * share.
 */
#include "interface/dialogs/insert_family.hpp"

#include <array>
#include <string_view>
#include <variant>

#include <imgui.h>

#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_insert {

using namespace dialogs;

namespace {
// The JSON name ("form") of each page, in the variant's order.
constexpr std::array<std::string_view, 6> kInsertForms{"columns",  "symbol",    "field",
                                                       "smartArt", "chartType", "chartData"};
}  // namespace

std::optional<Dialog> open(dialogs::DialogContext& ctx, const OpenContext& c) {
    const std::string_view name = c.name;
    if (name == "field") return Dialog(InsertDialog{FieldForm(ctx)});
    // Two kind names lead to the same page; the flag tells the form which of them was asked for.
    if (name == "symbol" || name == "specialCharacters")
        return Dialog(InsertDialog{SymbolForm(ctx, name == "specialCharacters")});
    if (name == "columns") return Dialog(InsertDialog{ColumnsForm::read(ctx)});
    if (name == "chartData") {
        auto form = dialogs_chart::chart_data_form(ctx);
        // Without a form no dialog opens, and the caller gets the same answer as for an unknown
        // name.
        if (!form) return std::nullopt;
        return Dialog(InsertDialog{std::move(*form)});
    }
    if (name == "insertChart" || name == "changeChartType") {
        auto form = dialogs_chart::chart_type_form(ctx, name == "changeChartType");
        if (!form) return std::nullopt;  // changing a type needs a selected chart
        return Dialog(InsertDialog{*form});
    }
    if (name == "insertSmartArt") return Dialog(InsertDialog{dialogs_smart_art::SmartArtForm{}});
    return std::nullopt;
}

Json json(const InsertDialog& f) {
    struct Writer {
        Json operator()(const ColumnsForm& form) const { return columns_json(form); }
        Json operator()(const SymbolForm& form) const { return symbol_json(form); }
        Json operator()(const FieldForm& form) const { return field_json(form); }
        Json operator()(const dialogs_smart_art::SmartArtForm& form) const {
            return dialogs_smart_art::smart_art_json(form);
        }
        Json operator()(const dialogs_chart::ChartTypeForm& form) const { return dialogs_chart::chart_type_json(form); }
        Json operator()(const dialogs_chart::ChartDataForm& form) const { return dialogs_chart::chart_data_json(form); }
    };
    Json out = std::visit(Writer{}, f.form);
    // The variant's index picks the name, so `kInsertForms` has to follow the order of the
    // alternatives: a `ChartTypeForm` has index 4 and gives "chartType". The page's own JSON must
    // be an object for the key to be added.
    out["form"] = kInsertForms[f.form.index()];
    return out;
}

// Closing is the returned value: the Columns and Field overloads decide it here from their button
// row, while the others pass on what their page's function returns.
bool body(dialogs::DialogContext& ctx, InsertDialog& f) {
    struct Page {
        dialogs::DialogContext& ctx;
        bool operator()(ColumnsForm& form) const {
            // The guard lives until the overload returns, so it covers the button row as well as
            // the page. Its 420 equals the width at which `columns_ui` wraps its rows.
            const widgets::FixedWidth body("##insert_body", 420);
            columns_ui(form);
            const auto [ok, cancel] = dialogs_insert::buttons(ctx, "OK", "Cancel", true);
            // Cancel is looked at first: when both answers come in one frame, the dialog closes
            // without running the command.
            if (cancel) return true;
            if (ok) {
                (void)ctx.run("layout.columns", form.params());
                return true;
            }
            return false;
        }
        bool operator()(SymbolForm& form) const {
            const widgets::FixedWidth body("##insert_body", 504);
            return symbol_dialog(ctx, form);
        }
        bool operator()(FieldForm& form) const {
            const widgets::FixedWidth body("##insert_body", kFieldBodyWidth);
            field_ui(ctx, form);
            // Read after `field_ui`, so that the arguments include this frame's input. While they
            // are empty the action button is disabled, and the test of `args` below guards the
            // dereference.
            const auto args = form.params();
            const auto [ok, cancel] = dialogs_insert::buttons(ctx, "OK", "Cancel", args.has_value());
            if (cancel) return true;
            if (ok && args) {
                // The dialog closes whatever the outcome; a failure is in the status line.
                (void)ctx.run("insert.field", *args);
                return true;
            }
            return false;
        }
        bool operator()(dialogs_smart_art::SmartArtForm& form) const { return dialogs_smart_art::picker_ui(ctx, form); }
        bool operator()(dialogs_chart::ChartTypeForm& form) const { return dialogs_chart::type_ui(ctx, form); }
        bool operator()(dialogs_chart::ChartDataForm& form) const { return dialogs_chart::data_ui(ctx, form); }
    };
    return std::visit(Page{ctx}, f.form);
}

bool draw(dialogs::DialogContext& ctx, InsertDialog& f) { return body(ctx, f); }

// Adds the Enter key to the plain pair of buttons. Both results can be true in one frame, for
// instance when Enter and Escape arrive together, so a caller has to choose which one wins.
std::pair<bool, bool> buttons(dialogs::DialogContext& ctx, const char* action, const char* close, bool enabled) {
    auto [acted, closed] = dialogs::button_pair(ctx, action, close, enabled);
    // Enter is the colour dialog's while it stands over the page: it would otherwise also carry
    // out this page's action behind it.
    if (enabled && !acted && ctx.colors_dialog == nullptr && dialogs::enter_pressed()) acted = true;
    return {acted, closed};
}

}  // namespace quirewell::interface::dialogs_insert
