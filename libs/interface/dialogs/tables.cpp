// The Insert Table dialog (a table size, then insert.table) and the Table Properties dialog (the
// table, row, grid column and cell at the caret; OK sends only what the user changed).
#include "interface/dialogs/tables.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

namespace {

namespace props = doc::props;

// A 32-bit value as a JSON number (widened), or null when it is not finite.
Json number(float v) { return std::isfinite(v) ? Json(static_cast<double>(v)) : Json(nullptr); }

// Two lengths in the unit differ by more than a ten-thousandth; a difference that is not a
// number is no change.
bool differs(float a, float b) { return std::fabs(a - b) > 0.0001f; }

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

const char* align_name(const std::optional<props::Align>& a) {
    if (a == props::Align::center) return "center";
    if (a == props::Align::right) return "right";
    return "left";
}

const char* valign_name(props::VAlign v) {
    switch (v) {
    case props::VAlign::center:
        return "center";
    case props::VAlign::bottom:
        return "bottom";
    case props::VAlign::top:
        break;
    }
    return "top";
}

// Lengths of the Table Properties fields: 0.01 of the unit per point of drag. The ranges, in
// points and shown in the unit of the fields: widths 0.1 to 22 inches, the indent -11 to 22 and
// the row height 0.02 to 22. Taken as numbers of the field's own unit, they would cap a table's
// width at 22 points or 22 millimetres.
constexpr float kDrag = 0.01f;
constexpr float kTableMaxLength = 22 * 72.0f;
constexpr float kTableMinWidth = 0.1f * 72;
constexpr float kTableMinIndent = -11 * 72.0f;
constexpr float kTableMinRowHeight = 0.02f * 72;

// A point length in the unit.
float table_length(float points, geom::Unit unit) { return points / unit.points_per_unit(); }

using Choice = std::pair<const char*, const char*>;  // (English label, value)

// A check box in the label column and, beside it, a length field over `value` that takes input
// only while the box is ticked.
// Scripts find the box under `key` and the field under the key without its "On".
void switched_length(FieldGrid& grid, const char* label, std::string_view key, bool& on, float& value,
                     geom::Unit unit) {
    grid.cell();
    check(label, on);
    mark_item(key);
    grid.cell();
    ImGui::BeginDisabled(!on);
    length_field("##width", value, unit, kDrag, table_length(kTableMinWidth, unit),
                 table_length(kTableMaxLength, unit));
    mark_item(key.substr(0, key.size() - 2), on);
    ImGui::EndDisabled();
}

// A label and a row of radio buttons setting `value`.
// Scripts find each button under `key`, a dot and its value.
void choices(FieldGrid& grid, const char* label, std::string_view key, std::string& value,
             std::span<const Choice> options) {
    grid.label(label);
    grid.cell();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        if (radio(options[i].first, value == options[i].second)) value = options[i].second;
        mark_item(std::string(key) + "." + options[i].second);
    }
}

constexpr Choice kAligns[] = {{"Left", "left"}, {"Center", "center"}, {"Right", "right"}};
constexpr Choice kVAligns[] = {{"Top", "top"}, {"Center", "center"}, {"Bottom", "bottom"}};

// The innermost table that holds the block at a path (block index, then (row, cell, block)
// triples), with the row and cell indices of that block in it.
struct TableAt {
    const doc::table::Table* table = nullptr;
    uint32_t row = 0, cell = 0;
};
// Nothing when the path is not inside a table cell or names no table.
std::optional<TableAt> table_at(const doc::Document& d, doc::StoryRef story, const doc::Path& path) {
    const std::vector<uint32_t>& ix = path.ix;
    if (ix.size() < 4) return std::nullopt;
    const doc::table::Table* table = d.table(story, doc::Path(std::vector<uint32_t>(ix.begin(), ix.end() - 3)));
    if (!table) return std::nullopt;
    return TableAt{table, ix[ix.size() - 3], ix[ix.size() - 2]};
}

}  // namespace

