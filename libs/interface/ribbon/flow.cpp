#include "interface/ribbon/flow.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/command.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/options.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/colors_internal.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/measure.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/menu_button.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::ribbon {

namespace {

using engine::Json;

constexpr float kContentHeight = 66;
constexpr std::string_view kPlaceSep = " \u203A ";

std::string flat(std::string_view label) {
    std::string s(label);
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Draws a control whose command the program does not carry greyed and inert.
template <class Draw>
void drawn_or_inert(ribbon::RibbonContext& ctx, std::string_view id, Draw&& draw) {
    const bool inert = unknown_command(ctx, id);
    if (inert) ImGui::BeginDisabled();
    draw();
    if (inert) ImGui::EndDisabled();
}

// The menu `menu` noted for the window's inspection as opened by the button `name` with `id`.
MenuFn inspected(std::string name, std::string_view id, MenuFn menu) {
    return [name = std::move(name), id = std::string(id), menu = std::move(menu)](ribbon::RibbonContext& a) {
        menus::opened(a, name, id);
        menu(a);
    };
}

// The menu as the shared controls draw it: filled with the ribbon's context.
std::function<void()> bound(ribbon::RibbonContext& ctx, MenuFn menu) {
    return [&ctx, menu = std::move(menu)] { menu(ctx); };
}

}  // namespace

bool state_flag(const Json& state, const char* name) {
    if (!state.is_object()) return false;
    const auto it = state.find(name);
    return it != state.end() && it->is_boolean() && it->get<bool>();
}

Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

Flow::Flow(ribbon::RibbonContext& a, float left, float top) : ctx(a) {
    Frame root;
    root.x0 = root.x = left;
    root.y0 = root.y = top;
    frames_.push_back(root);
}

ImVec2 Flow::place() {
    at();  // in a grid's cell, where the cell's last control ended
    return ImGui::GetCursorScreenPos();
}

void Flow::took() { advance(); }

bool unknown_command(const widgets::WidgetContext& ctx, std::string_view id) {
    return !id.empty() && !id.starts_with("ui.") && id != "table.draw" && id != "table.eraser" &&
           !ctx.session.registry->get(id);
}

void Flow::at() {
    if (frames_.back().in_grid) {
        // The next control of a cell follows the previous one on the same line.
        if (frames_.back().x > 0) ImGui::SameLine(0, 0);
        return;
    }
    ImGui::SetCursorScreenPos(ImVec2(frames_.back().x, frames_.back().y));
}

void Flow::advance_rect(float x0, float y0, float x1, float y1) {
    (void)x0;
    Frame& f = frames_.back();
    if (f.in_grid) {
        f.x = 1;  // the cell holds a control
        f.far_x = std::max(f.far_x, x1);
        return;
    }
    f.far_x = std::max(f.far_x, x1);
    f.far_y = std::max(f.far_y, y1);
    if (f.vertical)
        f.y = std::max(f.y, y1);
    else
        f.x = std::max(f.x, x1 + 1);
    (void)y0;
}

void Flow::advance() {
    const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
    advance_rect(mn.x, mn.y, mx.x, mx.y);
}

void Flow::note(std::string_view kind, std::string_view id, std::string_view label, bool checked, bool enabled) {
    const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
    note_rect(kind, id, label, ScreenRect{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}, checked, enabled);
}

void Flow::note_rect(std::string_view kind, std::string_view id, std::string_view label, const ScreenRect& rect,
                     bool checked, bool enabled) {
    ctx.ribbon_controls.push_back(
        ribbon::RibbonControl{group_, std::string(kind), std::string(id), flat(label), rect, checked, enabled});
}

void Flow::titled_group(std::string_view id, std::string_view title, std::string_view launcher,
                        const std::function<void()>& body) {
    const theme::Tokens& t = theme::Tokens::get();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const std::string shown(title);
    group_ = std::string(id);
    const float x0 = frames_.back().x, y0 = frames_.back().y;
    Frame f;
    f.x0 = f.x = x0;
    f.y0 = f.y = y0;
    // What the group holds reaches right from its own left end, also where the body is scrolled
    // past the window's left edge.
    f.far_x = x0;
    f.far_y = y0;
    frames_.push_back(f);
    ImGui::PushID(group_.c_str());
    body();
    const Frame done = frames_.back();
    frames_.pop_back();
    fonts::push(fonts::Family::proportional, 11.0f);
    const ImVec2 ts = ImGui::CalcTextSize(shown.c_str());
    const float least = ts.x + (launcher.empty() ? 10.0f : 22.0f);
    const float x1 = std::max(std::max(done.x - 1, done.far_x), x0 + least);
    const float band = y0 + kContentHeight + 9;
    dl->AddText(ImVec2((x0 + x1 - ts.x) * 0.5f, band - ts.y * 0.5f), t.group_label.packed(), shown.c_str());
    fonts::pop();
    if (!launcher.empty()) {
        const ImVec2 p(x1 - 6 - 5.5f, band - 5.5f);
        ImGui::SetCursorScreenPos(p);
        const bool clicked = ImGui::InvisibleButton("##launch", ImVec2(11, 11));
        const bool hovered = ImGui::IsItemHovered();
        const std::string settings = i18n::fmt(i18n::t("{group} settings"), {{"group", shown}});
        const bool enabled = widgets::enabled(ctx, launcher);
        // The launcher is drawn for the pointer only: no key tip, no keyboard focus and no entry
        // of its own for screen readers.
        note("launcher", launcher, settings, false, enabled);
        if (hovered) {
            dl->AddRectFilled(ImVec2(p.x - 2, p.y - 2), ImVec2(p.x + 13, p.y + 13), t.hover.packed(), 2);
            widgets::tooltip("%s", settings.c_str());
        }
        icons::paint(dl, icons::IconRect{p.x, p.y, p.x + 11, p.y + 11}, "launcher", t.text_muted, t.accent);
        // The command entry reports a refusal itself; the frame uses no result.
        if (clicked) (void)ctx.run(launcher, Json::object());
    }
    ImGui::PopID();
    // After the group the row's item spacing, 5 px, the separator line and 6 px.
    const float sep = x1 + ImGui::GetStyle().ItemSpacing.x + 5;
    dl->AddLine(ImVec2(sep, y0 + 4), ImVec2(sep, y0 + 80), t.border.packed(), 1);
    Frame& parent = frames_.back();
    parent.x = sep + 6;
    parent.far_x = std::max(parent.far_x, parent.x);
    group_.clear();
}

Flow::Frame Flow::nested(bool vertical, const std::function<void()>& body) {
    Frame f;
    f.vertical = vertical;
    f.x0 = f.x = frames_.back().x;
    f.y0 = f.y = frames_.back().y;
    f.far_x = f.x0;
    frames_.push_back(f);
    body();
    const Frame done = frames_.back();
    frames_.pop_back();
    return done;
}

void Flow::stack(const std::function<void()>& body) {
    const Frame done = nested(true, body);
    advance_rect(done.x0, done.y0, done.far_x, std::max(done.far_y, done.y));
}

void Flow::row(const std::function<void()>& body, float gap, float least) {
    const Frame done = nested(false, body);
    advance_rect(done.x0, done.y0, std::max(done.far_x, done.x - 1), std::max(done.far_y, done.y0 + least) + gap);
}

void Flow::grid(const char* id, int columns, float across, float down, float least, const std::function<void()>& body) {
    at();
    // Half the room across on either side of each cell, none at the grid's outer edges (the
    // toolkit pads no outer edge of a table without borders); the room below a row is part of
    // the row's least height, so the first row starts at the grid's top.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(across / 2, 0));
    // As wide as its columns, not the width left in the row: where the row runs past the body's
    // visible right edge (a narrow window) that width is none, and the toolkit would squeeze the
    // columns into it.
    constexpr float kUnbounded = 1e6f;
    if (!ImGui::BeginTable(id, columns, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX,
                           ImVec2(kUnbounded, 0))) {
        ImGui::PopStyleVar();
        return;
    }
    Frame cells;
    cells.in_grid = true;
    cells.far_x = -std::numeric_limits<float>::infinity();
    cells.columns = std::max(columns, 1);
    cells.row_height = least + down;
    frames_.push_back(cells);
    body();
    const float right = frames_.back().far_x;
    frames_.pop_back();
    ImGui::EndTable();
    ImGui::PopStyleVar();
    // The toolkit keeps the room below the last row inside the table; the grid ends at its last
    // row and at the right end of its widest cell of the last column (the table's own right edge
    // is clipped to the visible part of the body, none where the grid lies beyond it).
    const ImVec2 mn = ImGui::GetItemRectMin(), mx = ImGui::GetItemRectMax();
    advance_rect(mn.x, mn.y, std::isfinite(right) ? right : mn.x, mx.y - down);
}

void Flow::cell() {
    Frame& f = frames_.back();
    if (!f.in_grid) return;
    if (f.cells % f.columns == 0) ImGui::TableNextRow(ImGuiTableRowFlags_None, f.row_height);
    ImGui::TableNextColumn();
    ++f.cells;
    f.x = 0;
}

void Flow::gap(float size) {
    Frame& f = frames_.back();
    if (f.in_grid) {
        ImGui::Dummy(ImVec2(size, 0));
        f.x = 1;
        return;
    }
    if (f.vertical)
        f.y += size;
    else
        f.x += size;
}

void Flow::large(std::string_view icon, std::string_view label, std::string_view id, const Json& args, bool checked) {
    at();
    const std::string_view command = widgets::button_command(id);
    drawn_or_inert(ctx, command, [&] { widgets::big_button(ctx, icon, label, command, args, false, checked); });
    note("large", id, label, checked, widgets::enabled(ctx, command) && !unknown_command(ctx, command));
    advance();
}

MenuFn Flow::place_menu(std::string_view name, std::string_view id, float min_width) const {
    // The commands that live under the button's name in its group, or the button's own command.
    std::string place = tab + std::string(kPlaceSep) + group_ + std::string(kPlaceSep) + flat(name);
    return [place, command = std::string(id), min_width](ribbon::RibbonContext& a) {
        menus::min_width(min_width);
        std::vector<const engine::CommandSpec*> items;
        for (const auto& record : a.session.registry->records())
            if (record.location == place || record.location.starts_with(place + std::string(kPlaceSep)))
                items.push_back(&record);
        if (items.empty() && !command.empty())
            if (const auto* own = a.session.registry->get(command)) items.push_back(own);
        if (items.empty()) ImGui::TextDisabled("%s", i18n::t("Nothing to choose yet").c_str());
        for (const auto* record : items) mi_text(a, i18n::t(record->title), record->id, Json::object());
    };
}

void Flow::large_menu(std::string_view icon, std::string_view label, std::string_view tip, std::string_view id,
                      MenuFn menu) {
    at();
    if (!menu) menu = place_menu(tip.empty() ? label : tip, id, 200);
    const std::string name = tip.empty() ? flat(label) : std::string(tip);
    widgets::menu_button(ctx, icon, label, name, true, id, bound(ctx, inspected(name, id, std::move(menu))));
    note("largeMenu", id, name, false, id.empty() || widgets::enabled(ctx, id));
    advance();
}

void Flow::small_menu(std::string_view icon, std::optional<std::string_view> label, std::string_view tip,
                      std::string_view id, MenuFn menu) {
    at();
    const std::string name = tip.empty() && label ? std::string(*label) : std::string(tip);
    if (!menu) menu = place_menu(name, id, 200);
    widgets::menu_button(ctx, icon, label, name, false, id, bound(ctx, inspected(name, id, std::move(menu))));
    note("smallMenu", id, name, false, id.empty() || widgets::enabled(ctx, id));
    advance();
}

bool Flow::small(std::string_view icon, std::optional<std::string_view> label, std::string_view tip,
                 std::string_view id, const Json& args, bool checked) {
    at();
    const std::string_view command = widgets::button_command(id);
    const std::string_view name = tip.empty() && label ? *label : tip;
    bool clicked = false;
    drawn_or_inert(ctx, command,
                   [&] { clicked = widgets::small(ctx, icon, label, name, command, args, checked).clicked; });
    const bool enabled = widgets::enabled(ctx, command) && !unknown_command(ctx, command);
    note("small", id, name, checked, enabled);
    advance();
    return clicked && enabled;
}

void Flow::split(std::string_view icon, std::string_view tip, std::string_view id, const Json& args, bool checked,
                 std::optional<theme::Rgba> bar, MenuFn menu) {
    at();
    if (!menu) {
        if (auto target = colors::target_for(id))
            menu = [target = *target](ribbon::RibbonContext& a) {
                menus::min_width(180);
                colors::menu(a, a.session.doc.settings.themeColors, target);
            };
        else
            menu = place_menu(tip, id, 180);
    }
    menu = inspected(std::string(tip), id, std::move(menu));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    widgets::split(ctx, icon, std::string(tip), id, args, checked, bar, bound(ctx, menu));
    const ImVec2 mx = ImGui::GetItemRectMax();
    ctx.ribbon_controls.push_back(ribbon::RibbonControl{group_, "split", std::string(id), std::string(tip),
                                                        ScreenRect{start.x, start.y, mx.x - start.x, 22}, checked,
                                                        widgets::enabled(ctx, id)});
    advance_rect(start.x, start.y, mx.x, start.y + 22);
}

std::optional<std::string> Flow::combo(const char* id, float width, const std::string& current,
                                       const std::vector<std::string>& names, const widgets::RowPainter* painter,
                                       bool fonts, std::string_view name) {
    at();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // Screen readers call the box by its name, as they call a dialog's box by the label before it.
    if (!name.empty()) a11y::label_next(i18n::t(name));
    auto picked = widgets::combo_impl(id, current, width, names, painter, fonts);
    const ImVec2 mx = ImGui::GetItemRectMax();
    widgets::keytip_badge(ScreenRect{start.x, start.y, width, 22}, "combo", id);
    ctx.ribbon_controls.push_back(ribbon::RibbonControl{
        group_, "combo", id, current, ScreenRect{start.x, start.y, width, mx.y - start.y}, false, true});
    advance_rect(start.x, start.y, std::max(mx.x, start.x + width), std::max(mx.y, start.y + 22));
    return picked;
}

std::optional<bool> Flow::check(std::string_view label, bool value) {
    at();
    bool v = value;
    const std::string shown = i18n::t(label) + "##" + std::string(label);
    fonts::push(fonts::Family::proportional, 11.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 2));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(4, 2));
    const bool changed = widgets::check(shown.c_str(), &v);
    ImGui::PopStyleVar(2);
    fonts::pop();
    note("check", "", label, value, true);
    advance();
    if (!changed) return std::nullopt;
    return v;
}

