// The drop-downs of the Table Design and Table Layout tabs: table styles, shading, borders,
// selecting, deleting and AutoFit.
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/table/table_style.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/colors.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

// Tells whether the table around the caret has a table style, and whether that style is a custom
// one. Both flags stay false as soon as one step of the lookup fails.
TableStyleFlags table_style_flags(const engine::Session& s) {
    const doc::Path& path = s.selection.focus.path;
    if (path.size() < 4) return {};
    // The last three indices lead from the table down to the caret's paragraph, so dropping them
    // leaves the table's own path. A path of four indices gives a table path of one, and a path of
    // seven, as in a nested table, gives one of four. Shorter paths are turned away above, which
    // also keeps end() - 3 inside the vector.
    const doc::Path table_path(std::vector<std::uint32_t>(path.ix.begin(), path.ix.end() - 3));
    const doc::table::Table* table = s.doc.table(s.selection.focus.story, table_path);
    if (!table || !table->props->style) return {};
    const doc::styles::Style* style = s.doc.styles.get(*table->props->style);
    // A style name that is not in the sheet, or that belongs to a style of another kind, counts as
    // having no table style.
    if (!style || style->kind != doc::styles::StyleKind::table) return {};
    return {true, !engine::cmd::table_style::is_builtin_table_style(*style)};
}

// The flags decide which entries can be used: modifying needs a table style, deleting needs one
// that is not built in.
void table_styles_items(ribbon::RibbonContext& ctx, TableStyleFlags flags) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("New Table Style\u2026"), "ui.dialog", Json{{"name", "newTableStyle"}});
    // Draws one entry, greyed out when it is not enabled, and returns whether it was clicked. It
    // does not run the command; the callers below do, so the arguments given here and those given
    // to ctx.run must be kept the same.
    const auto button = [&](const char* label, bool enabled, std::string_view id, const Json& args) {
        if (!enabled) ImGui::BeginDisabled();
        const bool clicked = menus::plain(ctx, i18n::t(label), id, args);
        if (!enabled) ImGui::EndDisabled();
        // This marks the last recorded item, so it has to follow the call to plain directly;
        // another item recorded in between would receive the flag instead. Nothing is written when
        // menu_seen is not an object.
        if (ctx.menu_seen.is_object()) ctx.menu_seen["items"].back()["enabled"] = enabled;
        return clicked && enabled;
    };
    if (button("Modify Table Style\u2026", flags.exists, "ui.dialog", Json{{"name", "modifyTableStyle"}})) {
        (void)ctx.run("ui.dialog", Json{{"name", "modifyTableStyle"}});
        ImGui::CloseCurrentPopup();
    }
    if (button("Delete Table Style", flags.custom, "table.deleteStyle", Json::object())) {
        // A failed deletion puts its message in the status line, and the menu closes in either
        // case.
        if (auto r = ctx.run("table.deleteStyle", Json::object()); !r) ctx.status(r.error().message());
        ImGui::CloseCurrentPopup();
    }
}

void table_shading_items(ribbon::RibbonContext& ctx) {
    menus::min_width(180);
    // A null colour stands for no shading, as opposed to a chosen colour from the menu below.
    mi_text(ctx, i18n::t("No Color"), "table.shading", Json{{"color", nullptr}});
    colors::menu(ctx, ctx.session.doc.settings.themeColors, colors::Target::cmd("table.shading"));
}

void table_borders_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    static constexpr std::pair<const char*, const char*> kKinds[] = {
        {"All Borders", "all"}, {"Outside Borders", "outside"}, {"Inside Borders", "inside"},
        {"No Border", "none"},  {"Top Border", "top"},          {"Bottom Border", "bottom"}};
    // All six rows run the same command and differ only in the kind they send.
    for (const auto& [label, kind] : kKinds) mi_text(ctx, i18n::t(label), "table.borders", Json{{"kind", kind}});
}

void table_select_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Select Cell"), "table.selectCell", Json::object());
    mi_text(ctx, i18n::t("Select Column"), "table.selectColumn", Json::object());
    mi_text(ctx, i18n::t("Select Row"), "table.selectRow", Json::object());
    mi_text(ctx, i18n::t("Select Table"), "table.selectTable", Json::object());
}

void table_delete_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Delete Cells"), "table.deleteCells", Json::object());
    mi_text(ctx, i18n::t("Delete Columns"), "table.deleteColumn", Json::object());
    mi_text(ctx, i18n::t("Delete Rows"), "table.deleteRow", Json::object());
    mi_text(ctx, i18n::t("Delete Table"), "table.deleteTable", Json::object());
}

// The mode strings are what tells the three rows apart for the command, so they must not be
// translated with the labels.
void table_autofit_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("AutoFit Contents"), "table.autofit", Json{{"mode", "contents"}});
    mi_text(ctx, i18n::t("AutoFit Window"), "table.autofit", Json{{"mode", "window"}});
    mi_text(ctx, i18n::t("Fixed Column Width"), "table.autofit", Json{{"mode", "fixed"}});
}

}  // namespace quirewell::interface::ribbon
