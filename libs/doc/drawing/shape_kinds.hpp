/*
 * Gives the choices for drawn shapes and floating placement, and pairs each enumeration with a
 * table of its keyword texts. Each table lists its names in the order of the enumerators, which
 * count from zero, so an enumerator's value is also the index of its name. Reordering one side
 * alone would silently pair values with the wrong words. A name too many does not compile, but a
 * missing one does and leaves an empty string at the end of the array.
 */
#pragma once
// The small enumerations of drawn shapes and floating placement: shape outlines, wrapping,
// reference areas and alignments.
#include <array>
#include <cstdint>
#include <string_view>

#include "doc/keywords.hpp"

namespace quirewell::doc::para {

// The underscore in `inline_` is there because `inline` is a reserved word in C++; its keyword
// text is plain "inline".
enum class Wrap : std::uint8_t { inline_, square, tight, through, topAndBottom, behindText, inFrontOfText };

enum class WrapText : std::uint8_t { bothSides, left, right, largest };

enum class Anchor : std::uint8_t {
    column,
    margin,
    page,
    paragraph,
    leftMargin,
    rightMargin,
    topMargin,
    bottomMargin,
    insideMargin,
    outsideMargin,
    character,
    line
};

enum class FloatAlign : std::uint8_t { start, center, end, inside, outside };

// `shape_outline` in wrap.cpp switches over these values to choose a text-wrapping outline, so a
// new kind needs a case there as well as a name in the table below.
enum class ShapeKind : std::uint8_t {
    rectangle,
    roundedRectangle,
    ellipse,
    triangle,
    rightTriangle,
    diamond,
    line,
    arrow,
    star,
    heart,
    textBox,
    freeform,
    straightConnector,
    elbowConnector,
    curvedConnector
};

}  // namespace quirewell::doc::para

namespace quirewell::doc {
template <>
struct Keywords<para::Wrap> {
    static constexpr std::array<std::string_view, 7> names{"inline",       "square",     "tight",        "through",
                                                           "topAndBottom", "behindText", "inFrontOfText"};
};
template <>
struct Keywords<para::WrapText> {
    static constexpr std::array<std::string_view, 4> names{"bothSides", "left", "right", "largest"};
};
template <>
struct Keywords<para::Anchor> {
    static constexpr std::array<std::string_view, 12> names{
        "column",    "margin",       "page",         "paragraph",     "leftMargin", "rightMargin",
        "topMargin", "bottomMargin", "insideMargin", "outsideMargin", "character",  "line"};
};
template <>
struct Keywords<para::FloatAlign> {
    static constexpr std::array<std::string_view, 5> names{"start", "center", "end", "inside", "outside"};
};
template <>
struct Keywords<para::ShapeKind> {
    // The array size has to grow together with `ShapeKind`, and a new name goes at the same
    // position as its enumerator.
    static constexpr std::array<std::string_view, 15> names{"rectangle",
                                                            "roundedRectangle",
                                                            "ellipse",
                                                            "triangle",
                                                            "rightTriangle",
                                                            "diamond",
                                                            "line",
                                                            "arrow",
                                                            "star",
                                                            "heart",
                                                            "textBox",
                                                            "freeform",
                                                            "straightConnector",
                                                            "elbowConnector",
                                                            "curvedConnector"};
};
}  // namespace quirewell::doc
