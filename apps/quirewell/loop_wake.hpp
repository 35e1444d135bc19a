#pragma once
// Wakes the frame loop from any thread. The loop sleeps in poll() on the display connection and
// a descriptor of its own; a request is a flag the loop reads before it sleeps and after it
// wakes, and a write to that descriptor only while the loop sleeps, once until it wakes. A
// request made while a frame is built touches no lock the interface thread takes.
//
//   wake.request();                  // any thread: a frame is wanted
//   wake.sleep(display_fd, 1000);    // the loop, when it has nothing to do
//   if (wake.take()) draw_a_frame(); // the loop: whether a frame was asked for since
#include <atomic>

namespace quirewell::host {

class LoopWake {
public:
    LoopWake();
    ~LoopWake();
    LoopWake(const LoopWake&) = delete;
    LoopWake& operator=(const LoopWake&) = delete;

    // Whether the wake-up descriptor could be made; without it `sleep` returns at once.
    bool usable() const { return fd_ >= 0; }
    // Asks the loop for a frame; from any thread.
    void request();
    // Sleeps until `fd` (when not negative) can be read, a frame is asked for, or `timeout_ms`
    // pass (negative: no limit). Returns at once when a frame was already asked for.
    void sleep(int fd, int timeout_ms);
    // Whether a frame was asked for since the last call; clears the request.
    bool take() { return due_.exchange(false); }

private:
    std::atomic<bool> due_{false};
    std::atomic<bool> sleeping_{false};
    int fd_ = -1;  // an eventfd
};

}  // namespace quirewell::host
