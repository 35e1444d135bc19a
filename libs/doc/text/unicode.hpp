#pragma once
// Character properties and case mappings of the Unicode Character Database, one code point at
// a time (no language rules, no context: the capital I always lowers to i).
#include <string>
#include <string_view>

namespace quirewell::doc::unicode {

bool is_alphabetic(char32_t c);
// General category Lu (an upper-case letter).
bool is_upper(char32_t c);
// General category Nd, Nl or No.
bool is_numeric(char32_t c);

// Appends the full upper-case / lower-case mapping of c (possibly several characters).
void append_upper(std::string& out, char32_t c);
void append_lower(std::string& out, char32_t c);

// The text with every character replaced by its full mapping.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

}  // namespace quirewell::doc::unicode
