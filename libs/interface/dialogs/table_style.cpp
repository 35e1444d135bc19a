// New Table Style and Modify Table Style: the name, the base, and per region the borders, bold
// text and the two colours, with a sample table drawn in the style as it would be. OK sends only
// what the user changed.
#include "interface/dialogs/table_style.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/table/style_edit.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/dialogs/styles.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// One cell of the preview's sample table as drawn: fill and text colour "RRGGBB" or empty, and
// which of its sides show a line.
struct PreviewCell {
    std::string fill;
    bool bold = false;
    std::string color;
    bool top = false, left = false, bottom = false, right = false;
    friend bool operator==(const PreviewCell&, const PreviewCell&) = default;
};
// The name a new table style is offered: "Table Style N" for the first N from 1 to 999 that
// names no style (by id, or by name ignoring ASCII case); empty when all are taken.
std::string new_table_style_name(const doc::styles::StyleSheet& sheet);
// The table look the preview is drawn under: that of the table at the caret, else the default
// look (header row, first column and banded rows).
doc::props::TableLook preview_look(const dialogs::DialogContext& ctx);
PreviewCell preview_cell(const doc::styles::TableStyleProps& style, const doc::props::TableLook& look, int row,
                         int col);
// What OK sends to `table.newStyle` or `table.modifyStyle`: the trimmed name, the base, each
// region's members that differ from the form as opened, and the style when modifying.
Json table_style_args(const TableStyleForm& f);
}  // namespace detail
using detail::new_table_style_name;
using detail::preview_cell;
using detail::preview_look;
using detail::PreviewCell;
using detail::table_style_args;

namespace {

using doc::props::Border;
using doc::props::Borders;
using doc::props::CharProps;
using doc::props::Rgb;
using doc::styles::StyleKind;
using doc::styles::TableStyleParts;
using doc::styles::TableStyleProps;

// The regions in their order, with what the dialog calls them and the member of the table-style
// commands' arguments that carries each.
constexpr std::size_t kTableRegions = 7;
constexpr std::array<std::string_view, kTableRegions> kRegionLabels{
    "Whole Table", "Header Row", "Total Row", "First Column", "Last Column", "Banded Rows", "Banded Columns"};
constexpr std::array<std::string_view, kTableRegions> kRegionKeys{
    "wholeTable", "headerRow", "lastRow", "firstColumn", "lastColumn", "bandedRows", "bandedColumns"};

constexpr float kTableStyleCombo = 200;
constexpr float kTablePreviewWidth = 300, kTablePreviewHeight = 120;

// The parts of a merged table style that make one region: its border set, its fill and its own
// character properties (none for the whole table, whose are the style's own).
struct RegionParts {
    const Borders* borders;
    const std::optional<Rgb>* fill;
    const CharProps* chr;
};
RegionParts region_parts(const TableStyleProps& s, std::size_t i) {
    const TableStyleParts& p = s.parts;
    switch (i) {
    case 1:
        return {p.headerBorders.get(), &p.headerFill, &p.headerChr.get()};
    case 2:
        return {p.totalBorders.get(), &p.totalFill, &p.totalChr.get()};
    case 3:
        return {p.firstColBorders.get(), &p.firstColFill, &p.firstColChr.get()};
    case 4:
        return {p.lastColBorders.get(), &p.lastColFill, &p.lastColChr.get()};
    case 5:
        return {p.bandBorders.get(), &p.bandFill, &p.bandChr.get()};
    case 6:
        return {p.colBandBorders.get(), &p.colBandFill, &p.colBandChr.get()};
    default:
        return {p.borders.get(), &p.fill, nullptr};
    }
}

TableRegion region_summary(const CharProps& base, const RegionParts& r) {
    CharProps chr = base;
    if (r.chr) chr.overlay(*r.chr);
    TableRegion out;
    out.borders = r.borders && r.borders->any_visible();
    out.fill = *r.fill ? (*r.fill)->hex() : std::string();
    out.color = chr.color && chr.color->rgb ? chr.color->rgb->hex() : std::string();
    out.bold = chr.bold.value_or(false);
    return out;
}

// The seven region summaries of a table style in a style sheet; empty ones when the id is not a
// table style.
std::array<TableRegion, kTableRegions> regions_of(const doc::styles::StyleSheet& sheet, const std::string& style) {
    std::array<TableRegion, kTableRegions> out{};
    const std::optional<TableStyleProps> merged = sheet.table_style(style);
    if (!merged) return out;
    for (std::size_t i = 0; i < kTableRegions; ++i) out[i] = region_summary(merged->chr, region_parts(*merged, i));
    return out;
}

// The table at the caret: the innermost table whose cell holds the selection's focus.
const doc::table::Table* caret_table_of(const dialogs::DialogContext& ctx) {
    const doc::Pos& focus = ctx.session.selection.focus;
    if (focus.path.size() <= 3) return nullptr;
    std::vector<std::uint32_t> ix = focus.path.ix;
    ix.resize(ix.size() - 3);
    return ctx.session.doc.table(focus.story, doc::Path(std::move(ix)));
}

}  // namespace

