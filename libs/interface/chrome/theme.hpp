#pragma once
// The interface's colour tokens in a light and a dark set, and the appearance in force.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "interface/chrome/appearance.hpp"

namespace quirewell::interface::theme {

// A colour with premultiplied alpha.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
    // The colour with its channels multiplied by `factor`, rounded and clamped.
    Rgba dimmed(float factor) const;
    // Straight (not premultiplied) colour packed as the toolkit's 32-bit ABGR value.
    uint32_t packed() const;
};

struct Tokens {
    Rgba title_bar, panel, chrome, workspace, faint, border, border_strong, text, text_muted, text_disabled, icon,
        hover, pressed, accent_soft, accent, accent_strong, on_accent, field, field_border, group_label, ruler,
        ruler_margin, ruler_tick, status_bar, selection, highlight, shadow, handle, handle_shadow, magenta, crop_handle,
        overlay, window, blue, red, green, orange;
    bool dark = false;

    // The set in force for the interface's current appearance: the one `apply` last built the
    // toolkit's style from. It takes no toolkit context: the toolkit keeps a single style and no
    // theme preference of its own to read.
    static const Tokens& get();
};

// The File view's navigation column and its labels, the same in both sets: the dark set's pale
// accent under white labels could hardly be read.
inline constexpr Rgba kNavigationFill{0x3B, 0x5B, 0xDB, 255};
inline constexpr Rgba kNavigationText{0xFF, 0xFF, 0xFF, 255};

// The settings' codes read back, as `Appearance::from_code` and `Animations::from_code` (an
// enumeration holds no functions of its own here).
std::optional<Appearance> appearance_from_code(std::string_view text);
std::optional<Animations> animations_from_code(std::string_view text);

// A line of the toolkit's drawing: its width in points and its colour.
struct Stroke {
    float width = 0;
    Rgba colour;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

// A soft shadow cast by a window or a pop-up: the window's shape moved by the offset, grown by
// the spread on every side, and faded out over the blur width centred on its edge.
struct Shadow {
    float offset_x = 0, offset_y = 0;
    float blur = 0, spread = 0;
    Rgba colour;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// How the toolkit draws a control in one state: its strong and its weak fill (the toolkit's
// buttons take the weak one, its text fields and sliders the strong one), its outline, its text
// and glyphs, and the radius of its corners.
struct WidgetVisuals {
    Rgba bg_fill, weak_bg_fill;
    Stroke bg_stroke, fg_stroke;
    float rounding = 0;
    friend bool operator==(const WidgetVisuals&, const WidgetVisuals&) = default;
};

// The toolkit's visual settings for one token set. The toolkit's style has no place for a
// shadow: the theme draws both kinds itself, under every window and every pop-up.
struct Visuals {
    bool dark_mode = false;
    Rgba panel_fill, window_fill;
    Stroke window_stroke;
    float window_rounding = 0, menu_rounding = 0;
    Shadow window_shadow, popup_shadow;
    Rgba faint_bg_color;    // striped rows
    Rgba extreme_bg_color;  // text fields and scroll tracks
    Rgba hyperlink_color;
    Rgba selection_fill;
    Stroke selection_stroke;  // around a selection, and the text on it
    // Labels and separators; a control at rest, hovered, pressed, and open (its menu or list is
    // showing).
    WidgetVisuals noninteractive, inactive, hovered, active, open;
    friend bool operator==(const Visuals&, const Visuals&) = default;
};
// The visual settings of `t`: the toolkit's default light or dark ones (after the record's
// `dark` flag), with the theme's fills, outlines, radii and shadows over them.
Visuals visuals(const Tokens& t);
// The settings of the set applied last.
const Visuals& visuals();

// The settings of the interface's controls that the toolkit's style has no place for: the
// smallest size of a button, how long the pointer rests on a control before its tooltip shows,
// the text sizes, and a control's outline in each state.
struct TextSize {
    float points = 0;
    bool semibold = false;  // the semibold family; else the proportional one
    friend bool operator==(const TextSize&, const TextSize&) = default;
};
// The text sizes are the same in every set; the font atlas bakes the body size.
inline constexpr TextSize kSmallText{10.5f}, kBodyText{12.5f}, kButtonText{12.5f}, kHeadingText{17.0f, true};
struct Controls {
    float min_width = 24, min_height = 22;
    float tooltip_delay = 0.45f;  // seconds
    TextSize small_text = kSmallText, body_text = kBodyText, button_text = kButtonText, heading_text = kHeadingText;
    // Outlines of labels and separators, of a control at rest, hovered, and pressed or open (the
    // toolkit's own default outline).
    Rgba outline_inert, outline_rest, outline_hovered, outline_pressed;
};
Controls controls(const Tokens& t);
// The settings for the set applied last.
const Controls& controls();

// Makes the toolkit draw with the token set of `appearance` (in the interface's toolkit context),
// shadows under its windows and pop-ups included. The toolkit keeps one style, not a light and a
// dark one, and draws no shadows: so only the set in force is built into it, and the shadows are
// drawn by the theme itself. One outline colour serves its windows and its controls alike; the
// controls' resting outline (`field_border`) is drawn by the widgets from `controls()`.
void apply(Appearance appearance);
// Switches the interface's animations on or off.
void apply_animations(bool on);
// How long a control's hover or press animation runs: 1/12 s, or 0 with animations off.
float animation_time();

}  // namespace quirewell::interface::theme