std::optional<TableForm> TableForm::read(const dialogs::DialogContext& ctx) {
    const engine::Session& s = ctx.session;
    const auto at = table_at(s.doc, s.selection.focus.story, s.selection.focus.path);
    if (!at) return std::nullopt;
    const doc::table::Table* table = at->table;
    const uint32_t row = at->row, cell = at->cell;
    const bool row_in = row < table->rows.size();
    const props::RowProps rp = row_in ? *table->rows[row].props : props::RowProps{};
    const bool cell_in = row_in && cell < table->rows[row].cells.size();
    const props::CellProps cp = cell_in ? *table->rows[row].cells[cell].props : props::CellProps{};

    const doc::section::SectionProps sect = engine::cmd::page::sect(s);
    const float text_width = std::max(sect.pageW - sect.marginLeft - sect.marginRight - sect.gutter, 18.0f);
    const props::TableProps& tp = table->props;
    const bool pct = tp.widthPct && *tp.widthPct > 0;
    const bool abs = tp.width && *tp.width > 0;

    TableForm f;
    float width = pct ? text_width * std::min(*tp.widthPct, 100.0f) / 100.0f : abs ? *tp.width : text_width;
    f.widthOn = pct || abs;
    f.align = align_name(tp.align);
    float indent = tp.indent.value_or(0);
    f.rtl = tp.bidiVisual;
    float row_height = rp.height.value_or(18);
    f.rowHeightOn = rp.height && rp.heightRule != props::HeightRule::auto_;
    f.rowExact = rp.heightRule == props::HeightRule::exact;
    f.allowBreak = !rp.cantSplit;
    f.headerRow = rp.header;
    std::size_t column = 0;
    if (row_in)
        for (uint32_t i = 0; i < cell && i < table->rows[row].cells.size(); ++i)
            column += std::min<uint32_t>(table->rows[row].cells[i].props->columns(), 63);
    float column_width = column < table->grid.size() ? table->grid[column] : 72.0f;
    f.cellWidthOn = cp.width.has_value();
    float cell_width = cp.width.value_or(72);
    f.valign = valign_name(cp.valign);

    const auto factor = static_cast<float>(options::factor());
    f.width = finite_or_zero(width) / factor;
    f.indent = finite_or_zero(indent) / factor;
    f.rowHeight = finite_or_zero(row_height) / factor;
    f.columnWidth = finite_or_zero(column_width) / factor;
    f.cellWidth = finite_or_zero(cell_width) / factor;
    return f;
}

Json TableForm::changes(const TableForm& form, const TableForm& initial) {
    const auto factor = static_cast<float>(options::factor());
    Json out = Json::object();
    auto points = [factor](float v) { return number(v * factor); };
    if (form.widthOn != initial.widthOn || (form.widthOn && differs(form.width, initial.width)))
        out["width"] = form.widthOn ? points(form.width) : Json(nullptr);
    if (form.align != initial.align) out["align"] = form.align;
    if (differs(form.indent, initial.indent)) out["indent"] = points(form.indent);
    if (form.rtl != initial.rtl) out["rtl"] = form.rtl;
    if (form.rowHeightOn != initial.rowHeightOn ||
        (form.rowHeightOn && (differs(form.rowHeight, initial.rowHeight) || form.rowExact != initial.rowExact))) {
        out["rowHeight"] = form.rowHeightOn ? points(form.rowHeight) : Json(nullptr);
        out["rowHeightRule"] = form.rowExact ? "exact" : "atLeast";
    }
    if (form.allowBreak != initial.allowBreak) out["allowBreak"] = form.allowBreak;
    if (form.headerRow != initial.headerRow) out["headerRow"] = form.headerRow;
    if (differs(form.columnWidth, initial.columnWidth)) out["columnWidth"] = points(form.columnWidth);
    if (form.cellWidthOn != initial.cellWidthOn || (form.cellWidthOn && differs(form.cellWidth, initial.cellWidth)))
        out["cellWidth"] = form.cellWidthOn ? points(form.cellWidth) : Json(nullptr);
    if (form.valign != initial.valign) out["valign"] = form.valign;
    return out;
}

Json json(const TableForm& f) {
    return Json{{"widthOn", f.widthOn},
                {"width", number(f.width)},
                {"align", f.align},
                {"indent", number(f.indent)},
                {"rtl", f.rtl},
                {"rowHeightOn", f.rowHeightOn},
                {"rowHeight", number(f.rowHeight)},
                {"rowExact", f.rowExact},
                {"allowBreak", f.allowBreak},
                {"headerRow", f.headerRow},
                {"columnWidth", number(f.columnWidth)},
                {"cellWidthOn", f.cellWidthOn},
                {"cellWidth", number(f.cellWidth)},
                {"valign", f.valign}};
}

