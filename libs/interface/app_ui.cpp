// The frame drawing of the interface root and the feeding of input into the toolkit.
#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <utility>

#include <SDL_keyboard.h>
#include <SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "engine/io/file_access.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/keymap.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/content_controls.hpp"
#include "interface/canvas/keys.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/quick_access.hpp"
#include "interface/chrome/quick_access_internal.hpp"
#include "interface/chrome/status_bar.hpp"
#include "interface/chrome/status_bar_internal.hpp"
#include "interface/chrome/text_paint.hpp"
#include "interface/chrome/text_paint_internal.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/chrome/title_bar_geometry_internal.hpp"
#include "interface/chrome/undo_rows.hpp"
#include "interface/chrome/window_geometry.hpp"
#include "interface/chrome/window_geometry_internal.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/file_reads.hpp"
#include "interface/file_view/backstage.hpp"
#include "interface/file_view/file_browser.hpp"
#include "interface/file_view/options_window.hpp"
#include "interface/file_view/print_page.hpp"
#include "interface/host.hpp"
#include "interface/panes/panes.hpp"
#include "interface/panes/read_aloud_player.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/script_paths.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/measure.hpp"
#include "interface/widgets/scroll.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface {

using engine::Json;

namespace {

constexpr float kTitleTracking = -0.15f;  // the document name's letter tracking, in points

ImU32 col(theme::Rgba c) { return c.packed(); }

// The toolkit id of the title bar's empty area in the last frame drawn.
ImGuiID g_title_drag = 0;

void set_key_mods(ImGuiIO& io, const Mods& m) {
    io.KeyCtrl = m.command;
    io.KeySuper = m.ctrl;
    io.KeyShift = m.shift;
    io.KeyAlt = m.alt;
}

bool hover_button(const char* id, ImVec2 pos, ImVec2 size, const char* tooltip) {
    return widgets::hit(id, pos, size, tooltip ? std::string(tooltip) : std::string());
}

// Escape closes the innermost open menu or pop-up (a right-click menu, a ribbon menu, a sub-menu,
// a drop-down list) and does nothing else: the press is taken away before
// anything is drawn, so neither the pages nor a dialog behind the pop-up see it. A modal window
// on top handles its own Escape.
void escape_closes_popup(ZuvaApp& app) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.OpenPopupStack.empty()) return;
    const ImGuiWindow* top = g.OpenPopupStack.back().Window;
    if (top && (top->Flags & ImGuiWindowFlags_Modal)) return;
    const auto escape = [](const InputEvent& e) {
        return e.kind == InputEvent::Kind::key && e.pressed && e.key == SDL_SCANCODE_ESCAPE;
    };
    if (std::erase_if(app.frame_events, escape) == 0) return;
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[SDL_SCANCODE_ESCAPE] = false;
    io.KeysDownDuration[SDL_SCANCODE_ESCAPE] = -1.0f;
    ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
}

// The windows of the dialogs, questions and message boxes in the last frame drawn, by the order
// in which they were begun: those begun in [from, to) are the dialog layer (the open dialog, what
// it opened, the shell's questions and message boxes, the file browser, the colour dialog);
// everything begun before them is the window behind (the root with its ribbon, panes and pages,
// and their pop-ups).
struct FrontWindows {
    int from = 0, to = 0;
    bool holds(const ImGuiWindow* w) const {
        const int order = w->BeginOrderWithinContext;
        return order >= from && order < to;
    }
};
FrontWindows g_front;

// While a question, dialog or message box is open, the pointer reaches it and what it opened (a
// drop-down list, the file browser or colour dialog over it) and nothing behind it: the window
// under the pointer is forgotten for the frame when it is not one of those, so the ribbon, the
// panes and the pages neither light up under the pointer nor take a press or a wheel turn, and a
// press there is no click at all (a text field of the dialog keeps the keyboard, nothing is
// focused). This runs before anything is drawn, so no part of the window has to ask.
void keep_pointer_in_front(ZuvaApp& app) {
    if (!app.modal_open()) return;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiWindow* hovered = g.HoveredWindow;
    // A window that was not drawn in the last frame (a dialog opened after the dialogs were
    // drawn) is not there yet: until it is, nothing takes the pointer.
    const bool in_front = hovered && hovered->RootWindow && hovered->WasActive && g_front.holds(hovered->RootWindow);
    if (in_front) return;
    g.HoveredWindow = nullptr;
    g.HoveredWindowUnderMovingWindow = nullptr;
    ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < IM_ARRAYSIZE(io.MouseClicked); ++b) {
        io.MouseClicked[b] = false;
        io.MouseDoubleClicked[b] = false;
        io.MouseClickedCount[b] = 0;
    }
}

// Whether the pointer was over the dialog layer when the toolkit last looked (the window under
// it behind a dialog is forgotten by `keep_pointer_in_front`).
bool pointer_over_front() {
    const ImGuiWindow* hovered = ImGui::GetCurrentContext()->HoveredWindow;
    return hovered && hovered->RootWindow && g_front.holds(hovered->RootWindow);
}

}  // namespace

// ---- input ----

bool ZuvaApp::text_field_active() const {
    if (!ImGui::GetCurrentContext()) return false;
    const ImGuiID active = ImGui::GetActiveID();
    return ImGui::GetIO().WantTextInput || (active != 0 && ImGui::GetInputTextState(active));
}

