#pragma once
// How far layout looks ahead and into nested structures, so that a hostile document cannot make
// it recurse without end. Each limit is part of the behaviour: changing it changes the pages.
#include <cstddef>

namespace quirewell::layout::limits {

// Paragraphs that keep-with-next chains together when a body paragraph's room is worked out.
inline constexpr int kKeepChain = 8;
// Tables nested in table cells that are laid out and measured; deeper ones are left out.
inline constexpr std::size_t kTableDepth = 8;

}  // namespace quirewell::layout::limits
