#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "loop_wake.hpp"

namespace quirewell::host {
namespace loop_wake_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that a sleep which ends before it was woken, not timed out.
constexpr int kForever = 60'000;

TEST(LoopWake, ARequestMadeBeforeTheSleepEndsItAtOnceAndIsTakenOnce) {
    LoopWake wake;
    ASSERT_TRUE(wake.usable());
    EXPECT_FALSE(wake.take());
    wake.request();
    wake.request();
    const auto start = Clock::now();
    wake.sleep(-1, kForever);
    EXPECT_LT(Clock::now() - start, 30s);
    EXPECT_TRUE(wake.take());
    EXPECT_FALSE(wake.take());  // two requests, one frame
}

TEST(LoopWake, EverySleepIsEndedByARequestFromAnotherThread) {
    // The requests fall at every point of the loop's way into and out of its sleep: none may
    // be lost (the loop would sleep on to its time limit) and none taken twice.
    LoopWake wake;
    ASSERT_TRUE(wake.usable());
    constexpr int kRounds = 20'000;
    constexpr auto kLimit = 5s;
    std::atomic<int> round{-1};
    std::thread other([&] {
        for (int r = 0; r < kRounds; ++r) {
            for (int spins = 0; round.load() != r; ++spins)
                if (spins > 100'000) std::this_thread::yield();
            for (int spin = 0; spin < (r * 37) % 400; ++spin) std::atomic_signal_fence(std::memory_order_seq_cst);
            wake.request();
        }
    });
    int slept_to_the_limit = 0;
    for (int r = 0; r < kRounds; ++r) {
        round.store(r);
        // A sleep that ends for nothing (a late write of the round before) sleeps again.
        while (!wake.take()) {
            const auto start = Clock::now();
            wake.sleep(-1, std::chrono::duration_cast<std::chrono::milliseconds>(kLimit).count());
            if (Clock::now() - start >= kLimit - 100ms) ++slept_to_the_limit;
        }
    }
    other.join();
    EXPECT_EQ(slept_to_the_limit, 0);
    EXPECT_FALSE(wake.take());
}

TEST(LoopWake, TheWatchedDescriptorAndTheTimeLimitEndASleepWithoutARequest) {
    LoopWake wake;
    ASSERT_TRUE(wake.usable());
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    wake.sleep(pipe_fds[0], 1);  // nothing to read: the time limit ends it
    EXPECT_FALSE(wake.take());
    ASSERT_EQ(::write(pipe_fds[1], "x", 1), 1);
    const auto start = Clock::now();
    wake.sleep(pipe_fds[0], kForever);
    EXPECT_LT(Clock::now() - start, 30s);
    EXPECT_FALSE(wake.take());
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

}  // namespace loop_wake_test
}  // namespace quirewell::host
