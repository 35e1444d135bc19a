// Number-format codes of chart labels: sections, number tokens and date tokens, and the text
// they give a value.
#include "charts/chart/format.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace quirewell::charts::chart {

namespace {

constexpr std::size_t kMaxDecimals = 12;
// Serial day 2958466 would be 10000-01-01: past it, and below 0, values are plain numbers.
constexpr double kSerialEnd = 2958466;
constexpr double kDays1904 = 1462;

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The text of a part opened by `open` at i - 1 and closed by `close`: up to, not including, the
// closing mark, or the rest of the code when there is none. i moves past the closing mark.
std::string_view enclosed(std::string_view s, std::size_t& i, char close) {
    std::size_t end = s.find(close, i);
    std::string_view inner = s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    i = end == std::string_view::npos ? s.size() : end + 1;
    return inner;
}

// What a bracketed part shows: the symbol of a currency bracket ("[$€-407]" shows "€"); colours,
// conditions, locales and elapsed-time brackets show nothing.
std::string_view bracket_text(std::string_view inner) {
    if (inner.empty() || inner.front() != '$') return {};
    inner.remove_prefix(1);
    return inner.substr(0, inner.find('-'));
}

bool starts_with_nocase(std::string_view s, std::size_t i, std::string_view what) {
    if (s.size() - i < what.size()) return false;
    for (std::size_t k = 0; k < what.size(); ++k)
        if (base::ascii_lower(s[i + k]) != base::ascii_lower(what[k])) return false;
    return true;
}

// The characters shared by the number and date scanners: quotes, escapes, fill and padding
// marks, brackets. Appends the literal text they give to `lit` and returns true when the
// character at i was one of them (i then moves past what it consumed).
bool common_mark(std::string_view s, std::size_t& i, std::string& lit) {
    char c = s[i];
    switch (c) {
    case '"':
        ++i;
        lit += enclosed(s, i, '"');
        return true;
    case '[':
        ++i;
        lit += bracket_text(enclosed(s, i, ']'));
        return true;
    case '\\':
        ++i;
        if (i < s.size()) {
            std::size_t n = base::utf8::decode(s, i).len;
            lit += s.substr(i, n);
            i += n;
        }
        return true;
    case '*':
    case '_':
        ++i;
        if (i < s.size()) {
            i += base::utf8::decode(s, i).len;
            if (c == '_') lit += ' ';
        }
        return true;
    default:
        return false;
    }
}

// The number in fixed or exponential notation with that many decimals, rounded to nearest on
// the exact value held, ties to even.
std::string to_text(double x, std::chars_format form, int decimals) {
    char buf[400];  // the largest double takes 309 digits, with at most 12 decimals
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, form, decimals);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string fixed_text(double x, int decimals) { return to_text(x, std::chars_format::fixed, decimals); }

std::string exp_text(double x, int decimals) { return to_text(x, std::chars_format::scientific, decimals); }

double frac(double x) { return std::abs(x - std::trunc(x)); }

// Decimals of a label written without placeholders: as many as the step between labels needs,
// six when it needs more than five.
int step_decimals(double step) {
    if (frac(step) <= 1e-9) return 0;
    double scale = 1;
    for (int k = 1; k <= 5; ++k) {
        scale *= 10;
        if (frac(step * scale) <= 1e-9) return k;
    }
    return 6;
}

std::string group_thousands(std::string_view digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string two(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u", v);
    return buf;
}

struct Ymd {
    int y;
    unsigned m, d;
};

// The calendar date of a serial day of the 1900 system, with its phantom 29 February 1900 and
// its day 0 (1900-01-00).
Ymd serial_date(std::int64_t day) {
    if (day <= 0) return {1900, 1, 0};
    if (day == 60) return {1900, 2, 29};
    using namespace std::chrono;
    sys_days t = sys_days{year{1899} / December / 31} + days{day < 60 ? day : day - 1};
    year_month_day ymd{t};
    return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

std::string format_date(std::string_view section, double serial) {
    auto toks = mark_minutes(date_toks(section));
    double day = std::floor(serial);
    double secs = std::round((serial - day) * 86400);
    auto seconds = static_cast<std::uint64_t>(std::clamp(secs, 0.0, 4294967295.0));
    std::uint64_t clock = std::min<std::uint64_t>(seconds, 86399);
    unsigned hour = static_cast<unsigned>(clock / 3600), minute = static_cast<unsigned>(clock / 60 % 60),
             second = static_cast<unsigned>(clock % 60);
    bool twelve = std::any_of(toks.begin(), toks.end(), [](const DTok& t) { return t.kind == DTok::Kind::ampm; });
    auto d = static_cast<std::int64_t>(day);
    Ymd date = serial_date(d);
    std::int64_t wd = (d - 1) % 7;
    if (wd < 0) wd += 7;
    std::string out;
    for (const DTok& t : toks) {
        switch (t.kind) {
        case DTok::Kind::literal:
            out += t.text;
            break;
        case DTok::Kind::ampm:
            out += seconds < 43200 ? (t.long_form ? "AM" : "A") : (t.long_form ? "PM" : "P");
            break;
        case DTok::Kind::part: {
            std::string_view month = kMonths[date.m - 1], weekday = kWeekdays[wd];
            switch (t.letter) {
            case 'y':
                if (t.count <= 2) {
                    out += two(static_cast<unsigned>(date.y % 100));
                } else {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "%04d", date.y);
                    out += buf;
                }
                break;
            case 'm':
                if (t.count == 1)
                    out += std::to_string(date.m);
                else if (t.count == 2)
                    out += two(date.m);
                else if (t.count == 3)
                    out += month.substr(0, 3);
                else if (t.count == 4)
                    out += month;
                else
                    out += month.substr(0, 1);
                break;
            case 'd':
                if (t.count == 1)
                    out += std::to_string(date.d);
                else if (t.count == 2)
                    out += two(date.d);
                else if (t.count == 3)
                    out += weekday.substr(0, 3);
                else
                    out += weekday;
                break;
            case 'h': {
                unsigned h = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
                out += t.count == 1 ? std::to_string(h) : two(h);
                break;
            }
            case 'n':
                out += t.count == 1 ? std::to_string(minute) : two(minute);
                break;
            case 's':
                out += t.count == 1 ? std::to_string(second) : two(second);
                break;
            default:
                break;
            }
            break;
        }
        }
    }
    return out;
}

// Whether the section asks for date or time parts: a y, m, d, h or s outside quotes and brackets.
bool has_date_letters(std::string_view section) {
    bool quoted = false, bracket = false;
    for (char c : section) {
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == '[') {
            bracket = true;
        } else if (c == ']') {
            bracket = false;
        } else if (!bracket) {
            char l = base::ascii_lower(c);
            if (l == 'd' || l == 'h' || l == 'm' || l == 's' || l == 'y') return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> sections(std::string_view code) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '\\' && i + 1 < code.size()) {
            out.back() += c;
            c = code[++i];
        } else if (!quoted && c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

std::size_t decimals(std::string_view section) {
    std::size_t dot = section.find('.');
    if (dot == std::string_view::npos) return 0;
    std::size_t n = 0;
    for (char c : section.substr(dot + 1))
        if (c == '0' || c == '#') ++n;
    return std::min(n, kMaxDecimals);
}

std::string format_value(std::string_view code, double v, double step) {
    auto secs = sections(code);
    if (std::abs(v) < 1e-9 * step) v = 0;
    if (v < 0 && secs.size() >= 2) return format_section(secs[1], -v, step);
    return format_section(secs[0], v, step);
}

std::string category_text(std::string_view code, bool date1904, double v, double step) {
    double serial = date1904 ? v + kDays1904 : v;
    // Not-a-number fails both tests and stays a number too.
    if (!(serial >= 0 && serial < kSerialEnd)) return format_value(code, v, step);
    std::string first = sections(code)[0];
    if (!has_date_letters(first)) return format_value(code, v, step);
    return format_date(first, serial);
}

std::vector<Tok> format_toks(std::string_view s) {
    std::vector<Tok> out;
    auto add_literal = [&](std::string text) {
        if (!text.empty()) out.push_back(Tok::literal(std::move(text)));
    };
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        if (std::string lit; common_mark(s, i, lit)) {
            add_literal(std::move(lit));
        } else if (c == '#' || c == '0' || c == ',' || c == '.') {
            out.push_back(Tok::placeholder(c));
            ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            out.push_back(Tok::exponent(s[i + 1] == '+'));
            i += 2;
        } else {
            std::size_t n = base::utf8::decode(s, i).len;
            add_literal(std::string(s.substr(i, n)));
            i += n;
        }
    }
    return out;
}

std::vector<DTok> date_toks(std::string_view s) {
    std::vector<DTok> out;
    for (std::size_t i = 0; i < s.size();) {
        char l = base::ascii_lower(s[i]);
        if (std::string lit; common_mark(s, i, lit)) {
            if (!lit.empty()) out.push_back(DTok::literal(std::move(lit)));
        } else if (starts_with_nocase(s, i, "AM/PM")) {
            out.push_back(DTok::ampm(true));
            i += 5;
        } else if (starts_with_nocase(s, i, "A/P")) {
            out.push_back(DTok::ampm(false));
            i += 3;
        } else if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's') {
            std::uint32_t n = 0;
            while (i < s.size() && base::ascii_lower(s[i]) == l) ++n, ++i;
            out.push_back(DTok::part(l, n));
        } else {
            std::size_t n = base::utf8::decode(s, i).len;
            out.push_back(DTok::literal(std::string(s.substr(i, n))));
            i += n;
        }
    }
    return out;
}

std::vector<DTok> mark_minutes(std::vector<DTok> toks) {
    std::vector<std::size_t> parts;
    for (std::size_t i = 0; i < toks.size(); ++i)
        if (toks[i].kind == DTok::Kind::part) parts.push_back(i);
    std::vector<std::size_t> minutes;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const DTok& t = toks[parts[k]];
        if (t.letter != 'm' || t.count > 2) continue;
        bool after_hour = k > 0 && toks[parts[k - 1]].letter == 'h';
        bool before_second = k + 1 < parts.size() && toks[parts[k + 1]].letter == 's';
        if (after_hour || before_second) minutes.push_back(parts[k]);
    }
    // Marked only after the scan, so a neighbour is always judged by the letter it was written with.
    for (std::size_t i : minutes) toks[i].letter = 'n';
    return toks;
}

std::string format_section(std::string_view section, double v, double step) {
    auto toks = format_toks(section);
    auto is_mark = [](const Tok& t) { return t.kind != Tok::Kind::literal; };
    auto first = std::find_if(toks.begin(), toks.end(), is_mark);
    if (first == toks.end()) {
        // Nothing but text ("General" among it): the number alone, as precise as the step asks.
        std::string out = fixed_text(v, step_decimals(step));
        if (out.find_first_not_of("-0.") == std::string::npos) {
            std::size_t dash = out.find_first_not_of('-');
            out.erase(0, dash == std::string::npos ? out.size() : dash);
        }
        return out;
    }
    auto last = std::find_if(toks.rbegin(), toks.rend(), is_mark).base();  // one past the last mark
    std::string prefix, suffix;
    for (auto it = toks.begin(); it != first; ++it) prefix += it->text;
    for (auto it = last; it != toks.end(); ++it) suffix += it->text;

    auto exp = std::find_if(first, last, [](const Tok& t) { return t.kind == Tok::Kind::exponent; });
    if (exp != last) {
        std::string mantissa_pattern;
        std::size_t exp_width = 0;
        for (auto it = first; it != last; ++it)
            if (it->kind == Tok::Kind::placeholder) {
                if (it < exp)
                    mantissa_pattern += it->ch;
                else
                    ++exp_width;
            }
        int p = static_cast<int>(decimals(mantissa_pattern));
        std::string written = exp_text(std::abs(v), p);
        std::size_t e = written.find('e');
        std::string mantissa = written.substr(0, e);
        long exponent = 0;
        if (e != std::string::npos && v != 0) exponent = std::strtol(written.c_str() + e + 1, nullptr, 10);
        std::string digits = std::to_string(std::labs(exponent));
        std::size_t w = std::clamp<std::size_t>(exp_width, 1, 4);
        if (digits.size() < w) digits.insert(0, w - digits.size(), '0');
        std::string out = prefix;
        if (v < 0) out += '-';
        out += mantissa;
        out += 'E';
        if (exponent < 0)
            out += '-';
        else if (exp->plus)
            out += '+';
        out += digits;
        out += suffix;
        return out;
    }

    std::string pattern;
    for (auto it = first; it != last; ++it)
        if (it->kind == Tok::Kind::placeholder) pattern += it->ch;
    double x = v;
    if (prefix.find('%') != std::string::npos || suffix.find('%') != std::string::npos) x *= 100;
    int p = static_cast<int>(decimals(pattern));
    std::string written = fixed_text(std::abs(x), p);
    std::size_t dot = written.find('.');
    std::string integer = written.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : written.substr(dot);
    if (pattern.find(',') != std::string::npos) integer = group_thousands(integer);
    bool negative = x < 0 && written.find_first_of("123456789") != std::string::npos;
    return (negative ? "-" : "") + prefix + integer + fraction + suffix;
}

}  // namespace quirewell::charts::chart
