#pragma once
// What the MathML reader and writer share with the HTML reader beside the public conversions:
// the collection of a math element from the HTML tokens, the local part of a tag name, the limits
// of one conversion and the integral signs.
#include <cstddef>
#include <string_view>

#include "formats/html/mathml.hpp"

namespace quirewell::formats::mathml {

// How far one equation is converted: elements converted (and functions applied) per equation,
// the nesting below the math element that is converted, the nesting below an element whose
// text is taken, and the rows of a table and cells of a row that are converted.
inline constexpr unsigned kElementBudget = 20'000;
inline constexpr int kMaxDepth = 65;
inline constexpr int kMaxTextDepth = 64;
inline constexpr std::size_t kMaxTableRows = 256;
inline constexpr std::size_t kMaxTableCells = 256;
// What the HTML reader collects of one math element: tokens taken, and open elements (the
// math element included).
inline constexpr std::size_t kMaxTokens = 80'000;
inline constexpr std::size_t kMaxOpen = 65;

// The part of a tag name after its last colon.
std::string_view local_name(std::string_view name);

// Takes the tokens of a math element from the lexer, the start tag already taken, into a tree
// rooted at that element; bounded in tokens and open elements.
El collect(html::Lexer& lexer, const html::StartTag& tag);

// The integral signs, whose limits stand beside them rather than above and below.
bool is_integral(char32_t c);

}  // namespace quirewell::formats::mathml
