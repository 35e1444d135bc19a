// The menus of the Insert tab: Cover Page, Table (with Quick Tables), Shapes, Header, Footer,
// Page Number, Quick Parts, ZuvaArt and Symbol.
#include <algorithm>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/edit/fragment.hpp"
#include "doc/model/block.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/insert_symbol.hpp"
#include "interface/dialogs/tables.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"

namespace quirewell::interface::ribbon {

// The Symbol menu's list, which its tests reach as well (declared again in them).
namespace detail {
// One entry: the symbol's text and its font, empty for the document's normal text.
struct SymbolEntry {
    std::string ch, font;
    // Compares the text and the font together. symbol_entries relies on this: a recent "©" picked
    // in a particular font does not count as the plain "©", so both can appear.
    bool operator==(const SymbolEntry&) const = default;
};
// The recent symbols in their order, then the common symbols not already there without a font,
// at most 30.
std::vector<SymbolEntry> symbol_entries(const std::vector<SymbolEntry>& recent);
}  // namespace detail
using detail::symbol_entries;
using detail::SymbolEntry;

using engine::Json;

namespace {

struct InsertChoice {
    const char* label;
    const char* kind;
};

constexpr InsertChoice kShapes[] = {
    {"Rectangle", "rectangle"}, {"Rounded Rectangle", "roundedRectangle"},
    {"Oval", "ellipse"},        {"Triangle", "triangle"},
    {"Diamond", "diamond"},     {"Line", "line"},
    {"Arrow", "arrow"},         {"Star", "star"},
    {"Heart", "heart"},
};
// The kind gives the path and the arrow its end, so two entries can share a kind: "Elbow
// Connector" and "Elbow Arrow Connector" differ only in "none" against "end".
struct Connector {
    const char* label;
    const char* kind;
    const char* arrow;
};
constexpr Connector kConnectors[] = {
    {"Straight Connector", "straightConnector", "none"}, {"Straight Arrow Connector", "straightConnector", "end"},
    {"Elbow Connector", "elbowConnector", "none"},       {"Elbow Arrow Connector", "elbowConnector", "end"},
    {"Curved Connector", "curvedConnector", "none"},     {"Curved Arrow Connector", "curvedConnector", "end"},
};
// In order of precedence: when recent symbols need room, the ones at the end of this list are
// dropped first.
constexpr const char* kCommonSymbols[] = {
    "\u00A9", "\u00AE", "\u2122", "\u00A7", "\u00B6", "\u20AC", "\u00A3", "\u00A5", "\u00B0", "\u00B1",
    "\u2260", "\u2264", "\u2265", "\u00F7", "\u00D7", "\u221E", "\u00B5", "\u03B1", "\u03B2", "\u03C0",
    "\u03A9", "\u2211", "\u221A", "\u2192", "\u2190", "\u2713", "\u2605", "\u2665", "\u2014", "\u2026",
};
// Equal to the number of common symbols, so with no recent ones the list is exactly full. At six
// to a row it makes five rows.
constexpr std::size_t kSymbolCells = 30;

// The table picker's cells: 8 rows of 10, 16 points square, 2 apart.
constexpr int kGridRows = 8, kGridCols = 10;
// These sizes have to agree with what the table picker draws: the noted rectangle below is worked
// out from them, and a script aims at cells by it.
constexpr float kGridCell = 16, kGridGap = 2;

// Both menus have the same shape: two blank presets, a third preset of their own, then editing and
// removing. The presets share the command `id` and differ in "preset", which is "title" for the
// header's third entry and "pageNumber" for the footer's. Editing and removing are commands of
// their own without arguments.
void header_footer(ribbon::RibbonContext& ctx, std::string_view id, const char* third, const char* third_preset,
                   const char* edit, std::string_view edit_id, const char* remove, std::string_view remove_id) {
    mi_text(ctx, i18n::t("Blank"), id, Json{{"preset", "blank"}});
    mi_text(ctx, i18n::t("Blank (Three Columns)"), id, Json{{"preset", "blankThree"}});
    mi_text(ctx, i18n::t(third), id, Json{{"preset", third_preset}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t(edit), edit_id, Json::object());
    mi_text(ctx, i18n::t(remove), remove_id, Json::object());
}

}  // namespace

std::vector<SymbolEntry> detail::symbol_entries(const std::vector<SymbolEntry>& recent) {
    // Starting from the recent list keeps its order and puts it ahead of the common symbols;
    // entries that repeat within it are not removed.
    std::vector<SymbolEntry> out = recent;
    for (const char* ch : kCommonSymbols) {
        const SymbolEntry plain{ch, ""};
        if (std::find(out.begin(), out.end(), plain) == out.end()) out.push_back(plain);
    }
    // Take two recent symbols, a plain "€" and a "©" with a font. The plain "€" is not added again
    // but the plain "©" is, which makes 2 + 29 = 31 entries, and the last, "…", is cut. More than
    // 30 recent symbols would leave no room for common ones.
    if (out.size() > kSymbolCells) out.resize(kSymbolCells);
    return out;
}

void cover_page_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Studio cover"), "insert.coverPage", Json::object());
}

void table_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The group turns the whole picker into one item, so that its outer rectangle can be read back
    // once it has ended.
    ImGui::BeginGroup();
    dialogs::table_grid_picker(ctx);
    ImGui::EndGroup();
    // menu_seen is an object only while a menu's contents are being recorded; otherwise there is
    // nothing to append to. The entry is put together here because menus::note has no members for
    // rows, columns, cell size and gap.
    if (ctx.menu_seen.is_object()) {
        // The picker's cells end its group: noted as one grid whose cells a script can find.
        const ImVec2 mx = ImGui::GetItemRectMax(), mn = ImGui::GetItemRectMin();
        // Ten cells and nine gaps make 10 * 16 + 9 * 2 = 178 across; eight cells and seven gaps
        // make 142 down. The top is counted back from the group's bottom edge: with that at 400,
        // the grid starts at 258, whatever the picker drew above it.
        const float w = kGridCols * kGridCell + (kGridCols - 1) * kGridGap;
        const float h = kGridRows * kGridCell + (kGridRows - 1) * kGridGap;
        ctx.menu_seen["items"].push_back(Json{{"kind", "grid"},
                                              {"label", i18n::t("Insert Table")},
                                              {"id", "insert.table"},
                                              {"args", nullptr},
                                              {"checked", false},
                                              {"enabled", true},
                                              {"rows", kGridRows},
                                              {"cols", kGridCols},
                                              {"cell", kGridCell},
                                              {"gap", kGridGap},
                                              {"rect", Json::array({mn.x, mx.y - h, w, h})}});
    }
    menus::separator(ctx);
    mi_text(ctx, i18n::t("Insert Table\u2026"), "ui.dialog", Json{{"name", "insertTable"}});
    // Ticked while the table pen is in drawing mode. mi_check and submenu translate their label
    // themselves, so these are passed in English, unlike those given to mi_text.
    mi_check(ctx, "Draw Table", ctx.canvas.table_pen_mode == canvas::TablePen::draw, "table.draw", Json::object());
    mi_text(ctx, i18n::t("Convert Text to Table\u2026"), "table.fromText", Json::object());
    menus::submenu(ctx, "Quick Tables", [&] {
        mi_text(ctx, i18n::t("Tabular List"), "table.quick", Json{{"kind", "tabular"}});
        mi_text(ctx, i18n::t("Matrix"), "table.quick", Json{{"kind", "matrix"}});
        mi_text(ctx, i18n::t("Calendar"), "table.quick", Json{{"kind", "calendar"}});
    });
}

