#pragma once
// Bidirectional steps that relayout and line breaking share with the level resolution. Internal
// to layout.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "layout/para/bidi.hpp"

namespace quirewell::layout::para {

// The levels `bidi_levels(text, rtl)` gives, found from those of the text before an edit
// (`old_levels`, what `bidi_levels(old_text, rtl)` gave): the two texts share their first `at`
// and their last `tail` bytes. When neither text has an embedding, override or isolate control,
// the edit adds or removes no paired bracket and no bracket pair reaches over the nearest strong
// characters around the edit, only the stretch between those is resolved again; otherwise the
// whole text is.
std::vector<std::uint8_t> bidi_levels_edited(std::string_view old_text, std::span<const std::uint8_t> old_levels,
                                             std::string_view text, std::size_t at, std::size_t tail, bool rtl);

// Whether the character's bidirectional class is R or AL.
bool is_strong_rtl(char32_t c);

}  // namespace quirewell::layout::para
