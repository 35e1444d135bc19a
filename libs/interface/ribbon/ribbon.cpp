#include "interface/ribbon/ribbon.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/language_names.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon {

namespace {

using engine::Json;

constexpr std::string_view kSep = " \u203A ";
constexpr std::string_view kContextual[] = {"Table Design", "Table Layout", "Picture Format", "Shape Format",
                                            "Equation",     "Chart Design", "SmartArt Design"};

// The groups of the standard tabs in drawing order, with their dialog launchers.
struct GroupOrder {
    std::string_view tab;
    std::string_view group;
    std::string_view launcher;
};
constexpr GroupOrder kGroupOrder[] = {
    {"Home", "Clipboard", "edit.clipboardPane"},
    {"Home", "Font", "format.fontDialog"},
    {"Home", "Paragraph", "para.dialog"},
    {"Home", "Styles", "styles.pane"},
    {"Home", "Editing", ""},
    {"Home", "Voice", ""},
    {"Home", "Editor", ""},
    {"Insert", "Pages", ""},
    {"Insert", "Tables", ""},
    {"Insert", "Illustrations", ""},
    {"Insert", "Links", ""},
    {"Insert", "Comments", ""},
    {"Insert", "Header & Footer", ""},
    {"Insert", "Text", ""},
    {"Insert", "Symbols", ""},
    {"Draw", "Drawing Tools", ""},
    {"Draw", "Convert", ""},
    {"Draw", "Insert", ""},
    {"Draw", "Replay", ""},
    {"Design", "Themes", ""},
    {"Design", "Document Formatting", ""},
    {"Design", "Page Background", ""},
    {"Layout", "Page Setup", "layout.pageSetup"},
    {"Layout", "Paragraph", "para.dialog"},
    {"Layout", "Arrange", ""},
    {"References", "Table of Contents", ""},
    {"References", "Footnotes", "references.noteOptions"},
    {"References", "Research", ""},
    {"References", "Citations & Bibliography", ""},
    {"References", "Captions", ""},
    {"References", "Index", ""},
    {"References", "Table of Authorities", ""},
    {"Mailings", "Create", ""},
    {"Mailings", "Start Mail Merge", ""},
    {"Mailings", "Write & Insert Fields", ""},
    {"Mailings", "Preview Results", ""},
    {"Mailings", "Finish", ""},
    {"Review", "Proofing", ""},
    {"Review", "Speech", ""},
    {"Review", "Accessibility", ""},
    {"Review", "Language", ""},
    {"Review", "Comments", ""},
    {"Review", "Tracking", "review.trackingOptions"},
    {"Review", "Changes", ""},
    {"Review", "Compare", ""},
    {"Review", "Protect", ""},
    {"Review", "Ink", ""},
    {"View", "Views", ""},
    {"View", "Immersive", ""},
    {"View", "Page Movement", ""},
    {"View", "Show", ""},
    {"View", "Zoom", ""},
    {"View", "Dark Mode", ""},
    {"View", "Window", ""},
    {"View", "Macros", ""},
    {"View", "Templates", ""},
    {"Developer", "Controls", ""},
    {"Zotero", "Citations", ""},
    {"Zotero", "Bibliography", ""},
    {"Zotero", "Document", ""},
    {"Help", "Help", ""},
    {"Help", "Agents", ""},
};

bool is_contextual(const TabItem& t) {
    return !t.custom && std::find(std::begin(kContextual), std::end(kContextual), t.name) != std::end(kContextual);
}

ImU32 col(theme::Rgba c) { return c.packed(); }

// The contextual tabs that apply now.
std::vector<std::string> contextual_tabs(const ZuvaApp& app) {
    std::vector<std::string> out;
    if (app.session->view.mode == engine::ViewMode::outline) out.emplace_back("Outlining");
    return out;
}

// The tab shown for a tab item: built-in names translated, the user's own as they are.
std::string shown(const TabItem& t) { return t.custom ? t.name : i18n::t(t.name); }

void tab_row(ZuvaApp& app, const theme::Tokens& t, const std::vector<TabItem>& list, float top, float width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(0, top), ImVec2(width, top + kTabStripHeight), col(t.chrome));
    const bool enabled = app.document_open();
    const float cy = top + kTabStripHeight * 0.5f;
    if (!enabled) ImGui::BeginDisabled();
    // Right part, from the right edge: Share, the editing mode, Comments.
    float rx = width - 10;
    {
        fonts::push(fonts::Family::semibold, 12.0f);
        std::string label = i18n::t("Share");
        float w = std::max(74.0f, ImGui::CalcTextSize(label.c_str()).x + 36);
        ImVec2 p(rx - w, cy - 12);
        bool clicked =
            widgets::hit("##share", p, ImVec2(w, 24), i18n::t("Export a copy to share (PDF, Dore document)"));
        dl->AddRectFilled(p, ImVec2(p.x + w, p.y + 24), col(ImGui::IsItemHovered() ? t.accent_strong : t.accent), 4);
        icons::paint(dl, "share", p.x + 7, cy - 7, 14, t.on_accent, t.on_accent);
        ImVec2 ls = ImGui::CalcTextSize(label.c_str());
        dl->AddText(ImVec2(p.x + 26, cy - ls.y * 0.5f), col(t.on_accent), label.c_str());
        fonts::pop();
        if (clicked) (void)app.run("ui.backstage", Json{{"value", true}, {"page", "export"}});
        rx = p.x - 6;
    }
    // The mode and Comments buttons, vertically centred in the row.
    auto icon_text = [&](std::string_view icon, const std::string& label) {
        const float w = widgets::icon_text_width_with(label, fonts::Family::proportional, 12.0f, false);
        const float h = std::max(ImGui::GetFontSize(), 16.0f) + 2 * ImGui::GetStyle().FramePadding.y;
        ImGui::SetCursorScreenPos(ImVec2(rx - w, cy - h * 0.5f));
        const widgets::Response r =
            widgets::icon_text_button_with(icon, label, fonts::Family::proportional, 12.0f, false);
        return std::pair(r.clicked, r.rect.x);
    };
    {
        const bool reviewing = app.session->doc.settings.trackChanges;
        const auto [clicked, left] = icon_text("pencil", i18n::t(reviewing ? "Reviewing" : "Editing"));
        if (clicked) ImGui::OpenPopup("##modeMenu");
        if (ImGui::BeginPopup("##modeMenu")) {
            if (ImGui::MenuItem(i18n::t("Editing \u2014 edit the document directly").c_str(), nullptr, !reviewing))
                (void)app.run("review.trackChanges", Json{{"value", false}});
            if (ImGui::MenuItem(i18n::t("Reviewing \u2014 edits become suggestions").c_str(), nullptr, reviewing))
                (void)app.run("review.trackChanges", Json{{"value", true}});
            ImGui::EndPopup();
        }
        rx = left - 4;
    }
    {
        const auto [clicked, left] = icon_text("comment", i18n::t("Comments"));
        if (clicked) (void)app.run("view.commentsPane", Json::object());
        rx = left - 8;
    }
    // The tab strip in the rest of the row.
    std::vector<std::string> labels;
    for (const auto& tab : list) labels.push_back(shown(tab));
    fonts::push(fonts::Family::medium, 12.5f);
    const std::vector<TabWidth> widths = tab_widths(
        list, labels, app.ui.tab, [](const std::string& label) { return ImGui::CalcTextSize(label.c_str()).x; });
    fonts::pop();
    const std::vector<bool> hidden = hidden_tabs(widths, rx - 8);
    float x = 8;
    for (size_t i = 0; i < list.size(); ++i) {
        if (hidden[i]) continue;
        const TabItem& tab = list[i];
        const bool selected = tab.name == app.ui.tab && !app.ui.backstage;
        std::string label = shown(tab);
        fonts::push(selected ? fonts::Family::semibold : fonts::Family::medium, 12.5f);
        ImVec2 ls = ImGui::CalcTextSize(label.c_str());
        const float w = ls.x + 18;
        ImVec2 p(x, top);
        ImGui::SetCursorScreenPos(p);
        ImGui::PushID(static_cast<int>(i));
        bool clicked = ImGui::InvisibleButton(tab.name.c_str(), ImVec2(w, kTabStripHeight));
        bool hovered = ImGui::IsItemHovered();
        if (!tab.custom) keytips::record_tab(app, ScreenRect{p.x, p.y, w, kTabStripHeight}, tab.name);
        if (hovered && ImGui::IsMouseDoubleClicked(0) && tab.name != "File")
            (void)app.run("ui.collapseRibbon", Json::object());
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##tabMenu");
        widgets::customize_menu(app, "##tabMenu");
        ImGui::PopID();
        if (hovered && !selected)
            dl->AddRectFilled(ImVec2(p.x, p.y + 4), ImVec2(p.x + w, p.y + kTabStripHeight - 4), col(t.hover), 4);
        const bool strong = selected || is_contextual(tab);
        dl->AddText(ImVec2(p.x + (w - ls.x) * 0.5f, cy - ls.y * 0.5f), col(strong ? t.accent_strong : t.text),
                    label.c_str());
        if (selected)
            dl->AddRectFilled(ImVec2(p.x + 8, top + kTabStripHeight - 3.5f),
                              ImVec2(p.x + w - 8, top + kTabStripHeight - 0.5f), col(t.accent), 2);
        fonts::pop();
        if (clicked) (void)app.run("ui.tab", Json{{"tab", tab.name}});
        x += w + 2;
    }
    if (std::find(hidden.begin(), hidden.end(), true) != hidden.end()) {
        ImVec2 p(x, top);
        ImGui::SetCursorScreenPos(p);
        if (ImGui::InvisibleButton("##tabOverflow", ImVec2(24, kTabStripHeight))) ImGui::OpenPopup("##hiddenTabs");
        if (ImGui::IsItemHovered())
            dl->AddRectFilled(ImVec2(p.x, p.y + 4), ImVec2(p.x + 24, p.y + kTabStripHeight - 4), col(t.hover), 4);
        fonts::push(fonts::Family::medium, 12.5f);
        ImVec2 s = ImGui::CalcTextSize("\u00BB");
        dl->AddText(ImVec2(p.x + (24 - s.x) * 0.5f, cy - s.y * 0.5f), col(t.text), "\u00BB");
        fonts::pop();
        if (ImGui::BeginPopup("##hiddenTabs")) {
            for (size_t i = 0; i < list.size(); ++i)
                if (hidden[i] && ImGui::MenuItem((shown(list[i]) + "##" + std::to_string(i)).c_str()))
                    (void)app.run("ui.tab", Json{{"tab", list[i].name}});
            ImGui::EndPopup();
        }
    }
    if (!enabled) ImGui::EndDisabled();
}

