#include "interface/dialogs/customize_dialogs.hpp"

#include <algorithm>
#include <cmath>

#include <SDL_scancode.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/text/unicode.hpp"
#include "engine/session.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/app.hpp"
#include "interface/canvas/keys.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {

using engine::Json;

namespace {

constexpr std::string_view kSep = " \u203A ";

std::string_view first_place(std::string_view location) {
    auto cut = location.find(kSep);
    return cut == std::string_view::npos ? location : location.substr(0, cut);
}

std::string category_label(std::string_view key) {
    return key.empty() ? i18n::t("All Commands") : i18n::t(std::string(key));
}

void heading(const char* key) {
    ImGui::Dummy(ImVec2(0, 4));
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::TextUnformatted(i18n::t(key).c_str());
    fonts::pop();
}

bool button(const char* key, bool enabled, float min_width = 0) {
    ImGui::BeginDisabled(!enabled);
    const std::string label = i18n::t(key);
    const float w = std::max(min_width, ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2);
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(w, 0));
    ImGui::EndDisabled();
    return clicked && enabled;
}

std::vector<dialogs_keyboard::Entry> category_entries(const engine::Registry& registry) {
    std::vector<dialogs_keyboard::Entry> out;
    for (const auto& c : dialogs_keyboard::categories(registry)) out.emplace_back(c, category_label(c));
    out.emplace_back("", category_label(""));
    return out;
}

// The chooser of both dialogs: categories beside the commands of the chosen one.
void chooser(ZuvaApp& app, std::string& category, std::string& command, const char* categories_id,
             const char* commands_id, float height) {
    const engine::Registry& registry = *app.session->registry;
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Categories:").c_str());
    if (auto c = dialogs_keyboard::list(categories_id, category_entries(registry), 150, height, category)) {
        category = *c;
        auto cmds = dialogs_keyboard::commands(registry, category);
        command = cmds.empty() ? std::string() : cmds.front().first;
    }
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Commands:").c_str());
    if (auto c =
            dialogs_keyboard::list(commands_id, dialogs_keyboard::commands(registry, category), 220, height, command))
        command = *c;
    ImGui::EndGroup();
}

// Up and Down about the middle of lists `height` high.
int move_buttons(float height, bool enabled) {
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, std::round((height / 2 - 10) * 32) / 32));
    int by = 0;
    if (button("Up", enabled, 56)) by = -1;
    if (button("Down", enabled, 56)) by = 1;
    ImGui::EndGroup();
    return by;
}

std::string title_of(const ZuvaApp& app, std::string_view id) {
    const auto* record = app.session->registry->get(id);
    return record ? i18n::t(std::string(record->title)) : std::string(id);
}

// The ribbon tree: tabs with their shown switch, the user's groups and their commands.
void tree_rows(ZuvaApp& app, dialogs_ribbon::RibbonForm& form) {
    for (const engine::TabEntry& tab : app.session->ribbon.effective_tabs()) {
        ImGui::PushID(tab.name.c_str());
        bool shown = !tab.hidden;
        if (ImGui::Checkbox("##shown", &shown))
            dialogs_ribbon::change(app, form, Json{{shown ? "show" : "hide", tab.name}});
        ImGui::SameLine();
        dialogs_ribbon::TreeItem row{tab.name, std::nullopt, std::nullopt};
        const std::string label = tab.custom ? tab.name : i18n::t(tab.name);
        if (ImGui::Selectable(label.c_str(), form.selected == row)) form.selected = row;
        for (const engine::CustomGroup& g : tab.groups) {
            ImGui::PushID(g.name.c_str());
            dialogs_ribbon::TreeItem grow{tab.name, g.name, std::nullopt};
            ImGui::Indent(24);
            if (ImGui::Selectable(g.name.c_str(), form.selected == grow)) form.selected = grow;
            ImGui::Indent(16);
            for (const std::string& c : g.commands) {
                dialogs_ribbon::TreeItem crow{tab.name, g.name, c};
                ImGui::PushID(c.c_str());
                if (ImGui::Selectable(title_of(app, c).c_str(), form.selected == crow)) form.selected = crow;
                ImGui::PopID();
            }
            ImGui::Unindent(40);
            ImGui::PopID();
        }
        ImGui::PopID();
    }
}

