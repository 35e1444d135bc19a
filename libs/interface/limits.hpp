#pragma once
// The bounds of the interface's own walks over stored records. Each limit is part of the
// behaviour: changing it changes what is read back.
namespace quirewell::interface::limits {

// Levels of the stored interface state that are merged member by member over the defaults;
// an object below them is taken whole.
inline constexpr int kStateMergeDepth = 4;

}  // namespace quirewell::interface::limits
