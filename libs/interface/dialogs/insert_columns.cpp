/*
 * Holds the form of a page that splits a section's text into columns, and draws it. `read` takes
 * the section's layout in points and divides by the interface's factor, so the form works in the
 * interface's unit; `params` multiplies back to points for the command. In between, `columns_ui`
 * changes the form frame by frame: a preset, a new count or ticking equal width rewrites the whole
 * of `cols`, while a typed width or spacing goes through `rebalance`. Both routes work towards
 * columns and gaps that together fill `textWidth`.
 */
#include "interface/dialogs/insert_columns.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "doc/model/document.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_insert {

using namespace dialogs;

namespace {

// Both are in points, so they are divided by `options::factor()` before they meet a length of the
// form.
constexpr float kDefaultColumnSpace = 36, kMinColumnWidth = 18;
constexpr uint32_t kMaxTextColumns = 12;
// These are compared with lengths in the form's unit. The second leaves room for the rounding in
// `params`: at a factor of 1, two widths each off by 0.005 put 2 * w0 - w1 off by at most 0.015,
// still under 0.02.
constexpr float kEqualTolerance = 0.0001f, kPresetTolerance = 0.02f;
constexpr float kBodyWidth = 420, kTileWidth = 44, kCountWidth = 70;

// Zero becomes 1, which keeps the divisions by the column count in `even_out` defined; 20 becomes
// 12.
uint32_t clamp_count(uint32_t n) { return std::clamp<uint32_t>(n, 1, kMaxTextColumns); }
float round2(float x) { return std::round(x * 100.0f) / 100.0f; }

}  // namespace

// The first three must stay in order of their column count, because `current_preset` finds them by
// count - 1. The relative widths only shape the tile drawings; `ColumnsForm::preset` works from
// the name, so a new entry needs a branch there too.
const std::array<ColumnPreset, 5> COLUMN_PRESETS{{
    {"one", "One", {1}},
    {"two", "Two", {1, 1}},
    {"three", "Three", {1, 1, 1}},
    {"left", "Left", {1, 2}},
    {"right", "Right", {2, 1}},
}};

ColumnsForm ColumnsForm::of(uint32_t count, float space, bool separator,
                            const std::vector<std::pair<float, float>>& widths, float text_width_pt,
                            bool several_sections) {
    ColumnsForm f;
    const auto u = static_cast<float>(options::factor());
    f.count = clamp_count(count);
    f.sections = several_sections;
    f.apply = several_sections ? "section" : "document";
    f.textWidth = std::max(text_width_pt, kMinColumnWidth) / u;
    f.separator = separator;
    // Stored widths are used only when there is one pair for each column; with any other number of
    // pairs the columns become equal and take the single `space` value. They are taken over as
    // they are, without being fitted to the text width.
    if (f.count > 1 && widths.size() == f.count) {
        f.equal = false;
        for (const auto& [w, s] : widths) f.cols.emplace_back(w / u, s / u);
    } else {
        f.equal = true;
        // The zero widths are placeholders: `even_out` reads just the first spacing and replaces
        // every pair.
        f.cols.assign(f.count, {0.0f, std::max(space, 0.0f) / u});
        f.even_out();
    }
    return f;
}

ColumnsForm ColumnsForm::read(const dialogs::DialogContext& ctx) {
    const auto sect = engine::cmd::page::sect(ctx.session);
    // The width left for text, in points: a 612 page with margins of 72 and no gutter gives 468.
    const float text = sect.pageW - sect.marginLeft - sect.marginRight - sect.gutter;
    return of(sect.columns.count, sect.columns.space, sect.columns.separator, sect.columns.widths, text,
              ctx.session.doc.sections().size() > 1);
}

