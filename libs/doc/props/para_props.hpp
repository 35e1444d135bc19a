#pragma once
// Paragraph properties: every member optional (absent = inherited), with tab stops, the
// six-sided border set, list membership and the legacy paragraph frame.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/box.hpp"
#include "doc/keywords.hpp"
#include "doc/props/border.hpp"
#include "doc/props/color.hpp"
#include "doc/props/prop_change.hpp"

namespace quirewell::doc::props {

enum class Align : std::uint8_t { left, center, right, justify, distribute };

struct LineSpacing {
    enum class Rule : std::uint8_t { multiple, atLeast, exactly };
    Rule rule = Rule::multiple;
    float value = 1;  // lines for `multiple`, else pt
    bool operator==(const LineSpacing&) const = default;
};

enum class TabAlign : std::uint8_t { left, center, right, decimal, bar, clear };
enum class TabLeader : std::uint8_t { none, dot, hyphen, underscore, middleDot };

struct TabStop {
    float pos = 0;  // pt
    TabAlign align = TabAlign::left;
    TabLeader leader = TabLeader::none;
    bool operator==(const TabStop&) const = default;
};

// The six border lines of a paragraph, table or cell; `between` is the inside-horizontal
// line and `inside_v` the inside-vertical one.
struct Borders {
    std::optional<Border> top;
    std::optional<Border> left;
    std::optional<Border> bottom;
    std::optional<Border> right;
    std::optional<Border> between;
    std::optional<Border> inside_v;

    // Some side is present with a style other than `none` and a width above 0.
    bool any_visible() const;
    bool operator==(const Borders&) const = default;
};

struct NumRef {
    std::uint32_t num = 0;  // list instance id
    std::uint8_t level = 0;
    bool operator==(const NumRef&) const = default;
};

struct NumChange {
    std::uint32_t rev = 0;
    std::string original;
    bool operator==(const NumChange&) const = default;
};

struct TextFrame {
    std::optional<float> w;
    std::optional<float> h;
    bool hExact = false;
    float x = 0;
    float y = 0;
    std::optional<std::string> xAlign;
    std::optional<std::string> yAlign;
    std::string hAnchor = "page";
    std::string vAnchor = "page";
    std::string wrap = "auto";
    float hSpace = 0;
    float vSpace = 0;
    // The file left "w:hAnchor" or "w:vAnchor" out: the anchor then holds the value assumed for
    // it, and saving leaves the attribute out again while that value stands (other programs read
    // an absent anchor their own way, so writing it moves the frame for them).
    bool hAnchorOmitted = false;
    bool vAnchorOmitted = false;
    bool operator==(const TextFrame&) const = default;
};

enum class TextDirection : std::uint8_t { horizontal, down, up };

// Reads an OOXML text-direction keyword (exact case); others give `horizontal`.
TextDirection text_direction_from_ooxml(std::string_view keyword);

// The size a drop-cap letter is drawn at, starting text of `text_size` points and dropped
// `lines` lines: its cap height reaches from the first line's top to the last line's baseline.
inline float drop_cap_letter_size(float text_size, std::uint32_t lines) {
    const float s = text_size;
    const float n = static_cast<float>(lines > 0 ? lines - 1 : 0);
    return std::max(s, std::min((std::max(1.2f * s, 1.0f) * n + 0.7f * s) / 0.7f, 1000.0f));
}

struct ParaProps {
    std::optional<std::string> style;
    std::optional<Align> align;
    std::optional<float> indentLeft;
    std::optional<float> indentRight;
    std::optional<float> indentFirst;
    std::optional<float> indentLeftChars;
    std::optional<float> indentRightChars;
    std::optional<float> indentFirstChars;
    std::optional<float> spaceBefore;
    std::optional<float> spaceAfter;
    std::optional<bool> spaceBeforeAuto;
    std::optional<bool> spaceAfterAuto;
    // Space before and after in lines, as some East Asian documents give it; a side with space in
    // points as well takes the points. Kept beyond the record's members: without them a re-saved
    // equation-1.docx loses that space for other programs (five pages become four).
    std::optional<float> spaceBeforeLines;
    std::optional<float> spaceAfterLines;
    std::optional<LineSpacing> lineSpacing;
    std::optional<bool> contextualSpacing;
    std::optional<bool> mirrorIndents;
    std::optional<bool> keepNext;
    std::optional<bool> keepLines;
    std::optional<bool> pageBreakBefore;
    std::optional<bool> widowControl;
    std::optional<std::uint8_t> outlineLevel;
    std::optional<NumRef> numbering;
    std::optional<std::vector<TabStop>> tabs;
    std::optional<Rgb> shading;
    // `borders` (672 bytes) and `frame` (224 bytes) are held apart: large and rarely set. Held
    // inline (with a table's `borders`) they raise the model of bug65649.docx (182 pages) from
    // 63.9 to 77.4 KiB a page and its peak resident memory by 12.8 % (bench_page_layout,
    // MemoryPerPage); the 5,000-page document's by 0.6 %.
    Box<Borders> borders;
    std::optional<bool> suppressHyphens;
    std::optional<bool> suppressLineNumbers;
    std::optional<bool> bidi;
    std::optional<std::uint8_t> dropCap;
    Box<TextFrame> frame;
    std::optional<bool> kinsoku;
    std::optional<bool> zuvaWrap;
    std::optional<bool> overflowPunct;
    std::optional<bool> topLinePunct;
    std::optional<bool> autoSpaceDE;
    std::optional<bool> autoSpaceDN;
    Box<NumChange> numChange;
    Box<PropChange<ParaProps>> fmtChange;
    std::optional<bool> snapToGrid;

    ParaProps();
    ParaProps(const ParaProps&);
    ParaProps(ParaProps&&) noexcept;
    ParaProps& operator=(const ParaProps&);
    ParaProps& operator=(ParaProps&&) noexcept;
    ~ParaProps();

    // Every member set in `other` replaces this one whole; the tracked-change members stay.
    void overlay(const ParaProps& other);
    // A copy without `numChange` and `fmtChange`.
    ParaProps formatting() const;

    bool operator==(const ParaProps&) const;
};

}  // namespace quirewell::doc::props

namespace quirewell::doc {
template <>
struct Keywords<props::Align> {
    static constexpr std::array<std::string_view, 5> names{"left", "center", "right", "justify", "distribute"};
};
template <>
struct Keywords<props::LineSpacing::Rule> {
    static constexpr std::array<std::string_view, 3> names{"multiple", "atLeast", "exactly"};
};
template <>
struct Keywords<props::TabAlign> {
    static constexpr std::array<std::string_view, 6> names{"left", "center", "right", "decimal", "bar", "clear"};
};
template <>
struct Keywords<props::TabLeader> {
    static constexpr std::array<std::string_view, 5> names{"none", "dot", "hyphen", "underscore", "middleDot"};
};
template <>
struct Keywords<props::TextDirection> {
    static constexpr std::array<std::string_view, 3> names{"horizontal", "down", "up"};
};
}  // namespace quirewell::doc
