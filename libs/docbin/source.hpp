#pragma once
// A stream that the picture readers take ranges of: bytes in memory, or a compound-file stream
// read through its sector chain, so that a stream stored in pieces is never copied whole.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cfb/cfb.hpp"
#include "docbin/bytes.hpp"

namespace quirewell::docbin {

class Source {
public:
    Source() = default;
    explicit Source(ByteView bytes) : bytes_(bytes) {}
    explicit Source(cfb::StreamReader chain) : chain_(std::move(chain)) {}

    std::uint64_t size() const { return chain_ ? chain_->size() : bytes_.size(); }
    // The `n` bytes from `off`, fewer at the stream's end and none from past it: a view of the
    // bytes in memory, or of a copy of just these bytes in `scratch`.
    ByteView range(std::uint64_t off, std::uint64_t n, std::vector<std::uint8_t>& scratch) const {
        const std::uint64_t total = size();
        if (off > total) return {};
        n = std::min(n, total - off);
        if (!chain_) return bytes_.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(n));
        scratch.resize(static_cast<std::size_t>(n));
        if (!chain_->read(off, scratch)) return {};
        return scratch;
    }

private:
    ByteView bytes_;
    std::optional<cfb::StreamReader> chain_;
};

}  // namespace quirewell::docbin
