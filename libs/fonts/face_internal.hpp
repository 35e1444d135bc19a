#pragma once
// Internal: what the fonts library's own readers ask of a face beyond its queries.
#include <cstdint>
#include <span>
#include <string_view>

#include "fonts/face.hpp"

namespace quirewell::fonts {

// The raw bytes of a table of the face ("MATH", "GSUB", …); empty when absent.
std::span<const uint8_t> face_table(const FontFace& face, std::string_view tag);
// The number of glyphs of the face (0 when its data does not parse).
uint32_t face_glyph_count(const FontFace& face);

}  // namespace quirewell::fonts
