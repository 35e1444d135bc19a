/*
 * Holds the settings of one section as plain values and derives its column and grid figures on
 * demand. The records nest inside `SectionProps`, whose methods read the page size, margins,
 * columns and grid each time they are called, so nothing needs refreshing after a change. The
 * keyword tables at the end pair each enumerator with its spelling.
 */
#pragma once
// Section properties: page setup, columns, headers and footers, page and line numbering,
// page borders, note options and the document grid.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/box.hpp"
#include "doc/keywords.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/prop_change.hpp"
#include "doc/text/num_format.hpp"

namespace quirewell::doc::section {

enum class SectionStart : std::uint8_t { nextPage, continuous, evenPage, oddPage, nextColumn };
enum class PageVAlign : std::uint8_t { top, center, justify, bottom };
enum class NotePos : std::uint8_t { pageBottom, beneathText, sectEnd, docEnd };
enum class NoteRestart : std::uint8_t { continuous, eachSect, eachPage };
enum class LineNumberRestart : std::uint8_t { page, section, continuous };
enum class DocGridType : std::uint8_t { default_, lines, linesAndChars, snapToChars };

// Reads an OOXML document-grid type keyword (exact case), or nothing.
std::optional<DocGridType> doc_grid_type_from_ooxml(std::string_view keyword);

// `widths` takes effect only when its length equals the laid-out column count; otherwise `space`
// separates columns of equal width, and a negative `space` is treated as 0.
struct Columns {
    std::uint32_t count = 1;  // 0 counts as 1; at most 45 are laid out
    float space = 36;
    bool separator = false;
    std::vector<std::pair<float, float>> widths;  // (width, space after) per column
    bool operator==(const Columns&) const = default;
};

struct HeaderSet {
    std::optional<std::uint32_t> default_;
    std::optional<std::uint32_t> first;
    std::optional<std::uint32_t> even;
    bool operator==(const HeaderSet&) const = default;
};

struct LineNumbering {
    std::uint32_t countBy = 1;
    std::uint32_t start = 1;
    float distance = 0;
    LineNumberRestart restart = LineNumberRestart::page;
    bool operator==(const LineNumbering&) const = default;
};

// With `charSpace` at 2048 and a base size of 12 pt, the character pitch is 12.5 pt; a negative
// value narrows it. The default `linePitch` matches the 18 pt assumed for a section without a
// grid.
struct DocGrid {
    DocGridType type = DocGridType::default_;
    float linePitch = 18;        // pt
    std::int32_t charSpace = 0;  // 1/4096 pt added to the base font size
    bool operator==(const DocGrid&) const = default;
};

// Each member is optional, so a setting left out stays distinct from one set to its usual value.
struct NoteProps {
    std::optional<NotePos> pos;
    std::optional<NumFormat> numFmt;
    std::optional<std::uint32_t> numStart;
    std::optional<NoteRestart> numRestart;
    bool operator==(const NoteProps&) const = default;
};

// Sizes are in points. The text area is the page less its margins, with the gutter also taken from
// the width: the defaults give 612 - 72 - 72 - 0 = 468 by 792 - 72 - 72 = 648. Neither side is
// taken as less than 18.
struct SectionProps {
    SectionStart start = SectionStart::nextPage;
    float pageW = 612;
    float pageH = 792;
    // The layout methods do not read this flag: they use `pageW` and `pageH` as they stand,
    // without swapping them.
    bool landscape = false;
    float marginTop = 72;
    float marginBottom = 72;
    float marginLeft = 72;
    float marginRight = 72;
    float header = 36;
    float footer = 36;
    float gutter = 0;
    Columns columns;
    HeaderSet headers;
    HeaderSet footers;
    bool titlePage = false;
    std::optional<std::uint32_t> pageNumStart;
    NumFormat pageNumFormat{NumFormat::decimal};
    std::optional<LineNumbering> lineNumbers;
    PageVAlign valign = PageVAlign::top;
    std::optional<props::Borders> pageBorders;
    // Makes `column_boxes` count from the right edge: the first box is then the rightmost one.
    bool rtl = false;
    props::TextDirection textDirection = props::TextDirection::horizontal;
    // Boxed because the change holds a whole earlier SectionProps, which the type could not
    // contain directly.
    Box<props::PropChange<SectionProps>> fmtChange;
    std::optional<DocGrid> docGrid;
    NoteProps footnotePr;
    NoteProps endnotePr;

    // One (x, width) box per laid-out column, x from the left edge of the text area.
    std::vector<std::pair<float, float>> column_boxes() const;
    // The character pitch of the character grid, or nothing without one.
    std::optional<float> grid_char_pitch(float base_size) const;
    // Works without a character grid too, and does not look at the grid's type: a missing grid
    // just adds no extra space. At least 1; a pitch of 12.5 pt in 468 pt gives 37.
    std::uint32_t grid_chars_per_line(float base_size) const;
    // At least 1; the default page without a grid gives 648 / 18 = 36.
    std::uint32_t grid_lines_per_page() const;

    // Compares `fmtChange` too, so this is not a test of equal layout alone.
    bool operator==(const SectionProps&) const = default;
};

}  // namespace quirewell::doc::section

namespace quirewell::doc {
// In this table and those below, names stand in enumerator order, so a new enumerator needs its
// name at the same index and a larger array size.
template <>
struct Keywords<section::SectionStart> {
    static constexpr std::array<std::string_view, 5> names{"nextPage", "continuous", "evenPage", "oddPage",
                                                           "nextColumn"};
};
template <>
struct Keywords<section::PageVAlign> {
    static constexpr std::array<std::string_view, 4> names{"top", "center", "justify", "bottom"};
};
template <>
struct Keywords<section::NotePos> {
    static constexpr std::array<std::string_view, 4> names{"pageBottom", "beneathText", "sectEnd", "docEnd"};
};
template <>
struct Keywords<section::NoteRestart> {
    static constexpr std::array<std::string_view, 3> names{"continuous", "eachSect", "eachPage"};
};
template <>
struct Keywords<section::LineNumberRestart> {
    static constexpr std::array<std::string_view, 3> names{"page", "section", "continuous"};
};
template <>
struct Keywords<section::DocGridType> {
    // The first name has no underscore; the enumerator carries one because `default` is reserved
    // in C++.
    static constexpr std::array<std::string_view, 4> names{"default", "lines", "linesAndChars", "snapToChars"};
};
}  // namespace quirewell::doc
