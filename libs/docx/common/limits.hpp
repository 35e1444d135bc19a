#pragma once
// The bounds the word-processing layer keeps on what it reads and writes, so that hostile
// documents stay small and their recursion shallow.
#include <cstddef>
#include <cstdint>

#include "doc/limits.hpp"
#include "xml/limits.hpp"

namespace quirewell::docx::limits {

// Levels below an element that walks over element trees visit.
inline constexpr int kMaxTreeDepth = xml::limits::kMaxTreeDepth;
// Nesting of the single-file package's own elements ("XML nesting too deep" beyond).
inline constexpr std::size_t kMaxFlatDepth = 260;
// Nesting of equation elements, read and written.
inline constexpr int kMaxMathDepth = 64;
// Tables nested in tables, counted in the reading depth, which a table's cells take four steps
// below the table: the model's tables a reader keeps.
inline constexpr int kMaxTableDepth = 4 * static_cast<int>(doc::limits::kReadTableDepth);
// Content controls nested around one collected element.
inline constexpr int kMaxControlDepth = 9;
// Blocks nested in blocks when a story is written.
inline constexpr std::size_t kMaxWriteBlockDepth = 25;
// Text boxes nested in text boxes.
inline constexpr std::uint32_t kMaxBoxDepth = 4;
// Groups of shapes nested in groups.
inline constexpr int kMaxGroupNesting = 7;
// Levels below the root of markup kept for re-saving (a drawing's carried markup, a Strict theme)
// that its namespace check and its rewrite to the Transitional forms visit; a deeper tree is not kept.
inline constexpr int kMaxKeptMarkupDepth = 64;
// Headers and footers reached from stories inside headers and footers.
inline constexpr std::uint32_t kMaxStoryDepth = 3;

}  // namespace quirewell::docx::limits
