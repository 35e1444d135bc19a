#pragma once
// The bounds the font layer keeps on what it reads from font files, so that a hostile font stays
// cheap to draw and its recursion shallow.
#include <cstddef>

namespace quirewell::fonts::limits {

// Paints and colour stops visited in one colour glyph's paint graph; beyond, the glyph has no
// colour form.
inline constexpr std::size_t kMaxColorPaints = 100'000;
// Paints nested in paints in one colour glyph's paint graph.
inline constexpr int kMaxColorPaintDepth = 64;

}  // namespace quirewell::fonts::limits
