#pragma once
// UTF-16 next to our UTF-8 text: walking the code units of a UTF-8 text (so that callers
// can put them wherever they need, in a wiped buffer for instance) and turning UTF-16 code
// units back into UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace quirewell::base::utf16 {

// Calls `unit(char16_t)` for each UTF-16 code unit of `text`, characters past U+FFFF as
// surrogate pairs; malformed UTF-8 counts as U+FFFD.
template <class F>
void for_each_unit(std::string_view text, F&& unit) {
    for (std::size_t i = 0; i < text.size();) {
        auto d = utf8::decode(text, i);
        i += d.len;
        char32_t cp = d.cp;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
            unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(cp));
        }
    }
}

// The number of UTF-16 code units of `text`.
inline std::size_t unit_count(std::string_view text) {
    std::size_t n = 0;
    for_each_unit(text, [&](char16_t) { ++n; });
    return n;
}

// UTF-8 from UTF-16 code units given by `unit_at(i)` for i < count; an unpaired
// surrogate becomes U+FFFD.
template <class At>
std::string to_utf8(std::size_t count, At&& unit_at) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t u = static_cast<char16_t>(unit_at(i));
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
            char32_t lo = static_cast<char16_t>(unit_at(i + 1));
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        utf8::append(out, u);  // a lone surrogate turns into U+FFFD there
    }
    return out;
}

inline std::string to_utf8(std::u16string_view units) {
    return to_utf8(units.size(), [&](std::size_t i) { return units[i]; });
}

// UTF-8 from little-endian UTF-16 bytes; an odd last byte is ignored.
inline std::string from_utf16le(const std::uint8_t* bytes, std::size_t size) {
    return to_utf8(size / 2,
                   [&](std::size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); });
}

}  // namespace quirewell::base::utf16
