#include "geom/units.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"

namespace quirewell::geom {

namespace {

// Points per unit of the units a typed length may name.
constexpr float points_per_inch = 72.0f;
constexpr float points_per_centimeter = 28.346457f;
constexpr float points_per_millimeter = 2.8346457f;
constexpr float points_per_pica = 12.0f;
constexpr float points_per_pixel = 0.75f;

struct UnitInfo {
    float points;
    std::string_view suffix;
};

constexpr UnitInfo unit_info[] = {
    {points_per_inch, "\""}, {points_per_centimeter, " cm"}, {points_per_millimeter, " mm"},
    {1.0f, " pt"},           {points_per_pica, " pi"},
};
static_assert(std::size(unit_info) == Unit::keywords.size());

// Unit words of typed lengths and their points per unit.
constexpr std::pair<std::string_view, float> unit_words[] = {
    {"\"", points_per_inch},
    {"in", points_per_inch},
    {"inch", points_per_inch},
    {"inches", points_per_inch},
    {"cm", points_per_centimeter},
    {"mm", points_per_millimeter},
    {"pt", 1.0f},
    {"pts", 1.0f},
    {"point", 1.0f},
    {"points", 1.0f},
    {"pi", points_per_pica},
    {"pc", points_per_pica},
    {"li", points_per_pica},
    {"pica", points_per_pica},
    {"picas", points_per_pica},
    {"line", points_per_pica},
    {"lines", points_per_pica},
    {"px", points_per_pixel},
};

constexpr StandardPaper paper_sizes[] = {
    {"Letter", 612, 792},     {"Legal", 612, 1008},     {"Executive", 522, 756},       {"A3", 841.89f, 1190.55f},
    {"A4", 595.28f, 841.89f}, {"A5", 419.53f, 595.28f}, {"B4 (JIS)", 728.5f, 1031.8f}, {"B5 (JIS)", 515.9f, 728.5f},
    {"Tabloid", 792, 1224},   {"Statement", 396, 612},  {"Envelope #10", 297, 684},    {"Envelope DL", 311.8f, 623.6f},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads an optional sign, then digits with at most one point and at least one digit; no
// exponent. Anything else is refused before the digits reach the float reader.
std::optional<float> read_plain_decimal(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::size_t digits = 0;
    std::size_t points = 0;
    for (char c : s) {
        if (is_digit(c)) {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || points > 1) return std::nullopt;
    float v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

}  // namespace

float Unit::points_per_unit() const { return unit_info[value].points; }

std::string_view Unit::suffix() const { return unit_info[value].suffix; }

std::string Unit::number(char32_t decimal, float pt) const {
    if (!std::isfinite(pt)) pt = 0;
    const float v = pt / points_per_unit();
    char buf[64];
    // The exact value of the float rounded to two decimals (ties to even).
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string text = buf;
    const auto point = text.find('.');
    if (point != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    std::string out;
    for (char c : text) {
        if (c == '.') {
            base::utf8::append(out, decimal);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string Unit::format_with(char32_t decimal, float pt) const {
    std::string out = number(decimal, pt);
    out += suffix();
    return out;
}

std::optional<float> parse_measure(std::string_view text, Unit default_unit) {
    std::string s;
    for (char c : base::trim_white_space(text)) s.push_back(base::ascii_lower(c));
    for (std::size_t at; (at = s.find("\u2212")) != std::string::npos;) s.replace(at, 3, "-");
    if (s.empty()) return std::nullopt;

    std::size_t run = 0;
    while (run < s.size() && (is_digit(s[run]) || s[run] == '+' || s[run] == ',' || s[run] == '-' || s[run] == '.'))
        ++run;
    std::string number = s.substr(0, run);
    for (char& c : number)
        if (c == ',') c = '.';
    const auto value = read_plain_decimal(number);
    if (!value) return std::nullopt;

    const std::string_view rest = base::trim_white_space(std::string_view(s).substr(run));
    float per_unit = default_unit.points_per_unit();
    if (!rest.empty()) {
        const auto word =
            std::find_if(std::begin(unit_words), std::end(unit_words), [&](const auto& w) { return w.first == rest; });
        if (word == std::end(unit_words)) return std::nullopt;
        per_unit = word->second;
    }
    const float pt = *value * per_unit;
    if (!std::isfinite(pt)) return std::nullopt;
    return pt;
}

std::span<const StandardPaper> standard_papers() { return paper_sizes; }

std::optional<std::string_view> paper_name(float w, float h) {
    auto near = [](float a, float b) { return std::fabs(a - b) < 0.5f; };
    for (const StandardPaper& p : paper_sizes) {
        if ((near(w, p.w) && near(h, p.h)) || (near(h, p.w) && near(w, p.h))) return p.name;
    }
    return std::nullopt;
}

}  // namespace quirewell::geom
