#pragma once
// The formatting bins: which 512-byte formatting page of the main stream holds the character
// or paragraph properties of a stream position, and the property bytes found there.
#include <cstdint>
#include <expected>
#include <utility>
#include <vector>

#include "docbin/bytes.hpp"
#include "docbin/error.hpp"
#include "docbin/source.hpp"

namespace quirewell::docbin {

struct Bins {
    std::vector<std::uint32_t> fcs;  // n + 1 boundaries
    std::vector<std::uint32_t> pns;  // n page numbers (22 bits)

    static std::expected<Bins, DocbinError> parse(ByteView table, std::uint32_t fc, std::uint32_t lcb);

    // The character property bytes of the run holding `fc`, viewing the stream; empty for none.
    ByteView chpx(const Source& main, std::uint32_t fc) const;
    // `chpx` with the stream positions [lo, hi) around `fc` that have the same answer.
    struct Run {
        ByteView bytes;
        std::uint32_t lo = 0, hi = 0;
        bool holds(std::uint32_t fc) const { return lo <= fc && fc < hi; }
    };
    Run chpx_run(const Source& main, std::uint32_t fc) const;
    // The style index and paragraph property bytes of the paragraph holding `fc`; (0, empty)
    // for none.
    std::pair<std::uint16_t, ByteView> papx(const Source& main, std::uint32_t fc) const;

private:
    ByteView page(const Source& main, std::uint32_t fc, std::size_t* bin = nullptr) const;
    // Whether the first `count` run starts of the page rise (as they do but in a damaged file),
    // remembered for the last page asked about: a walk asks about one page many times. The runs
    // of a rising page are found by halving; searched from the last run down for every position,
    // MarkAuthorsTable.doc reads 7 % slower (260 µs against 243 µs) and Bug33519.doc 4 %.
    bool rising(ByteView page, std::size_t count) const;
    mutable const std::uint8_t* rising_page_ = nullptr;
    mutable std::size_t rising_count_ = 0;
    mutable bool rising_ = false;
};

}  // namespace quirewell::docbin
