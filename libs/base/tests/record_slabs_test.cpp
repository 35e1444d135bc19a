#include "base/record_slabs.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/shared.hpp"

using quirewell::base::RecordSlabs;
using quirewell::base::Shared;

namespace {

// Bytes the allocator has given out and not had back, over every arena. Small blocks freed wait
// in the freeing thread's cache, counted as given out: a slab kept by mistake is far larger than
// what they come to.
std::size_t heap_in_use() { return mallinfo2().uordblks; }
constexpr std::size_t kSlack = 8 << 10;

// Whether the heap is glibc's, whose figures `heap_in_use` reads (a sanitizer's heap is its own).
constexpr bool kHeapFiguresGlibcs =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    false;
#else
    true;
#endif

// Enough records for several slabs, the largest among them.
constexpr std::size_t kMany = 3 * RecordSlabs::kMostRooms + 37;

TEST(RecordSlabs, RoomsAreApartAlignedAndHoldTheirRecords) {
    for (std::size_t size : {1u, 8u, 13u, 136u, 500u}) {
        SCOPED_TRACE(size);
        RecordSlabs slabs(size);
        EXPECT_GE(slabs.record_size(), size);
        std::vector<unsigned char*> rooms;
        for (std::size_t i = 0; i < kMany; ++i) {
            auto* r = static_cast<unsigned char*>(slabs.take());
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % 8, 0u);
            std::memset(r, static_cast<int>(i & 0xff), size);
            rooms.push_back(r);
        }
        // Every record still holds what was written into it: none overlaps another or its slab's
        // own bookkeeping.
        for (std::size_t i = 0; i < rooms.size(); ++i)
            for (std::size_t b = 0; b < size; ++b) ASSERT_EQ(rooms[i][b], i & 0xff) << "record " << i;
        for (auto* r : rooms) RecordSlabs::give_back(r);
    }
}

TEST(RecordSlabs, MemoryComesBackAsRecordsGoInAnyOrder) {
    if (!kHeapFiguresGlibcs) GTEST_SKIP() << "the heap's figures are glibc's";
    std::vector<void*> rooms;
    rooms.reserve(kMany);
    const std::size_t before = heap_in_use();
    {
        RecordSlabs slabs(144);
        for (std::size_t i = 0; i < kMany; ++i) rooms.push_back(slabs.take());
    }
    // The records outlive the RecordSlabs that cut them; their memory is still held.
    EXPECT_GE(heap_in_use(), before + kMany * 144);
    std::shuffle(rooms.begin(), rooms.end(), std::mt19937(7));
    // All but one: the slab of that one stays, the others are freed.
    void* last = rooms.back();
    rooms.pop_back();
    for (void* r : rooms) RecordSlabs::give_back(r);
    const std::size_t one_left = heap_in_use();
    EXPECT_LE(one_left, before + (RecordSlabs::kMostRooms + 1) * 160);
    EXPECT_GT(one_left, before);
    RecordSlabs::give_back(last);
    EXPECT_LT(heap_in_use(), before + kSlack);
    EXPECT_EQ(RecordSlabs::bytes_held(), 0u);
}

TEST(RecordSlabs, RoomsNeverTakenGoWithTheSlabs) {
    if (!kHeapFiguresGlibcs) GTEST_SKIP() << "the heap's figures are glibc's";
    const std::size_t before = heap_in_use();
    // Records of 4,000 bytes: the first slab's 8 rooms are past what threads cache.
    { RecordSlabs unused(4000); }
    void* only;
    {
        RecordSlabs slabs(4000);
        only = slabs.take();
    }
    EXPECT_GT(heap_in_use(), before + 8 * 4000);
    RecordSlabs::give_back(only);
    EXPECT_LT(heap_in_use(), before + kSlack);
    {
        // Given back while the slab is still being cut, then the rest left untaken.
        RecordSlabs slabs(4000);
        for (int i = 0; i < 5; ++i) RecordSlabs::give_back(slabs.take());
        EXPECT_GT(heap_in_use(), before + 8 * 4000);
    }
    EXPECT_LT(heap_in_use(), before + kSlack);
}

struct SlabValue {
    // Made and destroyed on several threads at once.
    static inline std::atomic<int> live = 0;
    std::string text;
    explicit SlabValue(std::string t) : text(std::move(t)) {
        if (text == "throw") throw std::runtime_error("refused");
        ++live;
    }
    SlabValue(const SlabValue& o) : text(o.text) { ++live; }
    ~SlabValue() { --live; }
    bool operator==(const SlabValue& o) const { return text == o.text; }
};

TEST(SharedInSlabs, ValuesLiveAndGoAsTheirOwnWould) {
    const std::size_t slabs_before = RecordSlabs::bytes_held();
    {
        RecordSlabs slabs(Shared<SlabValue>::slab_record_size());
        std::vector<Shared<SlabValue>> held;
        for (std::size_t i = 0; i < kMany; ++i)
            held.push_back(Shared<SlabValue>::make_in(slabs, "a text longer than a short string " + std::to_string(i)));
        EXPECT_EQ(SlabValue::live, static_cast<int>(kMany));
        EXPECT_EQ(held[5]->text, "a text longer than a short string 5");

        // Shared, then written: the writer's copy is its own, the slab's value unchanged.
        Shared<SlabValue> other = held[5];
        other.make_mut().text = "changed";
        EXPECT_EQ(held[5]->text, "a text longer than a short string 5");
        EXPECT_EQ(SlabValue::live, static_cast<int>(kMany) + 1);
        // A sole holder writes in place.
        const SlabValue* at = &*held[6];
        held[6].make_mut().text = "in place";
        EXPECT_EQ(&*held[6], at);

        // A value whose making throws takes no room for good.
        EXPECT_THROW(Shared<SlabValue>::make_in(slabs, std::string("throw")), std::runtime_error);
        EXPECT_EQ(SlabValue::live, static_cast<int>(kMany) + 1);

        // Dropped from other threads, in pieces.
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [mine = std::vector<Shared<SlabValue>>(held.begin() + t * 200,
                                                       held.begin() + (t + 1) * 200)]() mutable { mine.clear(); });
        held.erase(held.begin(), held.begin() + 800);
        for (auto& t : threads) t.join();
        EXPECT_EQ(SlabValue::live, static_cast<int>(kMany) - 800 + 1);
    }
    EXPECT_EQ(SlabValue::live, 0);
    // Every slab is freed, whichever thread dropped its last value. (The slabs' own count, not the
    // heap's: a thread may take a new arena from the allocator, whose records stay for good.)
    EXPECT_EQ(RecordSlabs::bytes_held(), slabs_before);
}

}  // namespace
