#include "doc/props/color.hpp"

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc::props {
std::optional<Rgb> Rgb::parse(std::string_view text) {
    std::string_view s = base::trim_white_space(text);
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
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

}  // namespace quirewell::doc::props
