#include "loop_wake.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace quirewell::host {

LoopWake::LoopWake() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LoopWake::~LoopWake() {
    if (fd_ >= 0) ::close(fd_);
}

void LoopWake::request() {
    // Sequentially consistent on both sides: either the loop sees the request before it
    // sleeps, or this sees it asleep and writes. Only the first request of a sleep writes.
    if (!due_.exchange(true) && sleeping_.load() && fd_ >= 0) {
        const std::uint64_t one = 1;
        while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {}
    }
}

void LoopWake::sleep(int fd, int timeout_ms) {
    if (fd_ < 0) return;
    sleeping_.store(true);
    if (!due_.load()) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {fd, POLLIN, 0}};
        (void)::poll(fds, fd >= 0 ? 2 : 1, timeout_ms < 0 ? -1 : timeout_ms);
    }
    sleeping_.store(false);
    // A write of a request seen asleep may land after this: the next sleep then returns once
    // for nothing.
    std::uint64_t count = 0;
    (void)!::read(fd_, &count, sizeof count);
}

}  // namespace quirewell::host
