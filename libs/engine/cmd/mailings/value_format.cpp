#include "engine/cmd/mailings/value_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/num_format.hpp"
#include "engine/cmd/insert/date_format.hpp"
#include "engine/cmd/insert/date_format_internal.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/text/unicode.hpp"
#include "layout/fields.hpp"

namespace quirewell::engine::cmd::mailings {

namespace {

std::optional<int> digits(std::string_view s) {
    if (s.empty() || s.size() > 4) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

struct DateTime {
    int64_t year;
    int32_t month, day, hour = 0, minute = 0, second = 0;
};

std::vector<std::string_view> split_any(std::string_view s, std::string_view seps) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || seps.find(s[i]) != std::string_view::npos) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

bool valid_day(int64_t y, int32_t m, int32_t d) {
    if (m < 1 || m > 12 || d < 1) return false;
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A date as lists and spreadsheets write it: 2024-03-05, 3/5/2024 (month first), 05.03.2024
// (day first), each with an optional time of day 14:30[:15] after a space or a T.
std::optional<DateTime> read_date(std::string_view v) {
    v = base::trim_white_space(v);
    std::string_view date = v, time;
    if (const std::size_t cut = v.find_first_of(" T"); cut != std::string_view::npos) {
        date = v.substr(0, cut);
        time = base::trim_white_space(v.substr(cut + 1));
    }
    DateTime out{};
    const auto parts = split_any(date, "-/.");
    if (parts.size() != 3) return std::nullopt;
    auto a = digits(parts[0]), b = digits(parts[1]), c = digits(parts[2]);
    if (!a || !b || !c) return std::nullopt;
    if (date.find('-') != std::string_view::npos && parts[0].size() == 4)
        out = {*a, *b, *c};
    else if (date.find('/') != std::string_view::npos && parts[2].size() == 4)
        out = {*c, *a, *b};
    else if (date.find('.') != std::string_view::npos && parts[2].size() == 4)
        out = {*c, *b, *a};
    else
        return std::nullopt;
    if (!valid_day(out.year, out.month, out.day)) return std::nullopt;
    if (!time.empty()) {
        if (time.ends_with('Z')) time.remove_suffix(1);
        const auto t = split_any(time, ":");
        if (t.size() < 2 || t.size() > 3) return std::nullopt;
        auto h = digits(t[0]), m = digits(t[1]);
        std::optional<int> s = 0;
        if (t.size() == 3) s = digits(t[2].substr(0, t[2].find('.')));
        if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
        out.hour = *h;
        out.minute = *m;
        out.second = *s;
    }
    return out;
}

// A number as lists write it: optional sign, digits with or without grouping commas, a decimal
// point; a leading currency sign or a trailing percent sign are not part of it.
std::optional<double> read_number(std::string_view v) {
    v = base::trim_white_space(v);
    std::string plain;
    for (char c : v)
        if (c != ',') plain += c;
    if (plain.empty() || plain.size() > 64) return std::nullopt;
    double out = 0;
    const char* first = plain.data();
    if (*first == '+') ++first;
    auto [p, ec] = std::from_chars(first, plain.data() + plain.size(), out, std::chars_format::fixed);
    if (ec != std::errc() || p != plain.data() + plain.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

// The magnitude rounded to `decimals` places, halves away from nought as written in decimal
// (1.005 to two places is 1.01, though the binary number is a little less).
std::string rounded(double magnitude, std::size_t decimals) {
    double scale = 1;
    for (std::size_t i = 0; i < decimals; ++i) scale *= 10;
    const double x = magnitude * scale;
    if (x >= 9e15) {
        char buf[400];
        const int n = std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(decimals), magnitude);
        return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    double whole = std::floor(x);
    if (x - whole >= 0.5 - 1e-9 * std::max(1.0, x)) whole += 1;
    std::string d = std::to_string(static_cast<std::uint64_t>(whole));
    if (decimals == 0) return d;
    if (d.size() <= decimals) d.insert(0, decimals + 1 - d.size(), '0');
    d.insert(d.size() - decimals, ".");
    return d;
}

bool is_placeholder(char c) { return c == '0' || c == '#' || c == 'x'; }

// The sections of a number picture split at `;` outside quoted text.
std::vector<std::string> sections_of(std::string_view picture) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char c : picture) {
        if (c == '\'') quoted = !quoted;
        if (c == ';' && !quoted) {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

std::string format_section(std::string_view pic, double magnitude, bool negative, bool zero) {
    // Where the decimal point stands, and the placeholders after it.
    std::size_t point = std::string_view::npos;
    std::size_t decimals = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < pic.size(); ++i) {
        if (pic[i] == '\'') quoted = !quoted;
        if (quoted) continue;
        if (pic[i] == '.' && point == std::string_view::npos)
            point = i;
        else if (point != std::string_view::npos && is_placeholder(pic[i]))
            ++decimals;
    }
    const std::string_view left = pic.substr(0, point == std::string_view::npos ? pic.size() : point);
    const std::string_view right = point == std::string_view::npos ? std::string_view() : pic.substr(point + 1);
    // The rounded magnitude as integer digits and `decimals` fraction digits.
    const std::string fixed = rounded(magnitude, std::min<std::size_t>(decimals, 15));
    const std::size_t dot = fixed.find('.');
    std::string int_digits = fixed.substr(0, dot);
    const std::string frac_digits = dot == std::string::npos ? std::string() : fixed.substr(dot + 1);
    if (int_digits == "0") int_digits.clear();
    auto sign_char = [&](char c) -> std::string {
        if (c == '-') return negative ? "-" : " ";
        return negative ? "-" : zero ? " " : "+";
    };
    bool grouping = false;
    std::size_t placeholders = 0, leftmost = std::string_view::npos;
    quoted = false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] == '\'') quoted = !quoted;
        if (quoted) continue;
        if (left[i] == ',') grouping = true;
        if (is_placeholder(left[i])) {
            ++placeholders;
            if (leftmost == std::string_view::npos) leftmost = i;
        }
    }
    // The integer side, written from its right end.
    std::string rev;
    std::size_t place = 0;  // digit positions written so far
    auto put_digit = [&](char d) {
        if (grouping && place > 0 && place % 3 == 0) rev += ',';
        rev += d;
        ++place;
    };
    std::size_t next = 0;  // the next integer digit from the right
    quoted = false;
    for (std::size_t k = left.size(); k-- > 0;) {
        const char c = left[k];
        if (c == '\'') {
            // Literal text: take everything back to the opening quote.
            const std::size_t open = left.rfind('\'', k == 0 ? 0 : k - 1);
            if (open == std::string_view::npos || open == k) continue;
            for (std::size_t j = k; j-- > open + 1;) rev += left[j];
            k = open;
            continue;
        }
        if (is_placeholder(c)) {
            const bool have = next < int_digits.size();
            if (have)
                put_digit(int_digits[int_digits.size() - 1 - next++]);
            else if (c == '0')
                put_digit('0');
            else if (c == '#')
                rev += ' ';
            if (k == leftmost && c != 'x')
                while (next < int_digits.size()) put_digit(int_digits[int_digits.size() - 1 - next++]);
            continue;
        }
        if (c == ',') continue;
        if (c == '-' || c == '+') {
            const std::string s = sign_char(c);
            rev.append(s.rbegin(), s.rend());
            continue;
        }
        rev += c;
    }
    std::string out(rev.rbegin(), rev.rend());
    if (point == std::string_view::npos) return out;
    // The fraction side, left to right; `#` places drop trailing zeros.
    std::size_t last_shown = frac_digits.find_last_not_of('0');
    std::string frac;
    std::size_t at = 0;
    for (std::size_t k = 0; k < right.size(); ++k) {
        const char c = right[k];
        if (c == '\'') {
            const std::size_t close = right.find('\'', k + 1);
            const std::size_t stop = close == std::string_view::npos ? right.size() : close;
            frac.append(right.substr(k + 1, stop - k - 1));
            k = stop;
            continue;
        }
        if (is_placeholder(c)) {
            const char d = at < frac_digits.size() ? frac_digits[at] : '0';
            if (c != '#' || (last_shown != std::string::npos && at <= last_shown)) frac += d;
            ++at;
            continue;
        }
        if (c == '-' || c == '+') {
            frac += sign_char(c);
            continue;
        }
        frac += c;
    }
    return out + "." + frac;
}

std::string first_cap(std::string_view v) {
    if (v.empty()) return std::string();
    const auto d = base::utf8::decode(v, 0);
    return unicode::to_upper(v.substr(0, d.len)) + std::string(v.substr(d.len));
}

std::string caps(std::string_view v) {
    std::string out;
    bool start = true;
    std::size_t i = 0;
    while (i < v.size()) {
        const auto d = base::utf8::decode(v, i);
        const std::string_view ch = v.substr(i, d.len);
        out += start ? unicode::to_upper(ch) : std::string(ch);
        start = base::is_white_space(d.cp);
        i += d.len;
    }
    return out;
}

// The number picture's text of a number: `0` a digit, `#` a digit or a space, `x` a digit that
// drops those to its left, `.` the decimal point, `,` grouping of the integer digits in threes,
// `-` and `+` the sign, `'…'` literal text, any other character itself; up to three sections
// separated by `;` for positive, negative and zero values.
std::string format_number_picture(std::string_view picture, double value) {
    const std::vector<std::string> sections = sections_of(picture);
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    bool has_sign = false;
    for (char c : sections[0]) has_sign = has_sign || c == '-' || c == '+';
    if (sections.size() >= 3 && magnitude == 0) return format_section(sections[2], 0, false, true);
    if (negative && sections.size() >= 2) return format_section(sections[1], magnitude, false, false);
    std::string out = format_section(sections[0], magnitude, negative, magnitude == 0);
    // Without a sign place the minus goes in front, unless the rounded value is nought.
    if (negative && !has_sign && out.find_first_of("123456789") != std::string::npos) out.insert(0, "-");
    return out;
}

}  // namespace

std::string formatted_value(std::string_view instruction, std::string value) {
    const references::FieldCode code = references::FieldCode::parse(instruction);
    std::string before, after;
    std::vector<std::string> cases;
    bool pictured = false;
    for (const auto& [letter, arg] : code.switches) {
        if (!arg) continue;
        if (letter == U'@' && !pictured) {
            if (auto d = read_date(value)) {
                value = insert::format_date_parts(*arg, d->year, d->month, d->day, d->hour, d->minute, d->second,
                                                  insert::detail::days_from_civil(d->year, d->month, d->day));
                pictured = true;
            }
        } else if (letter == U'#' && !pictured) {
            if (auto n = read_number(value)) {
                value = format_number_picture(*arg, *n);
                pictured = true;
            }
        } else if (letter == U'*') {
            cases.push_back(*arg);
        } else if (letter == U'b') {
            before = *arg;
        } else if (letter == U'f') {
            after = *arg;
        }
    }
    for (const std::string& c : cases) {
        const std::string lower = base::ascii_lower(c);
        if (lower == "upper")
            value = unicode::to_upper(value);
        else if (lower == "lower")
            value = unicode::to_lower(value);
        else if (lower == "firstcap")
            value = first_cap(value);
        else if (lower == "caps")
            value = caps(value);
        else if (auto f = layout::format_switch("\\* " + c)) {
            // A number written as words or letters, for a whole number that is not negative.
            const std::string_view t = base::trim_white_space(value);
            std::uint32_t n = 0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
            if (!t.empty() && ec == std::errc() && p == t.data() + t.size()) {
                value = f->format(n);
                // Number words in running text are written in small letters.
                if (f->value == doc::NumFormat::cardinalText || f->value == doc::NumFormat::ordinalText)
                    value = unicode::to_lower(value);
            }
        }
    }
    if (value.empty()) return value;
    return before + value + after;
}

}  // namespace quirewell::engine::cmd::mailings
