#pragma once
// The bounds of the JSON form, so that a hostile text cannot make its reader, writer or the
// mending of references recurse without end. Each limit is part of the behaviour.
namespace quirewell::docjson::limits {

// The most arrays and objects open at once, in writing and in reading.
inline constexpr int kMaxNesting = 128;
// Groups nested in groups, and tables nested in table cells, that the mending of dangling
// references walks into.
inline constexpr int kMendGroupDepth = 64;
inline constexpr int kMendTableDepth = 200;

}  // namespace quirewell::docjson::limits
