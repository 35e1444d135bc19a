#pragma once
// What both record players share beyond the canvas interface.
#include <cstdint>

#include "metafile/canvas.hpp"

namespace quirewell::metafile::canvas {

// A colour reference of a file with its top byte replaced by 255.
constexpr Colour opaque(std::uint32_t colorref) { return colorref | 0xFF000000u; }

}  // namespace quirewell::metafile::canvas
