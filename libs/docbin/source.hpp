#pragma once
// A stream that the readers take ranges of: bytes in memory, or a compound-file stream read
// through its sector chain, so that a stream stored in pieces is never copied whole.
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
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

    // Copies the bytes from `off` into `out`; false (nothing copied) when they run past the end.
    // A stream in pieces is read a window at a time, so that reading it a character at a time
    // costs about what reading bytes in memory does.
    bool read(std::uint64_t off, std::span<std::uint8_t> out) const {
        if (!fits(size(), off, out.size())) return false;
        if (!chain_) {
            if (!out.empty()) std::memcpy(out.data(), bytes_.data() + off, out.size());
            return true;
        }
        if (out.size() > kWindow) return chain_->read(off, out);
        if (off < window_at_ || off + out.size() > window_at_ + window_.size()) {
            // From the window boundary below `off`, two windows long: a range no longer than
            // one window always fits.
            window_at_ = off - off % kWindow;
            window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(2 * kWindow, size() - window_at_)));
            if (!chain_->read(window_at_, window_)) {
                window_.clear();
                return false;
            }
        }
        if (!out.empty()) std::memcpy(out.data(), window_.data() + (off - window_at_), out.size());
        return true;
    }

    // The `n` bytes from `off`, or none when they do not all lie in the stream, viewed for as
    // long as the Source lives: a stream in pieces keeps a copy of each such range asked for,
    // so this is for the few small records the readers hold on to (formatting pages).
    ByteView kept(std::uint64_t off, std::uint64_t n) const {
        if (!chain_) return sub(bytes_, off, n);
        if (!fits(size(), off, n)) return {};
        auto [it, fresh] = kept_.try_emplace({off, n});
        if (fresh) {
            it->second.resize(static_cast<std::size_t>(n));
            if (!chain_->read(off, it->second)) it->second.clear();
        }
        return it->second;
    }

private:
    static constexpr std::uint64_t kWindow = 4096;

    ByteView bytes_;
    std::optional<cfb::StreamReader> chain_;
    mutable std::vector<std::uint8_t> window_;  // the bytes of a stream in pieces from `window_at_`
    mutable std::uint64_t window_at_ = 0;
    mutable std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::uint8_t>> kept_;
};

}  // namespace quirewell::docbin
