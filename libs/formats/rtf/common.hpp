#pragma once
// What the RTF reader and writer share: date values, hyperlink instructions and escaping.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::formats::rtf {

// "YYYY-MM-DDTHH:MM:00Z": a time to the minute in UTC, the year in four digits at least.
std::string utc_minute_text(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                            std::uint32_t minute);
// A packed RTF date (minute, hour, day, month, year - 1900, weekday) as "YYYY-MM-DDTHH:MM:00Z"
// in UTC; none for an invalid value.
std::optional<std::string> dttm_to_iso(std::uint32_t v);
// "YYYY-MM-DD" with an optional "THH:MM" or " HH:MM" (anything after is ignored) packed.
std::optional<std::uint32_t> iso_to_dttm(std::string_view text);
// The link target of a HYPERLINK field instruction; none for other instructions.
std::optional<std::string> hyperlink(std::string_view instruction);
// The text without ASCII white space at either end.
std::string trim(std::string_view s);
// Text as 7-bit RTF: specials escaped, everything from U+0080 as \uN? per UTF-16 unit.
std::string esc(std::string_view text);
// The name of a font, style or author table entry: as esc, and a ";" in it as the escape \'3b, since
// a literal ";" ends the entry.
std::string esc_entry(std::string_view name);

}  // namespace quirewell::formats::rtf
