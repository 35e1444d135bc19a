#pragma once
// Font family names drawn in their own typefaces, for the font-name boxes' lists. Every entry is
// 260 × 24 points; its picture is the family's name at 13 points in a 244 × 22 point image,
// rasterised once in the family's face (in Source Sans 3 when that face lacks a character of the
// name, or the family has none) and kept for the rest of the run in the interface memory
// (widgets/memory.hpp) under "font:" and the family name, the frame's budget under
// "font_preview_budget". At most twelve names are rasterised a frame; the
// others show as 12-point text of the interface font until a later frame builds them. When user
// fonts are added or removed, the interface root drops the pictures of their families
// (`fonts_changed`), so that they are drawn again.
//
//   widgets::RowPainter rows = font_previews::painter(app.host);
//   widgets::combo_impl("mini_font", font, 187, names, &rows, true);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/forward.hpp"
#include "interface/widgets/combo.hpp"

namespace quirewell::interface::font_previews {

// An entry's area and its picture, in points.
inline constexpr float kEntryWidth = 260, kEntryHeight = 24;
inline constexpr float kImageWidth = 244, kImageHeight = 22;
inline constexpr float kNameSize = 13;     // the name's size in its picture
inline constexpr float kImageStart = 2;    // the name's start inside the picture
inline constexpr float kImageIndent = 6;   // the picture's left edge inside the entry
inline constexpr float kTextSize = 12;     // a name waiting for its picture
inline constexpr float kTextIndent = 8;    // its left edge inside the entry
inline constexpr uint32_t kPerFrame = 12;  // pictures built in one frame at most
// The face of names whose family has no face that has their characters.
inline constexpr std::string_view kFallbackFamily = "Source Sans 3";

// A colour image of premultiplied R, G, B, A bytes, rows from the top.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// The family's name drawn in its own face (or in Source Sans 3), dark on a clear or light ground,
// 244 × 22 points at `pixels_per_point`. Interface thread. Kept in this module beside its image
// type: the preview cache's `previews::Image` is another picture type of the same name.
Image font_entry_image(std::string_view family, float pixels_per_point);

// The text an entry's picture is kept under: "font:" and the family name.
std::string key_text(std::string_view family);

// An entry's picture as kept in the current toolkit context: its texture and pixel size.
struct Kept {
    uint64_t texture = 0;
    uint32_t width = 0, height = 0;
};
std::optional<Kept> kept(std::string_view key);

// The frame's preview budget: the input time of the frame it counts and how many pictures were
// asked for in it.
struct Budget {
    double time = 0;
    uint32_t count = 0;
};
Budget budget();

// Draws the entry of `family` at the cursor: a clickable area of 260 × 24 points, the hover colour
// under the pointer, the name's picture (built now when the budget allows, else the name as text
// and another frame asked for). True when the entry was clicked. Interface thread.
bool entry(Host* host, const std::string& family);
// Draws a plain entry at the cursor: the same 260 × 24 point area and hover colour, with `text` as
// 12-point text of the interface font 8 points in. True when it was clicked. Interface thread.
bool text_entry(const std::string& text);

// Drops the kept pictures of these families (their textures freed), so that they are drawn again.
void fonts_changed(Host* host, const std::vector<std::string>& families);

// Forgets every kept picture and the budget without freeing textures (their context is gone; tests).
void forget();

// The row painter of the font-name boxes: the entry of the name at the row's top left. It holds
// the window's host: the toolkit makes no textures of its own, so the pictures are made there.
widgets::RowPainter painter(Host* host);

}  // namespace quirewell::interface::font_previews
