#pragma once
// List definitions and list overrides: the document's numbering.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/styles/numbering.hpp"
#include "docbin/bytes.hpp"
#include "docbin/fib.hpp"

namespace quirewell::docbin {

struct RawLvl {
    std::vector<std::uint8_t> papx;
    std::vector<std::uint8_t> chpx;
    std::vector<std::uint16_t> text;
    std::uint32_t start = 0;
    std::uint8_t nfc = 0;
    std::uint8_t jc = 0;
    std::uint8_t flags = 0;
    std::uint8_t follow = 0;
    std::array<std::uint8_t, 9> nums{};
};

namespace list {

doc::numbering::Numbering parse(ByteView table, const Fib& fib, const std::vector<std::string>& fonts);
// The level record at `pos` and its byte size.
std::optional<std::pair<RawLvl, std::uint64_t>> parse_lvl(ByteView table, std::uint64_t pos);
doc::numbering::Level level_of(const RawLvl& raw, std::size_t index, const std::vector<std::string>& fonts);

}  // namespace list
}  // namespace quirewell::docbin
