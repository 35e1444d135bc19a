/*
 * Holds the light and dark colour sets and turns one of them into the toolkit's style. Data flows
 * one way: a `Tokens` set goes through `visuals`, which lays the theme's values over the toolkit's
 * defaults, then `controls` picks the outlines out of that result. `apply` chooses the set, copies
 * it into the live style and stores both results for the getters. Before the first `apply` the
 * getters answer with the light set. `apply` needs a current toolkit context; the builders do not.
 */
#include "interface/chrome/theme.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "interface/chrome/shadows.hpp"
#include "interface/chrome/theme_internal.hpp"

namespace quirewell::interface::theme {

namespace {

// An opaque colour from 0xRRGGBB; each cast keeps the low 8 bits, so the shifts need no masks.
constexpr Rgba rgb(uint32_t hex) {
    return {static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex), 255};
}
// The channels must already be multiplied by `alpha`: nothing is scaled here, so none may exceed
// it. In 0x111A3E with alpha 0x48 the largest channel, 0x3E, stays below 0x48.
constexpr Rgba pre(uint32_t hex, uint8_t alpha) {
    return {static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex), alpha};
}

// The values are matched to the members of `Tokens` by position alone. Nearly all have the same
// type, so two swapped colours still compile; a new member needs its value at the same place in
// both sets.
const Tokens kLight{rgb(0xF0F0F0),       rgb(0xF9F9F9),       rgb(0xF0F0F0), rgb(0xE6E6E6),       rgb(0xFAFAFA),
                    rgb(0xE1E1E1),       rgb(0xC8C8C8),       rgb(0x242424), rgb(0x616161),       rgb(0xA8A8A8),
                    rgb(0x424242),       rgb(0xE6E6E6),       rgb(0xD6D6D6), rgb(0xDDE3F8),       rgb(0x3B5BDB),
                    rgb(0x2B47B5),       rgb(0xFFFFFF),       rgb(0xFFFFFF), rgb(0x8A8A8A),       rgb(0x707070),
                    rgb(0xFFFFFF),       rgb(0xD4D4D4),       rgb(0x707070), rgb(0xF0F0F0),       pre(0x111A3E, 0x48),
                    pre(0x907E22, 0x90), pre(0x000000, 0x22), rgb(0xFFFFFF), pre(0x000000, 0x28), rgb(0xC0288C),
                    rgb(0x000000),       pre(0x2A2A2A, 0xE0), rgb(0xFFFFFF), rgb(0x2F6FD0),       rgb(0xD13B3B),
                    rgb(0x2E8B57),       rgb(0xE07B1F),       false};
const Tokens kDark{rgb(0x1F1F1F),       rgb(0x292929),       rgb(0x1F1F1F), rgb(0x141414),       rgb(0x262626),
                   rgb(0x3A3A3A),       rgb(0x555555),       rgb(0xEEEEEE), rgb(0xC8C8C8),       rgb(0x6A6A6A),
                   rgb(0xDDDDDD),       rgb(0x3D3D3D),       rgb(0x4A4A4A), rgb(0x2E3A66),       rgb(0x7A93F0),
                   rgb(0x9CB0F5),       rgb(0x11162E),       rgb(0x1E1E1E), rgb(0x7A7A7A),       rgb(0xA0A0A0),
                   rgb(0x454545),       rgb(0x2E2E2E),       rgb(0xB4B4B4), rgb(0x1F1F1F),       pre(0x293150, 0x55),
                   pre(0x584A00, 0x70), pre(0x000000, 0x60), rgb(0xF2F2F2), pre(0x000000, 0x5A), rgb(0xE04CB0),
                   rgb(0x000000),       pre(0x2A2A2A, 0xE0), rgb(0x2B2B2B), rgb(0x6C9BEA),       rgb(0xEE6A6A),
                   rgb(0x5BC08A),       rgb(0xF0A050),       true};

// Which set `Tokens::get` hands out. Only `apply` writes it, and its start value agrees with the
// light set that `g_visuals` and `g_controls` are built from.
bool g_dark = false;

// The toolkit's style holds straight colours, so the premultiplied one goes through `packed`,
// which divides the alpha out again.
ImVec4 vec(Rgba c) {
    ImU32 p = c.packed();
    return ImGui::ColorConvertU32ToFloat4(p);
}

