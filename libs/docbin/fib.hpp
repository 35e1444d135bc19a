#pragma once
// The file information block: the format's identification, the story lengths and the table of
// (offset, length) pairs that locates every other structure in the table stream.
#include <cstdint>
#include <expected>
#include <utility>
#include <vector>

#include "docbin/bytes.hpp"
#include "docbin/error.hpp"

namespace quirewell::docbin {

struct Fib {
    std::vector<std::uint32_t> fc_lcb;  // the (fc, lcb) blob as consecutive values
    std::uint32_t ccp_text = 0;
    std::uint32_t ccp_ftn = 0;
    std::uint32_t ccp_hdd = 0;
    std::uint32_t ccp_atn = 0;
    std::uint32_t ccp_edn = 0;
    std::uint32_t ccp_txbx = 0;
    std::uint32_t ccp_hdr_txbx = 0;
    bool which_table = false;  // the table stream is "1Table"

    static std::expected<Fib, DocbinError> parse(ByteView stream);

    // Pair `i` of the blob, (fc, lcb); (0, 0) when the blob does not hold it.
    std::pair<std::uint32_t, std::uint32_t> pair(std::size_t i) const {
        if (fc_lcb.size() < 2 * i + 2) return {0, 0};
        return {fc_lcb[2 * i], fc_lcb[2 * i + 1]};
    }
    // Whether the blob holds at least `n` values.
    bool holds(std::size_t n) const { return fc_lcb.size() >= n; }
};

}  // namespace quirewell::docbin
