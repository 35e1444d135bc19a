#pragma once
// Which characters belong to words, and whether a text starts in a right-to-left script.
#include <string_view>

namespace quirewell::doc::bidi {

// Whether c belongs to a word: letters and digits of any script, the apostrophe, the low
// line, Arabic tatweel and marks, zero-width (non-)joiners and combining diacritics.
bool is_zuva_char(char32_t c);

// Whether the first strong character of the text (a letter, or an explicit direction mark)
// is right-to-left. False when there is none.
bool first_strong_is_rtl(std::string_view text);

}  // namespace quirewell::doc::bidi
