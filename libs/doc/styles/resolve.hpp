#pragma once
// Effective paragraph and character properties: every member present, in points, clamped.
// The style sheet's `resolve_para_in` and `resolve_char_in` build them; the `from` functions
// turn one merged property record into the resolved form.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/box.hpp"
#include "doc/forward.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"

namespace quirewell::doc::resolve {

struct ResolvedChar {
    std::string font = "Aptos";
    float size = 11;
    bool bold = false;
    bool italic = false;
    props::Underline underline = props::Underline::none;
    std::optional<props::Rgb> underlineColor;
    bool strike = false;
    bool doubleStrike = false;
    props::TextColor color;
    std::optional<props::Rgb> highlight;
    std::optional<props::Rgb> shading;
    std::optional<props::Border> border;
    props::VertAlign vertAlign = props::VertAlign::baseline;
    bool caps = false;
    bool smallCaps = false;
    bool hidden = false;
    float spacing = 0;
    float scale = 100;
    float position = 0;
    float kern = 0;
    bool outline = false;
    bool shadow = false;
    bool emboss = false;
    bool engrave = false;
    SharedBox<wordart::TextEffects> textEffects;  // shared; the record is in doc/drawing/wordart.hpp
    std::optional<std::string> link;
    std::optional<std::uint32_t> ins;
    std::optional<std::uint32_t> del;
    std::optional<std::uint32_t> fmt;  // revision of a tracked formatting change
    bool noProof = false;
    std::optional<std::string> lang;
    bool rtl = false;
    bool cs = false;
    std::string fontCs = "Aptos";
    std::optional<std::string> fontEa;
    float sizeCs = 11;
    bool boldCs = false;
    bool italicCs = false;
    // East Asian language, and whether characters shared between scripts take the East Asian
    // (or complex-script) face.
    std::optional<std::string> langEa;
    props::FontHint fontHint = props::FontHint::default_;

    // One merged record turned into the resolved form.
    static ResolvedChar from(const props::CharProps& merged);
    // The copy used for complex-script shaping: font, size, bold and italic take their
    // complex-script values.
    ResolvedChar complex() const;

    // Compares the text effects too, so it is defined where they are complete.
    bool operator==(const ResolvedChar&) const;
};

struct ResolvedPara {
    std::string style = "Normal";
    props::Align align = props::Align::left;
    float indentLeft = 0;
    float indentRight = 0;
    float indentFirst = 0;  // negative: hanging
    float spaceBefore = 0;
    float spaceAfter = 0;
    bool beforeAuto = false;
    bool afterAuto = false;
    props::LineSpacing lineSpacing;
    bool contextualSpacing = false;
    bool mirrorIndents = false;
    bool keepNext = false;
    bool keepLines = false;
    bool pageBreakBefore = false;
    bool widowControl = true;
    std::optional<std::uint8_t> outlineLevel;
    std::optional<props::NumRef> numbering;
    std::vector<props::TabStop> tabs;  // sorted by position, no `clear` stops
    std::optional<props::Rgb> shading;
    std::optional<props::Borders> borders;
    bool bidi = false;
    std::uint8_t dropCap = 0;
    std::optional<props::TextFrame> frame;
    bool suppressHyphens = false;
    bool suppressLineNumbers = false;
    bool kinsoku = true;
    bool zuvaWrap = true;
    bool overflowPunct = true;
    bool topLinePunct = false;
    bool autoSpaceDe = true;
    bool autoSpaceDn = true;
    bool snapToGrid = true;
    std::array<float, 3> indentChars{0, 0, 0};  // left, right, first line, in characters

    // One merged record turned into the resolved form (indents in characters not applied).
    static ResolvedPara from(const props::ParaProps& merged, std::string style);

    bool operator==(const ResolvedPara&) const = default;
};

// The colour a highlight name stands for; none for `none`.
std::optional<props::Rgb> highlight_rgb(props::Highlight h);

}  // namespace quirewell::doc::resolve
