#pragma once
// PNG encoding of window pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace quirewell::interface {

// Encodes straight-alpha RGBA rows (top first) as a PNG file; empty when encoding fails.
std::string encode_png(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace quirewell::interface
