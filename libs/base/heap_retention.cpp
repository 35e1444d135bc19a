#include "base/heap_retention.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace quirewell::base {

namespace {

// The value a GLIBC_TUNABLES value ("name=value:name=value...") gives a setting (the last one
// given, as glibc reads them), or nothing.
std::optional<std::string_view> setting_value(std::string_view tunables, std::string_view setting) {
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

}  // namespace

void bound_heap_retention(unsigned processors) {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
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

}  // namespace quirewell::base