void ribbon_page(ZuvaApp& app, dialogs_ribbon::RibbonForm& form) {
    constexpr float h = 300;
    heading("Choose a command");
    chooser(app, form.category, form.command, "rb_categories", "rb_commands", h);
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, h / 2 - 10));
    const auto& sel = form.selected;
    if (form.page == 0) {
        const bool in_group = sel && sel->group;
        if (button("Add >>", in_group && !form.command.empty(), 90))
            dialogs_ribbon::change(
                app, form, Json{{"add", {{"tab", sel->tab}, {"group", *sel->group}, {"command", form.command}}}});
        if (button("<< Remove", sel.has_value(), 90)) {
            if (dialogs_ribbon::change(app, form, Json{{"remove", dialogs_ribbon::address(*sel)}}))
                form.selected.reset();
        }
    } else {
        if (button("Add >>", !form.command.empty(), 90)) {
            if (dialogs_ribbon::change(app, form, Json{{"qatAdd", form.command}})) form.toolbar_selected = form.command;
        }
        if (button("<< Remove", !form.toolbar_selected.empty(), 90)) {
            dialogs_ribbon::change(app, form, Json{{"qatRemove", form.toolbar_selected}});
            form.toolbar_selected.clear();
        }
    }
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t(form.page == 0 ? "Ribbon tabs" : "Quick Access Toolbar").c_str());
    ImGui::BeginChild("rb_tree", ImVec2(260, h + 4), true);
    if (form.page == 0) {
        tree_rows(app, form);
    } else {
        for (const std::string& id : app.session->ribbon.effective_qat()) {
            ImGui::PushID(id.c_str());
            if (ImGui::Selectable(title_of(app, id).c_str(), form.toolbar_selected == id)) form.toolbar_selected = id;
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::EndGroup();
    ImGui::SameLine();
    const int by = move_buttons(h, form.page == 0 ? sel.has_value() : !form.toolbar_selected.empty());
    if (by != 0) {
        if (form.page == 0) {
            Json move = dialogs_ribbon::address(*sel);
            move["by"] = by;
            dialogs_ribbon::change(app, form, Json{{"move", move}});
        } else {
            dialogs_ribbon::change(app, form, Json{{"qatMove", {{"command", form.toolbar_selected}, {"by", by}}}});
        }
    }
    ImGui::Dummy(ImVec2(0, 6));
    if (form.page == 0) {
        if (button("New Tab", true)) {
            Json args = Json::object();
            if (sel) args["after"] = sel->tab;
            auto r = app.session->run("tools.customizeRibbon", Json{{"newTab", args}});
            if (r && r->contains("tab"))
                form.selected = dialogs_ribbon::TreeItem{(*r)["tab"], std::nullopt, std::nullopt};
            form.message = r ? "" : r.error().message();
        }
        ImGui::SameLine();
        if (button("New Group", sel.has_value())) {
            auto r = app.session->run("tools.customizeRibbon", Json{{"newGroup", {{"tab", sel->tab}}}});
            if (r && r->contains("group"))
                form.selected = dialogs_ribbon::TreeItem{sel->tab, (*r)["group"].get<std::string>(), std::nullopt};
            form.message = r ? "" : r.error().message();
        }
        ImGui::SameLine();
    }
    if (!form.confirmReset) {
        if (button("Reset\u2026", true)) form.confirmReset = true;
    } else {
        ImGui::TextUnformatted(
            i18n::t(form.page == 0 ? "Restore the built-in tabs?" : "Restore the built-in Quick Access Toolbar?")
                .c_str());
        ImGui::SameLine();
        if (button("Yes", true)) {
            dialogs_ribbon::change(app, form, Json{{"reset", form.page == 0 ? "ribbon" : "qat"}});
            form.selected.reset();
            form.toolbar_selected.clear();
            form.confirmReset = false;
        }
        ImGui::SameLine();
        if (button("No", true)) form.confirmReset = false;
    }
    if (!form.message.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, theme::Tokens::get().red.packed());
        ImGui::TextWrapped("%s", form.message.c_str());
        ImGui::PopStyleColor();
    }
}