// A straight colour of the toolkit as a premultiplied one.
Rgba premultiplied(const ImVec4& c) {
    // Clamped before scaling, so a component outside 0 to 1 cannot wrap around in the byte.
    auto ch = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const uint8_t a = ch(c.w);
    // Scales in whole numbers, with 127 added to round to the nearest. A full channel at alpha 0.5
    // gives a = 128 and (255 * 128 + 127) / 255 = 128, so a channel never ends above its alpha.
    auto pre = [&](float v) { return static_cast<uint8_t>((ch(v) * a + 127) / 255); };
    return {pre(c.x), pre(c.y), pre(c.z), a};
}

Stroke line(Rgba c) { return {1.0f, c}; }

// The toolkit's own settings, read from its default light or dark style. Its style keeps one
// outline width for every control and no link colour: every outline is 1 point wide here, and
// links take the colour of its keyboard-focus frame.
Visuals toolkit_defaults(bool dark) {
    // A style of its own, passed by address to the colour functions below. Without an address they
    // would write to the current context's style, and no context need exist yet when the globals
    // below are initialised.
    ImGuiStyle d;
    if (dark)
        ImGui::StyleColorsDark(&d);
    else
        ImGui::StyleColorsLight(&d);
    auto col = [&](ImGuiCol slot) { return premultiplied(d.Colors[slot]); };
    // One control state from its strong and weak fill slots; outline, text and corner radius are
    // the same for all states.
    auto state = [&](ImGuiCol strong, ImGuiCol weak) {
        return WidgetVisuals{col(strong), col(weak), line(col(ImGuiCol_Border)), line(col(ImGuiCol_Text)),
                             d.FrameRounding};
    };
    Visuals v;
    v.dark_mode = dark;
    v.panel_fill = col(ImGuiCol_WindowBg);
    v.window_fill = col(ImGuiCol_WindowBg);
    v.window_stroke = {d.WindowBorderSize, col(ImGuiCol_Border)};
    v.window_rounding = d.WindowRounding;
    v.menu_rounding = d.PopupRounding;
    v.faint_bg_color = col(ImGuiCol_TableRowBgAlt);
    v.extreme_bg_color = col(ImGuiCol_FrameBg);
    v.hyperlink_color = col(ImGuiCol_NavHighlight);
    v.selection_fill = col(ImGuiCol_TextSelectedBg);
    v.selection_stroke = line(col(ImGuiCol_NavHighlight));
    v.noninteractive = state(ImGuiCol_WindowBg, ImGuiCol_WindowBg);
    v.noninteractive.bg_stroke = line(col(ImGuiCol_Separator));
    v.inactive = state(ImGuiCol_FrameBg, ImGuiCol_Button);
    v.hovered = state(ImGuiCol_FrameBgHovered, ImGuiCol_ButtonHovered);
    v.active = state(ImGuiCol_FrameBgActive, ImGuiCol_ButtonActive);
    v.open = state(ImGuiCol_Header, ImGuiCol_Header);
    return v;
}

// Built during static initialisation, after `kLight` above, so the getters have usable values
// before any `apply`.
Visuals g_visuals = visuals(kLight);
Controls g_controls = controls(kLight);

}  // namespace

// Alpha is scaled along with the channels, which keeps the colour premultiplied: it fades instead
// of turning darker. At 0.5, {17, 26, 62, 72} becomes {9, 13, 31, 36}, as halves round away from
// zero.
Rgba Rgba::dimmed(float factor) const {
    auto ch = [&](uint8_t v) {
        float x = std::round(static_cast<float>(v) * factor);
        return static_cast<uint8_t>(std::clamp(x, 0.0f, 255.0f));
    };
    return {ch(r), ch(g), ch(b), ch(a)};
}

uint32_t Rgba::packed() const {
    // Divides the alpha out, rounding by half of it. For {17, 26, 62, 72} red is (17 * 255 + 36) /
    // 72 = 60, green 92 and blue 220. Opaque channels come back unchanged; alpha 0 would divide by
    // zero and gives black instead, and the cap at 255 holds channels that exceed their alpha.
    auto un = [&](uint8_t v) -> uint32_t {
        if (a == 0) return 0;
        return static_cast<uint32_t>(std::min(255, (v * 255 + a / 2) / a));
    };
    return un(r) | (un(g) << 8) | (un(b) << 16) | (static_cast<uint32_t>(a) << 24);
}

