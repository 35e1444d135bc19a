#pragma once
// RecordSlabs: room for many records of one size, cut from larger allocations (slabs), for a
// reader that makes thousands of records in a row. Taking a room costs a few instructions where a
// call of the allocator costs some two hundred while a read only allocates.
//
// Each room starts with a pointer to its slab, and the slab counts the rooms not yet given back:
// a record given back is counted off at once, from any thread, and the slab is freed when its
// last record goes. So memory comes back as records are freed, a slab at a time: at most one
// slab's worth is held for a single record still alive in it, and records made one after another
// (a story's paragraphs) mostly go together. The room a record takes is what the allocator's own
// chunk for it would be (its size and one pointer).
//
// One thread takes rooms from one RecordSlabs; any thread gives them back. Slabs outlive the
// RecordSlabs that cut them, for as long as their records live.
#include <atomic>
#include <cstddef>

namespace quirewell::base {

class RecordSlabs {
public:
    // Room for records of `record_size` bytes, aligned for 8 bytes.
    explicit RecordSlabs(std::size_t record_size) noexcept;
    RecordSlabs(const RecordSlabs&) = delete;
    RecordSlabs& operator=(const RecordSlabs&) = delete;
    // The rooms not taken from the last slab are given back with it.
    ~RecordSlabs();

    std::size_t record_size() const noexcept { return step_ - kHead; }

    // Room for one record; throws std::bad_alloc.
    void* take() {
        if (next_ == end_) grow();
        char* room = next_;
        next_ += step_;
        *reinterpret_cast<Slab**>(room) = slab_;
        return room + kHead;
    }

    // Gives back a room `take` gave (the record in it destroyed); frees its slab when it was the
    // slab's last.
    static void give_back(void* record) noexcept {
        Slab* s = *reinterpret_cast<Slab**>(static_cast<char*>(record) - kHead);
        if (s->live.fetch_sub(1, std::memory_order_acq_rel) == 1) free_slab(s);
    }

    // The most rooms one slab holds.
    static constexpr std::size_t kMostRooms = 256;

    // Bytes of slabs not yet freed, over every RecordSlabs of the process.
    static std::size_t bytes_held() noexcept { return held_.load(std::memory_order_relaxed); }

private:
    struct Slab {
        // Rooms given out and not back, and rooms not yet given out.
        std::atomic<std::size_t> live;
        std::size_t bytes;
    };
    static constexpr std::size_t kHead = sizeof(Slab*);
    static constexpr std::size_t kSlabHead = 16;  // the slab's record, keeping the rooms 16-aligned
    static_assert(sizeof(Slab) <= kSlabHead);

    // Leaves the slab being cut (counting off its rooms never given out) for a new one.
    void grow();
    // Counts off the rooms of the slab being cut that were never given out.
    void leave() noexcept;
    static void free_slab(Slab* s) noexcept;

    static inline std::atomic<std::size_t> held_ = 0;

    std::size_t step_;
    std::size_t rooms_ = 8;  // rooms in the next slab: doubling up to kMostRooms
    Slab* slab_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace quirewell::base
