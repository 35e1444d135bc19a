// A program that starts the way the word processor does (base::large_page_heap first) and then
// tells what it found, for large_page_heap_test: it adds a line to the file named by its first
// argument at each start, takes its program file from the second argument when one is given,
// grows its heap by several large pages in small pieces, and prints one `name=value` line each for
// the outcome, its environment, the first byte of a fresh allocation (glibc fills it from the
// setting glibc.malloc.perturb, so it shows whether the second start got the user's settings),
// whether its heap was marked for large pages (and all of it past its first large-page boundary),
// whether the allocator asks for large pages itself, how many small pages of the heap below its
// first large-page boundary were free to take when it started and how many of those its work
// took, and the environment a program it starts gets. Given `--kept-free` instead, it drops a run
// of buffers and exits with the MiB its heap then keeps free (with the program's heap settings
// when a second argument follows); given `--thread-top`, it tells what a thread's arena keeps in
// memory at its free top (see thread_top_resident for the second argument); given `--ready-top`,
// how much of its main heap's top is in memory once base::ready_heap_top made it ready (see
// ready_top_resident).
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/large_page_heap.hpp"
#include "base/process.hpp"

namespace {

std::string shown(const char* value) { return value ? "[" + std::string(value) + "]" : "unset"; }

// NAME's value among NUL- or newline-separated NAME=value entries.
std::string entry(const std::string& entries, char separator, const std::string& name) {
    std::istringstream in(entries);
    for (std::string line; std::getline(in, line, separator);)
        if (line.rfind(name + "=", 0) == 0) return "[" + line.substr(name.size() + 1) + "]";
    return "unset";
}

// Whether a mapping of the heap carries the kernel's "hg" flag (asked to be in large pages).
bool heap_advised() {
    std::ifstream f("/proc/self/smaps");
    bool in_heap = false;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("VmFlags:", 0) == 0) {
            if (in_heap && (line + " ").find(" hg ") != std::string::npos) return true;
        } else if (line.find('-') < line.find(' ') && line.find(':') > line.find(' ')) {
            in_heap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
        }
    }
    return false;
}

// Whether every mapping of the heap that reaches past the heap's first large-page boundary asked
// for large pages (the "hg" flag): none of the heap beyond that boundary comes a small page at a
// time for want of asking.
bool heap_advised_past_first_boundary() {
    struct Mapping {
        unsigned long from, to;
        bool advised;
    };
    std::vector<Mapping> heap;
    std::ifstream f("/proc/self/smaps");
    bool in_heap = false;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("VmFlags:", 0) == 0) {
            if (in_heap) heap.back().advised = (line + " ").find(" hg ") != std::string::npos;
        } else if (line.find('-') < line.find(' ') && line.find(':') > line.find(' ')) {
            in_heap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
            if (in_heap)
                heap.push_back({std::stoul(line.substr(0, line.find('-')), nullptr, 16),
                                std::stoul(line.substr(line.find('-') + 1), nullptr, 16), false});
        }
    }
    if (heap.empty()) return false;
    constexpr unsigned long kLargePage = 2ul << 20;
    const unsigned long boundary = (heap.front().from + kLargePage - 1) / kLargePage * kLargePage;
    for (const Mapping& m : heap)
        if (m.to > boundary && !m.advised) return false;
    return true;
}

// The heap's small pages below its first large-page boundary (from its start to that boundary or
// its end): [from, to). Read without allocating, so that the reading takes nothing from the heap.
bool heap_below_boundary(unsigned long& from, unsigned long& to) {
    char text[1 << 16];
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t n = 0;
    for (ssize_t got; n + 1 < sizeof text && (got = ::read(fd, text + n, sizeof text - 1 - n)) > 0;)
        n += static_cast<std::size_t>(got);
    ::close(fd);
    text[n] = '\0';
    for (char* line = text; line && *line;) {
        char* next = std::strchr(line, '\n');
        if (next) *next++ = '\0';
        if (std::strstr(line, "[heap]")) {
            unsigned long start = 0, end = 0;
            if (std::sscanf(line, "%lx-%lx", &start, &end) != 2) return false;
            constexpr unsigned long kLargePage = 2ul << 20;
            from = start;
            to = std::min(end, (start + kLargePage - 1) / kLargePage * kLargePage);
            return true;
        }
        line = next;
    }
    return false;
}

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

