// The dialog window around the open dialog, the bottom button rows every dialog ends with, and
// the dispatch from a dialog's kind to the body that draws it.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <imgui.h>

#include "base/utf8.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/all_forms.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/host.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/number_field.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

namespace {

constexpr float kMinWidth = kContentMinWidth;

// The window last placed and how many frames it was drawn (stops at 2).
struct Placement {
    ImGuiID window = 0;
    uint8_t frames = 0;
};

ImGuiID placement_key() { return memory::id("dialog_top"); }

// The controls the open dialog, or the File view's page under it, drew in the frame drawn last.
nlohmann::json& items() {
    static nlohmann::json drawn = nlohmann::json::object();
    return drawn;
}

// The File view draws before the dialogs: the marks are those of the frame being drawn, whichever
// marked first, and an earlier frame's are forgotten.
void forget_earlier_items() {
    static int frame = -1;
    if (frame == ImGui::GetFrameCount()) return;
    frame = ImGui::GetFrameCount();
    items() = nlohmann::json::object();
}

ImGuiID window_id(const std::string& english_title) {
    ImGuiID id = memory::id("dialog", english_title);
    return id == 0 ? 1 : id;
}

// Leaves the window free where the toolkit keeps it once it was drawn in two frames, else anchors
// it 40 points above the screen's centre; true when it is anchored.
bool place_dialog(ImGuiID id) {
    const std::optional<Placement> p = memory::get<Placement>(placement_key());
    if (p && p->window == id && p->frames >= 2) return false;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f - 40), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    return true;
}

// Whether the window is drawn for the first time since the dialog opened.
bool opening(ImGuiID id) {
    const std::optional<Placement> p = memory::get<Placement>(placement_key());
    return !(p && p->window == id && p->frames > 0);
}

void count_dialog_frame(ImGuiID id) {
    const std::optional<Placement> p = memory::get<Placement>(placement_key());
    const uint8_t frames = p && p->window == id ? p->frames : 0;
    if (frames < 2) memory::set(placement_key(), Placement{id, static_cast<uint8_t>(frames + 1)});
}

bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

float button_width(const std::string& label) {
    return ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

// While a window sits over the dialog (the file browser it opened, a message box), the frame's key
// presses are that window's: the dialog beneath sees none of them, so one Escape closes one window
// and one Enter confirms one. Their holding down is still seen.
class KeysHidden {
public:
    KeysHidden(InputQueue& frame_events, bool hide) : frame_events_(frame_events), hide_(hide) {
        if (!hide_) return;
        ImGuiIO& io = ImGui::GetIO();
        for (int k = 0; k < IM_ARRAYSIZE(io.KeysDownDuration); ++k) {
            durations_[k] = io.KeysDownDuration[k];
            if (io.KeysDownDuration[k] == 0.0f) io.KeysDownDuration[k] = -1.0f;
        }
        events_ = std::exchange(frame_events_, {});
    }
    ~KeysHidden() {
        if (!hide_) return;
        ImGuiIO& io = ImGui::GetIO();
        for (int k = 0; k < IM_ARRAYSIZE(io.KeysDownDuration); ++k)
            if (io.KeysDownDuration[k] == -1.0f) io.KeysDownDuration[k] = durations_[k];
        frame_events_ = std::move(events_);
    }
    KeysHidden(const KeysHidden&) = delete;
    KeysHidden& operator=(const KeysHidden&) = delete;

private:
    InputQueue& frame_events_;
    bool hide_;
    float durations_[IM_ARRAYSIZE(ImGuiIO{}.KeysDownDuration)] = {};
    InputQueue events_;
};

}  // namespace

bool enter_pressed() { return pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter); }
bool escape_pressed() { return pressed(ImGuiKey_Escape); }

bool plain_button(const std::string& label) { return widgets::button(label.c_str()); }

RightToLeft::RightToLeft() {
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    right_ = cursor.x + std::max(ImGui::GetContentRegionAvail().x, 0.0f);
    top_ = cursor.y;
    bottom_ = cursor.y + ImGui::GetFrameHeight();
}

RightToLeft::~RightToLeft() {
    ImGui::SetCursorScreenPos(ImVec2(right_, top_));
    ImGui::Dummy(ImVec2(0, bottom_ - top_));
}

void RightToLeft::place(float width) {
    right_ -= width;
    ImGui::SetCursorScreenPos(ImVec2(right_, top_));
    right_ -= ImGui::GetStyle().ItemSpacing.x;
}

bool RightToLeft::button(const std::string& label) {
    place(button_width(label));
    return plain_button(label);
}

bool RightToLeft::primary(const std::string& label) {
    place(button_width(label));
    return widgets::primary_button(label);
}

std::pair<bool, bool> buttons(DialogContext&, const std::string& confirm) {
    widgets::space(8);
    const bool colors_open = colors::is_open();
    RightToLeft row;
    bool cancel = row.button(i18n::t("Cancel"));
    mark_item("cancel");
    if (!cancel && !colors_open && escape_pressed()) cancel = true;
    bool ok = row.primary(confirm);
    mark_item("confirm");
    if (!ok && !colors_open && pressed(ImGuiKey_Enter)) ok = true;
    return {ok, cancel};
}

