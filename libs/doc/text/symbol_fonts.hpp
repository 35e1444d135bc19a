#pragma once
// The characters that the codes of the classic symbol fonts (Symbol, Wingdings, Wingdings 2,
// Wingdings 3, Webdings) stand for, so text in those fonts can be shown and exported with
// fonts that lack them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quirewell::doc::symbol_fonts {

// One font's characters indexed by code - 0x20 for codes 0x20-0xFF; 0 where a code stands for
// nothing.
using SymbolTable = std::array<uint32_t, 224>;

// The table of a symbol font: the name trimmed of white space and compared ignoring ASCII
// case; nothing for other fonts.
const SymbolTable* table(std::string_view font_name);

// The text with every mappable code replaced; unchanged when the font has no table.
std::string map_text(std::string_view font_name, std::string_view text);

}  // namespace quirewell::doc::symbol_fonts
