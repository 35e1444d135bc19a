#pragma once
// Colours shared by the property and drawing records: `Rgb` and the text colour `TextColor`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::doc::props {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    // From 0xRRGGBB.
    static constexpr Rgb from_u32(std::uint32_t v) {
        return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    }
    // Six hexadecimal digits after trimming white space and any leading "#" characters.
    static std::optional<Rgb> parse(std::string_view text);
    // Six upper-case hexadecimal digits "RRGGBB".
    std::string hex() const;

    bool operator==(const Rgb&) const = default;
};

// The colour of text: automatic (absent `rgb`) or a colour.
struct TextColor {
    std::optional<Rgb> rgb;

    static constexpr TextColor automatic() { return {}; }
    static constexpr TextColor of(Rgb c) { return {c}; }
    bool is_auto() const { return !rgb.has_value(); }
    // "auto" or "automatic" in any ASCII case, else a colour as `Rgb::parse` reads it.
    static std::optional<TextColor> parse(std::string_view text);

    bool operator==(const TextColor&) const = default;
};

// A colour that follows the document theme: the theme colour's name as files give it
// ("accent1", "text2"…), the tint or shade laid over it (0–255, as stored), and the colour it
// gave when read, which stands beside it as the plain colour.
// A shading's pattern as the file gave it (any keyword but "clear": "pct25", "diagStripe", "solid",
// "nil"...) with the pattern's colour (none: automatic). The model's shading colour is the fill
// under it; the pattern is written back while that fill is still `fill`, the one it was read with.
struct ShadingPattern {
    std::string pattern;
    std::optional<Rgb> color;
    std::optional<Rgb> fill;

    bool operator==(const ShadingPattern&) const = default;
};

struct ThemeColor {
    std::string name;
    std::optional<std::uint8_t> tint;
    std::optional<std::uint8_t> shade;
    Rgb resolved;

    bool operator==(const ThemeColor&) const = default;
};

}  // namespace quirewell::doc::props
