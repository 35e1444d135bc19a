/*
 * Converts dates, hyperlink instructions and text between RTF's notation and plain values, with
 * free functions that keep no state. Dates go both ways through one 32-bit layout, and both
 * directions check against the same month lengths, so an impossible date gives no value. The
 * reader takes revision dates and link targets from here. Outgoing text passes through esc, which
 * esc_entry builds on for table names.
 */
#include "formats/rtf/common.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace quirewell::formats::rtf {

namespace {

bool leap(std::uint32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m from 1 to 12, as it indexes the table unchecked; callers test the month first.
std::uint32_t month_days(std::uint32_t y, std::uint32_t m) {
    static constexpr std::uint32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

std::string two(std::uint32_t v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); }

// An empty string gives 0 and overflow isn't checked, so callers pass fixed slices of two or four
// characters.
std::optional<std::uint32_t> digits(std::string_view s) {
    std::uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return v;
}

}  // namespace

std::string trim(std::string_view s) { return std::string(base::trim_c_space(s)); }

// Ranges aren't checked here: dttm_to_iso validates first, and Reader::parse clamps.
std::string utc_minute_text(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                            std::uint32_t minute) {
    std::string y = std::to_string(year);
    if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
    return y + "-" + two(month) + "-" + two(day) + "T" + two(hour) + ":" + two(minute) + ":00Z";
}

std::optional<std::string> dttm_to_iso(std::uint32_t v) {
    // From the low end: 6 bits of minute, 5 of hour, 5 of day, 4 of month, 9 of year. The top
    // three, the weekday, are ignored.
    const std::uint32_t minute = v & 63, hour = (v >> 6) & 31, day = (v >> 11) & 31, month = (v >> 16) & 15,
                        year = ((v >> 20) & 511) + 1900;
    if (v == 0 || day == 0 || minute >= 60 || hour >= 24 || month == 0 || month > 12 || day > month_days(year, month))
        return std::nullopt;
    return utc_minute_text(year, month, day, hour, minute);
}

std::optional<std::uint32_t> iso_to_dttm(std::string_view t) {
    if (t.size() < 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    auto year = digits(t.substr(0, 4)), month = digits(t.substr(5, 2)), day = digits(t.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    std::uint32_t hour = 0, minute = 0;
    if (t.size() != 10) {
        // The length test before t[13] keeps that index and both two-digit slices inside the text.
        if ((t[10] != 'T' && t[10] != ' ') || t.size() < 16 || t[13] != ':') return std::nullopt;
        auto h = digits(t.substr(11, 2)), m = digits(t.substr(14, 2));
        if (!h || !m) return std::nullopt;
        hour = *h;
        minute = *m;
    }
    // 2411 is 1900 + 511, the most that nine bits of year can hold.
    if (*year < 1900 || *year > 2411 || *month < 1 || *month > 12 || *day < 1 || *day > month_days(*year, *month) ||
        hour > 23 || minute > 59)
        return std::nullopt;
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so a leap day only affects dates after it.
    // For 2024-03-05 the sum is 2024 + 506 - 20 + 5 + 2 + 5 = 2522, and 2522 % 7 = 2, a Tuesday
    // (Sunday is 0).
    const int y = static_cast<int>(*year) - (*month < 3 ? 1 : 0);
    const int weekday = (y + y / 4 - y / 100 + y / 400 + offsets[*month - 1] + static_cast<int>(*day)) % 7;
    return minute | (hour << 6) | (*day << 11) | (*month << 16) | ((*year - 1900) << 20) |
           (static_cast<std::uint32_t>(weekday) << 29);
}

std::optional<std::string> hyperlink(std::string_view ins) {
    ins = base::trim_c_space(ins);
    if (ins.size() < 9 || (!ins.starts_with("HYPERLINK") && !ins.starts_with("hyperlink"))) return std::nullopt;
    const std::string_view rest = ins.substr(9);
    const bool local = rest.find("\\l") != std::string_view::npos;
    std::string target;
    if (const std::size_t q = rest.find('"'); q != std::string_view::npos) {
        const std::size_t end = rest.find('"', q + 1);
        // Without a closing quote the target runs to the end.
        target = rest.substr(q + 1, end == std::string_view::npos ? std::string_view::npos : end - q - 1);
    } else {
        std::size_t i = 0;
        while (i < rest.size()) {
            while (i < rest.size() && base::is_c_space(rest[i])) ++i;
            std::size_t j = i;
            while (j < rest.size() && !base::is_c_space(rest[j])) ++j;
            // Unquoted, the first word that isn't a switch is the target.
            if (j > i && rest[i] != '\\') {
                target = rest.substr(i, j - i);
                break;
            }
            i = j;
        }
    }
    for (std::size_t at; (at = target.find("%22")) != std::string::npos;) target.replace(at, 3, "\"");
    if (target.empty()) return std::nullopt;
    // A target inside the document is marked by "#": HYPERLINK \l "top" gives "#top".
    if (local && !target.starts_with('#')) return "#" + target;
    return target;
}

std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.len;
        const char32_t c = d.cp;
        switch (c) {
        case '\t':
            // The space ends the control word; without it, letters that follow would join its
            // name.
            out += "\\tab ";
            continue;
        case '\n':
            out += "\\line ";
            continue;
        case '\f':
            out += "\\page ";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '{':
            out += "\\{";
            continue;
        case '}':
            out += "\\}";
            continue;
        case 0xA0:
            out += "\\~";
            continue;
        case 0xAD:
            out += "\\-";
            continue;
        case 0x2011:
            out += "\\_";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F) continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        auto unit = [&](std::uint32_t u) { out += "\\u" + std::to_string(static_cast<std::int16_t>(u)) + "?"; };
        if (c > 0xFFFF) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

std::string esc_entry(std::string_view name) {
    std::string out;
    // Replacing after esc keeps the new backslash from being doubled; esc itself adds no ";".
    for (char c : esc(name)) {
        if (c == ';')
            out += "\\'3b";
        else
            out += c;
    }
    return out;
}

}  // namespace quirewell::formats::rtf
