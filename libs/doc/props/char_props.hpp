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

// Which font slot serves characters that several scripts share (quotes, some punctuation).
enum class FontHint : std::uint8_t { default_, eastAsia, cs };

// The Latin faces as a file names them: one for ASCII text and one for the other Latin
// characters, each may be left to the style.
struct LatinFaces {
    std::optional<std::string> ascii;
    std::optional<std::string> hAnsi;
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
    // Kept beyond the forty: without them a re-saved file's East Asian text is drawn in other
    // faces by other programs (test_various.docx's Japanese line, marked only by its East Asian
    // language; equation-1.docx's hinted digits, "13" in the East Asian face).
    std::optional<std::string> lang_ea;
    std::optional<FontHint> font_hint;
    // The Latin slots as read where they say more than `font`: without it a slot the file leaves
    // to the style (East Asian text with the hint) comes back naming the East Asian face, and the
    // saved file draws its Latin letters in that face (equation-1.docx's "13" on three pages).
    Box<LatinFaces> font_latin;
    std::optional<std::string> link;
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
    // Without the members that `other` sets to the same value (`font_ea`, `text_effects` and
    // `fmt_change` always stay).
    CharProps minus(const CharProps& other) const;
    // A copy without `link`, `ins`, `del` and `fmt_change`.
    CharProps formatting() const;
    // Only `link`, `ins`, `del` and `fmt_change` kept.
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
struct Keywords<props::FontHint> {
    static constexpr std::array<std::string_view, 3> names{"default", "eastAsia", "cs"};
};
}  // namespace quirewell::doc