Json json(const InsertTableForm& f) { return Json{{"rows", f.rows}, {"cols", f.cols}}; }

Json json(const TablePropertiesForm& f) { return Json{{"form", json(f.form)}}; }

std::optional<Dialog> open_insert_table(dialogs::DialogContext&, const OpenContext&) {
    return Dialog(InsertTableForm{});
}

std::optional<Dialog> open_table_properties(dialogs::DialogContext& ctx, const OpenContext&) {
    auto form = TableForm::read(ctx);
    if (!form) return std::nullopt;
    return Dialog(TablePropertiesForm{*form, *form});
}

void apply(dialogs::DialogContext& ctx, const InsertTableForm& f) {
    (void)ctx.run("insert.table", Json{{"rows", f.rows}, {"cols", f.cols}});
}

void apply(dialogs::DialogContext& ctx, const TablePropertiesForm& f) {
    const Json args = TableForm::changes(f.form, f.initial);
    if (!args.empty()) (void)ctx.run("table.properties", args);
}

namespace detail {

// Declared by their test alone.
// The picker's caption for the (rows, columns) under the pointer, or none.
std::string table_picker_caption(std::optional<std::pair<uint32_t, uint32_t>> covered);
// The fill and outline of one picker cell in a theme: the accent's tint and the accent while
// the cell is inside the hovered size, else the page colour and the strong border.
std::pair<theme::Rgba, theme::Rgba> table_picker_cell(const theme::Tokens& tokens, bool lit);
// Where a picker cell is painted: its rectangle with each edge moved to the nearest whole pixel
// of a display of `pixels_per_point` (a scale of 0 or less counts as 1), so that its outline
// falls on the same pixels in every cell.
ScreenRect table_picker_cell_rect(const ScreenRect& cell, float pixels_per_point);

std::string table_picker_caption(std::optional<std::pair<uint32_t, uint32_t>> covered) {
    if (!covered || covered->first == 0) return i18n::t("Insert Table");
    return i18n::fmt(i18n::t("{cols}\u00D7{rows} Table"),
                     {{"cols", std::to_string(covered->second)}, {"rows", std::to_string(covered->first)}});
}

std::pair<theme::Rgba, theme::Rgba> table_picker_cell(const theme::Tokens& t, bool lit) {
    if (lit) return {t.accent_soft, t.accent};
    return {t.field, t.border_strong};  // the page colour: white, or the dark page
}

ScreenRect table_picker_cell_rect(const ScreenRect& cell, float pixels_per_point) {
    const float ppp = pixels_per_point > 0 ? pixels_per_point : 1;
    auto whole = [ppp](float v) { return std::round(v * ppp) / ppp; };
    const float left = whole(cell.x), top = whole(cell.y);
    return {left, top, whole(cell.x + cell.w) - left, whole(cell.y + cell.h) - top};
}

}  // namespace detail

void table_grid_picker(widgets::WidgetContext& ctx) {
    using detail::table_picker_caption, detail::table_picker_cell, detail::table_picker_cell_rect;
    using Size = std::pair<uint32_t, uint32_t>;  // rows, columns
    const ImGuiID key = memory::id("table_picker_hover");
    const std::optional<Size> was = memory::get<Size>(key);
    const Size covered = was ? *was : Size{0, 0};
    ImGui::TextUnformatted(table_picker_caption(covered).c_str());

    const theme::Tokens& t = theme::Tokens::get();
    std::optional<Size> hover, pick;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
    ImGui::PushID("tgp");
    for (uint32_t r = 1; r <= 8; ++r)
        for (uint32_t c = 1; c <= 10; ++c) {
            ImGui::PushID(static_cast<int>(r * 16 + c));
            if (c > 1) ImGui::SameLine();
            if (ImGui::InvisibleButton("##cell", ImVec2(16, 16))) pick = Size{r, c};
            if (ImGui::IsItemHovered()) hover = Size{r, c};
            const auto [fill, outline] = table_picker_cell(t, r <= covered.first && c <= covered.second);
            const ImVec2 hit = ImGui::GetItemRectMin(), size = ImGui::GetItemRectSize();
            const ScreenRect on_pixels =
                table_picker_cell_rect({hit.x, hit.y, size.x, size.y}, ImGui::GetIO().DisplayFramebufferScale.x);
            const ImVec2 a(on_pixels.x, on_pixels.y), b(on_pixels.x + on_pixels.w, on_pixels.y + on_pixels.h);
            auto color = [](const theme::Rgba& c) { return ImGui::GetColorU32(c.packed()); };
            dl->AddRectFilled(a, b, color(fill), 1);
            dl->AddRect(a, b, color(outline), 1, 0, 1);
            ImGui::PopID();
        }
    ImGui::PopID();
    ImGui::PopStyleVar();
    // The cell hovered in this frame; none is remembered when the pointer is over no cell.
    if (hover)
        memory::set(key, *hover);
    else
        memory::remove<Size>(key);
    if (pick) {
        (void)ctx.run("insert.table", Json{{"rows", pick->first}, {"cols", pick->second}});
        ImGui::CloseCurrentPopup();
    }
}

