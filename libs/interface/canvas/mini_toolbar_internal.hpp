#pragma once
// What the mini toolbar shares with the rest of the interface: its size and the highlight colours
// its menu and the Home tab's offer.
#include <cstdint>
#include <string_view>

namespace quirewell::interface::mini_toolbar {

// The bar's size in points.
inline constexpr float kWidth = 301, kHeight = 56;

// The highlight colours of the menus: the name shown, the name sent, the swatch (0xRRGGBB).
struct Highlight {
    std::string_view label, value;
    uint32_t rgb;
};
extern const Highlight kHighlights[16];

}  // namespace quirewell::interface::mini_toolbar
