/*
 * Reads a year-month-day text into checked numbers and formats such numbers by a pattern, leaving
 * the formatting itself to the insert module.
 */
#include "engine/cmd/controls/dates.hpp"

#include "base/white_space.hpp"
#include "engine/cmd/insert/date_format.hpp"
#include "engine/cmd/insert/date_format_internal.hpp"

namespace quirewell::engine::cmd::controls {

namespace {

// A decimal number with an optional "+" (and "-" when signed); none for anything else.
std::optional<int32_t> number(std::string_view s, bool is_signed) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || (is_signed && s[0] == '-'))) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // There is no overflow check, so callers must pass short pieces; parse_date passes at most
    // four characters.
    int32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

}  // namespace

std::optional<ParsedDate> parse_date(std::string_view text) {
    const std::string_view s = base::trim_white_space(text);
    // The length test comes first and makes the fixed indexes valid. Text after the tenth
    // character is ignored, so "2024-02-29T10:00:00Z" gives 29 February 2024.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    const auto year = number(s.substr(0, 4), true);
    const auto month = number(s.substr(5, 2), false);
    const auto day = number(s.substr(8, 2), false);
    // The month range must be settled before kDays is indexed below.
    if (!year || !month || !day || *year < 1 || *year > 9999 || *month < 1 || *month > 12) return std::nullopt;
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year, 1900 is not.
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    const int32_t days = *month == 2 && leap ? 29 : kDays[*month - 1];
    if (*day < 1 || *day > days) return std::nullopt;
    return ParsedDate{*year, *month, *day};
}

std::string format_date_value(std::string_view pattern, int32_t year, int32_t month, int32_t day) {
    // The time of day is passed as zeros.
    return insert::format_date_parts(pattern, year, month, day, 0, 0, 0,
                                     insert::detail::days_from_civil(year, month, day));
}

}  // namespace quirewell::engine::cmd::controls