// One command button of a group, 22 high: the kit's small button, or for a colour command a
// split button whose main part applies the remembered colour (or opens the colours when it
// remembers none) and whose arrow opens the colour drop-down.
void command_button(ZuvaApp& app, const theme::Tokens& t, const engine::CommandSpec& record, ImVec2 p, float w) {
    const std::string_view command = widgets::button_command(record.id);
    const std::optional<colors::Target> target = colors::target_for(record.id);
    ImGui::SetCursorScreenPos(p);
    if (!target) {
        const std::string_view icon = icons::command_icon(record.id);
        widgets::small(app, icon, record.title, record.title, command, Json::object(), false);
        return;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    auto reason = widgets::disabled_reason(app, command);
    std::string label = i18n::t(record.title);
    const float arrow = 12.0f;
    ImGui::PushID(record.id.data(), record.id.data() + record.id.size());
    bool clicked = ImGui::InvisibleButton("##cmd", ImVec2(w - arrow, 22));
    bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("##cmdMenu");
    widgets::command_menu(app, "##cmdMenu", record.id);
    widgets::keytip_badge(ScreenRect{p.x, p.y, w, 22}, record.id, record.title);
    ImGui::SetCursorScreenPos(ImVec2(p.x + w - arrow, p.y));
    bool open_colors = ImGui::InvisibleButton("##colorArrow", ImVec2(arrow, 22)) && !reason;
    hovered = hovered || ImGui::IsItemHovered();
    widgets::tooltip(app, hovered, label, command);
    widgets::bg(dl, p, ImVec2(p.x + w, p.y + 22), hovered && !reason, held && !reason, false, t);
    const theme::Rgba ink = reason ? t.text_disabled : t.icon;
    float tx = p.x + 4;
    std::string_view icon = icons::command_icon(record.id);
    if (!icon.empty()) {
        icons::paint(dl, icon, p.x + 3, p.y + 3, 16, ink, reason ? t.text_disabled : t.accent);
        tx = p.x + 23;
    }
    std::string shown_label = widgets::fit_text(label, w - arrow - (tx - p.x) - 4);
    dl->AddText(ImVec2(tx, p.y + 11 - ImGui::GetFontSize() * 0.5f), col(reason ? t.text_disabled : t.text),
                shown_label.c_str());
    const std::string* remembered = target->remember == 1   ? &app.remembered_font_color
                                    : target->remember == 2 ? &app.remembered_shading
                                                            : nullptr;
    if (remembered)
        if (auto rgb = colors::parse(*remembered))
            dl->AddRectFilled(ImVec2(p.x + 3, p.y + 18), ImVec2(p.x + 19, p.y + 21),
                              IM_COL32(rgb->r, rgb->g, rgb->b, 255));
    icons::paint(dl, "chevronDown", p.x + w - arrow, p.y + 7, 8, ink, ink);
    if (clicked && !reason) {
        if (remembered)
            colors::apply(app, *target, *remembered);
        else
            open_colors = true;
    }
    if (open_colors) ImGui::OpenPopup("##colors");
    if (ImGui::BeginPopup("##colors")) {
        if (colors::menu(app, app.session->doc.settings.themeColors, *target)) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

struct Cell {
    const engine::CommandSpec* record = nullptr;                                            // a command, or
    const std::pair<std::string, std::vector<const engine::CommandSpec*>>* menu = nullptr;  // a drop-down list
};

float cell_width(const Cell& c) {
    if (c.record && !colors::target_for(c.record->id)) return widgets::small_width(i18n::t(c.record->title));
    std::string label = c.record ? i18n::t(c.record->title) : i18n::t(c.menu->first);
    float w = ImGui::CalcTextSize(label.c_str()).x + 8;
    if (c.record && !icons::command_icon(c.record->id).empty()) w += 19;
    if (c.record) w += 12;
    if (c.menu) w += 14;
    return std::min(w, 170.0f);
}

void menu_button(ZuvaApp& app, const theme::Tokens& t, const Cell& c, ImVec2 p, float w) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::SetCursorScreenPos(p);
    ImGui::PushID(c.menu->first.c_str());
    if (ImGui::InvisibleButton("##menu", ImVec2(w, 22))) ImGui::OpenPopup("##list");
    widgets::keytip_badge(ScreenRect{p.x, p.y, w, 22}, "menu", c.menu->first);
    if (ImGui::IsItemHovered()) dl->AddRectFilled(p, ImVec2(p.x + w, p.y + 22), col(t.hover), 4);
    std::string label = widgets::fit_text(i18n::t(c.menu->first), w - 22);
    dl->AddText(ImVec2(p.x + 4, p.y + 11 - ImGui::GetFontSize() * 0.5f), col(t.text), label.c_str());
    icons::paint(dl, "chevronDown", p.x + w - 14, p.y + 6, 10, t.icon, t.icon);
    if (ImGui::BeginPopup("##list")) {
        for (const auto* record : c.menu->second) {
            auto reason = widgets::disabled_reason(app, record->id);
            if (ImGui::MenuItem(i18n::t(record->title).c_str(), nullptr, false, !reason))
                widgets::run_reporting(app, record->id);
            if (reason && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(*reason).c_str());
        }
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

// Draws one group at x; returns its width.
float draw_group(ZuvaApp& app, const theme::Tokens& t, const std::string& name, const std::vector<Cell>& cells,
                 std::string_view launcher, float x, float top, bool draw) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    float cx = x + 4;
    for (size_t i = 0; i < cells.size(); i += 3) {
        float cw = 0;
        for (size_t j = i; j < std::min(cells.size(), i + 3); ++j) cw = std::max(cw, cell_width(cells[j]));
        if (draw)
            for (size_t j = i; j < std::min(cells.size(), i + 3); ++j) {
                ImVec2 p(cx, top + 4 + static_cast<float>(j - i) * 24);
                if (cells[j].record)
                    command_button(app, t, *cells[j].record, p, cw);
                else
                    menu_button(app, t, cells[j], p, cw);
            }
        cx += cw + 2;
    }
    std::string label = i18n::t(name);
    fonts::push(fonts::Family::proportional, 11.0f);
    ImVec2 ls = ImGui::CalcTextSize(label.c_str());
    float w = std::max(cx - x + 4, ls.x + 16);
    if (!launcher.empty()) w = std::max(w, ls.x + 40);
    if (draw) {
        dl->AddText(ImVec2(x + (w - ls.x) * 0.5f, top + kBodyHeight - 6 - ls.y), col(t.group_label), label.c_str());
        if (!launcher.empty()) {
            // The dialog launcher in the group's corner.
            ImVec2 p(x + w - 17, top + kBodyHeight - 19);
            ImGui::SetCursorScreenPos(p);
            ImGui::PushID(name.c_str());
            bool clicked = ImGui::InvisibleButton("##launcher", ImVec2(13, 13));
            bool hovered = ImGui::IsItemHovered();
            ImGui::PopID();
            if (hovered) {
                dl->AddRectFilled(p, ImVec2(p.x + 13, p.y + 13), col(t.hover), 2);
                ImGui::SetTooltip("%s", i18n::fmt(i18n::t("{group} settings"), {{"group", label}}).c_str());
            }
            dl->AddRect(ImVec2(p.x + 3, p.y + 3), ImVec2(p.x + 10, p.y + 10), col(t.text_muted), 0, 0, 1);
            dl->AddLine(ImVec2(p.x + 6, p.y + 6), ImVec2(p.x + 11, p.y + 11), col(t.text_muted), 1);
            if (clicked) widgets::run_reporting(app, launcher);
        }
        dl->AddLine(ImVec2(x + w - 0.5f, top + 8), ImVec2(x + w - 0.5f, top + kBodyHeight - 8), col(t.border));
    }
    fonts::pop();
    return w;
}

void body(ZuvaApp& app, const theme::Tokens& t, const std::vector<engine::TabEntry>& entries, float top, float width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(0, top), ImVec2(width, top + kBodyHeight), col(t.panel));
    dl->AddRect(ImVec2(0.5f, top + 0.5f), ImVec2(width - 0.5f, top + kBodyHeight - 0.5f), col(t.border));
    const engine::TabEntry* entry = nullptr;
    for (const auto& e : entries)
        if (e.name == app.ui.tab) entry = &e;
    if (entry && entry->hidden) return;
    struct Shown {
        std::string name;
        std::vector<Cell> cells;
        std::string_view launcher;
    };
    std::vector<Shown> groups;
    std::vector<Group> builtin;
    if (!entry || !entry->custom) {
        std::string tab = app.ui.tab;
        builtin = builtin_groups(*app.session->registry, tab);
        if (builtin.empty()) builtin = builtin_groups(*app.session->registry, "Home");
        for (const auto& g : builtin) {
            std::vector<Cell> cells;
            for (const auto* c : g.commands) cells.push_back(Cell{c, nullptr});
            for (const auto& m : g.menus) cells.push_back(Cell{nullptr, &m});
            groups.push_back({g.name, std::move(cells), g.launcher});
        }
    }
    if (entry)
        for (const auto& g : entry->groups) {
            std::vector<Cell> cells;
            for (const auto& id : g.commands)
                if (const auto* record = app.session->registry->get(id)) cells.push_back(Cell{record, nullptr});
            groups.push_back({g.name, std::move(cells), {}});
        }
    const bool enabled = app.document_open() || app.ui.tab == "Help";
    if (!enabled) ImGui::BeginDisabled();
    fonts::push(fonts::Family::proportional, 12.0f);
    float content = 0;
    for (const auto& g : groups) content += draw_group(app, t, g.name, g.cells, g.launcher, content, top, false);
    const float view_l = 8, view_r = width - 8;
    const float view = view_r - view_l;
    app.ribbon_scroll = std::clamp(app.ribbon_scroll, 0.0f, std::max(0.0f, content - view));
    app.ribbon_content = content;
    ImGui::PushClipRect(ImVec2(view_l, top + 1), ImVec2(view_r, top + kBodyHeight - 1), true);
    float x = view_l - app.ribbon_scroll;
    for (const auto& g : groups) x += draw_group(app, t, g.name, g.cells, g.launcher, x, top, true);
    ImGui::PopClipRect();
    fonts::pop();
    if (!enabled) ImGui::EndDisabled();
    // Edge cues over a clipped body.
    auto cue = [&](float left, const char* glyph, const char* tip) {
        ImVec2 p(left, top + 1);
        bool clicked = widgets::hit(glyph, p, ImVec2(kCueWidth, kBodyHeight - 2), i18n::t(tip));
        dl->AddRectFilled(p, ImVec2(p.x + kCueWidth, p.y + kBodyHeight - 2), col(t.panel));
        fonts::push(fonts::Family::proportional, 18.0f);
        ImVec2 s = ImGui::CalcTextSize(glyph);
        dl->AddText(ImVec2(p.x + (kCueWidth - s.x) * 0.5f, top + (kBodyHeight - s.y) * 0.5f),
                    col(ImGui::IsItemHovered() ? t.text : t.text_muted), glyph);
        fonts::pop();
        return clicked;
    };
    if (app.ribbon_scroll > 1 && cue(view_l, "\u2039", "Scroll ribbon left"))
        app.ribbon_scroll = cue_offset(app.ribbon_scroll, content, view, -1);
    if (content - view - app.ribbon_scroll > 1 && cue(view_r - kCueWidth, "\u203A", "Scroll ribbon right"))
        app.ribbon_scroll = cue_offset(app.ribbon_scroll, content, view, +1);
    // A secondary click anywhere in the body offers the customisation entries.
    ImGui::SetCursorScreenPos(ImVec2(0, top));
    if (ImGui::IsMouseHoveringRect(ImVec2(0, top), ImVec2(width, top + kBodyHeight)) &&
        ImGui::IsMouseClicked(ImGuiMouseButton_Right) && !ImGui::IsAnyItemHovered())
        ImGui::OpenPopup("##bodyMenu");
    widgets::customize_menu(app, "##bodyMenu");
}

void reading_toolbar(ZuvaApp& app, const theme::Tokens& t, float top, float width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(0, top), ImVec2(width, top + kReadingToolbarHeight), col(t.panel));
    dl->AddRect(ImVec2(0.5f, top + 0.5f), ImVec2(width - 0.5f, top + kReadingToolbarHeight - 0.5f), col(t.border));
    ImGui::SetCursorScreenPos(ImVec2(12, top + (kReadingToolbarHeight - ImGui::GetFrameHeight()) * 0.5f));
    if (ImGui::Button(i18n::t("Edit Document").c_str())) (void)app.run("view.printLayout", Json::object());
}

}  // namespace

