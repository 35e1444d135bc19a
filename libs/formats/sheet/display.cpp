// Numbers, date serials and ISO dates as the fixed display texts of a recipient list.
#include <fmt/format.h>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"
#include "formats/sheet/readers.hpp"

namespace quirewell::formats::sheet {

namespace {

// Classifies number formats as dates or times, then turns serials, ISO texts and doubles into
// display strings. A format id or code first becomes a DateKind, and serial_date uses that kind to
// choose the date, the clock or both. Both date paths end in this helper, so a serial and an ISO
// text for the same day read alike. The two parsers take the whole text or give no value, and
// number relies on parse_double to read back its own rounded digits. No state is kept between
// calls.
std::string sheet_date_text(std::int64_t y, unsigned m, unsigned d) {
    return fmt::format("{:04}-{:02}-{:02}", y, m, d);
}

}  // namespace

// Ids in the gaps between these ranges, such as 23 or 48, give no value.
std::optional<DateKind> builtin_kind(std::uint32_t id) {
    if (id >= 14 && id <= 17) return DateKind::Date;
    if (id >= 18 && id <= 21) return DateKind::Time;
    if (id == 22) return DateKind::DateTime;
    if (id >= 27 && id <= 36) return DateKind::Date;
    if (id >= 45 && id <= 47) return DateKind::Time;
    if (id >= 50 && id <= 58) return DateKind::Date;
    return std::nullopt;
}

// An entry in `own` wins over the built-in meaning of the same id; the built-in ranges count only
// when `own` has no such id.
std::optional<DateKind> date_kind_of_format(std::uint32_t id, const FormatKinds& own) {
    const auto it = own.find(id);
    return it != own.end() ? it->second : builtin_kind(id);
}

// Copies the letters of the first section that can carry meaning, in lower case, and judges the
// kind by which of them occur. Quoted text, escaped characters and bracketed parts are left out,
// so the d in "[Red]0.00" does not make it a date. For example, `d "of" mmm` leaves `d  mmm`,
// which is a Date.
std::optional<DateKind> custom_date(std::string_view code) {
    std::string copy;
    std::size_t i = 0;
    // The byte length of the character at `at`.
    auto char_len = [&](std::size_t at) {
        std::size_t n = 1;
        while (at + n < code.size() && (static_cast<unsigned char>(code[at + n]) & 0xC0) == 0x80) ++n;
        return n;
    };
    while (i < code.size()) {
        const char c = code[i];
        // An unclosed quote or bracket swallows the rest of the code, which also ends the loop.
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close + 1;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The mark and the whole character after it are passed over. Stepping by character
            // rather than by byte keeps the tail of a multi-byte character out of `copy`.
            ++i;
            if (i < code.size()) i += char_len(i);
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            i = close == std::string_view::npos ? code.size() : close + 1;
        } else if (c == ';') {
            break;
        } else {
            copy.push_back(base::ascii_lower(c));
            ++i;
        }
    }
    const auto has = [&](char ch) { return copy.find(ch) != std::string::npos; };
    const bool date = has('d') || has('y');
    const bool time = has('h') || has('s');
    if (time) return date ? DateKind::DateTime : DateKind::Time;
    if (date) return DateKind::Date;
    // An m alone may mean a month, but beside a digit placeholder it is taken as plain text: "mmm"
    // is a Date, "0 m" is not.
    if (has('m') && !has('0') && !has('#')) return DateKind::Date;
    return std::nullopt;
}

