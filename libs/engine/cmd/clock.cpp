/*
 * Turns seconds since 1970 into a UTC date and time text; now_iso feeds iso_utc the system clock
 * in whole seconds.
 */
#include "engine/cmd/clock.hpp"
#include "engine/cmd/clock_internal.hpp"

#include <chrono>

#include <fmt/core.h>

namespace quirewell::engine::cmd {

std::string iso_utc(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    int64_t days = seconds / 86400, rem = seconds % 86400;
    // Civil date from a day count (proleptic Gregorian calendar).
    int64_t z = days + 719468;
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // Years run from March here, so January and February belong to the next calendar year. Day 0
    // gives y 1969, doy 306, mp 10 and m 1, hence 1970-01-01.
    if (m <= 2) ++y;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", y, m, d, rem / 3600, rem % 3600 / 60, rem % 60);
}

std::string now_iso() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return iso_utc(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace quirewell::engine::cmd