// Plain shapes send just a kind. The connectors, listed after the drawing canvas, go to the same
// command with "arrow" added.
void shapes_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    for (const InsertChoice& s : kShapes) mi_text(ctx, i18n::t(s.label), "insert.shape", Json{{"kind", s.kind}});
    menus::separator(ctx);
    mi_text(ctx, i18n::t("New Drawing Canvas"), "insert.canvas", Json::object());
    for (const Connector& c : kConnectors)
        mi_text(ctx, i18n::t(c.label), "insert.shape", Json{{"kind", c.kind}, {"arrow", c.arrow}});
}

void header_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    header_footer(ctx, "insert.header", "Document Title", "title", "Edit Header", "insert.editHeader", "Remove Header",
                  "insert.removeHeader");
}

void footer_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    header_footer(ctx, "insert.footer", "Page Number", "pageNumber", "Edit Footer", "insert.editFooter",
                  "Remove Footer", "insert.removeFooter");
}

// Each item sends only the settings it fixes: "Page X of Y" gives a position and a format but no
// alignment, and "Current Position" gives the position alone.
void page_number_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Top of Page"), "insert.pageNumber", Json{{"position", "top"}, {"align", "right"}});
    mi_text(ctx, i18n::t("Bottom of Page"), "insert.pageNumber", Json{{"position", "bottom"}, {"align", "center"}});
    mi_text(ctx, i18n::t("Page X of Y"), "insert.pageNumber", Json{{"position", "bottom"}, {"format", "x of y"}});
    mi_text(ctx, i18n::t("Current Position"), "insert.pageNumber", Json{{"position", "current"}});
    mi_text(ctx, i18n::t("Format Page Numbers\u2026"), "layout.pageNumberFormat", Json::object());
}