// The whole part of x counts days and the fraction is the time of day, rounded to whole seconds.
std::optional<std::string> serial_date(bool date1904, DateKind kind, double x) {
    // In the 1900 system the last accepted day, 2958465, is 9999-12-31. Testing for finite values
    // first also keeps the casts below defined.
    if (!std::isfinite(x) || x < 0 || x >= 2'958'466) return std::nullopt;
    auto days = static_cast<std::int64_t>(std::floor(x));
    auto seconds = static_cast<std::int64_t>(std::round((x - static_cast<double>(days)) * 86'400));
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes day 2 at 00:00.
    // The carry has to come before the epoch is chosen, as that choice depends on `days`.
    if (seconds >= 86'400) {
        ++days;
        seconds -= 86'400;
    }
    // Days from 1970-01-01 of the epochs: 1904-01-01, 1899-12-31 and 1899-12-30.
    std::int64_t from_1970 = 0;
    // The 1900 system counts a 29 February 1900 that never existed, as serial 60, so the epoch
    // shifts by one day there. Serials 59 and 60 both give 1900-02-28, and 61 gives 1900-03-01.
    if (date1904)
        from_1970 = -24'107 + days;
    else if (days < 60)
        from_1970 = -25'568 + days;
    else
        from_1970 = -25'569 + days;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    model::civil_from_days(from_1970, y, m, d);
    const std::string date = sheet_date_text(y, m, d);
    std::string time = fmt::format("{:02}:{:02}", seconds / 3600, seconds / 60 % 60);
    // Seconds appear only when they are not zero: 0.5 gives "12:00", while 43201 seconds give
    // "12:00:01".
    if (seconds % 60 != 0) time += fmt::format(":{:02}", seconds % 60);
    switch (kind) {
    case DateKind::Date:
        return date;
    case DateKind::Time:
        return time;
    case DateKind::DateTime:
        return date + " " + time;
    }
    return std::nullopt;
}

// Accepts one leading plus and then digits only; an empty text, a lone plus or white space gives
// no value. A number too large becomes UINT64_MAX instead of failing, so callers that care must
// test for it.
std::optional<std::uint64_t> parse_unsigned(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (!base::is_ascii_digit(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The test is made before multiplying, so the product cannot wrap. Once at the maximum, v
        // stays there while the remaining characters are still checked.
        v = v > (UINT64_MAX - digit) / 10 ? UINT64_MAX : v * 10 + digit;
    }
    return v;
}

// The text is checked by hand before conversion, so the accepted forms do not depend on the
// library: "5." and ".5" pass, while "." and "1e" do not.
std::optional<double> parse_double(std::string_view s) {
    std::string_view t = s;
    bool negative = false;
    if (t.starts_with('+') || t.starts_with('-')) {
        // The sign is taken off here because from_chars refuses a leading plus; it is put back on
        // the result.
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t.starts_with('+') || t.starts_with('-')) return std::nullopt;
    if (base::ascii_iequal(t, "inf") || base::ascii_iequal(t, "infinity")) return negative ? -HUGE_VAL : HUGE_VAL;
    if (base::ascii_iequal(t, "nan")) return std::nan("");
    // Digits, an optional point and an optional exponent; nothing else.
    bool digits = false;
    std::size_t i = 0;
    while (i < t.size() && base::is_ascii_digit(t[i])) ++i, digits = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && base::is_ascii_digit(t[i])) ++i, digits = true;
    }
    if (!digits) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const std::size_t start = i;
        while (i < t.size() && base::is_ascii_digit(t[i])) ++i;
        if (i == start) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    double v = 0;
    std::string_view num = t;
    std::string buffer;
    // `buffer` is declared outside this block because `num` goes on pointing into it.
    if (num.starts_with('.')) {  // from_chars wants a digit first on some libraries
        buffer = "0" + std::string(num);
        num = buffer;
    }
    const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the range of doubles: as strtod reads it (infinity or zero).
        v = std::strtod(std::string(num).c_str(), nullptr);
    } else if (r.ec != std::errc() || r.ptr != num.data() + num.size()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

// Gives no value when the date part is unreadable, while a missing time just leaves the date
// alone.
std::optional<std::string> iso_datetime(std::string_view text) {
    const std::size_t t_at = text.find('T');
    const std::string_view date = text.substr(0, t_at);
    const std::string_view time = t_at == std::string_view::npos ? std::string_view() : text.substr(t_at + 1);
    const std::size_t dash1 = date.find('-');
    if (dash1 == std::string_view::npos) return std::nullopt;
    const std::size_t dash2 = date.find('-', dash1 + 1);
    if (dash2 == std::string_view::npos) return std::nullopt;
    std::string_view year_text = date.substr(0, dash1);
    bool negative = false;
    if (year_text.starts_with('-')) {
        negative = true;
        year_text.remove_prefix(1);
    }
    const auto year = parse_unsigned(year_text);
    const auto month = parse_unsigned(date.substr(dash1 + 1, dash2 - dash1 - 1));
    // The day needs two characters after the second dash; whatever follows them in the date part
    // is ignored.
    if (date.size() < dash2 + 3) return std::nullopt;
    const auto day = parse_unsigned(date.substr(dash2 + 1, 2));
    // parse_unsigned caps huge years at UINT64_MAX, so this bound also refuses those and keeps the
    // signed cast exact.
    if (!year || *year > INT64_MAX || !month || !day) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    const auto y = static_cast<std::int64_t>(*year) * (negative ? -1 : 1);
    std::string out = sheet_date_text(y, static_cast<unsigned>(*month), static_cast<unsigned>(*day));

    // Fractions and zone marks are cut off without shifting the clock: "10:30:15.5+02:00" is shown
    // as 10:30:15.
    const std::size_t cut = time.find_first_of("Z+-.");
    const std::string_view clock = time.substr(0, cut);
    std::vector<std::uint64_t> nums;
    std::size_t start = 0;
    while (start <= clock.size() && nums.size() < 3) {
        const std::size_t colon = clock.find(':', start);
        const std::string_view piece =
            clock.substr(start, colon == std::string_view::npos ? clock.npos : colon - start);
        if (auto n = parse_unsigned(piece)) nums.push_back(*n);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    // Midnight is left out, so "2024-03-05T00:00:00" gives just "2024-03-05", and zero seconds are
    // dropped, so "T09:05:00" adds " 09:05".
    if (nums.size() == 2) {
        if (nums[0] != 0 || nums[1] != 0) out += fmt::format(" {:02}:{:02}", nums[0], nums[1]);
    } else if (nums.size() >= 3) {
        if (nums[2] != 0)
            out += fmt::format(" {:02}:{:02}:{:02}", nums[0], nums[1], nums[2]);
        else if (nums[0] != 0 || nums[1] != 0)
            out += fmt::format(" {:02}:{:02}", nums[0], nums[1]);
    }
    return out;
}

std::string number(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    // Whole numbers below 1e15 fit an int64 exactly and print without a point; negative zero comes
    // out as "0".
    if (x == std::floor(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<std::int64_t>(x));
    double y = x;
    char buf[64];
    // Rounds to 15 significant digits and reads them back, which removes binary noise: 0.1 + 0.2
    // becomes 0.3 rather than 0.30000000000000004.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    if (auto back = parse_double(buf)) y = *back;
    const double a = std::fabs(y);
    // The size is judged after rounding, since 999999999999999.875 has by now become 1e15 and
    // prints as "1E15".
    if (a >= 1e15 || a < 1e-9) {
        const auto r = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::scientific);
        const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
        const std::size_t e = s.find('e');
        std::string_view exp = s.substr(e + 1);
        bool minus = false;
        // The exponent loses its plus sign: "1e+20" becomes "1E20", and "1.5e-10" becomes
        // "1.5E-10".
        if (exp.starts_with('+') || exp.starts_with('-')) {
            minus = exp.front() == '-';
            exp.remove_prefix(1);
        }
        while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
        return std::string(s.substr(0, e)) + "E" + (minus ? "-" : "") + std::string(exp);
    }
    // Between 1e-9 and 1e15 the shortest fixed form is far shorter than `buf`.
    const auto r = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace quirewell::formats::sheet