// Rebuilds `cols` with equal widths, keeping the first column's spacing as the common gap as far
// as it fits. At a factor of 1 with a text width of 468, two columns and a gap of 36 give (468 -
// 36) / 2 = 216 each.
void ColumnsForm::even_out() {
    const auto u = static_cast<float>(options::factor());
    const uint32_t n = clamp_count(count);
    const float s0 = cols.empty() ? kDefaultColumnSpace / u : cols.front().second;
    float s = s0;
    if (n >= 2) {
        // The widest gap that still leaves each column its minimum width. Twelve columns in 468
        // points leave (468 - 216) / 11, about 22.9, so a gap of 36 shrinks to that and the
        // columns come out at 18.
        const float most =
            std::max(textWidth - static_cast<float>(n) * kMinColumnWidth / u, 0.0f) / static_cast<float>(n - 1);
        s = std::clamp(s0, 0.0f, most);
    }
    const float w = (textWidth - static_cast<float>(n - 1) * s) / static_cast<float>(n);
    cols.assign(n, {w, s});
    // Nothing follows the last column, so its spacing is 0. A single column keeps its spacing,
    // since that is where the gap comes from when the count is raised again.
    if (n > 1) cols.back().second = 0;
}

void ColumnsForm::preset(std::string_view name) {
    const float a = kDefaultColumnSpace / static_cast<float>(options::factor());
    if (name == "left" || name == "right") {
        count = 2;
        equal = false;
        // The gap comes off first and the rest is split one to two: 468 points less 36 leave 432,
        // so Left gives 144 and 288.
        const float c = textWidth - a;
        if (name == "left")
            cols = {{c / 3, a}, {2 * c / 3, 0.0f}};
        else
            cols = {{2 * c / 3, a}, {c / 3, 0.0f}};
        return;
    }
    count = name == "two" ? 2 : name == "three" ? 3 : 1;
    equal = true;
    // `even_out` takes its gap from the first column, so this resets a gap typed earlier to the
    // default.
    if (!cols.empty()) cols.front().second = a;
    even_out();
}

// Makes the row fit the text width again after the width or spacing at `index` was edited. With
// equal columns the edit is turned into a common gap; otherwise one neighbour absorbs the
// difference and the remaining columns stay as they are.
void ColumnsForm::rebalance(std::size_t index) {
    const float least = kMinColumnWidth / static_cast<float>(options::factor());
    if (equal) {
        if (index < cols.size() && cols.size() >= 2) {
            float b = cols[index].second;
            // In equal mode a first width that differs from the second was typed, so the gap is
            // derived from it. Three columns in 468 with the first set to 120 give (468 - 360) / 2
            // = 54, and `even_out` then arrives at 120 for all. A width too large for the row
            // gives a negative gap, which the next line raises to 0.
            if (index == 0 && std::fabs(cols[0].first - cols[1].first) > kEqualTolerance)
                b = (textWidth - cols[0].first * static_cast<float>(cols.size())) / static_cast<float>(cols.size() - 1);
            cols.front().second = std::max(b, 0.0f);
        }
        even_out();
        return;
    }
    if (cols.size() < 2 || index >= cols.size()) return;
    cols.back().second = 0;
    float total = 0;
    for (const auto& [w, s] : cols) total += w + s;
    // The column to the right gives way, or the one to the left when the last was edited; index -
    // 1 is valid there because at least two columns exist.
    const std::size_t neighbour = index + 1 < cols.size() ? index + 1 : index - 1;
    const float e = cols[neighbour].first - (total - textWidth);
    cols[neighbour].first = std::max(e, least);
    // What the neighbour could not give up without going below the minimum is taken back from the
    // edited column, first its width and then its spacing. With 468 points and columns of 232 and
    // 200 around a gap of 36, typing 440 for the first would leave the second at -8; it stops at
    // 18, and the deficit of 26 brings the first back to 414.
    const float deficit = least - e;
    if (deficit > 0) {
        auto& [w, s] = cols[index];
        const float take = std::min(deficit, std::max(w - least, 0.0f));
        w -= take;
        s = std::max(s - (deficit - take), 0.0f);
    }
}