std::vector<TabItem> tab_list(const std::vector<engine::TabEntry>& entries,
                              const std::vector<std::string>& contextual) {
    std::vector<TabItem> list{{"File", false}};
    for (const auto& e : entries)
        if (!e.hidden) list.push_back({e.name, e.custom});
    for (const auto& name : contextual) {
        if (name == "Outlining") {
            list.insert(list.begin() + 1, TabItem{name, false});
            continue;
        }
        if (std::none_of(list.begin(), list.end(), [&](const TabItem& t) { return t.name == name; }))
            list.push_back({name, false});
    }
    return list;
}

std::string chosen_tab(const std::vector<TabItem>& list, const std::string& current) {
    auto listed = [&](std::string_view n) {
        return std::any_of(list.begin(), list.end(), [&](const TabItem& t) { return t.name == n; });
    };
    if (listed(current)) return current;
    if (listed("Home")) return "Home";
    for (const auto& t : list)
        if (t.name != "File") return t.name;
    return "Home";
}

std::vector<TabWidth> tab_widths(const std::vector<TabItem>& list, const std::vector<std::string>& labels,
                                 const std::string& current, const std::function<float(const std::string&)>& measure) {
    std::vector<TabWidth> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TabItem& t = list[i];
        const float w = i < labels.size() ? measure(labels[i]) : 0.0f;
        out.push_back({w + 18 + 2, t.name == "File" || t.name == current || is_contextual(t)});
    }
    return out;
}