// The chord field: takes the keyboard when clicked or when nothing else holds it, and while it
// holds it turns this frame's key presses into the form's chord. True when Escape was pressed
// there without modifiers.
bool capture(ZuvaApp& app, dialogs_keyboard::KeyboardForm& form) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 size(300, 26);
    const bool clicked = ImGui::InvisibleButton("##capture", size);
    if (clicked || (!ImGui::IsAnyItemActive() && !ImGui::IsAnyItemFocused()))
        form.capturing = true;
    else if (ImGui::IsAnyItemActive() && !ImGui::IsItemActive())
        form.capturing = false;
    bool escape = false;
    if (form.capturing) {
        for (const InputEvent& e : app.frame_events)
            if (e.kind == InputEvent::Kind::key && e.pressed && e.key == SDL_SCANCODE_ESCAPE && e.mods == Mods{})
                escape = true;
        if (auto chord = dialogs_keyboard::captured_chord(app.frame_events)) form.pressed = *chord;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 q(p.x + size.x, p.y + size.y);
    dl->AddRectFilled(p, q, t.field.packed(), 2.0f);
    if (form.capturing)
        dl->AddRect(p, q, t.accent.packed(), 2.0f, 0, 1.5f);
    else
        dl->AddRect(p, q, t.field_border.packed(), 2.0f, 0, 1.0f);
    fonts::push(fonts::Family::proportional, 13.0f);
    const bool empty = form.pressed.empty();
    const std::string shown = empty ? i18n::t("Press a key combination") : widgets::shortcut_text(form.pressed);
    dl->AddText(ImVec2(p.x + 6, p.y + (size.y - ImGui::GetFontSize()) * 0.5f),
                (empty ? t.text_disabled : t.text).packed(), shown.c_str());
    fonts::pop();
    return escape;
}

// Draws the keyboard page; true when Escape was pressed in the chord field.
bool keyboard_page(ZuvaApp& app, dialogs_keyboard::KeyboardForm& form) {
    constexpr float h = 220;
    const engine::Registry& registry = *app.session->registry;
    heading("Choose a command");
    chooser(app, form.category, form.command, "kb_categories", "kb_commands", h);
    heading("Choose a shortcut");
    std::vector<dialogs_keyboard::Entry> keys;
    if (!form.command.empty())
        for (const auto& k : app.session->keymap.keys_for(registry, form.command))
            keys.emplace_back(k, widgets::shortcut_text(k));
    if (std::none_of(keys.begin(), keys.end(), [&](const auto& e) { return e.first == form.current; }))
        form.current = keys.empty() ? std::string() : keys.front().first;
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Keys for this command:").c_str());
    if (auto k = dialogs_keyboard::list("kb_current", keys, 220, 80, form.current)) form.current = *k;
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("New shortcut:").c_str());
    const bool escape = capture(app, form);
    if (!form.pressed.empty()) {
        ImGui::Dummy(ImVec2(0, 4));
        const auto* record = app.session->keymap.resolve(registry, form.pressed);
        ImGui::TextUnformatted(
            record ? i18n::fmt(i18n::t("Now used by {command}"), {{"command", i18n::t(std::string(record->title))}})
                         .c_str()
                   : i18n::t("Not used by any command").c_str());
    }
    ImGui::EndGroup();
    if (const auto* record = registry.get(form.command)) {
        ImGui::Dummy(ImVec2(0, 4));
        ImGui::TextDisabled("%s", (i18n::location(record->location) + " \u00B7 " + form.command).c_str());
    }
    ImGui::Dummy(ImVec2(0, 6));
    if (form.confirmReset) {
        ImGui::TextUnformatted(i18n::t("Remove every custom shortcut and restore the built-in keys?").c_str());
        if (button("Yes", true)) {
            if (auto r = app.run("tools.customizeKeyboard", Json{{"reset", true}}); !r) app.status(r.error().message());
            form.confirmReset = false;
        }
        ImGui::SameLine();
        if (button("No", true)) form.confirmReset = false;
        return escape;
    }
    const bool has_key = std::any_of(keys.begin(), keys.end(), [&](const auto& e) { return e.first == form.pressed; });
    if (button("Assign", !form.command.empty() && !form.pressed.empty() && !has_key)) {
        auto r =
            app.run("tools.customizeKeyboard", Json{{"assign", {{"command", form.command}, {"key", form.pressed}}}});
        if (!r)
            app.status(r.error().message());
        else {
            form.current = form.pressed;
            form.pressed.clear();
        }
    }
    ImGui::SameLine();
    if (button("Remove", !form.current.empty())) {
        auto r =
            app.run("tools.customizeKeyboard", Json{{"remove", {{"command", form.command}, {"key", form.current}}}});
        if (!r)
            app.status(r.error().message());
        else
            form.current.clear();
    }
    ImGui::SameLine();
    if (button("Reset All\u2026", !app.session->keymap.empty())) form.confirmReset = true;
    return escape;
}

}  // namespace

