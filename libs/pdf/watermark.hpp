#pragma once
// The watermark's shaped glyphs: one face, no features, right-to-left runs in visual order, each
// glyph with the text range it stands for (its cluster up to the next larger cluster).
#include <string_view>
#include <vector>

#include "fonts/face.hpp"
#include "fonts/shape.hpp"

namespace quirewell::pdf {

struct WatermarkGlyph {
    fonts::ShapedGlyph glyph;  // cluster: byte offset into the whole text
    std::size_t start = 0, end = 0;
};

// The glyphs left to right.
std::vector<WatermarkGlyph> watermark_glyphs(const fonts::FontFace& face, std::string_view text);

}  // namespace quirewell::pdf
