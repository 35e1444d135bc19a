#include "base/large_page_heap.hpp"

#include <fcntl.h>
#include <gnu/libc-version.h>
#include <malloc.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::base {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr std::string_view kSetting = "glibc.malloc.hugetlb";
// Set for the second start only: "-" when GLIBC_TUNABLES was not set at the first, else "=" and
// the value it had.
constexpr const char* kMark = "QUIREWELL_HEAP_RESTART";
constexpr const char* kSwitch = "QUIREWELL_NO_LARGE_PAGES";

// Set once, before any thread: whether glibc.malloc.hugetlb=1 is in effect.
bool asks_large_pages = false;

// The value a GLIBC_TUNABLES value ("name=value:name=value...") gives a setting, by default the
// heap's page setting (the last one given, as glibc reads them), or nothing.
std::optional<std::string_view> setting_value(std::string_view tunables, std::string_view setting = kSetting) {
    std::optional<std::string_view> value;
    while (!tunables.empty()) {
        const size_t colon = tunables.find(':');
        std::string_view item = tunables.substr(0, colon);
        if (const size_t eq = item.find('='); item.substr(0, eq) == setting)
            value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        if (colon == std::string_view::npos) break;
        tunables.remove_prefix(colon + 1);
    }
    return value;
}

// Whether the kernel's transparent large pages are on for all memory or for memory that asks
// ("[always]" or "[madvise]" chosen in its setting).
bool system_gives_large_pages() {
    const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return false;
    const std::string_view setting(text, static_cast<size_t>(n));
    return setting.find("[always]") != std::string_view::npos || setting.find("[madvise]") != std::string_view::npos;
}

// glibc has read the setting since 2.35; an older one ignores it.
bool allocator_reads_setting() {
    const char* v = ::gnu_get_libc_version();
    int major = 0, minor = 0;
    if (std::sscanf(v, "%d.%d", &major, &minor) != 2) return false;
    return major > 2 || (major == 2 && minor >= 35);
}

// Under valgrind the process run again would run outside it; under a sanitizer the heap is the
// sanitizer's, not glibc's.
bool foreign_heap() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload") != nullptr;
#endif
}

// Gives GLIBC_TUNABLES back the value a mark records and drops the mark.
void put_back(const char* mark) {
    if (mark[0] == '=')
        ::setenv(kTunables, mark + 1, 1);
    else
        ::unsetenv(kTunables);
    ::unsetenv(kMark);
}

// Takes for good the room the heap has left below `boundary`, where it ends, a large page's
// boundary. The heap begins a little past the program's data, wherever that is, so up to that
// boundary it lies in small pages, and a document's records put there would fill them one page
// fault at a time (some 3 µs each, a few hundred of them), where past it the heap comes a large
// page at a time. The room taken is never written but for the allocator's headers, one every block:
// it costs address space, not memory.
void fill_below(std::uintptr_t boundary) {
    constexpr std::size_t kHeader = 2 * sizeof(std::size_t);   // before each block glibc gives
    constexpr std::size_t kTopLeft = 4 * sizeof(std::size_t);  // the least room glibc keeps on top
    // Below the size glibc maps apart, and halved as the room left gets smaller.
    std::size_t block = std::size_t(120) << 10;
    std::uintptr_t top = 0;  // as far as the blocks taken reach
    while (block >= 4096) {
        if (top && top + block + kTopLeft > boundary) {
            block /= 2;
            continue;
        }
        void* p = std::malloc(block - kHeader);
        if (!p) return;
        const std::uintptr_t reach = reinterpret_cast<std::uintptr_t>(p) - kHeader + block;
        if (reach > boundary || reinterpret_cast<std::uintptr_t>(::sbrk(0)) != boundary) {
            // More than the room left: the heap grew for it. Given back, the heap is trimmed back
            // to the boundary, and a smaller block is tried.
            std::free(p);
            if (reinterpret_cast<std::uintptr_t>(::sbrk(0)) != boundary) return;
            block /= 2;
            continue;
        }
        top = std::max(top, reach);
    }
}

