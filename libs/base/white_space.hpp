#pragma once
// Unicode white space (the White_Space property) and trimming of UTF-8 text by it.
#include <string_view>
#include <vector>

#include "base/utf8.hpp"

namespace quirewell::base {

// Whether c has the Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// `s` without the leading characters for which `drop` holds.
template <class Pred>
std::string_view trim_start_if(std::string_view s, Pred drop) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto d = utf8::decode(s, i);
        if (!drop(d.cp)) break;
        i += d.len;
    }
    return s.substr(i);
}

// `s` without the trailing characters for which `drop` holds.
template <class Pred>
std::string_view trim_end_if(std::string_view s, Pred drop) {
    std::size_t end = s.size();
    while (end > 0) {
        const std::size_t start = utf8::prev_boundary(s, end);
        if (!drop(utf8::decode(s, start).cp)) break;
        end = start;
    }
    return s.substr(0, end);
}

template <class Pred>
std::string_view trim_if(std::string_view s, Pred drop) {
    return trim_end_if(trim_start_if(s, drop), drop);
}

inline std::string_view trim_white_space(std::string_view s) {
    return trim_if(s, [](char32_t c) { return is_white_space(c); });
}
inline std::string_view trim_white_space_start(std::string_view s) {
    return trim_start_if(s, [](char32_t c) { return is_white_space(c); });
}
inline std::string_view trim_white_space_end(std::string_view s) {
    return trim_end_if(s, [](char32_t c) { return is_white_space(c); });
}

// The pieces of `s` between runs of white space; no empty pieces.
inline std::vector<std::string_view> white_space_words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0, i = 0;
    while (i < s.size()) {
        const auto d = utf8::decode(s, i);
        if (is_white_space(d.cp)) {
            if (i > start) out.push_back(s.substr(start, i - start));
            start = i + d.len;
        }
        i += d.len;
    }
    if (s.size() > start) out.push_back(s.substr(start));
    return out;
}

// Whether `s` is empty or white space only.
inline bool is_blank(std::string_view s) { return trim_white_space(s).empty(); }

}  // namespace quirewell::base
