// The heap's fixed thresholds and a thread's giving back of its arena's top, each seen in a
// heap_retention_probe process of its own: buffers made and dropped go back to the system, which
// glibc's own settings keep.
#include "base/heap_retention.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The exit status of the probe run with `mode` and, when given, `arg` (a process of its own, whose
// heap nothing else has used); -1 when it failed or answered 255.
int probe_status(const char* mode, const char* arg) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const char* probe = QW_HEAP_PROBE;
        ::execl(probe, probe, mode, arg, static_cast<char*>(nullptr));
        ::_exit(255);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

// The MiB the heap keeps free after the probe's run of dropped buffers, with the program's
// settings or glibc's own; -1 when the probe failed.
long kept_free_mib(bool bounded) { return probe_status("--kept-free", bounded ? "bounded" : nullptr); }

}  // namespace

// Buffers made and dropped one after another are given back to the system when they go, however
// large a block was given back before them; glibc's own settings keep them in the heap.
TEST(HeapRetention, DroppedBuffersAreGivenBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the heap is the sanitizer's";
#endif
    EXPECT_GE(kept_free_mib(false), 12) << "glibc's own settings, for comparison";
    const long kept = kept_free_mib(true);
    ASSERT_GE(kept, 0);
    EXPECT_LE(kept, 2);
}

namespace {

// How much of the 3 MiB a thread of the probe freed at its arena's top is still in memory, in
// 64 KiB (see the probe's thread_top_resident for `mode`); -1 when the probe failed.
int thread_top_units(const char* mode) { return probe_status("--thread-top", mode); }

}  // namespace

// What a thread freed at the top of its arena, below the size at which the heap trims it, stays in
// memory until the thread gives it back; then no more than glibc's pad of it does, also when the
// arena's free chunks below hold more than the give-back takes.
TEST(HeapRetention, AThreadGivesBackItsArenasFreeTop) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the heap is the sanitizer's";
#endif
    EXPECT_GE(thread_top_units("keep"), 40) << "left alone, the 3 MiB stay in memory";
    for (const char* mode : {"top", "below"}) {
        SCOPED_TRACE(mode);
        const int kept = thread_top_units(mode);
        ASSERT_GE(kept, 0);
        EXPECT_LE(kept, 4);
    }
}