// glibc grows its heap first by one large page from wherever the heap begins, which is not a large
// page's boundary, and next only up to the following boundary, without asking for large pages
// there. The large page across the two growths is then two mappings of which one did not ask, so
// it comes a small page at a time: some 500 page faults of a few microseconds each, early in the
// program's life. Room taken and given back at once makes the heap grow to that boundary and
// glibc trim it back to the boundary before: what grows from there grows in whole large pages,
// each asked for.
void align_heap_growth() {
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (end == static_cast<std::uintptr_t>(-1)) return;
    if (end % kLargePage == 0) return fill_below(end);
    // Blocks below the size glibc maps apart, until the heap has grown (the first growth was one
    // large page: at most that much is left to take).
    constexpr int kMost = 40;
    void* taken[kMost];
    int n = 0;
    while (n < kMost && reinterpret_cast<std::uintptr_t>(::sbrk(0)) == end)
        if (!(taken[n++] = std::malloc(std::size_t(64) << 10))) break;
    while (n > 0) std::free(taken[--n]);
    const auto now = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (now <= end) {
        // Trimmed back to the boundary before the old end.
        if (now % kLargePage == 0) fill_below(now);
        return;
    }
    // Not trimmed back (the heap began close below a boundary, so that its growth went on to the
    // next one, or glibc kept it): the growth is asked for large pages too, and the large page
    // across the old end made one (a hint either way).
    constexpr int kCollapse = 25;  // MADV_COLLAPSE, which older system headers do not name
    ::madvise(reinterpret_cast<void*>(end), now - end, MADV_HUGEPAGE);
    ::madvise(reinterpret_cast<void*>(end / kLargePage * kLargePage), kLargePage, kCollapse);
}

}  // namespace

HeapStart large_page_heap(char** argv, const char* self) {
    if (const char* mark = std::getenv(kMark)) {
        if (mark[0] == '-' || mark[0] == '=') {
            put_back(mark);
            asks_large_pages = true;
            align_heap_growth();
            return HeapStart::large_pages;
        }
        ::unsetenv(kMark);  // not one this code set
    }
    if (std::getenv(kSwitch)) return HeapStart::switched_off;
    const char* before = std::getenv(kTunables);
    if (const auto value = before ? setting_value(before) : std::nullopt) {
        asks_large_pages = *value == "1" && !foreign_heap() && allocator_reads_setting();
        return HeapStart::user_setting;
    }
    if (::getauxval(AT_SECURE) != 0 || foreign_heap() || !allocator_reads_setting() || !system_gives_large_pages())
        return HeapStart::not_available;

    const std::string mark = before ? "=" + std::string(before) : std::string("-");
    std::string tunables = before && before[0] ? std::string(before) + ":" : std::string();
    tunables.append(kSetting).append("=1");
    if (::setenv(kMark, mark.c_str(), 1) != 0 || ::setenv(kTunables, tunables.c_str(), 1) != 0) {
        put_back(mark.c_str());
        return HeapStart::restart_failed;
    }
    ::execv(self, argv);
    put_back(mark.c_str());
    return HeapStart::restart_failed;
}

bool allocator_asks_large_pages() { return asks_large_pages; }

void bound_heap_retention(unsigned processors) {
    const char* tunables = std::getenv(kTunables);
    const auto chosen = [tunables](std::string_view name) { return tunables && setting_value(tunables, name); };
    // glibc raises both thresholds each time it gives back a mapped block, to that block's size (up
    // to 32 MiB, and twice that for trimming): after that, buffers of a few MiB made and dropped
    // for every edit (a layout's pages, a recovery copy's text) are carved from the heap and left
    // there free, and up to 64 MiB free at its top is not given back; each large page of it stays
    // resident while anything at all in it is used.
    if (!chosen("glibc.malloc.mmap_threshold")) ::mallopt(M_MMAP_THRESHOLD, int(kMappedApart));
    if (!chosen("glibc.malloc.trim_threshold")) ::mallopt(M_TRIM_THRESHOLD, int(kTrimAbove));
    // Every thread that allocates while the arenas it would share are busy gets a heap of its own,
    // up to eight for each processor, and memory freed in one is not reused by another.
    if (!chosen("glibc.malloc.arena_max")) ::mallopt(M_ARENA_MAX, int(std::max(2u, processors)));
}