namespace {

// One cell of the sample table: its fill, its four sides and its character properties.
struct CellLook {
    std::optional<Rgb> fill;
    std::optional<Border> top, left, bottom, right;
    CharProps chr;
};

CellLook cell_look(const TableStyleProps& s, const doc::props::TableLook& look, int r, int c) {
    constexpr int kLast = 4;
    const TableStyleParts& p = s.parts;
    CellLook cell;
    cell.chr = s.chr;
    cell.fill = p.fill;
    if (const Borders* b = p.borders.get()) {
        cell.top = r == 0 ? b->top : b->between;
        cell.bottom = r == kLast ? b->bottom : b->between;
        cell.left = c == 0 ? b->left : b->inside_v;
        cell.right = c == kLast ? b->right : b->inside_v;
    }
    const bool header = look.headerRow && r == 0, total = look.totalRow && r == kLast;
    const bool first = look.firstColumn && c == 0, last = look.lastColumn && c == kLast;
    const std::uint32_t band = std::clamp<std::uint32_t>(p.bandSize.value_or(1), 1, 1000);
    const int row_in_bands = look.headerRow ? r - 1 : r;
    const bool banded_row =
        look.bandedRows && !header && row_in_bands >= 0 && (static_cast<std::uint32_t>(row_in_bands) / band) % 2 == 0;
    const int col_in_bands = look.firstColumn ? c - 1 : c;
    const bool banded_col = look.bandedColumns && !first && col_in_bands >= 0 && col_in_bands % 2 == 0;
    auto lay = [&](std::size_t region) {
        const RegionParts part = region_parts(s, region);
        if (part.chr) cell.chr.overlay(*part.chr);
        if (*part.fill) cell.fill = *part.fill;
        if (const Borders* b = part.borders) {
            if (b->top) cell.top = b->top;
            if (b->left) cell.left = b->left;
            if (b->bottom) cell.bottom = b->bottom;
            if (b->right) cell.right = b->right;
        }
    };
    if (banded_col) lay(6);
    if (banded_row) lay(5);
    if (first) lay(3);
    if (last) lay(4);
    if (header) lay(1);
    if (total) {
        lay(2);
        if ((!p.totalBorders || !p.totalBorders->top) && p.totalBorderTop) cell.top = *p.totalBorderTop;
    }
    return cell;
}

ImU32 preview_rgb(const Rgb& c) { return IM_COL32(c.r, c.g, c.b, 255); }

void draw_preview(const dialogs::DialogContext& ctx, const TableStyleForm& f) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(kTablePreviewWidth, kTablePreviewHeight));
    mark_item("preview");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + kTablePreviewWidth, at.y + kTablePreviewHeight);
    dl->AddRectFilled(at, end, IM_COL32_WHITE, 2.0f);
    dl->AddRect(at, end, theme::Tokens::get().border_strong.packed(), 2.0f, 0, 1.0f);

    // The style as the command would make it from the arguments OK sends; none draws nothing.
    const std::optional<TableStyleProps> made = engine::cmd::table_style::preview(ctx.session, table_style_args(f));
    if (!made) return;
    const TableStyleProps& style = *made;
    const doc::props::TableLook look = preview_look(ctx);
    static constexpr const char* kTexts[5][5] = {{"", "Mon", "Tue", "Wed", "Sum"},
                                                 {"North", "4", "7", "2", "13"},
                                                 {"South", "6", "1", "5", "12"},
                                                 {"West", "3", "8", "4", "15"},
                                                 {"Total", "13", "16", "11", "40"}};
    const float cw = (kTablePreviewWidth - 28) / 5, ch = (kTablePreviewHeight - 20) / 5;
    fonts::push(fonts::Family::proportional, 11);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const CellLook cell = cell_look(style, look, r, c);
            const float x0 = at.x + 14 + cw * static_cast<float>(c), y0 = at.y + 10 + ch * static_cast<float>(r);
            const float x1 = x0 + cw, y1 = y0 + ch;
            if (cell.fill) dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), preview_rgb(*cell.fill));
            auto side = [&](const std::optional<Border>& b, ImVec2 a, ImVec2 z) {
                if (!b || b->style == doc::props::BorderStyle::none || !(b->width > 0)) return;
                dl->AddLine(a, z, b->color ? preview_rgb(*b->color) : IM_COL32_BLACK,
                            std::clamp(b->width, 0.5f, 3.0f) * 1.3f);
            };
            side(cell.top, ImVec2(x0, y0), ImVec2(x1, y0));
            side(cell.bottom, ImVec2(x0, y1), ImVec2(x1, y1));
            side(cell.left, ImVec2(x0, y0), ImVec2(x0, y1));
            side(cell.right, ImVec2(x1, y0), ImVec2(x1, y1));
            const char* raw = kTexts[r][c];
            const bool letters = raw[0] && !(raw[0] >= '0' && raw[0] <= '9');
            const std::string text = letters ? i18n::t(raw) : std::string(raw);
            const ImU32 colour =
                cell.chr.color && cell.chr.color->rgb ? preview_rgb(*cell.chr.color->rgb) : IM_COL32_BLACK;
            const ImVec2 pos(x0 + 4, y0 + (ch - ImGui::GetFontSize()) * 0.5f);
            dl->AddText(pos, colour, text.c_str());
            if (cell.chr.bold.value_or(false)) dl->AddText(ImVec2(pos.x + 0.6f, pos.y), colour, text.c_str());
        }
    fonts::pop();
}

