/*
 * Turns attribute text into lengths in points, integers and switches, and points back into EMU
 * text. Lengths and integers share one route: white space is trimmed, text over 40 bytes is
 * refused, and parse_float checks the whole literal before converting it. A length is then scaled
 * by its unit, or by the caller's divisor when it has none, and clamped; an integer is tried
 * exactly first and rounded from a double only if that fails. Unreadable numbers come back as an
 * empty optional, while a switch reads as on unless its text says off. Nothing here keeps state,
 * so calls may come in any order.
 */
#include "charts/drawingml/units.hpp"
#include "charts/drawingml/units_internal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "charts/limits.hpp"

namespace quirewell::charts::units {
namespace {

// `s` without Unicode white space at either end. Values in files nearly always begin and end with
// a visible ASCII character, which no white space begins or ends with: they are given back as
// they are without decoding.
std::string_view trim(std::string_view s) {
    auto visible = [](char c) { return c > 0x20 && c < 0x7F; };
    if (s.empty() || (visible(s.front()) && visible(s.back()))) return s;
    return base::trim_white_space(s);
}

// A complete decimal floating-point literal: [sign] digits [. digits] [e [sign] digits].
std::optional<double> parse_float(std::string_view s) {
    // The grammar is checked by hand before any conversion because std::from_chars would also
    // accept words such as "inf" and "nan", and would stop quietly at trailing text.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." or a lone
    // sign is refused.
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are no numbers.
        if (exp == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // A whole number of up to 15 digits (most values are) is exact in a double: no need to parse
    // it as a decimal fraction.
    if (digits <= 15 && digits + (s[0] == '+' || s[0] == '-' ? 1 : 0) == s.size()) {
        std::uint64_t whole = 0;
        // The loop steps over the sign, which is applied afterwards. Fifteen digits fit easily in
        // 64 bits, so `whole` cannot overflow.
        for (char c : s)
            if (c >= '0' && c <= '9') whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        const double v = static_cast<double>(whole);
        return s[0] == '-' ? -v : v;
    }
    std::string_view body = s;
    // std::from_chars takes a leading minus but not a leading plus.
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // On this error from_chars leaves `v` untouched, so the result is chosen from the text. A
    // minus sign after the exponent mark means the value was too small: "1e-400" gives 0, "1e400"
    // infinity, which measure and int_ then refuse as not finite.
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero.
        bool neg = !body.empty() && body.front() == '-';
        bool tiny = body.find_first_of("eE") != std::string_view::npos &&
                    body.find('-', body.find_first_of("eE")) != std::string_view::npos;
        return tiny ? 0.0 : (neg ? -HUGE_VAL : HUGE_VAL);
    }
    if (ec != std::errc() || p != body.data() + body.size()) return std::nullopt;
    return v;
}

bool is_num_char(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

}  // namespace

std::optional<double> decimal_number(std::string_view s) {
    while (!s.empty() && base::is_ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && base::is_ascii_space(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The finite test is needed because from_chars reads "inf" and "nan" without an error.
    // Comparing the end pointer refuses trailing text, units included.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Splits the text into the longest run of number characters and a unit, converts the number, then
// scales it to points. Units are matched in lower case only. Examples: "1.5 in" gives 108, and
// "240" with the divisor `twentieths` gives 12.
std::optional<float> measure(std::string_view text, float divisor) {
    std::string_view t = trim(text);
    if (t.empty() || t.size() > 40) return std::nullopt;
    std::size_t n = 0;
    while (n < t.size() && is_num_char(t[n])) ++n;
    std::string_view num = t.substr(0, n), unit = t.substr(n);
    // The scan takes "e" for an exponent mark, so "12700emu" splits into "12700e" and "mu". The
    // run then ends two characters before the end, which is what this test looks for. With a
    // space, as in "12700 emu", the split is already right.
    if (t.size() >= 3 && t.substr(t.size() - 3) == "emu" && n == t.size() - 2) {
        // "…emu" directly after the digits: the "e" belongs to the unit.
        num = t.substr(0, t.size() - 3);
        unit = "emu";
    }
    auto v = parse_float(num);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    unit = trim(unit);
    double pt;
    if (unit.empty())
        pt = *v / static_cast<double>(divisor);
    else if (unit == "pt")
        pt = *v;
    else if (unit == "in")
        pt = *v * 72.0;
    else if (unit == "cm")
        pt = *v * 72.0 / 2.54;
    else if (unit == "mm")
        pt = *v * 72.0 / 25.4;
    else if (unit == "pc" || unit == "pi")
        pt = *v * 12.0;
    else if (unit == "px")
        pt = *v * 0.75;
    else if (unit == "emu")
        pt = *v / 12700.0;
    else
        return std::nullopt;
    float f = static_cast<float>(pt);
    // A finite double can still be too large for a float. Such a value, "1e300" for instance, is
    // refused, whereas "1e30" passes and is clamped to the limit below.
    if (!std::isfinite(f)) return std::nullopt;
    constexpr auto kMax = static_cast<float>(limits::kMaxLengthPt);
    return std::clamp(f, -kMax, kMax);
}

namespace {

std::optional<float> tw_of(std::optional<std::string_view> v) {
    if (!v) return std::nullopt;
    return measure(*v, twentieths);
}

// Anything but the listed words counts as on, including empty or unknown text and spellings such
// as "OFF".
bool on_off_of(std::optional<std::string_view> v) {
    if (!v) return true;
    std::string_view t = trim(*v);
    return !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
}

}  // namespace

std::optional<float> tw(const El& element, std::string_view attribute) { return tw_of(element.attr(attribute)); }
std::optional<float> tw(const Elem& element, std::string_view attribute) { return tw_of(element.attr(attribute)); }

std::optional<std::int64_t> int_(std::string_view text) {
    std::string_view t = trim(text);
    if (t.empty() || t.size() > 40) return std::nullopt;
    {
        // One sign at most: "+-7" is no number.
        std::string_view d = t;
        if (d.front() == '+') d.remove_prefix(1);
        std::int64_t v = 0;
        auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
        // The exact parse comes first because a double cannot hold all 64-bit integers. The last
        // test is for "+-7": once the plus is removed, from_chars would read -7.
        if (ec == std::errc() && p == d.data() + d.size() && !d.empty() && d.front() != '+' &&
            !(t.front() == '+' && d.front() == '-'))
            return v;
    }
    // Reached by fractions, exponents and whole numbers beyond 64 bits: "2.5" gives 3, "-2.5"
    // gives -3, "1e3" gives 1000.
    auto v = parse_float(t);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    double r = std::round(*v);  // half away from zero
    // The limit as a double is 2^63, one more than the largest integer. It must be caught before
    // the cast, whose result is undefined for values out of range.
    if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

bool on_off(const El& element) { return on_off_of(element.attr("w:val")); }
bool on_off(const Elem& element) { return on_off_of(element.attr("w:val")); }

std::optional<bool> flag(const El& element, std::string_view child) {
    const El* c = element.child(child);
    // No child and a child without "w:val" differ: the first gives nothing, so a caller can fall
    // back on something else, the second gives true.
    if (!c) return std::nullopt;
    return on_off(*c);
}
std::optional<bool> flag(const Elem& element, std::string_view child) {
    const Elem* c = element.child(child);
    if (!c) return std::nullopt;
    return on_off(*c);
}

std::string emu(float points) {
    // NaN is replaced first because clamping does not remove it and converting it to an integer is
    // undefined. The clamp keeps the result within 182,880,000 EMU either way.
    double p =
        std::isnan(points) ? 0.0 : std::clamp(static_cast<double>(points), -limits::kMaxLengthPt, limits::kMaxLengthPt);
    auto v = static_cast<std::int64_t>(std::round(p * 12700.0));
    return std::to_string(v);
}

}  // namespace quirewell::charts::units