ZuvaApp::Keyboard ZuvaApp::keyboard() const {
    if (modal_open()) return Keyboard::dialog;
    if (text_field_active()) return Keyboard::field;
    if (pane_memory && pane_memory->comment_focus) return Keyboard::field;
    if (ui.backstage) return Keyboard::none;
    // The pages hold the keyboard once asked to, even before they next draw: keys that come first
    // (at start-up, or straight after a ribbon command) still reach the document.
    return canvas.had_focus || canvas.focus_request ? Keyboard::pages : Keyboard::none;
}

// This toolkit keeps no list of the frame's events to edit: the hook itself feeds the window's
// events and the scripted step to it, and the kept steps beside the Control+click and the
// scripted step (the frame's share, typing held for a field about to open, the script's pointer,
// keys let go when the window loses the keyboard, the long touch) keep typed keys and presses
// from being lost or reaching the wrong window.
void ZuvaApp::raw_input_hook() {
    ImGuiIO& io = ImGui::GetIO();
    frame_events.clear();
    // Nothing reads input in the frames before the first drawing: what came keeps its turn.
    if (startup_frames < kStartupFrames) return;
    InputQueue frame;
    take_scripted_step(scripted_input, frame);
    if (!frame.empty() && scripted_step_delay.count() > 0) std::this_thread::sleep_for(scripted_step_delay);
    scripted_clicks = {};
    // The window's own events come first; the frame takes its share of them (`frame_share`).
    InputQueue events = std::move(window_input);
    window_input.clear();
    for (auto& e : frame) events.push_back(std::move(e));
    // What is typed while a field is about to take the keyboard waits for it, a frame at a time
    // and for a few frames at most: typed straight after the key that opens a dialog, it lands in
    // the dialog's first field however late the frame that draws the dialog.
    const bool wait = typing_should_wait();
    typing_waited = wait ? static_cast<uint8_t>(std::min<int>(typing_waited + 1, 255)) : 0;
    // While a system file dialog is being asked for, typing waits for the answer: the built-in file
    // browser, when it shows instead, takes it in its name field, and the document never does.
    typing_waits = (wait && typing_waited <= kTypingWaitFrames) || pending_dialog.has_value();
    for (std::size_t share = frame_share(events, typing_waits); share > 0; --share) {
        InputEvent& e = events.front();
        if (script_pointer.drops(e)) {
            events.pop_front();
            continue;
        }
        switch (e.kind) {
        case InputEvent::Kind::pointer_moved:
            io.MousePos = ImVec2(e.x, e.y);
            break;
        case InputEvent::Kind::pointer_button: {
            // Control with a click of the primary button is a secondary click, press and release
            // (Control and Command together leave it primary), whoever gave it.
            if (e.button == Button::primary) {
                if (e.pressed) control_click = e.mods.ctrl && !e.mods.command;
                if (control_click) e.button = Button::secondary;
                if (!e.pressed) control_click = false;
            }
            io.MousePos = ImVec2(e.x, e.y);
            int b = e.button == Button::primary ? 0 : e.button == Button::secondary ? 1 : 2;
            io.MouseDown[b] = e.pressed;
            if (e.pressed && e.scripted) scripted_clicks[static_cast<std::size_t>(b)] = e.clicks;
            set_key_mods(io, e.mods);
            break;
        }
        case InputEvent::Kind::key:
            // While the pages hold the keyboard, Tab is theirs (the next table cell, a tab
            // character): the toolkit would move the keyboard into the first text box it draws.
            if (e.key > 0 && e.key < 512 && !(e.key == SDL_SCANCODE_TAB && e.pressed && keyboard() == Keyboard::pages))
                io.KeysDown[e.key] = e.pressed;
            set_key_mods(io, e.mods);
            break;
        case InputEvent::Kind::text:
            io.AddInputCharactersUTF8(e.text.c_str());
            break;
        case InputEvent::Kind::wheel: {
            // The toolkit of this build does not smooth the wheel: each frame gets the exact
            // amount of its events, in the toolkit's wheel steps of 40 points (a page is the
            // screen's height). Shift and the zoom key are the toolkit's and the canvas's to interpret.
            // Behind a dialog nothing scrolls: the toolkit would turn the window under the
            // pointer before the frame's drawing could refuse it.
            if (modal_open() && !pointer_over_front()) break;
            const scroll::Options exact{Mods{}, Mods{}, Mods{}};
            const scroll::Phase phase = e.phase == WheelPhase::start ? scroll::Phase::start
                                        : e.phase == WheelPhase::end ? scroll::Phase::end
                                                                     : scroll::Phase::moving;
            auto [x, y] =
                scroll::unsmoothed_scroll({{e.dx, e.dy, e.unit, phase, e.mods}}, 40.0f, io.DisplaySize.y, exact);
            io.MouseWheel += y / 40.0f;
            io.MouseWheelH += x / 40.0f;
            set_key_mods(io, e.mods);
            break;
        }
        case InputEvent::Kind::focus_lost:
            for (std::size_t k = 0; k < window_held.keys.size(); ++k)
                if (window_held.keys[k]) io.KeysDown[k] = false;
            for (std::size_t b = 0; b < window_held.buttons.size(); ++b)
                if (window_held.buttons[b]) io.MouseDown[b] = false;
            window_held = {};
            break;
        case InputEvent::Kind::composition:
            break;
        }
        window_held.note(e);
        long_touch.note(e);
        frame_events.push_back(e);
        events.pop_front();
    }
    // A finger held still turns into a secondary click; a frame comes when it is due.
    const double now = input_clock_ms();
    long_touched = long_touch.due(now);
    if (const auto wait = long_touch.wait_ms(now); wait && host)
        host->request_repaint(static_cast<uint32_t>(std::ceil(*wait)));
    // What did not fit in this frame waits for the next one, ahead of anything newer.
    while (!events.empty()) {
        window_input.push_front(std::move(events.back()));
        events.pop_back();
    }
    const bool scripted =
        std::any_of(frame_events.begin(), frame_events.end(), [](const InputEvent& e) { return e.scripted; }) ||
        std::any_of(script_pointer.buttons.begin(), script_pointer.buttons.end(), [](bool down) { return down; });
    input_roots = scripted ? script_paths::automation_roots() : nullptr;
    // Typing held for a system file dialog's answer needs no frames: the answer wakes the window.
    const bool held_for_answer = pending_dialog && !window_input.empty() && frame_share(window_input, true) == 0;
    if (!window_input.empty() && host && !held_for_answer) host->request_repaint();
}

