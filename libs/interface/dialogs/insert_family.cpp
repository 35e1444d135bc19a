#include "interface/dialogs/insert_family.hpp"

#include <array>
#include <string_view>

#include <imgui.h>

#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/context.hpp"

namespace quirewell::interface::dialogs {

std::optional<Dialog> open_insert_family(dialogs::DialogContext& ctx, const OpenContext& c) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kNames{{
        {"columns", "columns"},
        {"symbol", "symbol"},
        {"specialCharacters", "symbol"},
        {"field", "field"},
        {"insertSmartArt", "smartArt"},
        {"insertChart", "chartType"},
        {"changeChartType", "chartType"},
        {"chartData", "chartData"},
    }};
    for (const auto& [name, form] : kNames) {
        if (c.name != name) continue;
        InsertDialog d{std::string(form), name == "changeChartType", std::nullopt, std::nullopt};
        if (form == "field") d.field = FieldForm::make(ctx);
        if (form == "symbol") d.symbol = SymbolForm(ctx, name == "specialCharacters");
        if (form == "columns") d.columns = ColumnsForm::read(ctx);
        if (form == "smartArt") d.smartArt = dialogs_smart_art::SmartArtForm{};
        if (form == "chartType") {
            d.chartType = chart_type_form(ctx, d.change);
            if (!d.chartType) return std::nullopt;  // changing a type needs a selected chart
        }
        if (form == "chartData") {
            d.chartData = chart_data_form(ctx);
            if (!d.chartData) return std::nullopt;
        }
        return Dialog(std::move(d));
    }
    return std::nullopt;
}

Json json(const InsertDialog& f) {
    Json out = f.field       ? field_json(*f.field)
               : f.symbol    ? symbol_json(*f.symbol)
               : f.columns   ? columns_json(*f.columns)
               : f.chartType ? chart_type_json(*f.chartType)
               : f.chartData ? chart_data_json(*f.chartData)
               : f.smartArt  ? dialogs_smart_art::smart_art_json(*f.smartArt)
                             : Json::object();
    out["form"] = f.form;
    return out;
}

std::pair<bool, bool> insert_buttons(dialogs::DialogContext& ctx, const char* confirm, const char* cancel, bool enabled,
                                     bool enter_confirms) {
    ImGui::Dummy(ImVec2(0, 8));
    const bool colors_open = ctx.colors_dialog != nullptr;
    RightToLeft row;
    bool cancelled = row.button(i18n::t(cancel));
    mark_item("cancel");
    // While the colour dialog stands over this one, Escape is the colour dialog's: it would
    // otherwise close both at once and lose what was set here.
    if (!colors_open && escape_pressed()) cancelled = true;
    ImGui::BeginDisabled(!enabled);
    bool confirmed = row.primary(i18n::t(confirm));
    ImGui::EndDisabled();
    mark_item("confirm", enabled);
    if (!enabled) confirmed = false;
    if (enter_confirms && enabled && !confirmed && !colors_open && enter_pressed()) confirmed = true;
    return {confirmed, cancelled};
}

namespace {

// The body's width: its least and its most both.
void fix_width(float width) { ImGui::Dummy(ImVec2(width, 0)); }

}  // namespace

bool draw(dialogs::DialogContext& ctx, InsertDialog& f) {
    if (f.field) {
        fix_width(kFieldBodyWidth);
        field_ui(ctx, *f.field);
        const auto args = f.field->params();
        const auto [ok, cancel] = insert_buttons(ctx, "OK", "Cancel", args.has_value());
        if (cancel) return true;
        if (ok && args) {
            // The dialog closes whatever the outcome; a failure is in the status line.
            (void)ctx.run("insert.field", *args);
            return true;
        }
        return false;
    }
    if (f.columns) {
        fix_width(420);
        columns_ui(ctx, *f.columns);
        const auto [ok, cancel] = insert_buttons(ctx, "OK", "Cancel", true);
        if (cancel) return true;
        if (ok) {
            (void)ctx.run("layout.columns", f.columns->params());
            return true;
        }
        return false;
    }
    if (f.chartType) return chart_type_ui(ctx, *f.chartType);
    if (f.chartData) return chart_data_ui(ctx, *f.chartData);
    if (f.smartArt) return dialogs_smart_art::picker_ui(ctx, *f.smartArt);
    if (f.symbol) {
        fix_width(504);
        return symbol_dialog(ctx, *f.symbol);
    }
    return true;  // no page of the family: nothing to show
}

}  // namespace quirewell::interface::dialogs
