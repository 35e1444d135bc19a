#pragma once
// How far layout looks ahead and into nested structures, so that a hostile document cannot make
// it recurse without end. Each limit is part of the behaviour: changing it changes the pages.
#include <cstddef>

#include "doc/limits.hpp"

namespace quirewell::layout::limits {

// Paragraphs that keep-with-next chains together when a body paragraph's room is worked out.
inline constexpr int kKeepChain = 8;
// Levels of tables nested in table cells that are laid out and measured, as many as the model's
// walks reach (a deeper table's text is neither counted nor found, and not shown); deeper ones are
// left out.
inline constexpr std::size_t kTableDepth = doc::limits::kTableDepth;
// Levels of nesting below which a table in a cell is measured for its column's width; a deeper
// one asks for nothing.
inline constexpr std::size_t kMeasuredTableDepth = 8;

}  // namespace quirewell::layout::limits