void ZuvaApp::follow_scripted_clicks() {
    ImGuiIO& io = ImGui::GetIO();
    for (std::size_t b = 0; b < scripted_clicks.size(); ++b) {
        const uint8_t n = scripted_clicks[b];
        if (n == 0 || !io.MouseClicked[b]) continue;
        io.MouseClickedCount[b] = n;
        io.MouseClickedLastCount[b] = n;
        io.MouseDoubleClicked[b] = n == 2;
    }
}

// ---- drawing ----

namespace chrome {

// The Quick Access Toolbar's menu: the offered commands with a mark when on the toolbar.
void qat_menu(ZuvaApp& app) {
    fonts::push(fonts::Family::semibold, 12.0f);
    ImGui::TextUnformatted(i18n::t("Customize Quick Access Toolbar").c_str());
    fonts::pop();
    ImGui::Separator();
    static constexpr std::string_view kOffered[] = {"file.new",      "file.open",   "file.save",   "file.print",
                                                    "edit.undo",     "edit.redo",   "edit.repeat", "review.spelling",
                                                    "view.readMode", "insert.table"};
    const auto qat = app.session->ribbon.effective_qat();
    for (std::string_view id : kOffered) {
        const auto* record = app.session->registry->get(id);
        if (!record) continue;
        const bool on = std::find(qat.begin(), qat.end(), id) != qat.end();
        // Every entry has its check mark, fully transparent where the command is not on the
        // toolbar, so that all titles line up.
        static constexpr std::string_view kMark = "\u2713 ";
        const std::string title = i18n::t(record->title);
        const std::string label = std::string(kMark) + title + "##" + std::string(id);
        const ImGuiWindow* window = ImGui::GetCurrentWindow();
        const ImVec2 text_at(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
        if (!on) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0, 0, 0, 0));
        const bool clicked = widgets::selectable(label.c_str(), on, ImGuiSelectableFlags_DontClosePopups);
        if (!on) {
            ImGui::PopStyleColor();
            // Screen readers hear the title alone: the mark is not shown.
            a11y::note_item({.role = a11y::Role::list_item, .name = title, .selected = false});
            // The title again where the label put it, the mark left out: the same text from the
            // same place, drawn only right of the mark.
            const std::string shown = std::string(kMark) + title;
            const ImVec2 row_max = ImGui::GetItemRectMax();
            const float cut = IM_FLOOR(text_at.x) + ImGui::CalcTextSize("\u2713").x + 0.5f * ImGui::CalcTextSize(" ").x;
            const ImVec4 clip(cut, ImGui::GetItemRectMin().y, row_max.x, row_max.y);
            ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), text_at,
                                                ImGui::GetColorU32(ImGuiCol_Text), shown.c_str(),
                                                shown.c_str() + shown.size(), 0.0f, &clip);
        }
        // A refused change leaves the toolbar as it was.
        if (clicked) (void)app.run("tools.customizeRibbon", Json{{on ? "qatRemove" : "qatAdd", std::string(id)}});
    }
    ImGui::Separator();
    // The customisation dialog, opened on its Quick Access Toolbar page.
    if (widgets::selectable(i18n::t("More Commands\u2026").c_str()))
        app.dialog = dialogs::Dialog::open("customizeQuickAccess", app);
}