// ---- the keyboard form and the shared lists ----

namespace dialogs_keyboard {

bool chord_accepted(std::string_view chord) {
    if (chord.find("Mod+") != std::string_view::npos || chord.find("Ctrl+") != std::string_view::npos ||
        chord.find("Alt+") != std::string_view::npos)
        return true;
    const auto cut = chord.rfind('+');
    const std::string_view key = cut == std::string_view::npos ? chord : chord.substr(cut + 1);
    return key.size() > 1 && key[0] == 'F' &&
           std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> captured_chord(const InputQueue& events) {
    std::optional<std::string> out;
    for (const InputEvent& e : events) {
        if (e.kind != InputEvent::Kind::key || !e.pressed) continue;
        const auto name = keys::key_name(e.key);
        if (!name) continue;
        auto chord = engine::keymap::normalize(keys::combo(e.mods, *name, true));
        if (chord && chord_accepted(*chord)) out = std::move(chord);
    }
    return out;
}

std::vector<std::string> categories(const engine::Registry& registry) {
    static constexpr std::string_view kTabs[] = {"File",      "Home",       "Insert",   "Draw",   "Design",
                                                 "Layout",    "References", "Mailings", "Review", "View",
                                                 "Developer", "Zotero",     "Help"};
    std::vector<std::string> tabs, others;
    for (const auto& record : registry.records()) {
        const std::string_view place = first_place(record.location);
        if (place.empty()) continue;
        const bool tab = std::find(std::begin(kTabs), std::end(kTabs), place) != std::end(kTabs);
        auto& list = tab ? tabs : others;
        if (std::find(list.begin(), list.end(), place) == list.end()) list.emplace_back(place);
    }
    std::vector<std::string> out;
    for (std::string_view tab : kTabs)
        if (std::find(tabs.begin(), tabs.end(), tab) != tabs.end()) out.emplace_back(tab);
    std::sort(others.begin(), others.end());
    out.insert(out.end(), others.begin(), others.end());
    return out;
}

std::vector<Entry> commands(const engine::Registry& registry, std::string_view category) {
    struct Row {
        std::string key, id, label;
    };
    std::vector<Row> rows;
    for (const auto& record : registry.records()) {
        if (!category.empty() && first_place(record.location) != category) continue;
        std::string label = i18n::t(std::string(record.title));
        rows.push_back({doc::unicode::to_lower(label), std::string(record.id), std::move(label)});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.key != b.key ? a.key < b.key : a.id < b.id; });
    std::vector<Entry> out;
    for (auto& r : rows) out.emplace_back(std::move(r.id), std::move(r.label));
    return out;
}

std::optional<std::string> list(const char* name, const std::vector<Entry>& entries, float width, float height,
                                std::string_view selected) {
    std::optional<std::string> clicked;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
    ImGui::BeginChild(name, ImVec2(width + 4, height + 4), true);
    const float row = ImGui::GetTextLineHeight() + 4;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(entries.size()), row);
    while (clipper.Step())
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const auto& [key, label] = entries[static_cast<std::size_t>(i)];
            ImGui::PushID(i);
            if (ImGui::Selectable(label.c_str(), key == selected, 0, ImVec2(0, row - ImGui::GetStyle().ItemSpacing.y)))
                clicked = key;
            ImGui::PopID();
        }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    return clicked;
}

