#pragma once
// Steps of the icons that only the icons module and its tests use: the fallback box's character
// and a library icon's pieces mapped onto a rectangle.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interface/chrome/icons.hpp"

namespace quirewell::interface::icons::detail {

// Whether the name has a drawing of its own (an unknown name draws the fallback box).
bool known(std::string_view name);
// Every name with a drawing, in alphabetical order.
std::span<const std::string_view> names();

// The character the fallback box shows: the name's first character, a to z as capitals.
std::string fallback_initial(std::string_view name);
// A library icon (the icons users insert into documents) mapped onto a rectangle: the 24-unit
// box centred in it at min(w, h) / 24 points a unit (w / 24 when h is not a number).
struct LibraryPiece {
    std::vector<std::pair<float, float>> points;
    bool closed = false;
    bool fill = false;
};
struct LibraryDrawing {
    float scale = 0;
    std::vector<LibraryPiece> pieces;
};
// None for an id that is not in the library (exact and case-sensitive) or an icon without pieces.
std::optional<LibraryDrawing> library_layout(std::string_view id, float x, float y, float w, float h);

}  // namespace quirewell::interface::icons::detail
