/*
 * Rebuilds the Options page each frame from app.ui: a strip of pane names on the left and the
 * chosen pane in a child region on the right. The strip stores a click in app.ui.optionsPane, and
 * the dispatch at the end of show() reads it back to pick the pane function. The panes keep no
 * state of their own; they read the app's settings and hand most changes to app.run as a command
 * name with a JSON value.
 */
#include "interface/options_window.hpp"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "interface/app.hpp"
#include "interface/fonts.hpp"
#include "interface/i18n.hpp"

namespace quirewell::interface::options_window {

namespace {

using engine::Json;

// The id is both the text stored in app.ui.optionsPane and the toolkit id of the row's button, so
// it must be unique. The label is English and is translated when drawn.
struct Pane {
    const char* id;
    const char* label;
};
constexpr Pane kPanes[] = {{"general", "General"},   {"display", "Display"},         {"proofing", "Proofing"},
                           {"save", "Save"},         {"language", "Language"},       {"accessibility", "Accessibility"},
                           {"advanced", "Advanced"}, {"agents", "Agents"}};

void heading(const std::string& text) {
    fonts::push(fonts::Family::semibold, 17.0f);
    ImGui::TextUnformatted(text.c_str());
    fonts::pop();
    ImGui::Spacing();
}

void general(ZuvaApp& app) {
    heading(i18n::t(std::string("General options for working with Velmarrow Dore.")));
    ImGui::TextUnformatted(i18n::t(std::string("Office Theme")).c_str());
    static const std::pair<const char*, const char*> kThemes[] = {
        {"light", "Light"}, {"dark", "Dark"}, {"system", "Use system setting"}};
    for (const auto& [code, label] : kThemes) {
        bool selected = appearance_code(app.ui.theme) == code;
        if (ImGui::RadioButton(i18n::t(std::string(label)).c_str(), selected) && !selected)
            (void)app.run("ui.theme", Json{{"value", code}});
        ImGui::SameLine();
    }
    // Ends the row: SameLine runs after the last button too, so without this the next item would
    // land beside it.
    ImGui::NewLine();
    ImGui::Spacing();
    bool start = app.ui.startScreen;
    if (ImGui::Checkbox(i18n::t(std::string("Show the Start screen when this application starts")).c_str(), &start))
        (void)app.run("ui.startScreen", Json{{"value", start}});
    // This setting is written straight to app.ui, with no command run.
    bool discord = app.ui.showDiscord;
    if (ImGui::Checkbox(i18n::t(std::string("Show the Support button in the title bar")).c_str(), &discord))
        app.ui.showDiscord = discord;
    ImGui::Spacing();
    ImGui::TextUnformatted(i18n::t(std::string("User name")).c_str());
    ImGui::TextDisabled("%s", app.session->author.c_str());
}

void language(ZuvaApp& app) {
    heading(i18n::t(std::string("Office Language Preferences")));
    ImGui::TextUnformatted(i18n::t(std::string("Interface language")).c_str());
    bool automatic = app.ui.language == "auto";
    if (ImGui::RadioButton(i18n::t(std::string("Match the system")).c_str(), automatic) && !automatic)
        (void)app.run("ui.language", Json{{"value", "auto"}});
    for (const auto& l : i18n::languages()) {
        bool selected = app.ui.language == l.code;
        // The toolkit hides what follows ## but counts it in the id, so languages with equal names
        // would still be separate buttons.
        std::string label = std::string(l.name) + "##" + std::string(l.code);
        if (ImGui::RadioButton(label.c_str(), selected) && !selected)
            (void)app.run("ui.language", Json{{"value", l.code}});
    }
}

void accessibility(ZuvaApp& app) {
    heading(i18n::t(std::string("Make Velmarrow Dore easier to use.")));
    static const std::pair<const char*, const char*> kModes[] = {
        {"system", "Use system setting"}, {"on", "On"}, {"off", "Off"}};
    ImGui::TextUnformatted(i18n::t(std::string("Animation effects")).c_str());
    for (const auto& [code, label] : kModes) {
        bool selected = animations_code(app.ui.animations) == code;
        if (ImGui::RadioButton((i18n::t(std::string(label)) + "##anim" + code).c_str(), selected) && !selected)
            (void)app.run("ui.animations", Json{{"value", code}});
        ImGui::SameLine();
    }
    ImGui::NewLine();
}

void agents(ZuvaApp&) {
    heading(i18n::t(std::string("Agents and scripts")));
    ImGui::TextWrapped("%s", i18n::t(std::string("Start Velmarrow Dore with --control PORT to let scripts and agents drive "
                                                 "it over a local connection. See docs/control-protocol.md."))
                                 .c_str());
}

}  // namespace

void show(ZuvaApp& app, const theme::Tokens& t, const ImVec2& min, const ImVec2& max) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float list_w = 200;
    // Painted first because the draw list keeps order: the title, the highlight and the pane names
    // have to land on top of it.
    dl->AddRectFilled(min, ImVec2(min.x + list_w, max.y), t.accent.packed());
    ImGui::SetCursorScreenPos(ImVec2(min.x + 12, min.y + 12));
    ImGui::PushStyleColor(ImGuiCol_Text, t.on_accent.packed());
    // A colour of 0 is fully transparent, so the Back button at rest shows only its text.
    // PopStyleColor(3) below undoes the three pushes together.
    ImGui::PushStyleColor(ImGuiCol_Button, 0);
    ImGui::PushStyleColor(ImGuiCol_Border, 0);
    if (ImGui::Button(("\u2190  " + i18n::t(std::string("Back"))).c_str())) (void)app.run("ui.backstage", Json{{"value", false}});
    ImGui::Spacing();
    fonts::push(fonts::Family::semibold, 17.0f);
    ImGui::SetCursorScreenPos(ImVec2(min.x + 12, ImGui::GetCursorScreenPos().y + 8));
    ImGui::TextUnformatted(i18n::t(std::string("Options")).c_str());
    fonts::pop();
    ImGui::PopStyleColor(3);
    ImGui::Spacing();
    for (const auto& pane : kPanes) {
        ImVec2 p(min.x, ImGui::GetCursorScreenPos().y);
        bool selected = app.ui.optionsPane == pane.id;
        if (selected) dl->AddRectFilled(p, ImVec2(p.x + list_w, p.y + 28), t.accent_strong.packed());
        ImGui::SetCursorScreenPos(p);
        // The highlight was decided before this click, so the clicked row lights up in the next
        // frame, while its settings already appear on the right in this one.
        if (ImGui::InvisibleButton(pane.id, ImVec2(list_w, 28))) app.ui.optionsPane = pane.id;
        std::string label = i18n::t(std::string(pane.label));
        // Centres the text in the 28-point row: at a font size of 16 it starts 14 - 8 = 6 below
        // the top.
        dl->AddText(ImVec2(p.x + 16, p.y + 14 - ImGui::GetFontSize() * 0.5f), t.on_accent.packed(), label.c_str());
    }
    ImGui::SetCursorScreenPos(ImVec2(min.x + list_w + 24, min.y + 24));
    // Leaves 24 points on each side: an area 1000 wide gives 1000 - 200 - 48 = 752. EndChild must
    // follow whatever BeginChild returns.
    ImGui::BeginChild("##pane", ImVec2(max.x - min.x - list_w - 48, max.y - min.y - 48), false);
    const std::string& pane = app.ui.optionsPane;
    // Panes without a branch here, such as display or save, show the General settings, as does an
    // unknown key.
    if (pane == "language") language(app);
    else if (pane == "accessibility") accessibility(app);
    else if (pane == "agents") agents(app);
    else general(app);
    ImGui::EndChild();
}

}  // namespace quirewell::interface::options_window
