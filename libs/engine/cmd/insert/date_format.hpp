#pragma once
// The date picture language of dates in the text (date fields, date pickers): a picture such as
// "dddd, MMMM d, yyyy" filled in from a date and a time of day.
#include <cstdint>
#include <string>
#include <string_view>

namespace quirewell::engine::cmd::insert {

// Read left to right: "am/pm" (either case) gives AM or PM; otherwise each run of one repeated
// character: a/A AM or PM; H the hour 0–23, h the hour 1–12 (HH, hh two digits); m, s the
// minute and second (two or more: two digits); M, MM the month, MMM and MMMM its English name,
// short and full (January for a month outside 1–12); d, dd the day, ddd and dddd the weekday's
// name; y to yyy the year's last two digits, yyyy the year in four digits; anything else copied
// as often as it stands. `days` counts from 1970-01-01, a Thursday.
std::string format_date_parts(std::string_view picture, int64_t year, int32_t month, int32_t day, int32_t hour,
                              int32_t minute, int32_t second, int64_t days);

// The picture filled in from the moment (seconds since 1970) as the local time zone shows it:
// dates in the text are the user's dates. Filled in from UTC, a date field or an inserted date
// would show the wrong day for hours of every day wherever the clock is not UTC (the evening
// of the 5th in New York is the 6th in UTC). Revision and comment stamps stay in UTC (clock.hpp).
// Public for the field update, which fills in the moments a document records (created, saved,
// printed): with only the current moment those fields showed today's date instead.
std::string format_date_at(std::string_view picture, int64_t seconds);
// The same for the current moment.
std::string format_date(std::string_view picture);

}  // namespace quirewell::engine::cmd::insert
