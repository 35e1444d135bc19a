// The colour dialog ("More Colors…"): its record, the Standard tab's hexagon palette and grey
// row, the Custom tab's colour field, lightness bar and number fields, and the New/Current preview.
#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/host.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/colors_internal.hpp"
#include "interface/widgets/context.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::colors {

namespace {

// Distance from a cell's centre to its corners. The column step (sqrt 3 times it, about 19.05) and
// the row step (1.5 times it, 16.5) follow from it, so neighbouring hexagons share their edges
// without gaps or overlap.
constexpr float kCell = 11.0f;
constexpr float kSqrt3 = 1.7320508f;
constexpr float kStepX = kCell * kSqrt3;  // 19.052559
constexpr float kStepY = kCell * 1.5f;
// 9.9, a little more than the 9.53 from a cell's centre to the middle of an edge. The pick circles
// of two neighbours therefore overlap slightly, and the loops keep the first hit; a click right at
// a corner, 11 away, picks nothing.
constexpr float kPick = 0.9f * kCell;

ImU32 opaque(Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

// The tabs' column, laid out top-down with every item in its horizontal middle.
constexpr float kTabColumn = 330;
// Places the next item, `width` wide, in the middle of the column that starts at `left`.
void centred(float left, float width) { ImGui::SetCursorPosX(left + std::max(0.0f, (kTabColumn - width) / 2)); }
// A text wider than the column starts at the column's left edge, because centred() never moves the
// cursor left of it.
void centred_text(float left, const std::string& text) {
    centred(left, ImGui::CalcTextSize(text.c_str()).x);
    ImGui::TextUnformatted(text.c_str());
}

// A regular hexagon with corners at the top and the bottom.
void hexagon_path(ImDrawList* dl, ImVec2 c, float radius) {
    const float dx = radius * kSqrt3 / 2.0f, dy = radius / 2.0f;
    // Clockwise on the screen, starting at the upper right; ImGui's convex fill needs this winding
    // for its smoothed edges. With radius 11, dx is 9.53 and dy is 5.5.
    const ImVec2 pts[6] = {{c.x + dx, c.y - dy}, {c.x + dx, c.y + dy}, {c.x, c.y + radius},
                           {c.x - dx, c.y + dy}, {c.x - dx, c.y - dy}, {c.x, c.y - radius}};
    for (const auto& p : pts) dl->PathLineTo(p);
}

void hexagon(ImDrawList* dl, ImVec2 c, Rgb fill, const theme::Tokens& t) {
    hexagon_path(dl, c, kCell);
    dl->PathFillConvex(opaque(fill));
    // Filling empties the draw list's path, so the outline needs the corners laid down again.
    hexagon_path(dl, c, kCell);
    dl->PathStroke(t.border_strong.packed(), ImDrawFlags_Closed, 0.5f);
}

// A white ring on the cell's edge inside a thin black one, so that the mark stands out on light
// and dark colours alike.
void selection_mark(ImDrawList* dl, ImVec2 c) {
    hexagon_path(dl, c, kCell);
    dl->PathStroke(IM_COL32(255, 255, 255, 255), ImDrawFlags_Closed, 2.5f);
    hexagon_path(dl, c, 12.5f);
    dl->PathStroke(IM_COL32(0, 0, 0, 255), ImDrawFlags_Closed, 1.0f);
}

float dist(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

void standard(ColorsDialog& d, const theme::Tokens& t) {
    const float left = ImGui::GetCursorPosX();
    centred_text(left, i18n::t("Colors:"));
    const float width = kTabColumn;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Centre of the cell that has the current colour; it stays empty when neither the palette nor
    // the grey row has it, and then no mark is drawn.
    std::optional<ImVec2> mark;
    // The hexagon palette.
    ImVec2 p = ImGui::GetCursorScreenPos();
    // One button covers the whole palette, and the cell is found from the mouse position. The
    // outermost corners lie 6 * 16.5 + 11 = 110 above and below the centre, which fits the half
    // height of 111.
    bool clicked = ImGui::InvisibleButton("##honeycomb", ImVec2(width, 222));
    const ImVec2 centre(p.x + width / 2.0f, p.y + 111.0f);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    std::optional<Rgb> picked;
    for (const Cell& cell : honeycomb()) {
        // q counts along a row, and each row down shifts half a cell to the right. For q = 1, r =
        // -1 the centre lies 9.53 to the right of the middle and 16.5 above it.
        ImVec2 c(centre.x + kStepX * (static_cast<float>(cell.q) + static_cast<float>(cell.r) / 2.0f),
                 centre.y + kStepY * static_cast<float>(cell.r));
        hexagon(dl, c, cell.rgb, t);
        if (clicked && !picked && dist(mouse, c) <= kPick) picked = cell.rgb;
        if (cell.rgb == d.rgb) mark = c;
    }
    widgets::space(6);
    // The grey row.
    p = ImGui::GetCursorScreenPos();
    clicked = ImGui::InvisibleButton("##greys", ImVec2(width, 24));
    const auto row = greys();
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Fifteen cells, so index 7 falls exactly in the middle.
        ImVec2 c(p.x + width / 2.0f - 7.0f * kStepX + kStepX * static_cast<float>(i), p.y + 12.0f);
        hexagon(dl, c, row[i], t);
        if (clicked && !picked && dist(mouse, c) <= kPick) picked = row[i];
        // This may replace a mark set in the palette: white is both the palette's centre and the
        // first grey, and it is marked here.
        if (row[i] == d.rgb) mark = c;
    }
    // Drawn after every cell, or the neighbours drawn later would cover part of the ring.
    if (mark) selection_mark(dl, *mark);
    // Applied after the drawing, so the mark moves to the picked cell in the next frame.
    if (picked) d.set_rgb(*picked);
}

// The field, the bar and the HSL numbers write hue, sat and lum and derive rgb and hex from them;
// the RGB numbers and the hex text go the other way. Every path must leave all five in step.
void custom(ColorsDialog& d, const theme::Tokens& t) {
    const float left = ImGui::GetCursorPosX();
    const ImGuiStyle& style = ImGui::GetStyle();
    centred_text(left, i18n::t("Colors:"));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The hue-and-saturation field.
    constexpr float fw = 280, fh = 170, bw = 16;
    // The width of the whole row: field, bar and the 8 kept for the bar's arrow, with two spacings
    // between them.
    centred(left, fw + style.ItemSpacing.x + bw + style.ItemSpacing.x + 8);
    const ImVec2 f = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##colorField", ImVec2(fw, fh));
    const bool field_active = ImGui::IsItemActive();
    // A mesh of 36 by 6 rectangles, blended between exact colours at the corners. Hue grows by 10
    // degrees a column and saturation falls from 1 at the top to 0 at the bottom; corner (9, 3) is
    // hue 90 at saturation 0.5. Lightness stays at 0.5 here, whatever lum is.
    for (int c = 0; c < 6; ++c)
        for (int j = 0; j < 36; ++j) {
            auto vertex = [&](int jj, int cc) {
                return ImVec2(f.x + static_cast<float>(jj) / 36.0f * fw, f.y + static_cast<float>(cc) / 6.0f * fh);
            };
            auto colour = [&](int jj, int cc) {
                return opaque(from_hsl(static_cast<float>(jj) * 10.0f, 1.0f - static_cast<float>(cc) / 6.0f, 0.5f));
            };
            dl->AddRectFilledMultiColor(vertex(j, c), vertex(j + 1, c + 1), colour(j, c), colour(j + 1, c),
                                        colour(j + 1, c + 1), colour(j, c + 1));
        }
    dl->AddRect(ImVec2(f.x - 1, f.y - 1), ImVec2(f.x + fw + 1, f.y + fh + 1), t.border_strong.packed());
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The item stays active while the button is held, even when the mouse leaves the field; the
    // clamps then hold the colour at the nearest edge.
    if (field_active && ImGui::IsMousePosValid(&mouse)) {
        const float fx = std::clamp((mouse.x - f.x) / fw, 0.0f, 1.0f);
        const float fy = std::clamp((mouse.y - f.y) / fh, 0.0f, 1.0f);
        // Scaled by 359.9 rather than 360: at the right edge 360 would wrap to 0 and throw the
        // marker to the left edge.
        d.hue = std::fmod(fx * 359.9f, 360.0f);
        d.sat = 1.0f - fy;
        // At lightness 0 or 1 every hue is plain black or white, so a pick would change nothing
        // visible. The negated test catches NaN as well.
        if (!(d.lum > 0 && d.lum < 1)) d.lum = 0.5f;
        // Not set_rgb(): that would work hue and saturation out again from rounded bytes, and the
        // marker could slip away from the mouse.
        d.rgb = from_hsl(d.hue, d.sat, d.lum);
        d.hex = d.rgb.hex();
    }
    // The inverse of the mapping above; computed after the input, so the marker follows the mouse
    // within the frame.
    const ImVec2 m(f.x + d.hue / 360.0f * fw, f.y + fh * (1.0f - d.sat));
    dl->AddCircle(m, 5, IM_COL32(0, 0, 0, 255), 16, 2);
    dl->AddCircle(m, 4, IM_COL32(255, 255, 255, 255), 16, 1);
    // The lightness bar.
    ImGui::SameLine();
    const ImVec2 b = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##lightness", ImVec2(bw, fh));
    const bool bar_active = ImGui::IsItemActive();
    // Sixteen strips instead of one white-to-black blend, which would miss the full colour at
    // lightness 0.5, the border between strips 7 and 8. Hue and saturation already include this
    // frame's change from the field.
    for (int k = 0; k < 16; ++k) {
        ImU32 top = opaque(from_hsl(d.hue, d.sat, 1.0f - static_cast<float>(k) / 16.0f));
        ImU32 bottom = opaque(from_hsl(d.hue, d.sat, 1.0f - static_cast<float>(k + 1) / 16.0f));
        dl->AddRectFilledMultiColor(ImVec2(b.x, b.y + static_cast<float>(k) * 0.0625f * fh),
                                    ImVec2(b.x + bw, b.y + static_cast<float>(k + 1) * 0.0625f * fh), top, top, bottom,
                                    bottom);
    }
    dl->AddRect(ImVec2(b.x - 1, b.y - 1), ImVec2(b.x + bw + 1, b.y + fh + 1), t.border_strong.packed());
    if (bar_active && ImGui::IsMousePosValid(&mouse)) {
        // The top is 1 and the bottom 0: 42.5 below the top of the 170 high bar gives 0.75.
        d.lum = 1.0f - std::clamp((mouse.y - b.y) / fh, 0.0f, 1.0f);
        d.hue = std::fmod(d.hue, 360.0f);
        // fmod keeps the sign, so -30 has to become 330.
        if (d.hue < 0) d.hue += 360.0f;
        d.rgb = from_hsl(d.hue, d.sat, d.lum);
        d.hex = d.rgb.hex();
    }
    const float my = b.y + fh * (1.0f - d.lum);
    dl->AddTriangleFilled(ImVec2(b.x + bw + 2, my), ImVec2(b.x + bw + 9, my - 5), ImVec2(b.x + bw + 9, my + 5),
                          t.text.packed());
    ImGui::SameLine();
    // Reserves room for the arrow, which is painted straight into the draw list and so takes no
    // space in the layout.
    ImGui::Dummy(ImVec2(8, 0));
    widgets::space(8);
    // The number fields: 10 points between the columns, 5 between the rows.
    const bool rgb = d.model == Model::rgb;
    float labels = 0;
    for (const char* key :
         {"Color model:", rgb ? "Red:" : "Hue:", rgb ? "Green:" : "Sat:", rgb ? "Blue:" : "Lum:", "Hex:"})
        labels = std::max(labels, ImGui::CalcTextSize(i18n::t(key).c_str()).x);
    // The wider of a number field and the hex row, which is "#", a spacing and an 80 wide box. The
    // total has to be known before the table begins, as it is centred as a whole.
    const float controls = std::max(90.0f, ImGui::CalcTextSize("#").x + style.ItemSpacing.x + 80);
    const float grid = labels + 10 + controls;
    centred(left, grid);
    // Padding applies on both sides of a cell border, so the gaps are twice these values. The
    // matching pop stands outside the if, because this push happens whether or not the table
    // begins.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 2.5f));
    if (ImGui::BeginTable("colors_custom", 2, ImGuiTableFlags_SizingFixedFit, ImVec2(grid, 0))) {
        auto label = [](const char* key) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(i18n::t(key).c_str());
            ImGui::TableNextColumn();
        };
        label("Color model:");
        ImGui::SetNextItemWidth(90);
        const char* models[] = {"RGB", "HSL"};
        // The model's numeric value indexes the names, so their order has to match the enum's.
        if (widgets::combo_begin("##colors_model", models[static_cast<int>(d.model)])) {
            for (int i = 0; i < 2; ++i)
                if (widgets::selectable(models[i], static_cast<int>(d.model) == i)) d.model = static_cast<Model>(i);
            widgets::combo_end();
        }
        auto number = [&](const char* key, int& value) {
            label(key);
            ImGui::SetNextItemWidth(90);
            // All the number fields share the label "##v"; the English key keeps their ids apart
            // and the same in every language.
            ImGui::PushID(key);
            // AlwaysClamp also holds typed numbers to 0 .. 255, which the narrowing to bytes below
            // relies on.
            const bool changed = ImGui::DragInt("##v", &value, 1.0f, 0, 255, "%d", ImGuiSliderFlags_AlwaysClamp);
            ImGui::PopID();
            return changed;
        };
        // Reads the model again instead of using `rgb`, so a switch in the combo shows the new
        // fields at once; the label width catches up in the next frame.
        if (d.model == Model::rgb) {
            int r = d.rgb.r, g = d.rgb.g, bl = d.rgb.b;
            bool changed = number("Red:", r);
            // |= evaluates its right side in every case; with a short-circuiting || a change in
            // one field would leave the next ones undrawn.
            changed |= number("Green:", g);
            changed |= number("Blue:", bl);
            if (changed) d.set_rgb(Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(bl)});
        } else {
            auto byte = [](float v) { return static_cast<int>(std::clamp(std::round(v), 0.0f, 255.0f)); };
            // The HSL values are shown on a 0 .. 255 scale: hue 180 gives 127.5, shown as 128.
            int h = byte(d.hue / 360.0f * 255.0f), s = byte(d.sat * 255.0f), l = byte(d.lum * 255.0f);
            bool changed = number("Hue:", h);
            changed |= number("Sat:", s);
            changed |= number("Lum:", l);
            // Written back only on an edit. The shown numbers are rounded, so storing them each
            // frame would shift the colour: 128 reads back as hue 180.7. An edit of one field does
            // round the other two as well.
            if (changed) {
                // 255 comes out as 360 and wraps to hue 0.
                d.hue = std::fmod(static_cast<float>(h) / 255.0f * 360.0f, 360.0f);
                d.sat = std::min(static_cast<float>(s) / 255.0f, 1.0f);
                d.lum = std::min(static_cast<float>(l) / 255.0f, 1.0f);
                d.rgb = from_hsl(d.hue, d.sat, d.lum);
                d.hex = d.rgb.hex();
            }
        }
        label("Hex:");
        ImGui::TextUnformatted("#");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(80);
        char buf[17];
        std::snprintf(buf, sizeof buf, "%s", d.hex.c_str());
        if (widgets::text_field("##hex", buf, sizeof buf)) {
            // The raw text is kept even when it does not parse, as the buffer is refilled from it
            // in each frame; set_text() changes the colour only once the text is readable.
            d.hex = buf;
            d.set_text(d.hex);
        }
        // On leaving the field, unfinished text gives way to the colour in force. This asks about
        // the last item, so it has to follow the text field directly.
        if (ImGui::IsItemDeactivated()) d.hex = d.rgb.hex();
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace

void preview(const ColorsDialog& d, const theme::Tokens& t) {
    // A top-down column with every item in its horizontal middle: the labels in the small text
    // style over and under the swatch.
    fonts::push(fonts::Family::proportional, theme::controls().small_text.points);
    const std::string fresh = i18n::t("New"), now = i18n::t("Current");
    const float fresh_w = ImGui::CalcTextSize(fresh.c_str()).x, now_w = ImGui::CalcTextSize(now.c_str()).x;
    // Widens beyond the swatch when a translated label is longer than 64.
    const float column = std::max({64.0f, fresh_w, now_w});
    const float left = ImGui::GetCursorPosX();
    const auto middle = [&](float width) { ImGui::SetCursorPosX(left + (column - width) / 2); };
    middle(fresh_w);
    ImGui::TextUnformatted(fresh.c_str());
    middle(64);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(64, 72));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(p, ImVec2(p.x + 64, p.y + 36), opaque(d.rgb));
    // The upper half is the colour being chosen, the lower half the one the dialog started with;
    // without one, a faint box with a diagonal line stands for it.
    if (d.current) {
        dl->AddRectFilled(ImVec2(p.x, p.y + 36), ImVec2(p.x + 64, p.y + 72), opaque(*d.current));
    } else {
        dl->AddRectFilled(ImVec2(p.x, p.y + 36), ImVec2(p.x + 64, p.y + 72), t.faint.packed());
        dl->AddLine(ImVec2(p.x, p.y + 72), ImVec2(p.x + 64, p.y + 36), t.text_muted.packed(), 1.0f);
    }
    dl->AddRect(ImVec2(p.x + 0.5f, p.y + 0.5f), ImVec2(p.x + 63.5f, p.y + 71.5f), t.border_strong.packed());
    middle(now_w);
    ImGui::TextUnformatted(now.c_str());
    fonts::pop();
}

namespace {

// The dialog's content: true for OK, false for Cancel, none while neither was chosen.
std::optional<bool> body(ColorsDialog& d, const theme::Tokens& t) {
    std::optional<bool> answer;
    ImGui::BeginGroup();
    fonts::push(fonts::Family::semibold, 14.0f);
    ImGui::TextUnformatted(i18n::t("Colors").c_str());
    fonts::pop();
    // Sets the content width of 430 that the buttons below are aligned to.
    ImGui::Dummy(ImVec2(430, 6));
    if (widgets::selectable(i18n::t("Standard").c_str(), d.tab == 0, 0,
                            ImGui::CalcTextSize(i18n::t("Standard").c_str())))
        d.tab = 0;
    ImGui::SameLine();
    if (widgets::selectable(i18n::t("Custom").c_str(), d.tab == 1, 0, ImGui::CalcTextSize(i18n::t("Custom").c_str())))
        d.tab = 1;
    ImGui::Separator();
    ImGui::BeginGroup();
    const float column_left = ImGui::GetCursorScreenPos().x;
    if (d.tab == 0)
        standard(d, t);
    else
        custom(d, t);
    // The column is 330 wide whatever its tab holds.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Raised before EndGroup(), which measures the group by it; otherwise the preview beside it
    // could shift when the tab changes.
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, column_left + kTabColumn);
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, 110));
    preview(d, t);
    ImGui::EndGroup();
    widgets::space(8);
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string ok = i18n::t("OK"), cancel = i18n::t("Cancel");
    const float buttons = ImGui::CalcTextSize(ok.c_str()).x + ImGui::CalcTextSize(cancel.c_str()).x +
                          style.FramePadding.x * 4 + style.ItemSpacing.x;
    // Right-aligned within 430; labels too wide for that start at the left instead of moving out
    // of the window.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetCursorPosX() + 430 - buttons));
    if (widgets::primary_button(ok)) answer = true;
    ImGui::SameLine();
    if (widgets::button(cancel.c_str())) answer = false;
    // Enter means OK only while no item has the focus, so that an Enter meant for a field or a
    // focused button does not close the dialog too.
    if (!answer && !ImGui::IsAnyItemFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) answer = true;
    ImGui::EndGroup();
    return answer;
}

}  // namespace

