#pragma once
// Character classes and case helpers shared by the tokenizer, the acceptance rules, hyphenation
// and the affix engine. Characters are Unicode scalar values; text is UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::proof::chars {

bool is_alphabetic(char32_t c);
bool is_upper(char32_t c);  // the Uppercase property
bool is_lower(char32_t c);  // the Lowercase property
// Letters and digits of every script: Alphabetic, ASCII digits and the Numeric categories.
bool is_alnum(char32_t c);
inline bool is_apostrophe(char32_t c) { return c == U'\'' || c == U'\u2019'; }
// Letters and digits, and the two apostrophes.
inline bool is_word_char(char32_t c) { return is_alnum(c) || is_apostrophe(c); }

// The first character of the full lower-case mapping (the character itself when it has none).
char32_t lower_first(char32_t c);

// The characters of valid-or-not UTF-8 text (malformed bytes become U+FFFD).
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view chars);
std::string lower(std::string_view text);  // full Unicode lower-case mapping
std::string upper(std::string_view text);  // full Unicode upper-case mapping

}  // namespace quirewell::proof::chars
