#pragma once
// The per-character rule of the symbol-font mapping, which the paragraph's shown text shares
// with `map_text`. Internal to the library.
#include "doc/text/symbol_fonts.hpp"

namespace quirewell::doc::symbol_fonts {

// The character a symbol-font character stands for. Codes are U+0020-U+00FF (the soft hyphen
// excepted) and their private-use forms U+F020-U+F0FF; everything else is kept.
char32_t map_char(const SymbolTable& table, char32_t c);

}  // namespace quirewell::doc::symbol_fonts
