#pragma once
// Reserving the large arrays of a long paragraph's layout (millions of clusters and glyphs):
// the memory is asked to come in huge pages where the system allows it, so that filling it
// faults once per 2 MiB instead of once per 4 KiB page.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quirewell::layout::para {

template <class T>
void reserve_big(std::vector<T>& v, std::size_t n) {
    v.reserve(n);
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    const std::size_t bytes = v.capacity() * sizeof(T);
    if (bytes < 2 * kHuge) return;
    // Only the whole huge pages inside the buffer, untouched so far.
    const auto at = reinterpret_cast<std::uintptr_t>(v.data()) + v.size() * sizeof(T);
    const auto end = reinterpret_cast<std::uintptr_t>(v.data()) + bytes;
    const std::uintptr_t first = (at + kHuge - 1) & ~(kHuge - 1), last = end & ~(kHuge - 1);
    if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace quirewell::layout::para
