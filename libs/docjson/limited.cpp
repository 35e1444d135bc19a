#include "docjson/limited.hpp"

#include <unistd.h>

#include <cerrno>

#include "docjson/docjson.hpp"

namespace quirewell::docjson {

namespace {

// A write of the buffer that the file took no byte of.
constexpr int kNoProgress = -1;

// The failure of a write of the buffer: the system's text, or for one that took nothing the
// same text as a direct write that takes nothing.
Error write_error(int err) {
    return Error{err == kNoProgress ? std::string("failed to write whole buffer") : std::string(std::strerror(err))};
}

// Writes all of `bytes` to `fd`: 0, `kNoProgress` when a write takes nothing, or the error
// number of the write that failed.
int write_out(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, bytes, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return kNoProgress;
        bytes += w;
        n -= static_cast<std::size_t>(w);
    }
    return 0;
}

}  // namespace

Limited::~Limited() {
    (void)flush();
    ::close(fd_);
}

std::expected<void, Error> Limited::flush() {
    const std::size_t n = used_;
    used_ = 0;
    if (int err = write_out(fd_, buffer_, n)) return std::unexpected(write_error(err));
    return {};
}

std::expected<std::size_t, int> Limited::accept(std::string_view bytes) {
    if (bytes.size() < kBuffer - used_) {
        std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return bytes.size();
    }
    if (bytes.size() > kBuffer - used_) {
        const std::size_t n = used_;
        used_ = 0;
        if (int err = write_out(fd_, buffer_, n)) return std::unexpected(err);
    }
    if (bytes.size() < kBuffer) {
        std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return bytes.size();
    }
    const ssize_t w = ::write(fd_, bytes.data(), bytes.size());
    if (w < 0) return std::unexpected(errno);
    return static_cast<std::size_t>(w);
}

std::expected<void, Error> Limited::write_rest(std::string_view bytes) {
    while (!bytes.empty()) {
        if (bytes.size() > remaining_) return std::unexpected(Error{std::string(kOverBudget)});
        std::expected<std::size_t, int> n;
        do n = accept(bytes);
        while (!n && n.error() == EINTR);
        if (!n) return std::unexpected(write_error(n.error()));
        remaining_ -= *n;
        if (*n == 0) return std::unexpected(Error{"failed to write whole buffer"});
        bytes.remove_prefix(*n);
    }
    return {};
}

}  // namespace quirewell::docjson