// The reference is to one of two constants: one kept across an `apply` that changes the set still
// shows the old colours.
const Tokens& Tokens::get() { return g_dark ? kDark : kLight; }

// White space around the code and the case of ASCII letters do not matter, so " Dark " reads as
// dark. Any other word gives nullopt, which leaves the default to the caller.
std::optional<Appearance> appearance_from_code(std::string_view text) {
    std::string t = base::ascii_lower(base::trim_white_space(text));
    if (t == "light") return Appearance::light;
    if (t == "dark") return Appearance::dark;
    if (t == "system") return Appearance::system;
    return std::nullopt;
}

std::optional<Animations> animations_from_code(std::string_view text) {
    std::string t = base::ascii_lower(base::trim_white_space(text));
    if (t == "system") return Animations::system;
    if (t == "on") return Animations::on;
    if (t == "off") return Animations::off;
    return std::nullopt;
}

namespace detail {

// A set light or dark wins over the desktop's answer. The `system` that remains without an answer
// is not an error: `apply` tests for dark alone and so shows light.
Appearance resolve(Appearance setting, std::optional<bool> desktop_dark) {
    if (setting != Appearance::system) return setting;
    if (desktop_dark) return *desktop_dark ? Appearance::dark : Appearance::light;
    return Appearance::system;
}

}  // namespace detail

// Starts from the toolkit's defaults because not every field is replaced below: what is not
// assigned here keeps the toolkit's value.
Visuals visuals(const Tokens& t) {
    Visuals v = toolkit_defaults(t.dark);
    v.panel_fill = t.panel;
    v.window_fill = t.window;
    v.window_stroke = line(t.border_strong);
    v.window_rounding = 8;
    v.menu_rounding = 6;
    // Offset 8 down, blur 28, no spread. Black stays 0, 0, 0 when premultiplied, so only the alpha
    // differs: stronger in the dark set.
    v.window_shadow = {0, 8, 28, 0, Rgba{0, 0, 0, static_cast<uint8_t>(t.dark ? 140 : 50)}};
    v.popup_shadow = {0, 4, 16, 0, Rgba{0, 0, 0, static_cast<uint8_t>(t.dark ? 120 : 40)}};
    v.faint_bg_color = t.faint;
    v.extreme_bg_color = t.field;
    v.hyperlink_color = t.accent_strong;
    v.selection_fill = t.selection;
    v.selection_stroke = line(t.accent);
    auto fills = [](WidgetVisuals& w, Rgba c) { w.bg_fill = w.weak_bg_fill = c; };
    v.noninteractive.bg_stroke = line(t.border);
    v.noninteractive.fg_stroke = line(t.text);
    fills(v.inactive, t.field);
    v.inactive.bg_stroke = line(t.field_border);
    v.inactive.fg_stroke = line(t.text);
    v.inactive.rounding = 4;
    fills(v.hovered, t.hover);
    v.hovered.bg_stroke = line(t.border_strong);
    v.hovered.fg_stroke = line(t.text);
    v.hovered.rounding = 4;
    // The pressed state's outline is not replaced, nor are the open state's outline, text and
    // radius. `controls` passes the pressed one on as `outline_pressed`.
    fills(v.active, t.pressed);
    v.active.fg_stroke = line(t.text);
    v.active.rounding = 4;
    fills(v.open, t.pressed);
    return v;
}

// `apply` assigns to this same object, so a reference kept by a caller shows the new settings
// while a copy goes stale.
const Visuals& visuals() { return g_visuals; }

Controls controls(const Tokens& t) {
    // Computed from `t` and not read from `g_visuals`, so the result does not depend on which set
    // is in force.
    const Visuals v = visuals(t);
    Controls c;
    c.outline_inert = v.noninteractive.bg_stroke.colour;
    c.outline_rest = v.inactive.bg_stroke.colour;
    c.outline_hovered = v.hovered.bg_stroke.colour;
    c.outline_pressed = v.active.bg_stroke.colour;
    return c;
}

const Controls& controls() { return g_controls; }

