#pragma once
// Measurement units in which lengths are shown and typed, and the names of standard paper sizes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quirewell::geom {

// The measurement unit of the interface. The keywords are its values in the preferences.
struct Unit {
    enum Value : uint8_t { inches, centimeters, millimeters, points, picas };

    static constexpr std::array<std::string_view, 5> keywords{"inches", "centimeters", "millimeters", "points",
                                                              "picas"};

    Value value = points;

    constexpr Unit() = default;
    constexpr Unit(Value v) : value(v) {}
    constexpr operator Value() const { return value; }

    constexpr std::string_view name() const { return keywords[value]; }
    // The unit whose keyword equals `name` exactly, or nothing.
    static constexpr std::optional<Unit> from_name(std::string_view name) {
        for (std::size_t i = 0; i < keywords.size(); ++i)
            if (keywords[i] == name) return Unit(static_cast<Value>(i));
        return std::nullopt;
    }

    float points_per_unit() const;
    // What is written directly after a number: `"`, " cm", " mm", " pt" or " pi".
    std::string_view suffix() const;

    // The length `pt` in this unit with at most two decimals, trailing zeros dropped and the
    // point written as `decimal` (a non-finite length counts as 0).
    std::string number(char32_t decimal, float pt) const;
    // `number` followed by the suffix.
    std::string format_with(char32_t decimal, float pt) const;
};

// A typed length ("2,5 cm", "1in", "12") in points; a bare number is in `default_unit`.
// Nothing when the text is not a length.
std::optional<float> parse_measure(std::string_view text, Unit default_unit);

// A standard paper size, portrait, in points.
struct StandardPaper {
    std::string_view name;
    float w;
    float h;
};
// The standard paper sizes in the order paper pickers list them.
std::span<const StandardPaper> standard_papers();

// The name of the standard paper size of w × h points (either orientation, each side within
// 0.5 pt), or nothing.
std::optional<std::string_view> paper_name(float w, float h);

}  // namespace quirewell::geom
