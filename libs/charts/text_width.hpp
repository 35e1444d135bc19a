#pragma once
// How wide text is where charts and SmartArt lay out labels: estimated, never measured, so a
// chart lays out the same on every machine and reading a document needs no font: 0.55 em a
// character (Unicode scalar value), and one em for an East Asian wide character. Bold text is
// estimated as wide as regular text.
//
//   float w = text_width("Sales 2024", 10, false);           // points
//   std::size_t n = fitting_prefix("Sales 2024", 30, 10, false);  // bytes of the longest prefix that fits
//
// Any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace quirewell::charts {

// The width in points of a line of text at a font size (points).
float text_width(std::string_view text, float size, bool bold = false);

// The byte length of the longest prefix of the text, cut between characters, whose width is at
// most `width`; 0 when not even the first character fits.
std::size_t fitting_prefix(std::string_view text, float width, float size, bool bold = false);

// The text a chart label draws: the text as read, with each control character (C0, DEL, C1)
// drawn as a space, which the page would otherwise draw as a missing-glyph box.
std::string spaced_controls(std::string_view text);

}  // namespace quirewell::charts