void quick_parts_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The names are the session's own keys, so they are shown and sent as stored, without a pass
    // through the catalogue. With no quick parts the menu holds just the field item.
    for (const auto& [name, content] : ctx.session.quick_parts) {
        (void)content;
        const Json args{{"insert", name}};
        // menus::plain does not check whether the command can run and does not act on a click, so
        // running the command and closing the popup are done here.
        if (menus::plain(ctx, name, "insert.quickParts", args)) {
            (void)ctx.run("insert.quickParts", args);
            ImGui::CloseCurrentPopup();
        }
    }
    mi_text(ctx, i18n::t("Field\u2026"), "ui.dialog", Json{{"name", "field"}});
}

void symbol_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    std::vector<SymbolEntry> recent;
    for (const dialogs_insert::RecentSymbol& r : ctx.ui.recentSymbols) recent.push_back(SymbolEntry{r.ch, r.font});
    // A list of its own, built anew on each pass: remembering a symbol during the loop changes the
    // stored recent list but not the entries being drawn.
    const std::vector<SymbolEntry> entries = symbol_entries(recent);
    ImGui::PushID("syms");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i % 6 != 0) ImGui::SameLine();
        const SymbolEntry& e = entries[i];
        Json args{{"char", e.ch}};
        // Left out when empty, so a plain symbol is sent without any font.
        if (!e.font.empty()) args["font"] = e.font;
        // The index keeps cells apart even if the recent list holds the same symbol and font
        // twice.
        ImGui::PushID(static_cast<int>(i));
        // The font's name becomes the tooltip, while the cell draws the character in the
        // interface's current font. The final false skips the check for whether the command can
        // run, so the cells are never greyed.
        const bool clicked = menus::cell(ctx, e.ch, 28, 28, 16, e.font, "insert.symbol", args, false);
        ImGui::PopID();
        if (clicked) {
            // A symbol joins the recent list only if the insertion succeeded; the popup closes in
            // either case.
            if (ctx.run("insert.symbol", args)) dialogs_insert::remember_symbol(ctx.ui, e.ch, e.font);
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::PopID();
    menus::separator(ctx);
    mi_text(ctx, i18n::t("More Symbols\u2026"), "ui.dialog", Json{{"name", "symbol"}});
}

}  // namespace quirewell::interface::ribbon
