#pragma once
// The calendar step the date pickers, merge fields, the field update and the date picker's
// calendar share: the day count `format_date_parts` takes for a date they hold. Internal to the
// engine and the interface above it.
#include <cstdint>

namespace quirewell::engine::cmd::insert::detail {

// Days from 1970-01-01 in the proleptic Gregorian calendar (negative before).
int64_t days_from_civil(int64_t year, int32_t month, int32_t day);

}  // namespace quirewell::engine::cmd::insert::detail
