/*
 * Reads numbers as people type them and writes them back, following the decimal mark of a locale
 * tag. Parsing strips white space, a percent sign, currency and the sign, splits at the decimal
 * separator, removes grouping marks from the integer part and rebuilds a plain literal with a
 * point, which from_chars then reads. Both directions take the separator from decimal_separator,
 * so they agree on it for a given tag. Input that does not fit gives no value.
 */
#include "doc/text/locale_number.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/collate.hpp"
#include "doc/text/unicode.hpp"

namespace quirewell::doc::locale_number {

namespace utf8 = base::utf8;

namespace {

// Locales of comma languages that write a decimal point.
constexpr std::string_view point_locales[] = {"de-ch", "de-li", "it-ch", "es-mx", "es-us", "es-419", "es-pr",
                                              "es-do", "es-gt", "es-hn", "es-ni", "es-pa", "es-sv"};
static_assert(std::size(point_locales) == 13);

// Languages written with a decimal comma.
constexpr std::string_view comma_languages[] = {"af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et",
                                                "eu", "fi", "fo", "fr", "gl", "hr", "hu", "hy", "id", "is", "it", "ka",
                                                "kk", "ky", "lb", "lt", "lv", "mk", "mn", "nb", "nl", "nn", "no", "pl",
                                                "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
static_assert(std::size(comma_languages) == 48);

constexpr char32_t currency_signs[] = {0x0024, 0x00A2, 0x00A3, 0x00A5, 0x0E3F, 0x20A9, 0x20AA, 0x20AB, 0x20AC,
                                       0x20B1, 0x20B4, 0x20B8, 0x20B9, 0x20BA, 0x20BC, 0x20BD, 0x20BE};
static_assert(std::size(currency_signs) == 17);

// Maximum length in bytes of the digits of a number.
constexpr std::size_t max_number_bytes = 400;

bool is_currency_sign(char32_t c) {
    return std::find(std::begin(currency_signs), std::end(currency_signs), c) != std::end(currency_signs);
}

bool is_space_like(char32_t c) { return c == 0x0020 || c == 0x00A0 || c == 0x2009 || c == 0x202F; }

std::string_view trim_space_and_currency(std::string_view s) {
    return base::trim_if(s, [](char32_t c) { return base::is_white_space(c) || is_currency_sign(c); });
}

bool all_ascii_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first space-like character from the front (or the back): its offset and length.
struct Found {
    std::size_t at;
    std::size_t len;
};

// With `last` set the scan runs to the end and overwrites the result at each hit, because the text
// is decoded forwards; otherwise the first hit returns.
std::optional<Found> find_space_like(std::string_view s, bool last) {
    std::optional<Found> found;
    for (std::size_t i = 0; i < s.size();) {
        const auto d = utf8::decode(s, i);
        if (is_space_like(d.cp)) {
            found = Found{i, d.len};
            if (!last) return found;
        }
        i += d.len;
    }
    return found;
}

bool is_currency_word(std::string_view word) {
    std::size_t count = 0;
    // Counts characters rather than bytes, so "руб" counts as 3 although it takes 6 bytes.
    for (std::size_t i = 0; i < word.size(); ++count) {
        const auto d = utf8::decode(word, i);
        const bool ascii_letter = (d.cp >= 'a' && d.cp <= 'z') || (d.cp >= 'A' && d.cp <= 'Z');
        if (!ascii_letter && d.cp != '.' && !unicode::is_alphabetic(d.cp)) return false;
        i += d.len;
    }
    return count >= 1 && count <= 3;
}

// The integer digits of `part` with its grouping marks removed, or nothing when the groups
// are not well formed (1-3 digits without a leading zero, then groups of exactly three).
std::optional<std::string> ungroup(std::string_view part, char other_mark) {
    // Plain digits skip the group checks, so any length and leading zeros pass. An empty part
    // passes too, which is how ",5" gets its empty integer part.
    if (all_ascii_digits(part)) return std::string(part);
    const char32_t marks[] = {0x0020, 0x00A0, 0x202F, 0x2009, 0x0027, 0x2019, static_cast<char32_t>(other_mark)};
    std::vector<std::string_view> groups;
    std::size_t start = 0;
    for (std::size_t i = 0; i < part.size();) {
        const auto d = utf8::decode(part, i);
        if (std::find(std::begin(marks), std::end(marks), d.cp) != std::end(marks)) {
            groups.push_back(part.substr(start, i - start));
            start = i + d.len;
        }
        i += d.len;
    }
    groups.push_back(part.substr(start));
    const std::string_view first = groups.front();
    // With a decimal comma, the leading-zero test rejects "0.125" and the size test below rejects
    // "12.5"; parse_number then retries them with the point as decimal mark. "1.234" passes and
    // becomes 1234.
    if (first.empty() || first.size() > 3 || first[0] == '0' || !all_ascii_digits(first)) return std::nullopt;
    std::string digits(first);
    for (std::size_t g = 1; g < groups.size(); ++g) {
        if (groups[g].size() != 3 || !all_ascii_digits(groups[g])) return std::nullopt;
        digits += groups[g];
    }
    return digits;
}

// Reads "0<digits>.<digits>0", already known to be plain decimal digits and one point.
std::optional<double> read_decimal(const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // A decimal literal too small to represent reads as zero, one too large as infinity
        // (which the table commands take for no number).
        const bool all_zero_int = text.find_first_not_of('0') == text.find('.');
        // The text starts with a 0, so its first other character is the point just when the
        // integer part is all zeros.
        return all_zero_int ? 0.0 : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

char decimal_separator(std::optional<std::string_view> tag) {
    std::string t(base::trim_white_space(tag.value_or("")));
    for (char& c : t) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c == '_') c = '-';
    }
    // These are checked before the languages because "de" takes a comma while "de-ch" does not.
    // The '-' test lets "de-ch-1996" match but not a longer subtag such as "de-chx".
    for (std::string_view p : point_locales) {
        if (t == p || (t.starts_with(p) && t.size() > p.size() && t[p.size()] == '-')) return '.';
    }
    const std::string lang = collate::language(tag);
    if (std::find(std::begin(comma_languages), std::end(comma_languages), lang) != std::end(comma_languages))
        return ',';
    return '.';
}

std::string_view strip_currency(std::string_view text) {
    std::string_view s = trim_space_and_currency(text);
    // A trailing word is sought after the last space and a leading code before the first, so
    // grouped digits survive: "1 234 kr" and "EUR 1 234" both become "1 234".
    if (const auto space = find_space_like(s, true)) {
        if (is_currency_word(s.substr(space->at + space->len))) s = s.substr(0, space->at);
    }
    if (const auto space = find_space_like(s, false)) {
        const std::string_view code = s.substr(0, space->at);
        if (code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            s = s.substr(space->at + space->len);
    }
    return trim_space_and_currency(s);
}

std::optional<double> parse_number(std::string_view text, std::optional<std::string_view> tag) {
    std::string_view s = base::trim_white_space(text);
    if (s.ends_with('%')) {
        // The percent sign is dropped without scaling: "50 %" reads as 50.
        s.remove_suffix(1);
        s = base::trim_white_space_end(s);
    }
    s = strip_currency(s);
    if (s.empty()) return std::nullopt;

    bool negative = false;
    const auto first = utf8::decode(s, 0);
    if (first.cp == U'-' || first.cp == 0x2212 || first.cp == 0x2013) {
        negative = true;
        // Currency is stripped again because it can follow the sign: "-€5" still has its € at this
        // point.
        s = strip_currency(s.substr(first.len));
    } else if (first.cp == U'+') {
        s = strip_currency(s.substr(first.len));
    }
    if (s.empty() || s.size() > max_number_bytes) return std::nullopt;

    const char sep = decimal_separator(tag);
    const char other = sep == '.' ? ',' : '.';
    const auto at = s.find(sep);
    const std::string_view int_part = s.substr(0, at);
    const std::optional<std::string_view> frac_part =
        at == std::string_view::npos ? std::nullopt : std::optional<std::string_view>(s.substr(at + 1));

    const auto int_digits = ungroup(int_part, other);
    if (!int_digits) {
        // With a decimal comma, a single point and no comma is taken as the decimal mark.
        if (sep == ',' && s.find(',') == std::string_view::npos && std::count(s.begin(), s.end(), '.') == 1) {
            // The sign was already removed, so it is put back for the second pass. The rewritten
            // text contains a comma, which fails the test above, so this recurses once at most.
            std::string again = negative ? "-" : "";
            again += s;
            std::replace(again.begin(), again.end(), '.', ',');
            return parse_number(again, tag);
        }
        return std::nullopt;
    }
    // The fraction allows no grouping marks: with a decimal comma, "1,234,567" splits into "1" and
    // "234,567" and is refused.
    if (frac_part && !all_ascii_digits(*frac_part)) return std::nullopt;
    // At least one digit is needed on either side; otherwise a lone separator would read as 0.
    if (int_digits->empty() && (!frac_part || frac_part->empty())) return std::nullopt;

    // The added zeros put digits on both sides of the point without changing the value: ",5"
    // becomes "0.50" and "5," becomes "05.0".
    std::string literal = "0" + *int_digits + "." + std::string(frac_part.value_or("")) + "0";
    const auto value = read_decimal(literal);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

std::string format_number(std::optional<std::string_view> tag, double x) {
    if (!std::isfinite(x)) return "0";
    // Whole numbers below 1e15 are written without decimals. The bound also keeps the cast within
    // int64_t, and -0.0 comes out as "0".
    if (x == std::trunc(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<int64_t>(x));
    // The longest finite double needs a sign, 309 integer digits, the point, two decimals and the
    // terminator, 314 bytes in all.
    char buf[512];
    // The exact value of the double rounded to two decimals (ties to even).
    std::snprintf(buf, sizeof buf, "%.2f", x);
    std::string out = buf;
    if (decimal_separator(tag) == ',') std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

}  // namespace quirewell::doc::locale_number
