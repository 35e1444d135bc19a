#pragma once
// Key tips: letter codes shown in small badges over the ribbon, so that the keyboard reaches the
// ribbon's tabs and controls. F10 shows the codes of the tabs, the Quick Access Toolbar and the
// search box; a tab's code shows the codes of that tab's controls; a control's code runs it. Codes come from English names and default shortcuts, so
// they are the same in every interface language.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/forward.hpp"
#include "interface/forward.hpp"
#include "interface/geometry.hpp"

namespace quirewell::interface {

namespace keytips {

enum class Phase : uint8_t { Off, Tabs, Controls };

// One key-tip target of a tab: a command with the JSON arguments it runs with, a dialog by the
// name `ui.dialog` takes, or a tab by the name `ui.tab` takes.
struct Control {
    enum class Kind : uint8_t { Command, Dialog, Tab };
    Kind kind = Kind::Command;
    std::string_view target;       // the command id, the dialog's name or the tab's name
    std::string_view label;        // English
    std::string_view args = "{}";  // a command's JSON arguments, as JSON text
    // The command id it runs: its own, "ui.dialog" or "ui.tab".
    constexpr std::string_view id() const {
        return kind == Kind::Dialog ? std::string_view("ui.dialog") : kind == Kind::Tab ? "ui.tab" : target;
    }
};

// One key-tip control as the badges match a drawn widget to it: its English label and the command
// id it runs (a command's arguments and a tab's or dialog's name left out).
struct ControlInfo {
    std::string_view label;
    std::string_view command_id;
};

// The interface memory the controls read while they draw (fixed keys).
inline constexpr std::string_view kPhaseKey = "qw_keytips_phase";
inline constexpr std::string_view kTabKey = "qw_keytips_tab";
inline constexpr std::string_view kLettersKey = "qw_keytips_letters";  // combined with the tab's name
inline constexpr std::string_view kRectsKey = "qw_keytips_rects";

struct Badge {
    ScreenRect rect;
    std::string code;
};

// The code of a tab ("H" for "Home", "JT" for "Table Design"); empty for any other name.
std::string_view tab_letter(std::string_view tab);
// A tab's key-tip targets in their fixed order; empty for a tab without any.
std::span<const Control> controls(std::string_view tab);
// The same controls as the badges match them, entry i describing control i; empty for a tab
// without any. The descriptions are made once with the tables: nothing is copied or allocated.
std::span<const ControlInfo> controls_public(std::string_view tab);
// The letter of a command's default shortcut: an Alt chord's or a bare key's single letter or
// digit (upper case) in its first alternative; none with Mod, Ctrl or Shift, and none when the
// registry lacks the command.
std::optional<char> shortcut_letter(const engine::Registry& registry, std::string_view id);
// One code per control of `tab`, in their order: its own shortcut letter, a free letter of its
// label or the alphabet, else a pair; letters of default shortcuts stay free for them.
std::vector<std::string> letters_for(const engine::Registry& registry, std::string_view tab);
// The code of the Quick Access Toolbar item at `index` of `count`: "1" … "9", then "0" and the
// number from 1, zero-padded to the digits of count − 9.
std::string qat_label(unsigned index, unsigned count);
// The tabs with tab-level codes: the eleven standard ones, and the two table tabs while the
// caret is in a table.
std::vector<std::string_view> badge_tabs(const ribbon::RibbonContext& ctx);

// The frame's key-tip input, before anything is drawn: takes the keys typed while key tips show
// from this frame's events and publishes the state for the controls.
void logic(ribbon::RibbonContext& ctx);
// One key press while key tips show; true when consumed (every key while they show). At the
// control level one key either runs the control whose code it is or nothing; either way key tips
// end, so a pair drawn on a badge cannot be typed.
bool handle_key(ribbon::RibbonContext& ctx, int scancode);
// A key name at the tab level that goes to the Quick Access Toolbar's numbered codes.
void qat_key(ribbon::RibbonContext& ctx, std::string_view name);
// A tab header drawn at the tab level: its badge when its code begins with what was typed.
void record_tab(ribbon::RibbonContext& ctx, const ScreenRect& rect, std::string_view tab);
// Late in the frame: every badge of the frame, over everything else.
void show(ribbon::RibbonContext& ctx);
// One badge with its top-left corner 2 right of and 1 below `corner`; codes longer than four
// characters or empty are not drawn.
void badge(ImDrawList* dl, const ImVec2& corner, std::string_view code, const theme::Tokens& t);

}  // namespace keytips
}  // namespace quirewell::interface
