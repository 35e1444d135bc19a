#pragma once
// A stream that the readers take ranges of, lent read-only: a view of the stream's bytes with
// the bounds checks the readers share.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "docbin/bytes.hpp"

namespace quirewell::docbin {

class Source {
public:
    Source() = default;
    explicit Source(ByteView bytes) : bytes_(bytes) {}

    std::uint64_t size() const { return bytes_.size(); }

    // The `n` bytes from `off`, fewer at the stream's end and none from past it.
    ByteView range(std::uint64_t off, std::uint64_t n) const {
        const std::uint64_t total = size();
        if (off > total) return {};
        n = std::min(n, total - off);
        return bytes_.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(n));
    }

    // Copies the bytes from `off` into `out`; false (nothing copied) when they run past the end.
    bool read(std::uint64_t off, std::span<std::uint8_t> out) const {
        if (!fits(size(), off, out.size())) return false;
        if (!out.empty()) std::memcpy(out.data(), bytes_.data() + off, out.size());
        return true;
    }

    // The `n` bytes from `off`, or none when they do not all lie in the stream.
    ByteView kept(std::uint64_t off, std::uint64_t n) const { return sub(bytes_, off, n); }

private:
    ByteView bytes_;
};

}  // namespace quirewell::docbin
