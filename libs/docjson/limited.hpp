#pragma once
// The writer every recovery snapshot is written through: an 8,192-byte buffer over the open
// pending file, and the count of bytes it may still accept. What it accepts, the bytes still in
// its buffer included, is exactly what ends up in the file, so a snapshot file never grows past
// its budget.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <string_view>

#include "docjson/error.hpp"

namespace quirewell::docjson {

class Limited {
public:
    static constexpr std::size_t kBuffer = 8192;

    // Takes the file `fd` open for writing.
    Limited(int fd, std::uint64_t budget) : fd_(fd), remaining_(budget) {}
    // Hands the bytes still in the buffer to the file, a failure ignored, and closes the file.
    ~Limited();
    Limited(const Limited&) = delete;
    Limited& operator=(const Limited&) = delete;

    // Writes the whole of `bytes` or fails. Bytes more than the budget left fail at once with
    // "recovery snapshot or folder size limit exceeded", none of them handed on; a write that
    // takes nothing fails with "failed to write whole buffer"; a write the system refuses fails
    // with its text, one a signal interrupts is tried again.
    std::expected<void, Error> write_all(std::string_view bytes) {
        // A piece that fits in the buffer, as nearly every one does: copied in.
        if (bytes.size() < kBuffer - used_ && bytes.size() <= remaining_) [[likely]] {
            std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
            remaining_ -= bytes.size();
            return {};
        }
        return write_rest(bytes);
    }
    // Hands the buffered bytes to the file; the budget is not touched (they were counted when
    // they were accepted).
    std::expected<void, Error> flush();
    std::uint64_t remaining() const { return remaining_; }
    int fd() const { return fd_; }

private:
    std::expected<void, Error> write_rest(std::string_view bytes);
    // The bytes of `bytes` the buffered writer accepts in one step: copied into the buffer, or
    // those one direct write of the file takes; or the system's error number.
    std::expected<std::size_t, int> accept(std::string_view bytes);

    int fd_;
    std::uint64_t remaining_;
    std::size_t used_ = 0;
    char buffer_[kBuffer];
};

}  // namespace quirewell::docjson
