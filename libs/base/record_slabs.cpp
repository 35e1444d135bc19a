#include "base/record_slabs.hpp"

#include <cstdlib>
#include <new>

namespace quirewell::base {

RecordSlabs::RecordSlabs(std::size_t record_size) noexcept : step_(kHead + (record_size + 7) / 8 * 8) {}

RecordSlabs::~RecordSlabs() { leave(); }

void RecordSlabs::leave() noexcept {
    if (!slab_) return;
    const auto unused = static_cast<std::size_t>(end_ - next_) / step_;
    Slab* s = slab_;
    slab_ = nullptr;
    next_ = end_ = nullptr;
    // A slab all given out is its records' alone already.
    if (unused && s->live.fetch_sub(unused, std::memory_order_acq_rel) == unused) free_slab(s);
}

void RecordSlabs::grow() {
    const std::size_t rooms = rooms_;
    const std::size_t bytes = kSlabHead + rooms * step_;
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    leave();
    slab_ = new (p) Slab{rooms, bytes};
    held_.fetch_add(bytes, std::memory_order_relaxed);
    next_ = static_cast<char*>(p) + kSlabHead;
    end_ = next_ + rooms * step_;
    if (rooms_ < kMostRooms) rooms_ *= 2;
}

void RecordSlabs::free_slab(Slab* s) noexcept {
    held_.fetch_sub(s->bytes, std::memory_order_relaxed);
    s->~Slab();
    std::free(s);
}

}  // namespace quirewell::base