// The selection is worked out from the widths instead of being remembered, so a tile also lights
// up when typed values happen to match it. Equal columns beyond three match no tile.
std::optional<std::string_view> ColumnsForm::current_preset() const {
    if (equal || count == 1) {
        if (count >= 1 && count <= 3) return COLUMN_PRESETS[count - 1].name;
        return std::nullopt;
    }
    if (cols.size() == 2 && count == 2) {
        if (std::fabs(2 * cols[0].first - cols[1].first) < kPresetTolerance) return "left";
        if (std::fabs(2 * cols[1].first - cols[0].first) < kPresetTolerance) return "right";
    }
    return std::nullopt;
}

// Lengths go out in points, rounded to hundredths. Equal or single columns are sent as a count and
// one gap; unequal ones as a list of [width, spacing] pairs, whose length stands for the count.
nlohmann::json ColumnsForm::params() const {
    const auto u = static_cast<float>(options::factor());
    if (count < 2 || equal) {
        const float s = cols.empty() ? kDefaultColumnSpace / u : cols.front().second;
        return {{"count", count}, {"space", round2(u * s)}, {"separator", separator}, {"apply", apply}};
    }
    nlohmann::json widths = nlohmann::json::array();
    for (const auto& [w, s] : cols) widths.push_back({round2(u * w), round2(u * s)});
    return {{"widths", std::move(widths)}, {"separator", separator}, {"apply", apply}};
}

// Unlike `params`, this gives the form as it stands: lengths in the interface's unit, unrounded,
// with both `equal` and the columns.
nlohmann::json columns_json(const ColumnsForm& f) {
    nlohmann::json cols = nlohmann::json::array();
    for (const auto& [w, s] : f.cols) cols.push_back({w, s});
    return {{"count", f.count}, {"equal", f.equal},         {"cols", std::move(cols)}, {"separator", f.separator},
            {"apply", f.apply}, {"textWidth", f.textWidth}, {"sections", f.sections}};
}