// The Quick Access Toolbar from x; returns where it ends.
float quick_access(ZuvaApp& app, const theme::Tokens& t, float x, float cy) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const auto ids = app.session->ribbon.effective_qat();
    for (std::size_t index = 0; index < ids.size(); ++index) {
        const std::string& id = ids[index];
        const std::string label = chrome::quick_access_hover_text(app, id);
        bool enabled;
        if (id == "edit.undo")
            enabled = !app.session->undo_stack.empty();
        else if (id == "edit.redo")
            enabled = !app.session->redo_stack.empty();
        else if (id == "file.save")
            enabled = app.document_open();
        else
            enabled = widgets::enabled(app, id);
        ImVec2 p(x, cy - 12);
        ImGui::PushID(id.c_str());
        bool clicked = hover_button("##qat", p, ImVec2(26, 24), label.c_str());
        // A badge only for a button shown in this frame: inside the visible clip area, and not in
        // a pass the toolkit lays out without showing it.
        if (app.keytip_phase == keytips::Phase::Tabs && ImGui::IsItemVisible() && !ImGui::GetCurrentWindow()->Hidden) {
            std::string code = keytips::qat_label(static_cast<unsigned>(index), static_cast<unsigned>(ids.size()));
            if (code.starts_with(app.keytip_typed))
                app.keytip_targets.push_back({ScreenRect{x, cy - 12, 26, 24}, code});
        }
        if (ImGui::IsItemHovered() && enabled) dl->AddRectFilled(p, ImVec2(p.x + 26, p.y + 24), col(t.hover), 4.0f);
        widgets::Response response;
        response.secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
        widgets::command_menu(app, response, id);
        ImGui::PopID();
        icons::paint(dl, icons::IconRect{p.x + 5, p.y + 4, p.x + 5 + 16.0f, p.y + 4 + 16.0f}, widgets::command_icon(id),
                     enabled ? t.icon : t.text_disabled, enabled ? t.accent : t.text_disabled);
        if (clicked && enabled) (void)app.run(id, Json::object());
        x += 26;
        if (id == "edit.undo") {
            ImVec2 a(x, cy - 12);
            ImGui::SetCursorScreenPos(a);
            if (enabled) {
                if (ImGui::InvisibleButton("qat_undo_list", ImVec2(12, 24))) ImGui::OpenPopup("##undoHistory");
                if (ImGui::IsItemHovered()) {
                    dl->AddRectFilled(a, ImVec2(a.x + 12, a.y + 24), col(t.hover), 4.0f);
                    widgets::tooltip("%s", i18n::t("Undo History").c_str());
                }
            } else {
                ImGui::Dummy(ImVec2(12, 24));
            }
            theme::Rgba ink = enabled ? t.icon : t.text_disabled;
            icons::paint(dl, icons::IconRect{a.x + 1.5f, cy - 4.5f, a.x + 1.5f + 9.0f, cy - 4.5f + 9.0f}, "dropdown",
                         ink, ink);
            ImGui::SetNextWindowPos(ImVec2(a.x, cy + 12));  // under the arrow
            if (ImGui::BeginPopup("##undoHistory")) {
                chrome::undo_list(app);
                ImGui::EndPopup();
            }
            x += 12;
        }
    }
    ImVec2 p(x, cy - 12);
    if (hover_button("qat_menu_button", p, ImVec2(26, 24), i18n::t("Customize Quick Access Toolbar").c_str()))
        ImGui::OpenPopup("##qatMenu");
    if (ImGui::IsItemHovered()) dl->AddRectFilled(p, ImVec2(p.x + 26, p.y + 24), col(t.hover), 4.0f);
    icons::paint(dl, icons::IconRect{p.x + 5, p.y + 4, p.x + 5 + 16.0f, p.y + 4 + 16.0f}, "more", t.icon, t.accent);
    ImGui::SetNextWindowSizeConstraints(ImVec2(220, 0), ImVec2(10000, 10000));
    if (ImGui::BeginPopup("##qatMenu")) {
        qat_menu(app);
        ImGui::EndPopup();
    }
    return x + 28;
}

}  // namespace chrome

