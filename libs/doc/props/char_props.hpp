#pragma once
// Character properties: every member optional (absent = inherited), merged along style
// chains by `overlay`.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/box.hpp"
#include "doc/keywords.hpp"
#include "doc/props/border.hpp"
#include "doc/props/color.hpp"
#include "doc/props/prop_change.hpp"

namespace quirewell::doc::wordart {
struct TextEffects;
}

namespace quirewell::doc::props {

enum class Underline : std::uint8_t {
    none,
    single,
    words,
    double_,
    thick,
    dotted,
    dash,
    dotDash,
    dotDotDash,
    wave,
    doubleWave
};

enum class Highlight : std::uint8_t {
    none,
    yellow,
    brightGreen,
    turquoise,
    pink,
    blue,
    red,
    darkBlue,
    teal,
    green,
    violet,
    darkRed,
    darkYellow,
    gray50,
    gray25,
    black,
    white
};

enum class VertAlign : std::uint8_t { baseline, superscript, subscript };

// A face of the document theme that a font slot follows instead of naming a face itself.
enum class ThemeFont : std::uint8_t {
    majorEastAsia,
    majorBidi,
    majorAscii,
    majorHAnsi,
    minorEastAsia,
    minorBidi,
    minorAscii,
    minorHAnsi
};

// Which font slot serves characters that several scripts share (quotes, some punctuation).
enum class FontHint : std::uint8_t { default_, eastAsia, cs };

// The Latin faces as a file names them: one for ASCII text and one for the other Latin
// characters, each by name or by theme face, and each may be left to the style.
struct LatinFaces {
    std::optional<std::string> ascii;
    std::optional<std::string> hAnsi;
    std::optional<ThemeFont> asciiTheme;
    std::optional<ThemeFont> hAnsiTheme;
    bool operator==(const LatinFaces&) const = default;
};

// Reads an OOXML underline keyword (exact case); unknown keywords give `single`.
Underline underline_from_ooxml(std::string_view keyword);
// Reads an OOXML highlight keyword (exact case); unknown keywords give `none`.
Highlight highlight_from_ooxml(std::string_view keyword);

struct CharProps {
    std::optional<std::string> style;
    std::optional<std::string> font;
    std::optional<float> size;  // pt
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<Underline> underline;
    std::optional<Rgb> underline_color;
    std::optional<bool> strike;
    std::optional<bool> double_strike;
    std::optional<TextColor> color;
    std::optional<Highlight> highlight;
    std::optional<Rgb> shading;
    std::optional<Border> border;
    std::optional<VertAlign> vert_align;
    std::optional<bool> caps;
    std::optional<bool> small_caps;
    std::optional<bool> hidden;
    std::optional<float> spacing;   // pt
    std::optional<float> scale;     // percent
    std::optional<float> position;  // pt
    std::optional<float> kern;      // pt
    std::optional<bool> outline;
    std::optional<bool> shadow;
    std::optional<bool> emboss;
    std::optional<bool> engrave;
    Box<wordart::TextEffects> text_effects;
    std::optional<std::string> lang;
    std::optional<bool> no_proof;
    std::optional<bool> rtl;
    std::optional<bool> cs;
    std::optional<std::string> font_cs;
    std::optional<std::string> font_ea;
    std::optional<float> size_cs;
    std::optional<bool> bold_cs;
    std::optional<bool> italic_cs;
    std::optional<std::string> lang_bidi;
    // East Asian language, and the hint for characters shared between scripts.
    std::optional<std::string> langEa;
    std::optional<FontHint> fontHint;
    // The theme faces the font slots follow; each pairs with its name (`font`, `font_ea`,
    // `font_cs`), which holds the face the theme gave when read: setting either member of a
    // pair in `overlay` replaces both.
    std::optional<ThemeFont> fontTheme;
    std::optional<ThemeFont> fontEaTheme;
    std::optional<ThemeFont> fontCsTheme;
    // The Latin faces as read where they say more than `font` and `fontTheme` (a face for the
    // other Latin characters apart from the ASCII one, a slot left to the style while the main
    // face came from the hint): part of the `font` slot, and saved so while `font` and
    // `fontTheme` are what they gave.
    Box<LatinFaces> fontLatin;
    // The theme colour `color` follows; set and compared with `color` like a font slot.
    std::optional<ThemeColor> colorTheme;
    // The theme colour `shading` follows, written back while `shading` is what it gave.
    std::optional<ThemeColor> shadingTheme;
    std::optional<ShadingPattern> shadingPattern;  // the pattern `shading` shows, kept while it is the same
    std::optional<bool> webHidden;                 // hidden in the web view
    std::optional<bool> specVanish;                // a hidden paragraph mark that joins its paragraph to the next
    std::optional<bool> snapToGrid;                // whether the text keeps to the section's character grid
    std::optional<std::string> link;
    // The hyperlink's tip shown on pointing at it, and the frame or window its target opens in
    // ("_blank", "_top", a frame's name); they go with `link`.
    std::optional<std::string> linkTip;
    std::optional<std::string> linkFrame;
    std::optional<std::uint32_t> ins;
    std::optional<std::uint32_t> del;
    Box<PropChange<CharProps>> fmt_change;

    CharProps();
    CharProps(const CharProps&);
    CharProps(CharProps&&) noexcept;
    CharProps& operator=(const CharProps&);
    CharProps& operator=(CharProps&&) noexcept;
    ~CharProps();

    // Every member set in `other` overrides this one; text effects merge member by member.
    void overlay(const CharProps& other);
    CharProps overlaid(const CharProps& other) const&;
    CharProps overlaid(const CharProps& other) &&;
    // Without the members that `other` sets to the same value (a font name goes only with its
    // theme face, the colour only with its theme colour; `font_ea` with its theme face,
    // `textEffects` and `fmtChange` always stay).
    CharProps minus(const CharProps& other) const;
    // A copy without `link` (with its tip and frame), `ins`, `del` and `fmtChange`.
    CharProps formatting() const;
    // Only `link` (with its tip and frame), `ins`, `del` and `fmtChange` kept.
    CharProps cleared() const;
    bool is_empty() const;

    bool operator==(const CharProps&) const;
};

}  // namespace quirewell::doc::props

namespace quirewell::doc {
template <>
struct Keywords<props::Underline> {
    static constexpr std::array<std::string_view, 11> names{
        "none", "single", "words", "double", "thick", "dotted", "dash", "dotDash", "dotDotDash", "wave", "doubleWave"};
};
template <>
struct Keywords<props::Highlight> {
    static constexpr std::array<std::string_view, 17> names{
        "none",  "yellow", "brightGreen", "turquoise",  "pink",   "blue",   "red",   "darkBlue", "teal",
        "green", "violet", "darkRed",     "darkYellow", "gray50", "gray25", "black", "white"};
};
template <>
struct Keywords<props::VertAlign> {
    static constexpr std::array<std::string_view, 3> names{"baseline", "superscript", "subscript"};
};
template <>
struct Keywords<props::ThemeFont> {
    static constexpr std::array<std::string_view, 8> names{"majorEastAsia", "majorBidi", "majorAscii", "majorHAnsi",
                                                           "minorEastAsia", "minorBidi", "minorAscii", "minorHAnsi"};
};
template <>
struct Keywords<props::FontHint> {
    static constexpr std::array<std::string_view, 3> names{"default", "eastAsia", "cs"};
};
}  // namespace quirewell::doc
