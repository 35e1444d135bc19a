#pragma once
// What the allocator's heap keeps: close to what the program uses, as glibc's own settings, which
// raise their thresholds as the program runs, would not keep it.

namespace quirewell::base {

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

}  // namespace quirewell::base