std::vector<bool> hidden_tabs(const std::vector<TabWidth>& widths, float available) {
    std::vector<bool> hidden(widths.size(), false);
    float total = 0;
    for (const TabWidth& w : widths) total += w.width;
    if (total <= available) return hidden;
    for (size_t i = widths.size(); i-- > 0 && total + 26 > available;) {
        if (widths[i].stays) continue;
        hidden[i] = true;
        total -= widths[i].width;
    }
    return hidden;
}

std::string two_lines(std::string_view label) {
    // Characters, not bytes: a label's length and the place of its spaces count code points.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < label.size(); ++i)
        if ((static_cast<unsigned char>(label[i]) & 0xC0) != 0x80) starts.push_back(i);
    const std::size_t count = starts.size();
    if (count < 11) return std::string(label);
    const std::size_t target = count / 2;
    std::optional<std::size_t> best;  // the chosen space's character index
    for (std::size_t k = 0; k < count; ++k) {
        if (label[starts[k]] != ' ') continue;
        const auto distance = [&](std::size_t at) { return at > target ? at - target : target - at; };
        if (!best || distance(k) < distance(*best)) best = k;
    }
    if (!best) return std::string(label);
    std::string_view before = label.substr(0, starts[*best]);
    std::string_view after = label.substr(starts[*best] + 1);
    const std::size_t kept = after.find_first_not_of(" \t\n\r\f\v");
    after = kept == std::string_view::npos ? std::string_view() : after.substr(kept);
    return std::string(before) + "\n" + std::string(after);
}

