#pragma once
// One glyph as shaping gives it (fonts/shape.hpp), in font units of the face it was shaped with.
#include <cstdint>

namespace quirewell::fonts {

// There is no vertical advance: text is shaped horizontally only.
struct ShapedGlyph {
    uint64_t cluster = 0;   // byte offset of the cluster's first character in the shaped text
    uint32_t glyph_id = 0;  // 0: the face's missing glyph
    int32_t x_advance = 0;
    int32_t x_offset = 0;
    int32_t y_offset = 0;  // positive upwards
    friend bool operator==(const ShapedGlyph&, const ShapedGlyph&) = default;
};
static_assert(sizeof(ShapedGlyph) == 24, "one glyph stays three words");

}  // namespace quirewell::fonts
