#pragma once
// The East Asian characters, which the line rules and shaping's choice of faces share.
// Internal to layout.

namespace quirewell::layout::kinsoku {

// East Asian in the sense of shaping (ideographs, kana, fullwidth forms …; not U+3000,
// U+3099, U+309A or Hangul).
bool is_east_asian(char32_t c);

}  // namespace quirewell::layout::kinsoku
