#pragma once
// Steps of equation editing that the caret, typing, structure and build-up files share.
// Internal to the library.
#include <cstddef>

#include "doc/eq/math_edit.hpp"

namespace quirewell::doc::math_edit {

// The stops of the first `count` nodes of the list.
std::size_t units_before(const math::Row& nodes, std::size_t count);
// The stops of one node.
std::size_t node_units(const math::MNode& node);
// The list a path leads to, or none when a step does not resolve.
const math::Row* list_at(const math::Row& nodes, const Path& path);
// The list a path leads to for changing it, or none when a step does not resolve.
math::Row* list_at_mut(math::Row& nodes, const Path& path);

}  // namespace quirewell::doc::math_edit
