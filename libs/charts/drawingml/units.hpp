#pragma once
// Parsers of attribute values of Office Open XML packages: lengths with an optional unit,
// integers and on/off switches; and the point-to-EMU formatter. Pure functions over text. They
// are the DOCX reader's units (docx::units names them), held here because the chart and drawing
// readers of this library read the same values and may not use the DOCX library above them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "charts/xml.hpp"

namespace quirewell::charts::units {

// Common divisors: a bare number in these units divided by the divisor gives points.
inline constexpr float twentieths = 20;
inline constexpr float half_points = 2;
inline constexpr float eighths = 8;
inline constexpr float points = 1;
inline constexpr float line_units = 240;
inline constexpr float fiftieths = 50;
inline constexpr float emus = 12700;

// A length in points: a number with an optional unit ("pt", "in", "cm", "mm", "pc", "pi", "px",
// "emu"); a bare number is divided by `divisor`. Clamped to ±14,400 pt; nothing when the text
// does not read (empty, over 40 bytes, unknown unit, not finite).
std::optional<float> measure(std::string_view text, float divisor);
// `measure` of an attribute in twentieths of a point.
std::optional<float> tw(const El& element, std::string_view attribute);
std::optional<float> tw(const Elem& element, std::string_view attribute);
// An integer; a decimal fraction or exponent form is rounded half away from zero and
// saturated to the 64-bit range.
std::optional<std::int64_t> int_(std::string_view text);
// The element's "w:val" as an on/off switch (absent: on).
bool on_off(const El& element);
bool on_off(const Elem& element);
// `on_off` of the first child of that name; nothing without one.
std::optional<bool> flag(const El& element, std::string_view child);
std::optional<bool> flag(const Elem& element, std::string_view child);
// The decimal EMU count of a length in points (clamped to ±14,400 pt, NaN as 0).
std::string emu(float points);

}  // namespace quirewell::charts::units