namespace {

// A click beside the pages that leaves nothing holding the keyboard (a ribbon tab, a button that
// opens no box or menu, the bare chrome, a pane's button) gives the keyboard back to the pages, so
// that typing goes on in the document. Decided when the button comes up: by then a text field
// that the press began editing is still active, and a menu or a dialog it opened is open. Called
// after the overlays and the window's shortcuts, which may have taken the keyboard themselves.
void refocus_after_chrome_click(ZuvaApp& app) {
    if (app.canvas.had_focus || app.modal_open() || app.ui.backstage || app.canvas.selected_balloon) return;
    // The title bar's empty area, held for a window move, is no control that keeps the keyboard.
    const bool control_active = ImGui::IsAnyItemActive() && ImGui::GetActiveID() != g_title_drag;
    // A field asked for the keyboard (a search box after Enter, Tab) takes it in the next frame.
    if (control_active || app.keyboard() != ZuvaApp::Keyboard::none || widgets::field_taking_keyboard() ||
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    // A field that had the keys let go of them and nothing took them over: typing goes on at the
    // caret rather than nowhere.
    if (app.field_held_keyboard) {
        app.canvas.focus_request = true;
        return;
    }
    // So does a menu closed without a choice (Escape), which leaves no control behind it.
    if (app.popup_held_keyboard) {
        app.canvas.focus_request = true;
        return;
    }
    // A click that ended on the pages is theirs to answer, and one on a window above the panels
    // (a pop-up, the read-aloud player, the citation alert) is that window's.
    for (const InputEvent& e : app.frame_events)
        if (e.kind == InputEvent::Kind::pointer_button && !e.pressed) {
            if (app.canvas.canvas_rect && app.canvas.canvas_rect->contains(e.x, e.y)) return;
            const ImGuiWindow* under = ImGui::GetCurrentContext()->HoveredWindow;
            if (under && under->RootWindow != ImGui::FindWindowByName("##root")) return;
            app.canvas.focus_request = true;
            if (app.host) app.host->request_repaint();
            return;
        }
}

// The title bar's empty area: it lies under every control of the bar, which take the pointer
// over their own rectangles. Returns its id. Screen readers find it among the bar's controls, a
// control of no specific kind without a name.
ImGuiID title_drag_area(float width, float height) {
    const ImGuiID id = ImGui::GetID("title_drag");
    const ImRect bar(0, 0, width, height);
    ImGui::ItemAdd(bar, id);
    a11y::note(id, a11y::Role::unknown, "", ScreenRect{0, 0, width, height}, true, false);
    bool hovered = false, held = false;
    (void)ImGui::ButtonBehavior(bar, id, &hovered, &held,
                                ImGuiButtonFlags_AllowItemOverlap | ImGuiButtonFlags_NoNavFocus);
    ImGui::SetItemAllowOverlap();
    return id;
}

// After the bar's controls: a drag that starts on the empty area moves the window, and a double
// click there maximises the window or restores it.
void title_drag_actions(ZuvaApp& app, ImGuiID id) {
    if (!app.host) return;
    if (ImGui::GetActiveID() == id && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        ImGui::ClearActiveID();
        app.host->start_window_drag();
        return;
    }
    // A double click on a control is the control's.
    if (ImGui::GetHoveredID() == id && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        app.host->set_maximized(window_geometry::maximized_after_double_click(app.host->maximized()));
}

// The title bar's controls stand in one row, this many points apart.
constexpr float kTitleRowSpacing = 2;

}  // namespace

namespace chrome {

void title_bar(ZuvaApp& app, const theme::Tokens& t, float width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const chrome::TitleBarGeometry g = chrome::title_bar_geometry(app.native_title_bar, app.mac_title_bar);
    const float item_h = g.item_height;
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(width, g.bar_height), col(t.title_bar));
    dl->AddLine(ImVec2(0, g.bar_height - 0.5f), ImVec2(width, g.bar_height - 0.5f), col(t.border));
    g_title_drag = title_drag_area(width, g.bar_height);
    const float cy = g.top + (g.bar_height - g.top - g.bottom) * 0.5f;
    float x = g.left;
    // AutoSave label and switch (AutoSave needs a saved document: shown blocked until then).
    const std::optional<AutoSaveBlock> why = app.autosave_block();
    const std::optional<std::string> block = why ? std::optional(why->reason()) : std::nullopt;
    const bool blocked = block.has_value();
    const bool on = app.session->autosave && !blocked;
    fonts::push(fonts::Family::proportional, 11.5f);
    std::string label = i18n::t(std::string("AutoSave"));
    ImVec2 ls = ImGui::CalcTextSize(label.c_str());
    dl->AddText(ImVec2(x, cy - ls.y * 0.5f), col(blocked ? t.text_muted.dimmed(0.6f) : t.text_muted), label.c_str());
    fonts::pop();
    x += ls.x + kTitleRowSpacing;
    {
        ImVec2 p(x, cy - 8), q(x + 30, cy + 8);
        theme::Rgba fill = on ? t.accent : blocked ? t.field.dimmed(0.5f) : t.field;
        theme::Rgba line = on ? t.accent : blocked ? t.border.dimmed(0.7f) : t.border_strong;
        theme::Rgba knob = on ? t.on_accent : blocked ? t.text_muted.dimmed(0.45f) : t.text_muted;
        dl->AddRectFilled(p, q, col(fill), 8.0f);
        dl->AddRect(p, q, col(line), 8.0f);
        dl->AddCircleFilled(ImVec2(on ? q.x - 8 : p.x + 8, cy), 5.0f, col(knob));
        std::string tip =
            blocked ? *block : i18n::t(std::string("AutoSave saves every change to the file (needs a saved document)"));
        if (hover_button("##autosave", p, ImVec2(30, 16), tip.c_str())) {
            if (!blocked)
                (void)app.run("file.autosave", Json::object());
            else if (app.services.download)
                app.status(*block);  // the platform writes no file: saving somewhere first would not help
            else
                // A document AutoSave cannot write back to (never saved, a format that would lose
                // something, a file only opened) is saved somewhere first; a save that works
                // switches AutoSave on. Another file dialog still up refuses the request.
                (void)app.ask_file(file_dialogs::Save{app.default_save_name()},
                                   file_dialogs::after::SaveDocument{file_dialogs::after_save::EnableAutoSave{}});
        }
        x = q.x + kTitleRowSpacing + 8;
    }
    // Quick Access Toolbar.
    x = quick_access(app, t, x, cy);
    const float left_limit = x;
    // Right-hand group: account, support, search.
    float rx = width - g.right;
    {
        float h = item_h;
        ImVec2 p(rx - h, cy - h * 0.5f);
        dl->AddCircleFilled(ImVec2(p.x + h * 0.5f, cy), h * 0.5f - 1, col(t.accent));
        // The first two characters, whatever their length in bytes.
        const std::string initials(base::utf8::first_chars(app.session->user_initials(), 2));
        fonts::push(fonts::Family::semibold, 10.5f);
        ImVec2 is = ImGui::CalcTextSize(initials.c_str());
        dl->AddText(ImVec2(p.x + (h - is.x) * 0.5f, cy - is.y * 0.5f), col(t.on_accent), initials.c_str());
        fonts::pop();
        std::string tip = app.session->author + " \u2014 set your name in File \u203A Options";
        const bool clicked = hover_button("##account", p, ImVec2(h, h), tip.c_str());
        // Screen readers hear what the button is, not the hover text about the name.
        a11y::note(ImGui::GetItemID(), a11y::Role::button, i18n::t(std::string("Account")), ScreenRect{p.x, p.y, h, h},
                   true, false);
        if (clicked) (void)app.run("ui.backstage", Json{{"page", "options"}, {"pane", "general"}, {"value", true}});
        rx = p.x - kTitleRowSpacing - 8;
    }
    if (app.ui.showDiscord) {
        ImVec2 p(rx - 84, cy - 11);
        bool clicked = hover_button("##support", p, ImVec2(84, 22),
                                    i18n::t(std::string("Get Velmarrow support on GitHub")).c_str());
        dl->AddRectFilled(p, ImVec2(p.x + 84, p.y + 22), col(ImGui::IsItemHovered() ? t.accent_strong : t.accent),
                          11.0f);
        icons::paint(dl, icons::IconRect{p.x + 6, cy - 7, p.x + 6 + 14.0f, cy - 7 + 14.0f}, "discord", t.on_accent,
                     t.on_accent);
        fonts::push(fonts::Family::medium, 11.5f);
        std::string s = i18n::t(std::string("Support"));
        ImVec2 ss = ImGui::CalcTextSize(s.c_str());
        dl->AddText(ImVec2(p.x + 24, cy - ss.y * 0.5f), col(t.on_accent), s.c_str());
        fonts::pop();
        if (clicked) (void)app.run("ui.discord", Json::object());
        rx = p.x - kTitleRowSpacing - 8;
    }
    {
        float h = item_h;
        ImVec2 p(rx - 260, cy - h * 0.5f);
        // The hover text names the box's shortcut as the key map has it now.
        std::string tip = i18n::t(std::string("Search"));
        if (const std::string keys = widgets::shortcut_text(app, "tools.search"); !keys.empty())
            tip += " (" + keys + ")";
        bool clicked = hover_button("##search", p, ImVec2(260, h), tip.c_str());
        if (app.keytip_phase == keytips::Phase::Tabs) app.keytip_targets.push_back({ScreenRect{p.x, p.y, 260, h}, "Q"});
        dl->AddRectFilled(p, ImVec2(p.x + 260, p.y + h), col(ImGui::IsItemHovered() ? t.field : t.panel), 6.0f);
        dl->AddRect(p, ImVec2(p.x + 260, p.y + h), col(t.border), 6.0f);
        icons::paint(dl, icons::IconRect{p.x + 8, cy - 8, p.x + 8 + 16.0f, cy - 8 + 16.0f}, "search", t.text_muted,
                     t.text_muted);
        fonts::push(fonts::Family::proportional, 11.5f);
        std::string s = i18n::t(std::string("Search commands and help"));
        dl->AddText(ImVec2(p.x + 30, cy - 8.165f), col(t.text_muted), s.c_str());
        fonts::pop();
        if (clicked) (void)app.run("tools.search", Json::object());
        rx = p.x;
    }
    const float right_limit = rx;
    // The document name and its save state, centred.
    std::string name = "Velmarrow Dore";
    if (app.document_open()) {
        std::string state = app.session->dirty   ? i18n::t(std::string("Edited"))
                            : !app.session->path ? i18n::t(std::string("Not saved"))
                                                 : i18n::t(std::string("Saved"));
        name = app.title_stem() + " \u2014 " + state;
    }
    // The centre of the bar's rectangle as the title bar lays out its rows: its content area
    // between the inner margins (the whole bar stays the drag area).
    const float cx = (g.left + width - g.right) * 0.5f;
    const float avail = 2 * std::min(cx - left_limit - 10, right_limit - 10 - cx);
    if (avail > 24) {
        fonts::push(fonts::Family::semibold, 12.5f);
        const theme::FontId title_font = theme::semibold(12.5f);
        // However wide the window, a title shows at most its first 240 characters, measured as
        // they are painted.
        const std::string shown =
            theme::fit_text(base::utf8::first_chars(name, 240), title_font, kTitleTracking, avail);
        const ImVec2 ns(theme::text_width(ImGui::GetCurrentContext(), shown, title_font, col(t.text), kTitleTracking),
                        title_font.size);
        // The Rename button: screen readers hear the whole title, however much of it shows.
        const ImVec2 p(cx - ns.x * 0.5f - 4, cy - item_h * 0.5f), size(ns.x + 8, item_h);
        ImGui::SetCursorScreenPos(p);
        const bool clicked = ImGui::InvisibleButton("document_name", size);
        if (ImGui::IsItemHovered()) widgets::tooltip("%s", i18n::t(std::string("Rename Document")).c_str());
        a11y::note(ImGui::GetItemID(), a11y::Role::button, name, ScreenRect{p.x, p.y, size.x, size.y}, true, false);
        // Without a name the command asks for one.
        if (clicked) (void)app.run("file.rename", Json::object());
        (void)theme::paint_text(dl, {theme::Horizontal::left, theme::Vertical::top},
                                ImVec2(cx - ns.x * 0.5f, cy - 7.8125f), shown, title_font, col(t.text), kTitleTracking);
        fonts::pop();
    }
    title_drag_actions(app, g_title_drag);
}

}  // namespace chrome

namespace detail {

// In focus mode with no dialog open: takes every plain Escape press out of the frame's input and,
// when there was one, leaves focus mode. True when it did.
bool leave_focus_mode(ZuvaApp& app) {
    if (!app.session->view.focusMode || app.modal_open()) return false;
    const std::size_t before = app.frame_events.size();
    std::erase_if(app.frame_events, [](const InputEvent& e) {
        return e.kind == InputEvent::Kind::key && e.pressed && e.key == SDL_SCANCODE_ESCAPE && !e.mods.alt &&
               !e.mods.ctrl && !e.mods.shift && !e.mods.command;
    });
    if (app.frame_events.size() == before) return false;
    (void)app.run("view.focus", Json{{"value", false}});
    return true;
}

}  // namespace detail

void ZuvaApp::ui_frame() {
    const double start = now_ms();
    // What the frame's input makes the widgets do runs under the roots of whoever gave it.
    const engine::file_access::Scope scope(input_roots);
    i18n::CURRENT = i18n::effective(ui.language);
    // The toolkit of this build takes the frame's wheel when its frame begins, before this drawing,
    // and does not smooth it: the exact amount is put in place there (`raw_input_hook`).
    if (startup_frames < kStartupFrames) {
        ++startup_frames;
        if (host) host->request_repaint();
        return;
    }
    const theme::Tokens& t = theme::Tokens::get();
    canvas_keys = !dialog && !ui.backstage && keytip_phase == keytips::Phase::Off &&
                  !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    // Key tips take their keys before anything is drawn (an Escape while they show is theirs),
    // then focus mode its Escape.
    keytips::logic(*this);
    (void)detail::leave_focus_mode(*this);
    // Kept ahead of the regions, so that no key or press reaches a window it was not meant for:
    // an Escape that closes an open pop-up is the pop-up's alone, and behind a dialog the pointer
    // reaches nothing.
    escape_closes_popup(*this);
    keep_pointer_in_front(*this);
    ImGuiIO& io = ImGui::GetIO();
    const float width = io.DisplaySize.x, height = io.DisplaySize.y;

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    // The root window's background is the host's clear colour: the bars and the document area
    // cover it, and a software rasteriser would fill the whole window once more for nothing.
    ImGui::Begin("##root", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar(3);
    if (ui.backstage) {
        canvas.canvas_rect.reset();
        canvas.page_rects.clear();
        backstage::show(*this);
    } else {
        chrome::title_bar(*this, t, width);
        float top = chrome::title_bar_geometry(native_title_bar, mac_title_bar).bar_height;
        float bottom = height;
        if (!session->view.focusMode || !document_open()) {
            top += ribbon::show(*this, t, top, width);
            chrome::status_bar(*this, t, width, height);
            bottom -= chrome::kStatusBarHeight;
        }
        if (document_open()) {
            const ScreenRect area = panes::show(*this, t, ScreenRect{0, top, width, bottom - top});
            // A comment's box that asked for the keyboard had its one chance to take it.
            panes::memory(*this).comment_focus.reset();
            canvas::show(*this, t, area);
            // Kept: a file read beside the window learns where its first pages stand, so that the
            // window shows them while the rest is laid out rather than freezing until it is done.
            file_reads::pages_placed(*this);
        } else {
            ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, top), ImVec2(width, bottom), col(t.workspace));
            canvas.canvas_rect = ScreenRect{0, top, width, bottom - top};
            canvas.page_rects.clear();
            // No pages, nothing of them holds the keyboard: the window's shortcuts (Ctrl+O, Ctrl+N)
            // take the keys.
            canvas.had_focus = false;
        }
    }
    ImGui::End();
    content_controls::popup(*this);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    g_front.from = g.WindowsActiveCount;
    dialogs::show(*this);
    // The shell's own questions and notices (a failed save or open, what saving would lose) are
    // modal boxes of the dialog layer.
    confirm::show(*this);
    file_browser_frame();
    colors::show(*this);
    g_front.to = g.WindowsActiveCount;
    zotero::show_alert(*this);
    read_aloud::show(*this);
    keytips::show(*this);
    // A control's hover or press animation wants the next frames.
    if (widgets::take_animating() && host) host->request_repaint(16);
    keys::global_shortcuts(*this, frame_events, ImGui::GetIO().WantTextInput);
    refocus_after_chrome_click(*this);
    // A web page a command asked for (the Support button) opens once, in the system browser.
    if (auto url = std::exchange(canvas.pending_link, std::nullopt); url && host) host->open_url(*url);

