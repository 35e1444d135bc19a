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

// The levels `bidi_levels(text, rtl)` gives, found from those of the text before an edit
// (`old_levels`, what `bidi_levels(old_text, rtl)` gave): the two texts share their first `at`
// and their last `tail` bytes. When neither text has an embedding, override or isolate control,
// the edit adds or removes no paired bracket and no bracket pair reaches over the nearest strong
// characters around the edit, only the stretch between those is resolved again; otherwise the
// whole text is.
std::vector<std::uint8_t> bidi_levels_edited(std::string_view old_text, std::span<const std::uint8_t> old_levels,
                                             std::string_view text, std::size_t at, std::size_t tail, bool rtl);

// The display order of items with these levels: position k shows the item whose index is at k.
std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels);

// Whether the character's bidirectional class is R or AL.
bool is_strong_rtl(char32_t c);

}  // namespace quirewell::layout::para