// Without a start colour the dialog begins at the default Rgb, while `current` stays empty so that
// the preview can show that there was none.
ColorsDialog::ColorsDialog(std::variant<Target, FieldId> to, std::optional<Rgb> start)
    : target(std::move(to)), current(start), rgb(start.value_or(Rgb{})) {
    set_rgb(rgb);
}

// Sets the colour in all its forms at once, including the hex text; the hue so far is handed to
// the conversion.
void ColorsDialog::set_rgb(Rgb colour) {
    rgb = colour;
    Hsl h = to_hsl(colour, hue);
    hue = h.hue;
    sat = h.sat;
    lum = h.lum;
    hex = colour.hex();
}

// Text that does not parse gives none and changes nothing. hex is left alone on purpose: the hex
// field passes a view of that very string, and rewriting it would disturb the typing.
std::optional<Rgb> ColorsDialog::set_text(std::string_view text) {
    auto read = parse(text);
    if (!read) return std::nullopt;
    rgb = *read;
    Hsl h = to_hsl(*read, hue);
    // A grey has no hue of its own, so the old one stays: after hue 200, typing 808080 keeps the
    // marker in its column, and raising the saturation returns to that hue.
    if (h.sat > 0) hue = h.hue;
    sat = h.sat;
    lum = h.lum;
    return read;
}