    // The pointer's shape this frame asked for, which the host shows: this toolkit sets no
    // system cursor itself.
    canvas.cursor_name = canvas::cursor_name(canvas.pointer_shape, ImGui::GetMouseCursor());
    canvas.pointer_shape = canvas::PointerShape::toolkit;

    std::string t_now = title();
    if (t_now != window_title) {
        window_title = t_now;
        if (host) host->set_title(window_title);
    }
    sync_full_screen();
    field_held_keyboard = keyboard() == Keyboard::field;
    popup_held_keyboard = !canvas.had_focus && !canvas.focus_request &&
                          ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    // Kept: a window whose drawing outgrew 16-bit indices would end the program in the renderer.
    widgets::drop_overfull_drawings();
    // Characters this frame drew without having them join the atlas before the next one.
    if (fonts::waiting() && host) host->request_repaint();
    frame_ms = now_ms() - start;
    if (services.edited) services.edited(session->dirty);
}

void ZuvaApp::sync_full_screen() {
    const std::optional<bool> report = host ? host->full_screen() : std::nullopt;
    bool& setting = session->view.fullScreen;
    if (!report) {
        seen_full_screen.reset();
    } else if (report != seen_full_screen) {
        seen_full_screen = report;
        if (*report != setting) setting = sent_full_screen = *report;
    }
    if (setting != sent_full_screen) {
        if (host) host->set_full_screen(setting);
        sent_full_screen = setting;
    }
}