float cue_offset(float offset, float content, float view, int direction) {
    return std::clamp(offset + static_cast<float>(direction) * kCueStep, 0.0f, std::max(content - view, 0.0f));
}

std::vector<Group> builtin_groups(const engine::Registry& registry, std::string_view tab) {
    std::vector<Group> groups;
    for (const auto& record : registry.records()) {
        std::string_view loc = record.location;
        if (!loc.starts_with(tab) || loc.substr(tab.size(), kSep.size()) != kSep) continue;
        std::string_view rest = loc.substr(tab.size() + kSep.size());
        size_t cut = rest.find(kSep);
        std::string group(rest.substr(0, cut));
        auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.name == group; });
        if (g == groups.end()) {
            groups.push_back(Group{group, {}, {}, {}});
            g = groups.end() - 1;
        }
        if (cut == std::string_view::npos) {
            g->commands.push_back(&record);
            continue;
        }
        std::string_view sub = rest.substr(cut + kSep.size());
        std::string menu(sub.substr(0, sub.find(kSep)));
        auto m = std::find_if(g->menus.begin(), g->menus.end(), [&](const auto& x) { return x.first == menu; });
        if (m == g->menus.end()) {
            g->menus.emplace_back(menu, std::vector<const engine::CommandSpec*>{});
            m = g->menus.end() - 1;
        }
        m->second.push_back(&record);
    }
    // The standard order of the tab's groups; groups it does not name follow in registry order.
    auto rank = [&](const Group& g) {
        size_t i = 0;
        for (const auto& o : kGroupOrder) {
            if (o.tab == tab && o.group == g.name) return i;
            ++i;
        }
        return std::size(kGroupOrder);
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) { return rank(a) < rank(b); });
    for (auto& g : groups)
        for (const auto& o : kGroupOrder)
            if (o.tab == tab && o.group == g.name && !o.launcher.empty() && registry.get(o.launcher))
                g.launcher = o.launcher;
    return groups;
}

