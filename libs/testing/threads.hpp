#pragma once
// Counting the threads of the test's own process, to check that an owner's threads end with it.
//
// A thread that has been joined can still be listed for a moment while the system finishes its
// exit, so a count that should drop is read once it has settled.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <thread>

namespace quirewell::testing {

// The threads this process runs now.
inline std::size_t running_threads() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// The threads this process runs once their count is `expected` or below, or after two seconds.
inline std::size_t threads_settled_to(std::size_t expected) {
    for (int i = 0; i < 200 && running_threads() > expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return running_threads();
}

}  // namespace quirewell::testing