void give_back_thread_heap_top() {
    // Blocks are taken until the arena has to grow for one, which they do once its free chunks and
    // its top are used up (the heap's system bytes tell), and then enough more for more than
    // kTrimAbove to lie at its top: freed in turn, they go back to the free chunks they came from,
    // and the last ones make one top with what was free there, which the last free trims.
    constexpr std::size_t kBlock = kMappedApart - (64u << 10);
    constexpr std::size_t kAtTop = kTrimAbove / kBlock + 2;
    constexpr std::size_t kMost = 128;  // past free chunks of about 100 MiB it gives up
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return;  // the heap is the sanitizer's, which tells nothing of its growth
#endif
    void* volatile taken[kMost] = {};  // volatile: the pairs of calls are not elided as unused
    // Against the reading before, so that another arena trimmed meanwhile does not hide the growth.
    std::size_t system = ::mallinfo2().arena;
    std::size_t n = 0;
    for (std::size_t grown = 0; n < kMost && grown < kAtTop; ++n) {
        taken[n] = std::malloc(kBlock);
        if (!taken[n]) break;
        const std::size_t now = grown > 0 ? system : ::mallinfo2().arena;
        if (grown > 0 || now > system) ++grown;
        system = now;
    }
    for (std::size_t i = 0; i < n; ++i) std::free(taken[i]);
}

void ready_heap_top() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return;  // the heap is the sanitizer's
#endif
    if (!asks_large_pages) return;
    constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE (Linux 5.14), which older headers do not name
    constexpr std::uintptr_t kPage = 4096;
    static std::uintptr_t seen = 0;  // the heap's end when its top was last made ready
    const auto heap_end = [] { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); };
    const std::uintptr_t end = heap_end();
    if (end == seen || end == static_cast<std::uintptr_t>(-1)) return;
    std::size_t top = ::mallinfo2().keepcost;  // the main heap's free top
    if (top < kReadyTop) {
        // Blocks just below the size mapped apart are taken until the heap grows for one (free
        // chunks they may come from first are in memory already) and given back: the growth, one
        // large page, stays as the top, below the size the top is given back at (kTrimAbove, twice
        // kReadyTop, which the top was smaller than).
        constexpr std::size_t kBlock = kMappedApart - (64u << 10);
        constexpr std::size_t kMost = 8;
        void* volatile taken[kMost] = {};  // volatile: the pairs of calls are not elided as unused
        std::size_t n = 0;
        while (n < kMost && heap_end() == end) {
            void* block = std::malloc(kBlock);
            if (!block) break;
            taken[n++] = block;
        }
        for (std::size_t i = n; i > 0; --i) std::free(taken[i - 1]);
        top = ::mallinfo2().keepcost;
    }
    const std::uintptr_t now = heap_end();
    if (top > 0 && top <= now) {
        const std::uintptr_t from = (now - top + kPage - 1) / kPage * kPage;
        if (from < now) ::madvise(reinterpret_cast<void*>(from), now - from, kPopulateWrite);
    }
    seen = now;
}

const char* describe(HeapStart start) {
    switch (start) {
    case HeapStart::large_pages:
        return "large pages";
    case HeapStart::switched_off:
        return "small pages (switched off by QUIREWELL_NO_LARGE_PAGES)";
    case HeapStart::user_setting:
        return "as GLIBC_TUNABLES sets it";
    case HeapStart::not_available:
        return "small pages (no large pages here)";
    case HeapStart::restart_failed:
        return "small pages (could not run the program again)";
    }
    return "?";
}

}  // namespace quirewell::base