KeyboardForm KeyboardForm::read(const ZuvaApp& app) {
    KeyboardForm form;
    const auto cats = categories(*app.session->registry);
    form.category = cats.empty() ? std::string() : cats.front();
    const auto cmds = commands(*app.session->registry, form.category);
    form.command = cmds.empty() ? std::string() : cmds.front().first;
    return form;
}

Json KeyboardForm::to_json() const {
    return Json{{"category", category},
                {"command", command},
                {"current", current},
                {"pressed", pressed},
                {"confirmReset", confirmReset}};
}

}  // namespace dialogs_keyboard

// ---- the ribbon form ----

namespace dialogs_ribbon {

void open(ZuvaApp& app, int page) {
    app.customize = std::make_unique<CustomizeDialog>();
    app.customize->kind = CustomizeDialog::Kind::ribbon;
    app.customize->ribbon = read(app, page);
    if (app.host) app.host->request_repaint();
}

RibbonForm read(const ZuvaApp& app, int page) {
    RibbonForm form;
    form.page = page;
    const auto cmds = dialogs_keyboard::commands(*app.session->registry, "");
    form.command = cmds.empty() ? std::string() : cmds.front().first;
    return form;
}

Json address(const TreeItem& item) {
    Json out{{"tab", item.tab}};
    if (item.group) out["group"] = *item.group;
    if (item.command) out["command"] = *item.command;
    return out;
}

bool change(ZuvaApp& app, RibbonForm& form, const Json& params) {
    auto r = app.session->run("tools.customizeRibbon", params);
    form.message = r ? std::string() : r.error().message();
    return r.has_value();
}

Json RibbonForm::to_json() const {
    return Json{{"page", page == 0 ? "ribbon" : "qat"},
                {"category", category},
                {"command", command},
                {"selected", selected ? address(*selected) : Json(nullptr)},
                {"toolbarSelected", toolbar_selected},
                {"message", message},
                {"confirmReset", confirmReset}};
}

}  // namespace dialogs_ribbon

// ---- the window ----

namespace customize {

void show(ZuvaApp& app) {
    if (!app.customize) return;
    const char* id = "quirewell.customizeDialog";
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) return;
    CustomizeDialog& d = *app.customize;
    bool escape = false;
    fonts::push(fonts::Family::semibold, 15.0f);
    ImGui::TextUnformatted(
        i18n::t(d.kind == CustomizeDialog::Kind::ribbon ? "Customize Ribbon" : "Customize Keyboard").c_str());
    fonts::pop();
    if (d.kind == CustomizeDialog::Kind::ribbon) {
        if (ImGui::Selectable(i18n::t("Ribbon").c_str(), d.ribbon.page == 0, 0,
                              ImGui::CalcTextSize(i18n::t("Ribbon").c_str())))
            d.ribbon.page = 0;
        ImGui::SameLine();
        if (ImGui::Selectable(i18n::t("Quick Access Toolbar").c_str(), d.ribbon.page == 1, 0,
                              ImGui::CalcTextSize(i18n::t("Quick Access Toolbar").c_str())))
            d.ribbon.page = 1;
        ImGui::Separator();
        ribbon_page(app, d.ribbon);
    } else {
        escape = keyboard_page(app, d.keyboard);
    }
    ImGui::Dummy(ImVec2(0, 6));
    const std::string close = i18n::t("Close");
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - ImGui::CalcTextSize(close.c_str()).x -
                         ImGui::GetStyle().FramePadding.x * 2);
    bool done = ImGui::Button(close.c_str()) || escape;
    if (!done && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
        done = true;
    if (done) {
        ImGui::CloseCurrentPopup();
        app.customize.reset();
    }
    ImGui::EndPopup();
}

}  // namespace customize
}  // namespace quirewell::interface