std::vector<Cell> honeycomb() {
    std::vector<Cell> cells;
    for (int r = -6; r <= 6; ++r)
        for (int q = -6; q <= 6; ++q) {
            // Steps from the centre in a hexagonal grid; keeping those up to 6 turns the 13 by 13
            // square into a hexagon of 127 cells. q = 3, r = -5 is 5 steps out, while q = 4, r = 4
            // is 8 and is left out.
            const int d = std::max({std::abs(q), std::abs(r), std::abs(q + r)});
            if (d > 6) continue;
            // The cell's direction from the centre gives its hue. r is negated because the
            // screen's y grows downwards: the cell to the right is 0 degrees, and the one to the
            // upper right (q = 1, r = -1) is 60.
            float hue = std::atan2(-1.5f * static_cast<float>(r),
                                   kSqrt3 * (static_cast<float>(q) + static_cast<float>(r) / 2.0f)) *
                        57.29578f;
            if (!std::isfinite(hue)) hue = 0;
            hue = std::fmod(hue, 360.0f);
            if (hue < 0) hue += 360.0f;
            // From 1 at the centre to 0.25 on the outer ring; three steps out it is 0.625.
            const float lum = 1.0f - 0.75f * static_cast<float>(d) / 6.0f;
            cells.push_back({q, r, from_hsl(hue, 1.0f, lum)});
        }
    return cells;
}

