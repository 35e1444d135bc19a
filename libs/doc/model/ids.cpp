/*
 * Picks an unused 32-bit id, normally just above the largest.
 */
#include "doc/model/ids.hpp"

#include <algorithm>
#include <limits>
#include <vector>

namespace quirewell::doc {

std::optional<std::uint32_t> free_id(std::span<const std::uint32_t> ids, std::uint32_t first) {
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (ids.empty()) return first;
    const std::uint32_t m = *std::max_element(ids.begin(), ids.end());
    // Gaps are not reused here: ids 3 and 7 with first 1 give 8.
    if (m < kMax) return std::max(m + 1, first);
    std::vector<std::uint32_t> s;
    for (auto id : ids)
        if (id >= first) s.push_back(id);
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    // Counted in 64 bits, so that stepping past the largest id does not wrap to 0. Ids 1, 2, 4 and
    // the maximum give 3.
    std::uint64_t candidate = first;
    for (auto id : s) {
        if (candidate != id) break;
        ++candidate;
    }
    if (candidate > kMax) return std::nullopt;
    return static_cast<std::uint32_t>(candidate);
}

}  // namespace quirewell::doc
