#pragma once
// %XX escapes of URIs and relative links.
#include <string>
#include <string_view>

#include "base/ascii.hpp"

namespace quirewell::base {

// The text with every "%" followed by two hexadecimal digits turned into that byte; a "%" without
// two digits stays as it is. The result is bytes and need not be UTF-8.
inline std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace quirewell::base
