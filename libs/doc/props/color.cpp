/*
 * Reads and writes colours as text and works out the one colour a patterned shading shows. Text
 * colours try their keywords first, then the hexadecimal reader. For a shading, the pattern
 * keyword becomes a share in thousandths, which then weights the two colours channel by channel.
 */
#include "doc/props/color.hpp"

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc::props {
std::optional<Rgb> Rgb::parse(std::string_view text) {
    std::string_view s = base::trim_white_space(text);
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    // Checked after the stripping, so "##FF8000" passes and the short "F80" does not; it also
    // keeps the indexes below in range.
    if (s.size() != 6) return std::nullopt;
    std::uint8_t v[3];
    for (int i = 0; i < 3; ++i) {
        int hi = base::hex_digit(s[2 * i]), lo = base::hex_digit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgb{v[0], v[1], v[2]};
}

std::string Rgb::hex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(6, '0');
    const std::uint8_t v[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        s[2 * i] = kDigits[v[i] >> 4];
        s[2 * i + 1] = kDigits[v[i] & 15];
    }
    return s;
}

std::optional<TextColor> TextColor::parse(std::string_view text) {
    if (base::ascii_iequal(text, "auto") || base::ascii_iequal(text, "automatic")) return TextColor::automatic();
    if (auto c = Rgb::parse(text)) return TextColor::of(*c);
    return std::nullopt;
}

namespace {

// The share of the area a shading pattern covers with its colour, in 1/1000; none for a
// pattern that shows the fill alone.
std::optional<int> pattern_cover(std::string_view pattern) {
    if (pattern == "solid") return 1000;
    // The length limit leaves room for two digits at most: "pct5" gives 50 and "pct12" gives 125,
    // while a bare "pct" is rejected below.
    if (pattern.starts_with("pct") && pattern.size() <= 5) {
        int n = 0;
        for (char c : pattern.substr(3)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (pattern.size() == 3 || n > 100) return std::nullopt;
        // The eighths are written without their half: pct12 is 12.5 %.
        bool eighth = n == 12 || n == 37 || n == 62 || n == 87;
        return n * 10 + (eighth ? 5 : 0);
    }
    // Stripes and crosses, thin or not, show a third of their colour (as other office suites
    // draw them).
    static constexpr std::string_view kStripes[] = {
        "horzStripe",     "vertStripe",     "diagStripe",     "reverseDiagStripe",     "horzCross",     "diagCross",
        "thinHorzStripe", "thinVertStripe", "thinDiagStripe", "thinReverseDiagStripe", "thinHorzCross", "thinDiagCross",
    };
    for (std::string_view name : kStripes)
        if (pattern == name) return 333;
    return std::nullopt;
}

}  // namespace

std::optional<Rgb> shading_shown(std::string_view pattern, const std::optional<Rgb>& color,
                                 const std::optional<Rgb>& fill) {
    auto cover = pattern_cover(pattern);
    // Only a missing share returns the fill as it is, perhaps empty; a share of 0 ("pct0") goes on
    // and turns an absent fill into white.
    if (!cover) return fill;
    Rgb fg = color.value_or(Rgb{0, 0, 0});
    Rgb bg = fill.value_or(Rgb{255, 255, 255});
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
        // The weights add up to 1000, so the result stays within 0 to 255: black at 250 over white
        // gives (0 * 250 + 255 * 750) / 1000 = 191.
        return static_cast<std::uint8_t>((a * *cover + b * (1000 - *cover)) / 1000);
    };
    return Rgb{mix(fg.r, bg.r), mix(fg.g, bg.g), mix(fg.b, bg.b)};
}

}  // namespace quirewell::doc::props
