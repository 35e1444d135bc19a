#include "base/shared.hpp"

#include "base/panic.hpp"

namespace quirewell::base::shared_detail {

Destroy destroyers[kMostKinds];

namespace {
std::atomic<std::uint32_t> kinds{0};
}  // namespace

std::uint32_t add_kind(Destroy d) noexcept {
    const std::uint32_t k = kinds.fetch_add(1, std::memory_order_relaxed);
    if (k >= kMostKinds) panic("more kinds of shared value than their table holds");
    // Boxes of this kind reach other threads only after they are made, which is after the
    // number is given out: those threads see the entry.
    destroyers[k] = d;
    return k;
}

void too_many_holders() noexcept { panic("a shared value has more holders than its count numbers"); }

}  // namespace quirewell::base::shared_detail