float show(ZuvaApp& app, const theme::Tokens& t, float top, float width) {
    if (app.session->view.readMode) {
        reading_toolbar(app, t, top, width);
        return kReadingToolbarHeight;
    }
    // The Outlining tab comes up with the Outline view and gives back the tab chosen before.
    const bool outline = app.session->view.mode == engine::ViewMode::outline;
    if (!outline) {
        if (app.tab_before_outline) {
            std::string before = std::move(*app.tab_before_outline);
            app.tab_before_outline.reset();
            if (app.ui.tab == "Outlining") app.ui.tab = before;
        }
    } else if (!app.tab_before_outline) {
        app.tab_before_outline = app.ui.tab;
        app.ui.tab = "Outlining";
    }
    const std::vector<engine::TabEntry> entries = app.session->ribbon.effective_tabs();
    const std::vector<TabItem> list = tab_list(entries, contextual_tabs(app));
    if (std::string chosen = chosen_tab(list, app.ui.tab); chosen != app.ui.tab) app.ui.tab = chosen;
    app.ribbon_tabs.clear();
    for (const auto& item : list) app.ribbon_tabs.push_back(item.name);
    tab_row(app, t, list, top, width);
    if (app.ui.ribbonCollapsed) return kTabStripHeight;
    body(app, t, entries, top + kTabStripHeight, width);
    return kTabStripHeight + kBodyHeight;
}

void language_menu(ZuvaApp& app) {
    // Read again every time the menu is drawn, so the ticks follow the selection.
    const auto state = app.session->run("format.state", Json::object());
    const auto menu = languages::menu_state(state ? &*state : nullptr, app.session->selection.is_caret(),
                                            languages::caret_lang_tag(*app.session));
    int index = 0;
    for (const languages::MenuEntry& e : languages::menu_entries(menu)) {
        if (e.separator_before) ImGui::Separator();
        const std::string label = i18n::t(e.label) + "##lang" + std::to_string(index++);
        if (!ImGui::MenuItem(label.c_str(), nullptr, e.ticked)) continue;
        using A = languages::MenuEntry::Action;
        switch (e.action) {
        case A::set_language:
            (void)app.run("review.language", Json{{"lang", e.language}});
            break;
        case A::switch_no_proof:
            (void)app.run("review.language", Json{{"noProof", !menu.no_proof}});
            break;
        case A::choose_language:
            (void)app.run("review.language", Json::object());
            break;
        case A::preferences:
            (void)app.run("file.options", Json{{"pane", "language"}});
            break;
        }
    }
}

}  // namespace quirewell::interface::ribbon
