#pragma once
// Character decoding for the per-character loops of paragraph layout: one- and two-byte
// sequences inline, everything else through base::utf8::decode (same answers).
#include <string_view>

#include "base/utf8.hpp"

namespace quirewell::layout::para {

inline base::utf8::Decoded next_char(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < s.size()) {
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if ((b1 & 0xC0) == 0x80) return {(char32_t(b0 & 0x1F) << 6) | (b1 & 0x3F), 2};
    }
    return base::utf8::decode(s, i);
}

}  // namespace quirewell::layout::para