std::array<Rgb, 15> greys() {
    std::array<Rgb, 15> out;
    for (int i = 0; i < 15; ++i) {
        // Multiplied before the integer division, so the 14 steps reach both ends: 255 at i = 0,
        // 128 at i = 7 and 0 at i = 14.
        const auto v = static_cast<uint8_t>(255 - (i * 255) / 14);
        out[static_cast<std::size_t>(i)] = Rgb{v, v, v};
    }
    return out;
}

void finish(widgets::WidgetContext& ctx, const ColorsDialog& dialog) {
    const std::string text = dialog.rgb.hex();
    push_recent(ctx.ui.recentColors, text);
    // Palettes drawn later in this frame show the colour at once.
    publish_recent(ctx.ui.recentColors);
    apply(ctx, dialog.target, text);
}

namespace {
// Whether a colour dialog stays open from one frame to the next.
ImGuiID open_key() { return memory::id("quirewell.colorsDialogOpen"); }
}  // namespace

// Answers from what show() stored last, so a caller that runs before show() sees the state of the
// previous frame.
bool is_open() {
    const std::optional<bool> open = memory::get<bool>(open_key());
    return open && *open;
}

void show(widgets::WidgetContext& ctx) {
    publish_recent(ctx.ui.recentColors);
    // A field's call replaces a dialog already open, which is dropped without being applied.
    if (auto request = take<FieldRequest>(more_colors_request_id()))
        ctx.colors_dialog = std::make_unique<ColorsDialog>(request->field, request->current);
    if (!ctx.colors_dialog) {
        memory::set(open_key(), false);
        return;
    }
    const theme::Tokens& t = theme::Tokens::get();
    const char* id = "quirewell.colorsDialog";
    // Opened only once; a dialog that replaces another goes on in the same popup.
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // The backdrop is black at alpha 100 and shows at once, without fading in; the toolkit draws
    // it at the end of the frame, so the colour stays set while the dialog is open.
    ImVec4& dim = ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg];
    // Taken from the theme, not from the style, which still holds the black of the frame before
    // while the dialog is open.
    const ImVec4 themed = ImGui::ColorConvertU32ToFloat4(t.shadow.packed());
    dim = ImVec4(0, 0, 0, 100.0f / 255.0f);
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
        dim = themed;
        return;
    }
    ImGui::GetCurrentContext()->DimBgRatio = 1.0f;
    // Moved out while it is drawn, so that a dialog found in ctx afterwards can only be a new one.
    std::unique_ptr<ColorsDialog> dialog = std::move(ctx.colors_dialog);
    std::optional<bool> answer = body(*dialog, t);
    // While a popup of the dialog's own is open, such as the model list, Escape and clicks belong
    // to it and must not cancel the dialog.
    const bool topmost = !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) || ImGui::IsWindowFocused();
    if (!answer && topmost) {
        const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && !io.KeyCtrl && !io.KeyShift &&
                            !io.KeyAlt && !io.KeySuper;
        const ImVec2 min = ImGui::GetWindowPos();
        const ImVec2 max(min.x + ImGui::GetWindowSize().x, min.y + ImGui::GetWindowSize().y);
        const ImVec2 m = io.MousePos;
        const bool outside = ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
                             (m.x < min.x || m.y < min.y || m.x >= max.x || m.y >= max.y);
        if (escape || outside) answer = false;
    }
    // The popup is ended before the colour is applied, so whatever applying does happens outside
    // the dialog's window. The local `dialog` lives until the return, as its target is still
    // needed.
    if (answer) {
        dim = themed;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        memory::set(open_key(), false);
        if (*answer) finish(ctx, *dialog);
        // A document dialog still open under it keeps the keyboard.
        if (std::holds_alternative<Target>(dialog->target) && !ctx.dialog) ctx.refocus_canvas = true;
        return;
    }
    ImGui::EndPopup();
    memory::set(open_key(), true);
    if (!ctx.colors_dialog) ctx.colors_dialog = std::move(dialog);  // a new dialog opened meanwhile wins
}

}  // namespace quirewell::interface::colors
