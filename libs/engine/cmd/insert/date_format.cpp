/*
 * Fills a date picture with English names and numbers. The current moment goes from format_date to
 * format_date_at, which splits it into local calendar parts and passes them to format_date_parts,
 * where the text is built. The day count that days_from_civil works out travels beside the date
 * and serves only to find the weekday, so a caller that passes the two separately must keep them
 * in step.
 */
#include "engine/cmd/insert/date_format.hpp"
#include "engine/cmd/insert/date_format_internal.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/ascii.hpp"

namespace quirewell::engine::cmd::insert {
namespace {

constexpr std::array<std::string_view, 12> kMonths{"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
// Starts at Monday, which the offset of 3 in the weekday sum of format_date_parts relies on.
constexpr std::array<std::string_view, 7> kWeekdays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                    "Friday", "Saturday", "Sunday"};

// The width is a minimum: 7 at width 2 gives "07", while 12345 at width 4 keeps its five digits.
std::string padded(int64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
    return buf;
}

// The length is checked first, so the comparison never reads past the end of the picture.
bool am_pm_at(std::string_view s, std::size_t i) {
    if (i + 5 > s.size()) return false;
    constexpr std::string_view kWord = "am/pm";
    for (std::size_t k = 0; k < 5; ++k)
        if (base::ascii_lower(s[i + k]) != kWord[k]) return false;
    return true;
}

}  // namespace

// Years are counted from March, which puts the leap day at the end of the year. For 2026-01-01 the
// year becomes 2025, so era is 5, yoe 25, doy 306 and doe 9437; 5 * 146097 + 9437 - 719468 gives
// 20454.
int64_t detail::days_from_civil(int64_t year, int32_t month, int32_t day) {
    year -= month <= 2;
    // Rounds down for negative years as well: -1 gives era -1 and yoe 399, where plain division
    // would give era 0 and a negative yoe.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Of the parts only the month is range-checked, because it picks an entry of kMonths; the others
// are printed as they come.
std::string format_date_parts(std::string_view picture, int64_t year, int32_t month, int32_t day, int32_t hour,
                              int32_t minute, int32_t second, int64_t days) {
    std::string out;
    const std::string_view ampm = hour < 12 ? "AM" : "PM";
    const int32_t h12 = hour % 12 == 0 ? 12 : hour % 12;
    // The remainder is negative for days before 1970, so 7 is added before the outer remainder:
    // day -1 gives -1 + 7 + 3 = 9, then 2, a Wednesday.
    const std::size_t weekday = static_cast<std::size_t>(((days % 7) + 7 + 3) % 7);  // day 0 was a Thursday
    const std::string_view month_name = kMonths[month >= 1 && month <= 12 ? month - 1 : 0];
    for (std::size_t i = 0; i < picture.size();) {
        // Tested before the runs, which would otherwise read the "m" letters of "am/pm" as
        // minutes.
        if (am_pm_at(picture, i)) {
            out += ampm;
            i += 5;
            continue;
        }
        const char c = picture[i];
        std::size_t n = 1;
        while (i + n < picture.size() && picture[i + n] == c) ++n;
        i += n;
        switch (c) {
        case 'A':
        case 'a':
            out += ampm;
            break;
        case 'H':
            out += padded(hour, n >= 2 ? 2 : 1);
            break;
        case 'h':  // the 12-hour clock's hour has no leading zero, however many letters ask for it
            out += padded(h12, 1);
            break;
        case 'm':
            out += padded(minute, n >= 2 ? 2 : 1);
            break;
        case 's':
            out += padded(second, n >= 2 ? 2 : 1);
            break;
        case 'M':
            if (n <= 2)
                out += padded(month, static_cast<int>(n));
            else
                out += n == 3 ? month_name.substr(0, 3) : month_name;
            break;
        case 'd':
            if (n <= 2)
                out += padded(day, static_cast<int>(n));
            else
                out += n == 3 ? kWeekdays[weekday].substr(0, 3) : kWeekdays[weekday];
            break;
        case 'y':
            // The second remainder keeps the two digits positive for years below zero: -1 gives
            // 99.
            out += n <= 3 ? padded(((year % 100) + 100) % 100, 2) : padded(year, 4);
            break;
        default:
            out.append(n, c);
            break;
        }
    }
    return out;
}

std::string format_date_at(std::string_view picture, int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The conversion fails when the year does not fit the tm fields; a fixed date then stands in,
    // so the caller still gets text.
    if (!localtime_r(&t, &tm))
        return format_date_parts(picture, 2026, 1, 1, 0, 0, 0, detail::days_from_civil(2026, 1, 1));
    // tm counts years from 1900 and months from 0. Its seconds can reach 60 in a leap second,
    // which is shown as 59.
    const int64_t year = int64_t{tm.tm_year} + 1900;
    const int32_t month = tm.tm_mon + 1;
    // Counted back before 1970 too: taken as 0 there, a date of 1969 would be named a Thursday.
    return format_date_parts(picture, year, month, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59),
                             detail::days_from_civil(year, month, tm.tm_mday));
}

std::string format_date(std::string_view picture) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return format_date_at(picture, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace quirewell::engine::cmd::insert
