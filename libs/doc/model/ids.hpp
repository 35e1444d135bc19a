#pragma once
// Allocation of 32-bit ids.
#include <cstdint>
#include <optional>
#include <span>

namespace quirewell::doc {

// The id for a new member of a set of ids: the largest + 1 (at least `first`) while the
// largest is below the maximum, else the lowest free id at or above `first`; nothing when the
// id space is exhausted.
std::optional<std::uint32_t> free_id(std::span<const std::uint32_t> ids, std::uint32_t first);

}  // namespace quirewell::doc