// Started as the program starts (its heap in large pages where the system gives them, unless
// `mode` is "off", which switches them off), the main heap's top is given back the way a window's
// frame gives it back: several MiB written and freed, the top trimmed, and what is left of it
// taken but for a little. Then the top is made ready. The exit status is how much of the top is then in memory, in 64 KiB, 250 at
// most; 251 when the top was larger than the heap keeps (given back at the next free: the ready
// top lost), 252 when it was in memory already before (nothing shown).
int ready_top_resident(char** argv, std::string_view mode) {
    if (mode == "off") ::setenv("QUIREWELL_NO_LARGE_PAGES", "1", 1);
    quirewell::base::large_page_heap(argv);
    quirewell::base::bound_heap_retention(4);
    constexpr std::size_t kBuffer = 512u << 10;
    std::vector<void*> buffers;
    buffers.reserve(16);
    for (int i = 0; i < 16; ++i) buffers.push_back(std::memset(std::malloc(kBuffer), 1, kBuffer));
    for (void* b : buffers) std::free(b);
    // What the trim left (up to a large page, in memory) is taken, as a frame's records would take
    // it, down to a small top.
    std::vector<void*> held;
    held.reserve(8);
    for (std::size_t top = ::mallinfo2().keepcost; top > (512u << 10) && held.size() < 8; top = ::mallinfo2().keepcost)
        held.push_back(std::malloc(std::min<std::size_t>(top - (256u << 10), 960u << 10)));
    const auto page = static_cast<unsigned long>(::sysconf(_SC_PAGESIZE));
    const auto top_in_memory = [page] {
        const auto end = reinterpret_cast<unsigned long>(::sbrk(0));
        const unsigned long top = ::mallinfo2().keepcost;
        const unsigned long from = (end - top + page - 1) / page * page;
        static unsigned char in[4096];
        if (!resident(from, end, in, sizeof in)) return -1L;
        return long(std::count_if(in, in + (end - from) / page, [](unsigned char c) { return c & 1; }) * page);
    };
    if (top_in_memory() >= long(quirewell::base::kReadyTop)) return 252;
    quirewell::base::ready_heap_top();
    quirewell::base::ready_heap_top();  // the heap's end where the first call left it: nothing more
    if (::mallinfo2().keepcost >= quirewell::base::kTrimAbove) return 251;
    const long bytes = top_in_memory();
    for (void* h : held) std::free(h);
    return bytes < 0 ? 255 : int(std::min(bytes >> 16, 250L));
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--ready-top")
        return ready_top_resident(argv, argc > 2 ? argv[2] : "");
    if (argc >= 2 && std::string_view(argv[1]) == "--kept-free") return kept_free_mib(argc > 2);
    if (argc >= 2 && std::string_view(argv[1]) == "--thread-top") {
        const int units = thread_top_resident(argc > 2 ? argv[2] : "");
        return units < 0 ? 255 : units;
    }
    if (argc < 2) return 2;
    { std::ofstream(argv[1], std::ios::app) << "start\n"; }
    const auto start = quirewell::base::large_page_heap(argv, argc > 2 ? argv[2] : "/proc/self/exe");
    // The small pages below the heap's first large-page boundary, in memory or not, at the start
    // and once the work is done: how many were free, and how many of those the work took.
    unsigned long below_from = 0, below_to = 0;
    static unsigned char at_start[1024], after_work[1024];
    const auto page = static_cast<unsigned long>(::sysconf(_SC_PAGESIZE));
    bool below = heap_below_boundary(below_from, below_to) && resident(below_from, below_to, at_start, 1024);

    std::vector<std::string> texts;
    for (int i = 0; i < 100000; ++i) texts.emplace_back(100, 'x');
    below = below && resident(below_from, below_to, after_work, 1024);
    long below_free = -1, below_taken = -1;
    if (below) {
        below_free = below_taken = 0;
        for (std::size_t i = 0; i < (below_to - below_from) / page; ++i)
            if (!(at_start[i] & 1)) {
                ++below_free;
                below_taken += after_work[i] & 1;
            }
    }

    auto* fresh = static_cast<volatile unsigned char*>(std::malloc(200));
    const int first_byte = fresh[0];
    std::free(const_cast<unsigned char*>(fresh));
    const auto child = quirewell::base::run_program({"env"}, "");
    const std::string child_env = child ? child->out : std::string();
    std::cout << "start=" << static_cast<int>(start) << "\n"
              << "tunables=" << shown(std::getenv("GLIBC_TUNABLES")) << "\n"
              << "mark=" << shown(std::getenv("QUIREWELL_HEAP_RESTART")) << "\n"
              << "fresh_byte=" << first_byte << "\n"
              << "heap_advised=" << heap_advised() << "\n"
              << "heap_advised_past_first_boundary=" << heap_advised_past_first_boundary() << "\n"
              << "allocator_asks=" << quirewell::base::allocator_asks_large_pages() << "\n"
              << "below_boundary_free=" << below_free << "\n"
              << "below_boundary_taken=" << below_taken << "\n"
              << "child_tunables=" << entry(child_env, '\n', "GLIBC_TUNABLES") << "\n"
              << "child_mark=" << entry(child_env, '\n', "QUIREWELL_HEAP_RESTART") << "\n";
    return 0;
}
