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

// The colour a shading shows: the pattern's colour (black when automatic) mixed into the fill
// (white when automatic) by the share of the area the pattern covers, each channel rounded down:
// all of it for "solid", NN % for "pctNN" ("pct12", "pct37", "pct62" and "pct87" are 12.5 %,
// 37.5 % ...), a third for every stripe and cross. A clear pattern, "nil" and keywords not
// known show the fill alone, which is none when automatic.
std::optional<Rgb> shading_shown(std::string_view pattern, const std::optional<Rgb>& color,
                                 const std::optional<Rgb>& fill);

}  // namespace quirewell::doc::props