namespace {

// A preset tile: a 44 × 52 area that takes clicks, with a page of one to three columns of text
// lines drawn in it, and the translated name below it; true when clicked.
bool preset_tile(bool selected, const theme::Tokens& t, std::span<const float> widths, std::string_view name) {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    ImGui::BeginGroup();
    // The id is built from the untranslated caption, so it stays the same when the interface
    // language changes. The hover test below refers to the last item and must directly follow this
    // button.
    const bool clicked = ImGui::InvisibleButton(("##preset_" + std::string(name)).c_str(), ImVec2(44, 52));
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (selected) {
        dl->AddRectFilled(o, ImVec2(o.x + 44, o.y + 52), t.accent_soft.packed(), 3);
        dl->AddRect(o, ImVec2(o.x + 44, o.y + 52), t.accent.packed(), 3);
    } else {
        if (hovered) dl->AddRectFilled(o, ImVec2(o.x + 44, o.y + 52), t.hover.packed(), 3);
        dl->AddRect(o, ImVec2(o.x + 44, o.y + 52), t.border.packed(), 3);
    }
    const ImVec2 a(o.x + 9, o.y + 7), b(o.x + 35, o.y + 45);
    dl->AddRectFilled(a, b, (t.dark ? theme::Rgba{0x1E, 0x1E, 0x1E, 255} : theme::Rgba{255, 255, 255, 255}).packed());
    dl->AddRect(a, b, t.border_strong.packed());
    const std::size_t n = widths.size();
    // The page is 26 wide with 4 free on either side, leaving 18 less 3.5 for each gap. For Left
    // that is 14.5, split into about 4.8 and 9.7. `widths` must not be empty, as n - 1 is
    // unsigned.
    const float room = 18 - 3.5f * static_cast<float>(n - 1);
    const float sum = std::max(std::accumulate(widths.begin(), widths.end(), 0.0f), 1.0f);
    float x = a.x + 4;
    const float top = a.y + 4, bottom = b.y - 4;
    for (float rel : widths) {
        const float w = rel * room / sum;
        for (float y = top; y + 1.5f <= bottom; y += 3)
            dl->AddLine(ImVec2(x, y), ImVec2(x + w, y), t.text_muted.packed());
        x += w + 3.5f;
    }
    ImGui::TextUnformatted(i18n::t(name).c_str());
    mark_item("columns.presetName." + std::string(name));
    ImGui::EndGroup();
    return clicked;
}

// The colours are the theme's: the page in the field colour outlined in the strong border, the
// text lines in the muted text colour and the rules in the text colour.
void columns_preview(const ColumnsForm& f, const theme::Tokens& t) {
    const ImVec2 o = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(96, 124));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a(o.x + 6, o.y + 7), b(a.x + 84, a.y + 110);
    dl->AddRectFilled(a, b, t.field.packed());
    dl->AddRect(a, b, t.border_strong.packed());
    const float left = a.x + 9, right = b.x - 9, top = a.y + 9, bottom = b.y - 9;
    // Scales the text width to the 66 pixels inside the page margins; the lower bound of 0.1
    // prevents a division by zero.
    const float k = (right - left) / std::max(f.textWidth, 0.1f);
    const uint32_t line = t.text_muted.packed();
    const uint32_t rule = t.text.packed();
    float x = left;
    for (std::size_t i = 0; i < f.cols.size(); ++i) {
        // At least 2 pixels keep a very narrow column visible; since that can push the row past
        // the margin, the lines are cut off at `right`.
        const float w = std::max(f.cols[i].first * k, 2.0f), gap = f.cols[i].second * k;
        for (float y = top; y <= bottom - 2; y += 4)
            dl->AddLine(ImVec2(x, y), ImVec2(std::min(x + w, right), y), line, 1.2f);
        if (f.separator && i + 1 < f.cols.size()) {
            const float rx = x + w + gap / 2;
            dl->AddLine(ImVec2(rx, top), ImVec2(rx, bottom), rule, 1.0f);
        }
        x += w + gap;
    }
}

struct ApplyChoice {
    std::string_view value, caption;
};
constexpr ApplyChoice kApply[] = {
    {"section", "This section"}, {"document", "Whole document"}, {"forward", "This point forward"}};

}  // namespace