namespace {

// Whether a document name asks for the East Asian interface faces: a character of the CJK
// radicals, symbols, ideographs, Hangul syllables, compatibility forms or full-width forms.
bool caption_wants_cjk(std::string_view text) {
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x2E80, 0x2FDF}, {0x3000, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},   {0xAC00, 0xD7AF},
        {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF}, {0x20000, 0x3FFFF},
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += std::max<std::size_t>(d.len, 1);
        for (const auto& [first, last] : kRanges)
            if (first <= d.cp && d.cp <= last) return true;
    }
    return false;
}

}  // namespace

bool ZuvaApp::prepare_fonts() {
    // A document whose name needs the East Asian faces has them for the rest of the run.
    if (!cjk_wanted && caption_wants_cjk(title_stem())) cjk_wanted = true;
    const i18n::LangInfo& language = i18n::effective(ui.language);
    // East Asian faces once installed stay installed.
    const bool need = fonts_cjk || cjk_wanted || i18n::has_cjk_name(language.native_name);
    fonts::set_pixels_per_point(pixels_per_point());
    const bool installed = fonts::ensure(language, title_stem(), need);
    if (installed || !fonts_installed) {
        fonts_installed = true;
        fonts_chinese = language.chinese;
        fonts_cjk = fonts::with_system_cjk();
    }
    return installed;
}

// ---- keys ----

