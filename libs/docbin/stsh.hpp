#pragma once
// The style sheet's raw slots (one per style index) and the font table's names (one per font
// index). Empty slots and names keep their place so that the indexes after them stay right.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "docbin/bytes.hpp"
#include "docbin/error.hpp"

namespace quirewell::docbin {

struct RawStyle {
    std::string name;
    std::vector<std::uint8_t> papx;  // paragraph property bytes, without the style index
    std::vector<std::uint8_t> chpx;  // character property bytes
    std::uint16_t base = 0;          // 0x0FFF: none
    std::uint8_t kind = 0;           // 1 paragraph, 2 character, 3 table, 4 numbering
};

namespace stsh {

std::expected<std::vector<RawStyle>, DocbinError> parse(ByteView table, std::uint32_t fc, std::uint32_t lcb);
std::vector<std::string> fonts(ByteView table, std::uint32_t fc, std::uint32_t lcb);
// The font index the style sheet's header names for text in Latin letters, when it has one.
std::optional<std::uint16_t> default_font(ByteView table, std::uint32_t fc, std::uint32_t lcb);

}  // namespace stsh
}  // namespace quirewell::docbin