void apply(Appearance appearance) {
    // Must come before `Tokens::get`, which reads it; the other way round the previous set would
    // be built.
    g_dark = appearance == Appearance::dark;
    const Tokens& t = Tokens::get();
    const Visuals v = visuals(t);
    // Built whole from the toolkit's defaults, so nothing of the last set lingers. Any other
    // change made to the live style is lost at the next `apply`.
    ImGuiStyle style;
    if (t.dark)
        ImGui::StyleColorsDark(&style);
    else
        ImGui::StyleColorsLight(&style);
    ImVec4* c = style.Colors;
    // The toolkit's floating windows, dialogs among them, and its pop-ups take the window fill;
    // the regions inside the interface's bars and panes the panel fill.
    c[ImGuiCol_WindowBg] = vec(v.window_fill);
    c[ImGuiCol_ChildBg] = vec(v.panel_fill);
    c[ImGuiCol_PopupBg] = vec(v.window_fill);
    c[ImGuiCol_Border] = vec(v.window_stroke.colour);
    c[ImGuiCol_Separator] = vec(v.noninteractive.bg_stroke.colour);
    c[ImGuiCol_Text] = vec(v.noninteractive.fg_stroke.colour);
    c[ImGuiCol_TextDisabled] = vec(t.text_disabled);
    c[ImGuiCol_FrameBg] = vec(v.extreme_bg_color);
    c[ImGuiCol_FrameBgHovered] = vec(v.hovered.bg_fill);
    c[ImGuiCol_FrameBgActive] = vec(v.active.bg_fill);
    c[ImGuiCol_Button] = vec(v.inactive.weak_bg_fill);
    c[ImGuiCol_ButtonHovered] = vec(v.hovered.weak_bg_fill);
    c[ImGuiCol_ButtonActive] = vec(v.active.weak_bg_fill);
    c[ImGuiCol_Header] = vec(v.selection_fill);  // selected rows and entries
    c[ImGuiCol_HeaderHovered] = vec(v.hovered.bg_fill);
    c[ImGuiCol_HeaderActive] = vec(v.active.bg_fill);
    c[ImGuiCol_ScrollbarBg] = vec(v.extreme_bg_color);
    c[ImGuiCol_TextSelectedBg] = vec(v.selection_fill);
    c[ImGuiCol_NavHighlight] = vec(v.selection_stroke.colour);
    // This toolkit has colour slots more than the settings above: check marks, window title bars,
    // the menu bar, the dimming behind a modal window and disabled text take the tokens of the same
    // role. Left at the toolkit's own values they show its blue and greys in the themed chrome.
    c[ImGuiCol_CheckMark] = vec(t.accent);
    c[ImGuiCol_TitleBg] = vec(t.title_bar);
    c[ImGuiCol_TitleBgActive] = vec(t.title_bar);
    c[ImGuiCol_MenuBarBg] = vec(t.title_bar);
    c[ImGuiCol_ModalWindowDimBg] = vec(t.shadow);
    c[ImGuiCol_TableRowBgAlt] = vec(v.faint_bg_color);
    style.WindowRounding = v.window_rounding;
    style.PopupRounding = v.menu_rounding;
    style.FrameRounding = v.inactive.rounding;
    style.WindowBorderSize = v.window_stroke.width;
    style.PopupBorderSize = v.window_stroke.width;
    style.FrameBorderSize = v.inactive.bg_stroke.width;
    style.ItemSpacing = ImVec2(6, 4);
    style.FramePadding = ImVec2(8, 3);
    style.WindowPadding = ImVec2(6, 6);
    style.AntiAliasedFill = true;
    // Stored together with `g_controls`, so that both getters describe the same set as the style.
    g_visuals = v;
    g_controls = controls(t);
    ImGuiStyle& current = ImGui::GetStyle();
    float scale = current.MouseCursorScale;  // keep what the host set
    current = style;
    current.MouseCursorScale = scale;
    shadows::install(*ImGui::GetCurrentContext());
}

namespace {
// Animations count as on until `apply_animations` says otherwise.
float g_animation_time = 1.0f / 12;
}

void apply_animations(bool on) {
    // Smooth scrolling of the canvas reads the animation state from the interface; the controls'
    // hover and press animations take their time from here.
    g_animation_time = on ? 1.0f / 12 : 0.0f;
}

// The 0 for animations switched off must be handled before dividing by this time.
float animation_time() { return g_animation_time; }

}  // namespace quirewell::interface::theme
