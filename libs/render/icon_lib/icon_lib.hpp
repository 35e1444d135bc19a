#pragma once
// The built-in line icons: a compiled-in table of 61 icons drawn in a small path language on a
// 24 × 24 grid, parsed once into polylines, searched by words and rendered in one colour.
//
//   for (const Icon* i : search("arrow", std::nullopt)) ...;
//   Rendered r = render(ICONS[0], 64, Rgb{0x2B, 0x57, 0x9A});
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "render/error.hpp"
#include "render/options.hpp"

namespace quirewell::render::icon_lib {

enum class Category : std::uint8_t {
    Arrows,
    Communication,
    Office,
    People,
    Nature,
    Weather,
    Shapes,
    Symbols,
    Technology,
    Transport
};
inline constexpr std::array<std::string_view, 10> kCategoryNames{
    "Arrows", "Communication", "Office", "People", "Nature", "Weather", "Shapes", "Symbols", "Technology", "Transport"};

// One drawable part of an icon, in icon units (y down).
struct Piece {
    std::vector<std::pair<float, float>> points;
    bool closed = false;
    bool fill = false;  // filled pieces are always closed
    bool operator==(const Piece&) const = default;
};

struct Icon {
    std::string_view id;
    std::string_view label;
    Category category;
    std::span<const std::string_view> keywords;
    std::span<const std::pair<bool, std::string_view>> paths;  // (fill, path text)

    // The pieces of the icon's path texts; "<id>: <message>" when one does not parse.
    std::expected<std::vector<Piece>, RenderError> parse() const;
    // The parsed pieces, built once for the whole table; empty when the icon failed to parse.
    const std::vector<Piece>& pieces() const;
};

// The table in display order.
extern const std::span<const Icon> ICONS;

// A token of a path text: a command letter or a number.
struct Cmd {
    char letter = 0;
};
struct Num {
    float value = 0;
};
using Tok = std::variant<Cmd, Num>;

// Icons whose id, label, category name or a keyword contains every word of the query
// (ignoring case), in table order.
std::vector<const Icon*> search(std::string_view query, std::optional<Category> category);

// The icon in a square of `size` pixels (clamped to 8..4,096), strokes 2 units wide.
Rendered render(const Icon& icon, std::uint32_t size, Rgb colour);

}  // namespace quirewell::render::icon_lib
