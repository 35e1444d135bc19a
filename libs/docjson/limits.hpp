#pragma once
// The bounds of the JSON form, so that a hostile text cannot make its reader, writer or the
// mending of references recurse without end. Each limit is part of the behaviour.
#include "doc/limits.hpp"

namespace quirewell::docjson::limits {

// Arrays and objects one table nested in a cell opens: its block, its rows, a row, its cells, a
// cell and the cell's blocks.
inline constexpr int kLevelsPerTable = 6;
// Arrays and objects an equation opens below its paragraph's objects, at most: two a node.
inline constexpr int kLevelsOfMath = 2 * doc::limits::kMathDepth;
// Room for everything else of the deepest place: the document and its story, the paragraph, its
// runs and objects, properties with their tracked changes, drawings and groups.
inline constexpr int kLevelsAround = 96;
// The most arrays and objects open at once, in writing and in reading: what the file readers
// build (tables as deep as they keep them, an equation as deep as it is built in the innermost
// cell) is written and read back, while a text nested deeper is refused.
inline constexpr int kMaxNesting =
    kLevelsPerTable * static_cast<int>(doc::limits::kReadTableDepth) + kLevelsOfMath + kLevelsAround;
// Groups nested in groups, and tables nested in table cells, that the mending of dangling
// references walks into.
inline constexpr int kMendGroupDepth = 64;
inline constexpr int kMendTableDepth = 200;

}  // namespace quirewell::docjson::limits