int resolve_key(const std::string& name) {
    SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
    if (sc != SDL_SCANCODE_UNKNOWN) return sc;
    std::string l = name;
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const std::pair<const char*, SDL_Scancode> kAliases[] = {
        {"up", SDL_SCANCODE_UP},         {"down", SDL_SCANCODE_DOWN},           {"left", SDL_SCANCODE_LEFT},
        {"right", SDL_SCANCODE_RIGHT},   {"esc", SDL_SCANCODE_ESCAPE},          {"escape", SDL_SCANCODE_ESCAPE},
        {"tab", SDL_SCANCODE_TAB},       {"enter", SDL_SCANCODE_RETURN},        {"return", SDL_SCANCODE_RETURN},
        {"space", SDL_SCANCODE_SPACE},   {"home", SDL_SCANCODE_HOME},           {"end", SDL_SCANCODE_END},
        {"delete", SDL_SCANCODE_DELETE}, {"backspace", SDL_SCANCODE_BACKSPACE}, {"alt", SDL_SCANCODE_LALT},
        {"altgr", SDL_SCANCODE_RALT},    {"altleft", SDL_SCANCODE_LALT},        {"altright", SDL_SCANCODE_RALT}};
    for (const auto& [alias, code] : kAliases)
        if (l == alias) return code;
    return 0;
}

void WindowHeld::note(const InputEvent& e) {
    if (e.scripted) return;
    if (e.kind == InputEvent::Kind::pointer_button) buttons[static_cast<std::size_t>(e.button)] = e.pressed;
    if (e.kind == InputEvent::Kind::key && e.key > 0 && static_cast<std::size_t>(e.key) < keys.size())
        keys[static_cast<std::size_t>(e.key)] = e.pressed;
}

void LongTouch::note(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::pointer_button && e.button == Button::primary) {
        at.reset();
        if (e.pressed && e.touch) {
            at = std::make_pair(e.x, e.y);
            since_ms = e.arrived_ms > 0 ? e.arrived_ms : input_clock_ms();
            taken = false;
        }
    } else if (e.kind == InputEvent::Kind::pointer_moved && at &&
               std::hypot(e.x - at->first, e.y - at->second) > kSlop) {
        at.reset();
    } else if (e.kind == InputEvent::Kind::focus_lost) {
        at.reset();
    }
}

bool LongTouch::due(double now_ms) {
    if (!at || taken || now_ms - since_ms < kHoldMs) return false;
    taken = true;
    return true;
}

std::optional<double> LongTouch::wait_ms(double now_ms) const {
    if (!at || taken) return std::nullopt;
    return std::max(0.0, since_ms + kHoldMs - now_ms);
}

bool ScriptPointer::drops(const InputEvent& e) {
    const bool pointer = e.kind == InputEvent::Kind::pointer_moved || e.kind == InputEvent::Kind::pointer_button;
    if (!pointer) return false;
    if (e.scripted) {
        placed = true;
        if (e.kind == InputEvent::Kind::pointer_button) buttons[static_cast<std::size_t>(e.button)] = e.pressed;
        return false;
    }
    const bool same = window_at && window_at->first == e.x && window_at->second == e.y;
    window_at = std::pair{e.x, e.y};
    const bool held = std::any_of(buttons.begin(), buttons.end(), [](bool down) { return down; });
    if (e.kind == InputEvent::Kind::pointer_moved && (held || (placed && same))) return true;
    placed = false;
    return false;
}

std::size_t frame_share(const InputQueue& events, bool typing_waits) {
    bool transitioned = false, typed = false, after_press = false;
    std::size_t n = 0;
    for (const InputEvent& e : events) {
        const bool transition = e.kind == InputEvent::Kind::pointer_button || e.kind == InputEvent::Kind::key;
        const bool typing = e.kind == InputEvent::Kind::text || e.kind == InputEvent::Kind::composition;
        const bool key_press = e.kind == InputEvent::Kind::key && e.pressed;
        if (typing_waits && (typing || key_press)) break;
        if (transition && transitioned) break;
        // The text a key press types comes right behind it and is the press's own: whoever takes
        // the press in this frame (key tips, a shortcut) takes its text with it.
        const bool own_text = after_press && e.kind == InputEvent::Kind::text;
        if (typing && transitioned && !own_text) break;
        if (transition && e.pressed && typed) break;
        transitioned = transitioned || transition;
        typed = typed || typing;
        after_press = key_press;
        ++n;
    }
    return n;
}

bool ZuvaApp::typing_should_wait() const {
    // Asked for last frame, a field takes the keyboard in this one; a dialog opened after the
    // dialogs were drawn asks for its first field in this one, and so does the file browser.
    return widgets::field_taking_keyboard() || dialogs::first_frame_due(*this) ||
           (file_browser && file_browser->focus_name);
}

void take_scripted_step(InputQueue& scripted, InputQueue& frame) {
    if (scripted.empty()) return;
    const InputEvent& first = scripted.front();
    if (first.kind == InputEvent::Kind::pointer_moved || first.kind == InputEvent::Kind::pointer_button) {
        InputEvent move;
        move.kind = InputEvent::Kind::pointer_moved;
        move.x = first.x;
        move.y = first.y;
        move.scripted = true;
        frame.push_back(move);
        frame.push_back(std::move(scripted.front()));
        frame.back().scripted = true;
        scripted.pop_front();
        return;
    }
    while (!scripted.empty()) {
        InputEvent e = std::move(scripted.front());
        scripted.pop_front();
        e.scripted = true;
        const bool release = e.kind == InputEvent::Kind::key && !e.pressed;
        frame.push_back(std::move(e));
        if (release) break;
    }
}

}  // namespace quirewell::interface
