#pragma once
// The stored date of a date control: "YYYY-MM-DD", read back from the control's full date
// ("2024-03-05T00:00:00Z") as well.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::engine::cmd::controls {

struct ParsedDate {
    int32_t year = 0, month = 0, day = 0;
    friend bool operator==(const ParsedDate&, const ParsedDate&) = default;
};

// Year 1 to 9999, month 1 to 12 and a day of that month; anything after the tenth byte ignored.
std::optional<ParsedDate> parse_date(std::string_view text);
// The date shown through a display pattern ("M/d/yyyy" gives 3/5/2024), at the time 00:00:00.
std::string format_date_value(std::string_view pattern, int32_t year, int32_t month, int32_t day);

}  // namespace quirewell::engine::cmd::controls