Json table_region_json(const TableRegion& r) {
    return Json{{"borders", r.borders}, {"fill", r.fill}, {"bold", r.bold}, {"color", r.color}};
}

}  // namespace

doc::props::TableLook detail::preview_look(const dialogs::DialogContext& ctx) {
    if (const doc::table::Table* t = caret_table_of(ctx)) return t->props->look;
    return {};
}

PreviewCell detail::preview_cell(const TableStyleProps& style, const doc::props::TableLook& look, int row, int col) {
    const CellLook cell = cell_look(style, look, row, col);
    auto visible = [](const std::optional<Border>& b) {
        return b && b->style != doc::props::BorderStyle::none && b->width > 0;
    };
    return {cell.fill ? cell.fill->hex() : std::string(),
            cell.chr.bold.value_or(false),
            cell.chr.color && cell.chr.color->rgb ? cell.chr.color->rgb->hex() : std::string(),
            visible(cell.top),
            visible(cell.left),
            visible(cell.bottom),
            visible(cell.right)};
}

Json json(const TableStyleForm& f) {
    Json regions = Json::array();
    for (const TableRegion& r : f.regions) regions.push_back(table_region_json(r));
    return Json{{"id", f.id ? Json(*f.id) : Json(nullptr)},
                {"name", f.name},
                {"based_on", f.based_on},
                {"region", f.region},
                {"regions", std::move(regions)}};
}

std::array<TableRegion, kTableRegions> table_regions(const dialogs::DialogContext& ctx, const std::string& style) {
    return regions_of(ctx.session.doc.styles, style);
}

std::optional<std::string> current_table_style(const dialogs::DialogContext& ctx) {
    const doc::table::Table* t = caret_table_of(ctx);
    if (!t || !t->props->style) return std::nullopt;
    const doc::styles::Style* s = ctx.session.doc.styles.get(*t->props->style);
    if (!s || s->kind != StyleKind::table) return std::nullopt;
    return s->id;
}

std::string detail::new_table_style_name(const doc::styles::StyleSheet& sheet) {
    for (int n = 1; n <= 999; ++n) {
        std::string name = "Table Style " + std::to_string(n);
        if (!sheet.find(name)) return name;
    }
    return {};
}

std::optional<Dialog> open_table_style(dialogs::DialogContext& ctx, const OpenContext& c) {
    const doc::styles::StyleSheet& sheet = ctx.session.doc.styles;
    const std::optional<std::string> current = current_table_style(ctx);
    TableStyleForm f;
    if (c.name == "modifyTableStyle") {
        if (!current) return std::nullopt;
        const doc::styles::Style* s = sheet.get(*current);
        if (!s) return std::nullopt;
        f.id = s->id;
        f.name = s->name;
        f.based_on = s->basedOn.value_or("");
        f.regions = regions_of(sheet, s->id);
    } else {
        f.based_on = current.value_or("TableGrid");
        f.name = new_table_style_name(sheet);
        f.regions = regions_of(sheet, f.based_on);
    }
    f.initial = f.regions;
    return Dialog(std::move(f));
}

