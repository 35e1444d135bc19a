#pragma once
// How far the model's walks go into nested structures, so that a damaged or hostile document
// cannot make them recurse or loop without end. Each limit is part of the behaviour: changing
// it changes what a walk reaches.
#include <cstddef>
#include <cstdint>

namespace quirewell::doc::limits {

// Tables nested in table cells. Walks over every block stop below this depth (the top-level
// block list is depth 0); searches for the first paragraph of a block and property walks
// that count the top-level table as the first level stop at it.
inline constexpr std::size_t kTableDepth = 16;
// Tables nested in table cells that a file reader keeps as tables (the top-level table counted
// as the first); a deeper one is read as its text. What a reader builds this deep the document's
// JSON form writes and reads back (its nesting limit is made from this).
inline constexpr std::size_t kReadTableDepth = 24;

// Text boxes followed into text boxes: how many may be open at once, and how many a walk
// enters below one outer box.
inline constexpr std::size_t kOpenTextBoxes = 4;
inline constexpr std::uint32_t kNestedTextBoxes = 64;

// Text-box parts copied along with a fragment, counting boxes held inside copied boxes.
inline constexpr std::size_t kCopiedTextBoxDepth = 8;

// Nodes of an equation nested in one another.
inline constexpr int kMathDepth = 64;

}  // namespace quirewell::doc::limits
