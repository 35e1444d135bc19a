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
//   widgets::RowPainter rows = previews::Previews::font_preview_fn(app.host);
//   widgets::combo_impl("mini_font", font, 187, names, &rows, true);
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quirewell::interface::font_previews {

// A colour image of premultiplied R, G, B, A bytes, rows from the top.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

}  // namespace quirewell::interface::font_previews

namespace quirewell::interface::previews {

// The family's name drawn in its own face (or in Source Sans 3), dark on a clear or light ground,
// 244 × 22 points at `pixels_per_point`. Interface thread. Its picture is this module's
// premultiplied image, not the preview cache's `Image` of unmultiplied bytes.
font_previews::Image font_entry_image(std::string_view family, float pixels_per_point);

}  // namespace quirewell::interface::previews