Json detail::table_style_args(const TableStyleForm& f) {
    Json args{{"name", std::string(base::trim_white_space(f.name))}};
    // A style without a base keeps none: the commands refuse an empty base as naming no table
    // style, so sent always, as the form holds it, OK on such a style could never succeed.
    if (!f.based_on.empty()) args["basedOn"] = f.based_on;
    for (std::size_t i = 0; i < kTableRegions; ++i) {
        const TableRegion &now = f.regions[i], &was = f.initial[i];
        Json changed = Json::object();
        if (now.borders != was.borders) changed["borders"] = now.borders;
        if (now.fill != was.fill) changed["fill"] = now.fill.empty() ? Json(nullptr) : Json(now.fill);
        if (now.bold != was.bold) changed["bold"] = now.bold;
        if (now.color != was.color) changed["color"] = now.color.empty() ? Json(nullptr) : Json(now.color);
        if (!changed.empty()) args[std::string(kRegionKeys[i])] = std::move(changed);
    }
    if (f.id) args["style"] = *f.id;
    return args;
}

bool draw(dialogs::DialogContext& ctx, TableStyleForm& f) {
    const doc::styles::StyleSheet& sheet = ctx.session.doc.styles;
    // The styles a table style can be based on: every table style but the one being modified.
    std::vector<std::pair<std::string, std::string>> bases;
    for (const auto& s : sheet.styles)
        if (s.kind == StyleKind::table && (!f.id || s.id != *f.id)) bases.emplace_back(s.id, s.name);
    std::string base_text = f.based_on;
    for (const auto& [id, name] : bases)
        if (id == f.based_on) base_text = name;

    bool base_changed = false;
    // Each grid's label column is as wide as its own labels.
    auto label_column = [] {
        ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn(nullptr);
    };
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 3));
    if (ImGui::BeginTable("tstyle", 2, ImGuiTableFlags_SizingFixedFit)) {
        label_column();
        grid_label("Name:");
        ImGui::SetNextItemWidth(kTableStyleCombo);
        widgets::line_field("##name", f.name);
        mark_item("name");
        grid_label("Style based on:");
        ImGui::SetNextItemWidth(kTableStyleCombo);
        if (widgets::combo_begin("##tstyle_base", base_text.c_str())) {
            for (std::size_t i = 0; i < bases.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                if (widgets::selectable(bases[i].second.c_str(), bases[i].first == f.based_on) &&
                    bases[i].first != f.based_on) {
                    f.based_on = bases[i].first;
                    base_changed = true;
                }
                mark_item("base." + bases[i].first);
                ImGui::PopID();
            }
            widgets::combo_end();
        }
        mark_item("base");
        grid_label("Apply formatting to:");
        ImGui::SetNextItemWidth(kTableStyleCombo);
        const std::string region_text = i18n::t(kRegionLabels[f.region < kTableRegions ? f.region : 0]);
        if (widgets::combo_begin("##tstyle_region", region_text.c_str())) {
            for (std::size_t i = 0; i < kTableRegions; ++i) {
                if (widgets::selectable(i18n::t(kRegionLabels[i]).c_str(), f.region == i)) f.region = i;
                mark_item("region." + std::string(kRegionKeys[i]));
            }
            widgets::combo_end();
        }
        mark_item("region");
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    // A new style follows its base; a modified one keeps its regions.
    if (base_changed && !f.id) {
        f.regions = regions_of(sheet, f.based_on);
        f.initial = f.regions;
    }
    ImGui::Separator();
    if (f.region < kTableRegions) {
        TableRegion& r = f.regions[f.region];
        widgets::check(i18n::t("Borders").c_str(), &r.borders);
        mark_item("borders");
        ImGui::SameLine();
        widgets::check(i18n::t("Bold").c_str(), &r.bold);
        mark_item("bold");
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 3));
        if (ImGui::BeginTable("tstyle_colors", 2, ImGuiTableFlags_SizingFixedFit)) {
            label_column();
            const std::vector<Rgb>& palette = ctx.session.doc.settings.themeColors;
            grid_label("Fill color:");
            ImGui::PushID("fill");
            dialogs::color_menu(ctx, palette, r.fill);
            ImGui::PopID();
            mark_item("fill");
            grid_label("Font color:");
            ImGui::PushID("color");
            dialogs::color_menu(ctx, palette, r.color);
            ImGui::PopID();
            mark_item("color");
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
    }
    widgets::space(4);
    ImGui::TextDisabled("%s", i18n::t("Preview").c_str());
    mark_item("previewHeading");
    draw_preview(ctx, f);
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    if (!ok) return false;
    // A refusal is told in the status line and leaves the dialog open with what the user set.
    auto r = ctx.run(f.id ? "table.modifyStyle" : "table.newStyle", table_style_args(f));
    if (r) return true;
    ctx.status(r.error().message());
    return false;
}

}  // namespace quirewell::interface::dialogs
