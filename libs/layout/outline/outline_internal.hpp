#pragma once
// The level the outline view's steps give body text, shared by the outline module and the pages'
// outline pass.
#include <cstdint>

namespace quirewell::layout::outline {

// Headings 1 to 9 and body text (paragraphs without a heading level, tables).
inline constexpr std::uint8_t kBody = 10;

}  // namespace quirewell::layout::outline
