#pragma once
// Bidirectional levels of paragraph text (UAX #9, one paragraph with a fixed paragraph level)
// and the visual order of a sequence of levels (rule L2).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quirewell::layout::para {

// One embedding level per byte of the text; empty when the paragraph is left to right and no
// character is of class R or AL (then every byte has level 0).
std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl);

// The display order of items with these levels: position k shows the item whose index is at k.
std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels);

}  // namespace quirewell::layout::para
