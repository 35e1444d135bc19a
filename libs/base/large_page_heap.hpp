#pragma once
// The allocator's heap in large pages. A document's model is many small records and texts, and
// growing the heap for them one small page at a time costs a page fault each (about 3 µs). glibc
// can grow its heap in large pages, but reads that setting (the tunable glibc.malloc.hugetlb) only
// from the environment when a process starts, so a program that wants it runs itself again once,
// first thing in main, with the setting added.

namespace quirewell::base {

enum class HeapStart {
    large_pages,     // this is the second start: the heap grows in large pages
    switched_off,    // QUIREWELL_NO_LARGE_PAGES is set
    user_setting,    // GLIBC_TUNABLES already names the setting: the user's choice stands
    not_available,   // the system gives no large pages (its setting "never", or none), or they
                     // would not apply (glibc before 2.35, a privileged process, a sanitizer or
                     // valgrind)
    restart_failed,  // the program file could not be run again: running as it started
};

// Runs `self` (the program's own file) again with `argv` and glibc.malloc.hugetlb=1 added to
// GLIBC_TUNABLES, the variable kept as the user set it otherwise; it returns only when that was not
// done or could not be. In the second start it puts the environment back as the first start had it,
// so that programs started from here (printing, other instances) do not inherit the setting or the
// mark of the restart, has the heap grow from a large page's boundary on (so that every large page
// of it past the first boundary is asked for as a whole), and returns large_pages. Call it before
// anything else: before any thread,
// any open file and any output.
HeapStart large_page_heap(char** argv, const char* self = "/proc/self/exe");

// Whether the allocator asks for large pages itself (glibc.malloc.hugetlb=1 in this process: the
// second start of large_page_heap, or the user's own setting): it asks for them over the room it
// maps or grows its heap by before anything there is written, so that room needs no asking again.
bool allocator_asks_large_pages();

// Keeps what the heap holds close to what it has handed out: blocks of kMappedApart bytes or
// more are mapped apart and given back when freed, free room above kTrimAbove at the heap's top
// is given back, and the heap has at most max(2, processors) arenas. A setting that
// GLIBC_TUNABLES names stays as the user set it. Call it before any thread starts.
inline constexpr unsigned kMappedApart = 1u << 20;
inline constexpr unsigned kTrimAbove = 4u << 20;
void bound_heap_retention(unsigned processors);

// Gives back the free room at the top of the calling thread's arena. glibc gives back a thread
// arena's top only when a free leaves more than kTrimAbove there, and malloc_trim leaves the tops
// of threads' arenas alone: a thread that painted or copied a while keeps up to kTrimAbove
// resident for good, though nothing in it is used. Here blocks just below kMappedApart are
// taken from the arena, never written, until its free chunks and top are used up and more than
// kTrimAbove lies above them, and freed: the last free trims the top down to glibc's pad. Call it
// from a thread going idle; it costs a few dozen allocations and a page fault for each block
// (does nothing under a sanitizer).
void give_back_thread_heap_top();

// Where the heap grows in large pages, the first write to each one has the system clear all of it
// (2 MiB) then and there: on a machine whose memory its host hands over only as it is used, some
// milliseconds, in whatever the writing thread was doing. A thread that must answer within a frame
// calls this between frames: once the main heap's end has moved since the last call (it grew, or
// gave back its top), its top is grown to at least kReadyTop where it is smaller and written in
// whole, through the system, without changing a byte, so that what the next frames take from
// there is in memory. For the process's first thread, whose heap is the main one; nothing where
// the heap is in small pages, and no more than a look at the heap's end while that stays where
// it is.
inline constexpr unsigned kReadyTop = 2u << 20;
void ready_heap_top();

// The outcome in a few words, for the log.
const char* describe(HeapStart start);

}  // namespace quirewell::base