void columns_ui(ColumnsForm& f) {
    const geom::Unit unit = options::UNIT;
    dialog_fields::section_heading("Presets");
    // Taken once before the tiles are drawn, so a click changes the form at once but the highlight
    // only in the next frame.
    const auto current = f.current_preset();
    for (std::size_t i = 0; i < COLUMN_PRESETS.size(); ++i) {
        const ColumnPreset& p = COLUMN_PRESETS[i];
        if (i > 0) widgets::wrap_same_line(kTileWidth, kBodyWidth);
        if (preset_tile(current == p.name, theme::Tokens::get(), p.widths, p.caption)) f.preset(p.name);
        mark_item("columns.preset." + std::string(p.name));
    }
    widgets::space(6);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Number of columns:").c_str());
    widgets::wrap_same_line(kCountWidth, kBodyWidth);
    ImGui::SetNextItemWidth(kCountWidth);
    uint32_t count = f.count;
    if (count_field("##columns_count", count, 1, kMaxTextColumns)) {
        f.count = clamp_count(count);
        // A new count discards widths set by hand, and `cols` has its new length before the rows
        // below are drawn from it.
        f.even_out();
    }
    mark_item("columns.count");
    const std::string line_between = i18n::t("Line between");
    // A check box is as wide as a radio button with the same label.
    widgets::wrap_same_line(widgets::radio_width(line_between), kBodyWidth, 16);
    widgets::check(line_between.c_str(), &f.separator);
    mark_item("columns.separator");
    widgets::space(6);
    dialog_fields::section_heading("Width and spacing");

    // The widths column and the preview, side by side.
    ImGui::BeginGroup();
    // One line for the header and one for each column; past 130 the child window scrolls.
    const float rows_height = ImGui::GetFrameHeightWithSpacing() * static_cast<float>(f.cols.size() + 1) + 8;
    ImGui::BeginChild("columns_widths", ImVec2(290, std::min(130.0f, rows_height)), false);
    // A typed value lands when its field loses the keyboard, without the field reporting it: the
    // rows are compared with what they held before.
    const auto before = f.cols;
    std::optional<std::size_t> changed;
    // These bounds hold for one field at a time; that the columns fit together is left to
    // `rebalance`.
    const float most = std::max(f.textWidth, 0.1f), least = kMinColumnWidth / static_cast<float>(options::factor());
    const float drag = 0.01f;
    if (begin_grid("columns_grid", 3, 12, 4)) {
        ImGui::TableNextRow();
        for (const char* h : {"Col #:", "Width:", "Spacing:"}) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(i18n::t(h).c_str());
        }
        for (std::size_t i = 0; i < f.cols.size(); ++i) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::AlignTextToFramePadding();
            ImGui::Text("%zu:", i + 1);
            // With equal widths the first row speaks for all of them, so the others are shown but
            // take no input.
            ImGui::BeginDisabled(i > 0 && f.equal);
            ImGui::TableNextColumn();
            ImGui::SetNextItemWidth(100);
            if (length_field(("##cw" + std::to_string(i)).c_str(), f.cols[i].first, unit, drag, least, most, false,
                             widgets::DecimalRange{}))
                changed = i;
            mark_item("columns.width." + std::to_string(i + 1));
            ImGui::TableNextColumn();
            if (i + 1 < f.cols.size()) {
                ImGui::SetNextItemWidth(100);
                if (length_field(("##cs" + std::to_string(i)).c_str(), f.cols[i].second, unit, drag, 0, most, false,
                                 widgets::DecimalRange{}))
                    changed = i;
                mark_item("columns.spacing." + std::to_string(i + 1));
            }
            ImGui::EndDisabled();
        }
        end_grid();
    }
    ImGui::EndChild();
    for (std::size_t i = 0; i < std::min(before.size(), f.cols.size()); ++i)
        if (before[i] != f.cols[i]) changed = i;
    // Runs after the grid is finished, because `rebalance` may reassign `cols` while the rows are
    // still being walked.
    if (changed) f.rebalance(*changed);
    ImGui::BeginDisabled(f.count <= 1);
    // Ticking the box evens the columns out at once; clearing it keeps the equal widths as the
    // starting point for editing.
    if (widgets::check(i18n::t("Equal column width").c_str(), &f.equal) && f.equal) f.even_out();
    ImGui::EndDisabled();
    mark_item("columns.equal", f.count > 1);
    ImGui::EndGroup();
    ImGui::SameLine(0, 8);
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Preview").c_str());
    columns_preview(f, theme::Tokens::get());
    ImGui::EndGroup();

    // How far the change reaches.
    widgets::space(4);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Apply to:").c_str());
    ImGui::SameLine();
    std::string shown = i18n::t("This section");
    for (const ApplyChoice& c : kApply)
        if (c.value == f.apply) shown = i18n::t(c.caption);
    ImGui::SetNextItemWidth(200);
    if (widgets::combo_begin("##columns_apply", shown.c_str())) {
        for (const ApplyChoice& c : kApply) {
            // Offered only when the document has several sections, matching the default that `of`
            // picks.
            if (c.value == "section" && !f.sections) continue;
            if (widgets::selectable(i18n::t(c.caption).c_str(), c.value == f.apply)) f.apply = std::string(c.value);
            mark_item("columns.apply." + std::string(c.value));
        }
        widgets::combo_end();
    }
    mark_item("columns.apply");
}

}  // namespace quirewell::interface::dialogs_insert
