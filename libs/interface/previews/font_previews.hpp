#pragma once
// Font family names drawn in their own typefaces, for the font-name boxes' lists. Each name is
// rasterised once in its family's face into a small texture, on demand and a few per frame, and
// kept in a bounded cache until fonts are added or removed. A family without a face that has the name's characters shows the name
// in the compiled-in face Source Sans 3 instead (the interface font only when that lacks them
// too); a name still waiting its turn shows as 12-point text of the interface font.
//
//   widgets::RowPainter rows = font_previews::painter(app.host);
//   widgets::combo_impl("mini_font", font, 187, names, &rows, true);
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interface/forward.hpp"
#include "interface/widgets/combo.hpp"

namespace quirewell::interface::font_previews {

// The most names kept rasterised, and the most rasterised in one frame.
inline constexpr std::size_t kCacheLimit = 256;
inline constexpr std::size_t kPerFrame = 12;

// One name's picture: white text whose alpha is the coverage, `w` × `h` points at the
// rasterised scale.
struct Preview {
    uint64_t texture = 0;
    float w = 0, h = 0;
};

// Whether every character of the name other than white space has a glyph in the family's face;
// false when the family has no face.
bool face_draws(std::string_view family, std::string_view name);

// The picture of `family`'s name at `size` points, `width` points at most, rasterised at
// `scale` pixels per point, in its own face or the fallback face; none while it waits (the host
// is asked for another frame) and none when no face draws it. Interface thread.
const Preview* preview(Host* host, const std::string& family, float size, float width, float scale);

// How many names are cached and how many have a texture (for tests).
struct Counts {
    std::size_t cached = 0, textures = 0;
};
Counts counts();
// Drops every cached name without freeing textures (their context is gone; tests).
void forget();

// The row painter of the font-name boxes: a clickable row, the hover colour under the pointer,
// the family's name in its own face (or the fallback face; the interface font while it waits).
widgets::RowPainter painter(Host* host);

}  // namespace quirewell::interface::font_previews
