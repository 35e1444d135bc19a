// On/off effects, underline, colour, highlight, shading, spacing, scale and position.
#include <algorithm>
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "engine/cmd/format/apply.hpp"
#include "engine/cmd/format/handlers.hpp"
#include "engine/p_internal.hpp"

namespace quirewell::engine::cmd::format {
namespace {

using doc::props::CharProps;
using doc::resolve::ResolvedChar;
namespace props = doc::props;

}  // namespace

// The first lambda writes the direct property and the second reads the resolved one. Both weights
// are written together, but only `r.bold` decides the current state, so text that differs only in
// `bold_cs` counts as having the same state.
CmdResult bold(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.bold = on, c.bold_cs = on; }, [](const ResolvedChar& r) { return r.bold; });
}
CmdResult italic(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.italic = on, c.italic_cs = on; },
        [](const ResolvedChar& r) { return r.italic; });
}
CmdResult strike(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.strike = on; }, [](const ResolvedChar& r) { return r.strike; });
}
CmdResult double_strike(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.double_strike = on; },
        [](const ResolvedChar& r) { return r.doubleStrike; });
}
// Unlike the plain boolean effects, a border is a whole value, so its state is whether the
// resolved optional holds anything.
CmdResult border(Session& s, const Json& a) {
    return toggle(
        s, a,
        [](CharProps& c, bool on) {
            // On stores a single border of width 0.5 with no colour given. Off empties the
            // optional, where the boolean effects store an explicit false.
            if (on)
                c.border = props::Border{props::BorderStyle::single, 0.5f, std::nullopt, 0};
            else
                c.border.reset();
        },
        [](const ResolvedChar& r) { return r.border.has_value(); });
}
// Subscript and superscript share the one field `vert_align`, so turning either on replaces the
// other. Superscript text reads as "not subscript" here, and an off call writes baseline whichever
// of the two was set before.
CmdResult subscript(Session& s, const Json& a) {
    return toggle(
        s, a,
        [](CharProps& c, bool on) { c.vert_align = on ? props::VertAlign::subscript : props::VertAlign::baseline; },
        [](const ResolvedChar& r) { return r.vertAlign == props::VertAlign::subscript; });
}
CmdResult superscript(Session& s, const Json& a) {
    return toggle(
        s, a,
        [](CharProps& c, bool on) { c.vert_align = on ? props::VertAlign::superscript : props::VertAlign::baseline; },
        [](const ResolvedChar& r) { return r.vertAlign == props::VertAlign::superscript; });
}
CmdResult all_caps(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.caps = on; }, [](const ResolvedChar& r) { return r.caps; });
}
CmdResult small_caps(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.small_caps = on; }, [](const ResolvedChar& r) { return r.smallCaps; });
}
CmdResult hidden(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.hidden = on; }, [](const ResolvedChar& r) { return r.hidden; });
}
CmdResult outline(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.outline = on; }, [](const ResolvedChar& r) { return r.outline; });
}
CmdResult shadow(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.shadow = on; }, [](const ResolvedChar& r) { return r.shadow; });
}
CmdResult emboss(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.emboss = on; }, [](const ResolvedChar& r) { return r.emboss; });
}
CmdResult engrave(Session& s, const Json& a) {
    return toggle(
        s, a, [](CharProps& c, bool on) { c.engrave = on; }, [](const ResolvedChar& r) { return r.engrave; });
}

// Picks one underline value and gives it to the whole target. A `style` comes first, then an
// explicit `value`, and with neither the command toggles on the resolved formatting.
CmdResult underline(Session& s, const Json& a) {
    props::Underline u;
    auto style = p::str(a, "style");
    auto value = p::bool_(a, "value");
    if (style) {
        // The command's own word for the double wave is the OOXML one's older spelling.
        u = *style == "doubleWave" ? props::Underline::doubleWave : props::underline_from_ooxml(*style);
        // Comparing the optional with false is true only when `value` was given as false. An
        // absent `value` therefore keeps the style, while {"style": "double", "value": false}
        // removes the underline.
        if (value == false) u = props::Underline::none;
    } else if (value) {
        u = *value ? props::Underline::single : props::Underline::none;
    } else {
        // Any underline style counts as underlined, so a target that is wholly wavy or double
        // toggles to none. A mixed target becomes single throughout. `all_of` is true for an empty
        // list, so if nothing resolves the choice is none.
        auto all = resolved(s);
        bool every = std::all_of(all.begin(), all.end(),
                                 [](const ResolvedChar& r) { return r.underline != props::Underline::none; });
        u = every ? props::Underline::none : props::Underline::single;
    }
    return apply(s, [&](CharProps& c) { c.underline = u; });
}
// The caller's arguments are ignored, and a style without a `value` takes the first branch of
// `underline`. Running the command again therefore sets double once more and never toggles it off.
CmdResult double_underline(Session& s, const Json&) { return underline(s, Json{{"style", "double"}}); }
CmdResult words_underline(Session& s, const Json&) { return underline(s, Json{{"style", "words"}}); }

