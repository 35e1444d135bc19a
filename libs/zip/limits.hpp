#pragma once
// The bounds a package keeps when it is opened, so that hostile archives stay small.
#include <cstddef>
#include <cstdint>

namespace quirewell::zip::limits {

// Entries of one archive.
inline constexpr std::size_t kMaxEntries = 20'000;
// Uncompressed bytes of one part, and of all parts together.
inline constexpr uint64_t kMaxPart = 256ull << 20;
inline constexpr uint64_t kMaxTotal = 512ull << 20;
// Bytes reserved ahead for one part before its data proves its size.
inline constexpr uint64_t kMaxReserve = 16ull << 20;

}  // namespace quirewell::zip::limits
