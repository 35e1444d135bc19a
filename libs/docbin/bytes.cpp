#include "docbin/bytes.hpp"

#include "base/utf16.hpp"

namespace quirewell::docbin {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

std::string hex4(std::uint32_t v) {
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kHexDigits[v & 15];
    return s;
}

std::string hex2(std::uint32_t v) { return {kHexDigits[(v >> 4) & 15], kHexDigits[v & 15]}; }

char32_t cp1252(std::uint8_t b) {
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    if (b >= 0x80 && b <= 0x9F) return high[b - 0x80];
    return b;
}

std::string utf16_text(ByteView units_le, std::size_t count) {
    if (count > units_le.size() / 2) count = units_le.size() / 2;
    return base::utf16::to_utf8(count, [&](std::size_t i) { return le16(units_le, 2 * i); });
}

}  // namespace quirewell::docbin
