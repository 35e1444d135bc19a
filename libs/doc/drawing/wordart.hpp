#pragma once
// ZuvaArt text effects: fill, outline, shadow, glow and reflection of glyphs; text warps;
// the preset art styles.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared.hpp"
#include "doc/alternatives.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/keywords.hpp"
#include "doc/props/color.hpp"

namespace quirewell::doc::wordart {

struct GradStop {
    float pos = 0;  // percent along the gradient
    props::Rgb color;
    float transparency = 0;  // percent
    bool operator==(const GradStop&) const = default;
};

// A text fill: explicitly none, one colour, or a linear gradient, each variant with its own
// members. It converts from its variants, so that `TextFill{TextFill::Solid{c}}` reads as written.
// X11's headers define `None` as a macro; it is set aside while the variant is declared.
#pragma push_macro("None")
#undef None
struct TextFill : Alternatives<TextFill> {
    enum class Kind : std::uint8_t { none, solid, gradient };

    struct None {
        bool operator==(const None&) const = default;
    };
    struct Solid {
        props::Rgb color;
        float transparency = 0;  // percent
        bool operator==(const Solid&) const = default;
    };
    struct Gradient {
        std::vector<GradStop> stops;
        float angle = 0;  // degrees
        bool operator==(const Gradient&) const = default;
    };

    // The variants in the order of `Kind`.
    std::variant<None, Solid, Gradient> v;

    TextFill() = default;
    TextFill(None n) : v(n) {}                 // NOLINT: implicit by design
    TextFill(Solid s) : v(std::move(s)) {}     // NOLINT: implicit by design
    TextFill(Gradient g) : v(std::move(g)) {}  // NOLINT: implicit by design

    Kind kind() const { return static_cast<Kind>(v.index()); }

    // The clamped fill, or nothing when a gradient has no stops left.
    std::optional<TextFill> sanitized() const;

    bool operator==(const TextFill&) const = default;
};
#pragma pop_macro("None")

struct TextOutline {
    std::optional<props::Rgb> color;  // absent: no stroke
    float width = 0.75f;              // pt
    float transparency = 0;           // percent
    bool operator==(const TextOutline&) const = default;
};

struct Reflection {
    float transparency = 50;  // percent
    float size = 50;          // percent of the text height
    float distance = 0;       // pt
    float blur = 0.5f;        // pt
    bool operator==(const Reflection&) const = default;
};

struct TextEffects {
    std::optional<TextFill> fill;
    std::optional<TextOutline> outline;
    std::optional<effects::Shadow> shadow;
    std::optional<effects::Glow> glow;
    std::optional<Reflection> reflection;

    // Each member set in `other` replaces this one whole.
    void overlay(const TextEffects& other);
    // The clamped effects.
    TextEffects sanitized() const;
    // Whether no effect is set.
    bool is_empty() const { return !fill && !outline && !shadow && !glow && !reflection; }

    bool operator==(const TextEffects&) const;
};

// The 41 preset text-warp names, in order.
extern const std::array<std::string_view, 41> kWarpPresets;

// A ZuvaArt warp: a preset name and up to 8 named adjustments.
struct TextWarp {
    std::string preset;
    std::vector<std::pair<std::string, std::int64_t>> adj;

    // Sets or adds one adjustment; invalid names, and a ninth distinct name, are ignored.
    void set_adj(std::string_view name, std::int64_t value);
    std::optional<std::int64_t> adj_value(std::string_view name) const;
    // Rebuilt from a recognised preset, or nothing.
    std::optional<TextWarp> sanitized() const;

    bool operator==(const TextWarp&) const = default;
};

// The effects of a preset art style with the document's theme colours, or nothing.
std::optional<TextEffects> art_style(std::string_view style, const std::vector<props::Rgb>& theme);

}  // namespace quirewell::doc::wordart

namespace quirewell::doc {
template <>
struct Keywords<wordart::TextFill::Kind> {
    static constexpr std::array<std::string_view, 3> names{"none", "solid", "gradient"};
};
}  // namespace quirewell::doc