std::pair<bool, bool> button_pair(dialogs::DialogContext& ctx, const char* confirm, const char* cancel, bool enabled) {
    widgets::space(8);
    RightToLeft row;
    bool cancelled = row.button(i18n::t(cancel));
    mark_item("cancel");
    // While the colour dialog stands over this one, Escape is the colour dialog's: it would
    // otherwise close both at once and lose what was set here.
    if (ctx.colors_dialog == nullptr && escape_pressed()) cancelled = true;
    ImGui::BeginDisabled(!enabled);
    const bool confirmed = row.primary(i18n::t(confirm));
    ImGui::EndDisabled();
    mark_item("confirm", enabled);
    return {enabled && confirmed, cancelled};
}

bool close_button() {
    widgets::space(8);
    bool close = escape_pressed();
    RightToLeft row;
    if (row.primary(i18n::t("Close"))) close = true;
    mark_item("close");
    return close;
}

bool begin_grid(const char* id, int columns, float across, float down) {
    // Each cell keeps half the spacing on either side.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(across / 2, down / 2));
    if (ImGui::BeginTable(id, columns, ImGuiTableFlags_SizingFixedFit)) return true;
    ImGui::PopStyleVar();
    return false;
}

void end_grid() {
    ImGui::EndTable();
    ImGui::PopStyleVar();
}

void message_line(const std::string& message) {
    if (message.empty()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, theme::Tokens::get().red.packed());
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x, kMinWidth));
    ImGui::TextWrapped("%s", message.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void small_line(const std::string& text, bool error) {
    if (text.empty()) return;
    fonts::push(fonts::Family::proportional, theme::controls().small_text.points);
    ImGui::PushStyleColor(ImGuiCol_Text,
                          error ? theme::Tokens::get().red.packed() : ImGui::GetColorU32(ImGuiCol_TextDisabled));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x, kMinWidth));
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    fonts::pop();
}

bool east_asian_char(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x1100, 0x11FF}, {0x2E80, 0x9FFF}, {0xA960, 0xA97F}, {0xAC00, 0xD7FF},
        {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF}, {0x20000, 0x3FFFF},
    };
    for (const auto& [from, to] : kRanges)
        if (c >= from && c <= to) return true;
    return false;
}

bool east_asian_text(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const base::utf8::Decoded d = base::utf8::decode(s, i);
        if (east_asian_char(d.cp)) return true;
        i += d.len;
    }
    return false;
}

void mark_item(std::string_view key, bool enabled) {
    forget_earlier_items();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    nlohmann::json& item = items()[std::string(key)];
    item = {{"rect", {min.x, min.y, max.x - min.x, max.y - min.y}}, {"enabled", enabled}};
    // A number field also gives the text it shows.
    if (std::optional<std::string> shown = widgets::number_field_text()) item["label"] = std::move(*shown);
}

nlohmann::json drawn_items() { return items(); }

// Every form has a body of its own: a kind without one does not build. The Font dialog's body is
// handed the dialog itself, which its OK applies.
bool body(DialogContext& ctx, Dialog& dialog) {
    return std::visit(
        [&](auto& box) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*box)>, FontForm>)
                return draw(ctx, dialog);
            else
                return draw(ctx, *box);
        },
        dialog.forms());
}

bool first_frame_due(const DialogContext& ctx) { return ctx.dialog && opening(window_id(ctx.dialog->title())); }

void show(DialogContext& ctx) {
    forget_earlier_items();
    std::optional<Dialog> dialog = std::exchange(ctx.dialog, std::nullopt);
    if (!dialog) {
        memory::remove<Placement>(placement_key());
        ctx.dialog_rect.reset();
        return;
    }
    const std::string english = dialog->title();
    const ImGuiID id = window_id(english);
    const std::string title = i18n::t(english) + "###dialog" + std::to_string(id);
    const bool anchor = place_dialog(id);
    bool open = true;
    bool close = false;
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                             ImGuiWindowFlags_NoSavedSettings | (anchor ? ImGuiWindowFlags_NoMove : 0);
    // The colour dialog leaves the keys to the dialog: its buttons take no Enter or Escape while it
    // is open.
    const KeysHidden covered(ctx.frame_events, ctx.file_browser || ctx.notice || ctx.loss_form);
    if (ImGui::Begin(title.c_str(), &open, flags)) {
        // Screen readers find the dialog's controls beneath the dialog.
        const bool noting = a11y::noting();
        if (noting) {
            const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
            a11y::begin_group(
                id, a11y::Control{a11y::Role::dialog, i18n::t(english), ScreenRect{pos.x, pos.y, size.x, size.y}});
        }
        ImGui::Dummy(ImVec2(kMinWidth, 0));
        close = body(ctx, *dialog);
        if (noting) a11y::end_group();
        count_dialog_frame(id);
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        ctx.dialog_rect = ScreenRect{pos.x, pos.y, size.x, size.y};
    }
    ImGui::End();
    if (close || !open) {
        ctx.refocus_canvas = true;
        if (ctx.host) ctx.host->request_repaint();
        return;  // a dialog the body opened while closing this one stays
    }
    ctx.dialog = std::move(dialog);
}

}  // namespace quirewell::interface::dialogs