// The text is parsed before `apply` runs, so a bad colour returns an error with no formatting
// changed. Inside the lambda `p` is the character properties and hides the namespace `p` used
// above.
CmdResult color(Session& s, const Json& a) {
    auto text = QW_TRY(p::req_str(a, "color"));
    auto c = props::TextColor::parse(text);
    if (!c) return std::unexpected(CmdError::bad_params("color must be RRGGBB or auto"));
    return apply(s, [&](CharProps& p) { p.color = *c; });
}

namespace {
struct HighlightName {
    std::string_view ooxml, display, variant;
};
// The row order is part of the meaning: `highlight_named` casts the row index straight to
// `props::Highlight`, so row 0 must match that enum's value 0, and so on. Moving, inserting or
// dropping a row without the same change in the enum would give wrong colours without a compile
// error.
constexpr std::array<HighlightName, 17> kHighlights{{
    {"none", "No Color", "None"},
    {"yellow", "Yellow", "Yellow"},
    {"green", "Bright Green", "BrightGreen"},
    {"cyan", "Turquoise", "Turquoise"},
    {"magenta", "Pink", "Pink"},
    {"blue", "Blue", "Blue"},
    {"red", "Red", "Red"},
    {"darkBlue", "Dark Blue", "DarkBlue"},
    {"darkCyan", "Teal", "Teal"},
    {"darkGreen", "Green", "Green"},
    {"darkMagenta", "Violet", "Violet"},
    {"darkRed", "Dark Red", "DarkRed"},
    {"darkYellow", "Dark Yellow", "DarkYellow"},
    {"darkGray", "Gray-50%", "Gray50"},
    {"lightGray", "Gray-25%", "Gray25"},
    {"black", "Black", "Black"},
    {"white", "White", "White"},
}};

// Drops every "-", space and "%" and keeps the rest in order, letter case included: "Gray-50%"
// becomes "Gray50".
std::string squeeze(std::string_view t) {
    std::string out;
    for (char c : t)
        if (c != '-' && c != ' ' && c != '%') out += c;
    return out;
}
}  // namespace

// The highlight a colour word names: the OOXML name, the display name without "-", spaces and
// "%", or the variant name, each ignoring ASCII case; the first row that matches wins.
std::optional<props::Highlight> highlight_named(std::string_view text) {
    // The input is squeezed once, but only for the comparison with display names. For example
    // "gray 50%" becomes "gray50" and matches "Gray-50%" in row 13, giving the enum value 13.
    const std::string squeezed = squeeze(text);
    for (std::size_t i = 0; i < kHighlights.size(); ++i) {
        const auto& h = kHighlights[i];
        // The OOXML and variant names are compared with the text as given. So "dark-blue" matches
        // through the display name "Dark Blue", but "dark-cyan" matches nothing, because that
        // row's display name is "Teal".
        if (base::ascii_iequal(text, h.ooxml) || base::ascii_iequal(squeezed, squeeze(h.display)) ||
            base::ascii_iequal(text, h.variant))
            return static_cast<props::Highlight>(i);
    }
    return std::nullopt;
}

// A missing colour means yellow. The word "none" is a colour of its own here, the first table row,
// so it is stored as a value and does not empty the property.
CmdResult highlight(Session& s, const Json& a) {
    std::string text(p::str(a, "color").value_or("yellow"));
    auto h = highlight_named(text);
    if (!h) return std::unexpected(CmdError::bad_params("unknown highlight colour `" + text + "`"));
    return apply(s, [&](CharProps& c) { c.highlight = *h; });
}

// With no colour text `rgb` stays empty, and assigning the empty optional takes the direct shading
// away. This is how a call without a colour removes shading.
CmdResult shading(Session& s, const Json& a) {
    std::optional<props::Rgb> rgb;
    if (auto t = p::str(a, "color")) rgb = props::Rgb::parse(*t);
    return apply(s, [&](CharProps& c) { c.shading = rgb; });
}

namespace {
// Shared body of the three numeric commands below; the member pointer selects the field to write.
// A number outside the range is pulled to the nearest limit and not refused: a `percent` of 0 is
// stored as 1 and 900 as 600. A failure to read the number returns before anything is changed.
CmdResult clamped(Session& s, const Json& a, std::string_view name, float lo, float hi,
                  std::optional<float> CharProps::*member) {
    auto v = QW_TRY(p::req_f32(a, name));
    float x = std::clamp(v, lo, hi);
    return apply(s, [&](CharProps& c) { c.*member = x; });
}
}  // namespace

CmdResult spacing(Session& s, const Json& a) { return clamped(s, a, "points", -100, 100, &CharProps::spacing); }
CmdResult scale(Session& s, const Json& a) { return clamped(s, a, "percent", 1, 600, &CharProps::scale); }
CmdResult position(Session& s, const Json& a) { return clamped(s, a, "points", -1584, 1584, &CharProps::position); }

}  // namespace quirewell::engine::cmd::format
