#pragma once
// Keyword names of math characters (as in "\alpha") and the list of function names such as
// "sin": shared by the LaTeX reader and writer and by equation autocorrect.
#include <optional>
#include <span>
#include <string_view>

namespace quirewell::doc::math_symbols {

// One keyword of the table: its name and the character it names.
struct SymbolEntry {
    std::string_view name;
    char32_t ch;
};

// The character a keyword names (without the backslash), or none. Besides the table, "double",
// "script" and "fraktur" followed by one ASCII letter or digit name the letter of that alphabet.
std::optional<char32_t> symbol(std::string_view name);
// The first keyword in table order that names the character, or none.
std::optional<std::string_view> symbol_name(char32_t c);
// Whether the text is one of the function names (exact, case-sensitive).
bool is_function_name(std::string_view name);
// The keyword table in its order (the letters of the named alphabets are not in it).
std::span<const SymbolEntry> symbols();

}  // namespace quirewell::doc::math_symbols
