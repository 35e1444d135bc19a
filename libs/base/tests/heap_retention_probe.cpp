// A program of its own heap for heap_retention_test. Given `--kept-free`, it drops a run of
// buffers and exits with the MiB its heap then keeps free (with the program's heap settings when
// a second argument follows); given `--thread-top`, it tells what a thread's arena keeps in
// memory at its free top (see thread_top_resident for the second argument).
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "base/heap_retention.hpp"

namespace {

// Which small pages of [from, to) are in memory (mincore's answer, a byte a page), up to `room`
// pages; false when that cannot be told.
bool resident(unsigned long from, unsigned long to, unsigned char* in, std::size_t room) {
    const auto page = static_cast<unsigned long>(::sysconf(_SC_PAGESIZE));
    if (to <= from) return true;
    return (to - from) / page <= room && ::mincore(reinterpret_cast<void*>(from), to - from, in) == 0;
}

}  // namespace

// With the program's heap settings or glibc's own: a large block given back first (as a
// document's large buffer is), then buffers of a MiB each made and dropped while a small record
// made after them is kept. The exit status is the MiB the heap then keeps free in its arenas.
int kept_free_mib(bool bounded) {
    if (bounded) quirewell::base::bound_heap_retention(4);
    std::free(std::memset(std::malloc(std::size_t(8) << 20), 1, std::size_t(8) << 20));
    std::vector<void*> buffers;
    for (int i = 0; i < 48; ++i) buffers.push_back(std::memset(std::malloc(std::size_t(1) << 20), 1, 1u << 20));
    void* kept = std::malloc(64);
    for (void* b : buffers) std::free(b);
    const struct mallinfo2 m = ::mallinfo2();
    std::free(kept);
    return int(std::min<std::size_t>(m.fordblks >> 20, 250));
}

// With the program's heap settings, a thread of its own fills 3 MiB of its arena with buffers
// below the size mapped apart and frees them, which leaves them at the arena's free top; then,
// unless `mode` is "keep", it gives that top back. With "below", 10 MiB freed before them lie
// between them and the thread's first record, in the arena's free chunks. The exit status is how
// much of those 3 MiB is still in memory, in 64 KiB.
int thread_top_resident(std::string_view mode) {
    quirewell::base::bound_heap_retention(4);
    int units = -1;
    std::thread([&] {
        constexpr std::size_t kBuffer = 256u << 10;
        std::vector<char*> below, buffers;
        below.reserve(40);
        buffers.reserve(12);  // nothing of the thread's is made after the buffers
        if (mode == "below")
            for (int i = 0; i < 40; ++i)
                below.push_back(static_cast<char*>(std::memset(std::malloc(kBuffer), 1, kBuffer)));
        // Keeps the room below apart from the top: too large to come from the chunks the arena keeps
        // for small records.
        void* volatile kept = std::malloc(64u << 10);  // volatile: kept, not elided as unused
        for (int i = 0; i < 12; ++i)
            buffers.push_back(static_cast<char*>(std::memset(std::malloc(kBuffer), 1, kBuffer)));
        for (char* b : below) std::free(b);
        const auto page = static_cast<unsigned long>(::sysconf(_SC_PAGESIZE));
        const auto [low, high] = std::minmax_element(buffers.begin(), buffers.end());
        const unsigned long from = reinterpret_cast<unsigned long>(*low) / page * page;
        const unsigned long to = (reinterpret_cast<unsigned long>(*high) + kBuffer) / page * page;
        for (char* b : buffers) std::free(b);
        if (mode != "keep") quirewell::base::give_back_thread_heap_top();
        static unsigned char in[4096];
        if (resident(from, to, in, sizeof in))
            units = int(std::count_if(in, in + (to - from) / page, [](unsigned char c) { return c & 1; }) * page >> 16);
        std::free(kept);
    }).join();
    return units;
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--kept-free") return kept_free_mib(argc > 2);
    if (argc >= 2 && std::string_view(argv[1]) == "--thread-top") {
        const int units = thread_top_resident(argc > 2 ? argv[2] : "");
        return units < 0 ? 255 : units;
    }
    return 2;
}