void Flow::label(std::string_view text, float width, bool strong, float h) {
    at();
    const std::string shown = i18n::t(text);
    fonts::push(strong ? fonts::Family::semibold : fonts::Family::proportional, 11.5f);
    const ImVec2 ts = ImGui::CalcTextSize(shown.c_str());
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width > 0 ? width : ts.x, h));
    ImGui::GetWindowDrawList()->AddText(ImVec2(p.x, p.y + (h - ts.y) * 0.5f), theme::Tokens::get().text.packed(),
                                        shown.c_str());
    fonts::pop();
    advance();
}

namespace {

// The padding of a number box: 2 above and below its text, or what makes it `height` high.
ImVec2 box_padding(float height) {
    return ImVec2(4, height > 0 ? std::max(0.0f, (height - ImGui::GetFontSize()) / 2) : 2);
}

// The toolkit's drag box over `value` (its own format still rounds the dragged value) showing
// the text `shown` gives for the value instead of the toolkit's; true when it changed. While
// the toolkit's own text entry is open in it, that shows as it is.
bool drag_shown(const char* id, float& value, float speed, float min, float max, const char* format, int flags,
                const std::function<std::string(float)>& shown) {
    // The toolkit's text is drawn invisible and ours over it, except in its own text entry.
    if (ImGui::TempInputIsActive(ImGui::GetID(id))) return ImGui::DragFloat(id, &value, speed, min, max, format, flags);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    const bool changed = ImGui::DragFloat(id, &value, speed, min, max, format, flags);
    ImGui::PopStyleColor();
    if (ImGui::TempInputIsActive(ImGui::GetItemID())) return changed;  // opened in this frame
    const std::string text = shown(value);
    ImGui::RenderTextClipped(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), text.c_str(), text.c_str() + text.size(),
                             nullptr, ImVec2(0.5f, 0.5f));
    return changed;
}

}  // namespace