bool draw(dialogs::DialogContext& ctx, InsertTableForm& f) {
    {
        FieldGrid grid("it", 2);
        grid.label("Number of columns:");
        grid.cell();
        count_field("##it_cols", f.cols, 1, 63);
        mark_item("cols");
        grid.label("Number of rows:");
        grid.cell();
        count_field("##it_rows", f.rows, 1, 1000);
        mark_item("rows");
    }
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    if (ok) apply(ctx, f);
    return ok;
}

bool draw(dialogs::DialogContext& ctx, TablePropertiesForm& d) {
    TableForm& f = d.form;
    const geom::Unit unit = options::UNIT;

    dialog_fields::section_heading("Table");
    ImGui::PushID("tp_table");
    {
        FieldGrid grid("tp_table", 2);
        switched_length(grid, "Preferred width:", "widthOn", f.widthOn, f.width, unit);
        choices(grid, "Alignment:", "align", f.align, kAligns);

        grid.label("Indent from left:");
        grid.cell();
        ImGui::BeginDisabled(f.align != "left");
        length_field("##indent", f.indent, unit, kDrag, table_length(kTableMinIndent, unit),
                     table_length(kTableMaxLength, unit));
        mark_item("indent", f.align == "left");
        ImGui::EndDisabled();

        grid.label("Table direction:");
        grid.cell();
        direction_radios(f.rtl);
    }
    ImGui::PopID();

    dialog_fields::section_heading("Row");
    ImGui::PushID("tp_row");
    {
        FieldGrid grid("tp_row", 2);
        grid.cell();
        check("Specify height:", f.rowHeightOn);
        mark_item("rowHeightOn");
        grid.cell();
        ImGui::BeginDisabled(!f.rowHeightOn);
        length_field("##height", f.rowHeight, unit, kDrag, table_length(kTableMinRowHeight, unit),
                     table_length(kTableMaxLength, unit));
        mark_item("rowHeight", f.rowHeightOn);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(110);
        const std::string shown = i18n::t(f.rowExact ? "Exactly" : "At least");
        const bool listed = widgets::combo_begin("##tp_rule", shown.c_str());
        mark_item("rowExact", f.rowHeightOn);
        if (listed) {
            if (widgets::selectable(i18n::t("At least").c_str(), !f.rowExact)) f.rowExact = false;
            mark_item("rowExact.false");
            if (widgets::selectable(i18n::t("Exactly").c_str(), f.rowExact)) f.rowExact = true;
            mark_item("rowExact.true");
            widgets::combo_end();
        }
        ImGui::EndDisabled();
    }
    check("Allow row to break across pages", f.allowBreak);
    mark_item("allowBreak");
    check("Repeat as header row on each page", f.headerRow);
    mark_item("headerRow");
    ImGui::PopID();

    dialog_fields::section_heading("Column");
    ImGui::PushID("tp_col");
    {
        FieldGrid grid("tp_col", 2);
        grid.label("Preferred width:");
        grid.cell();
        length_field("##width", f.columnWidth, unit, kDrag, table_length(kTableMinWidth, unit),
                     table_length(kTableMaxLength, unit));
        mark_item("columnWidth");
    }
    ImGui::PopID();

    dialog_fields::section_heading("Cell");
    ImGui::PushID("tp_cell");
    {
        FieldGrid grid("tp_cell", 2);
        switched_length(grid, "Preferred width:", "cellWidthOn", f.cellWidthOn, f.cellWidth, unit);
        choices(grid, "Vertical alignment:", "valign", f.valign, kVAligns);
    }
    ImGui::PopID();

    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (cancel) return true;
    if (ok) apply(ctx, d);
    return ok;
}

}  // namespace quirewell::interface::dialogs