std::optional<float> Flow::drag(const char* id, float value, float width, float speed, float min, float max,
                                const char* format, bool* dragging, int flags, float height) {
    at();
    float v = value;
    ImGui::SetNextItemWidth(width);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, box_padding(height));
    // The number is shown with the region's decimal separator.
    const char32_t separator = options::DECIMAL;
    auto shown = [&](float x) {
        char text[64];
        std::snprintf(text, sizeof text, format, static_cast<double>(x));
        return widgets::with_decimal(text, separator);
    };
    const bool changed = drag_shown(id, v, speed, min, max, format, ImGuiSliderFlags_AlwaysClamp | flags, shown);
    ImGui::PopStyleVar();
    const bool held = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
    // A field is reported with the text it shows.
    note("field", id, shown(v), false, true);
    advance();
    if (dragging) *dragging = held && !ImGui::IsItemActivated();
    if (!changed) return std::nullopt;
    return v;
}

std::optional<float> Flow::length(const char* id, float value, float width, float speed, float min, float max,
                                  geom::Unit unit, bool* dragging, float height) {
    widgets::NumberField field;
    field.speed = speed;
    field.min = min;
    field.max = max;
    field.decimals = {0, 2};
    return number(id, value, width, options::MeasureExt::measure(std::move(field), unit), dragging, height);
}

std::optional<float> Flow::number(const char* id, float value, float width, const widgets::NumberField& field,
                                  bool* dragging, float height) {
    at();
    float v = value;
    ImGui::SetNextItemWidth(width);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, box_padding(height));
    const bool changed = widgets::number_field(id, v, field);
    ImGui::PopStyleVar();
    const bool held = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
    note("field", id, widgets::number_field_text().value_or(std::string()), false, true);
    advance();
    if (dragging) *dragging = held && !ImGui::IsItemActivated();
    if (!changed) return std::nullopt;
    return v;
}

}  // namespace quirewell::interface::ribbon

namespace quirewell::interface::widgets {

void group_titled(ribbon::Flow& ui, std::string_view id, std::string_view title, std::string_view launcher,
                  const GroupContent& content) {
    ui.titled_group(id, title, launcher, [&] { content(ui, ui.ctx); });
}

void group(ribbon::Flow& ui, std::string_view title, std::string_view launcher, const GroupContent& content) {
    group_titled(ui, title, i18n::t(title), launcher, content);
}

}  // namespace quirewell::interface::widgets
