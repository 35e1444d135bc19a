#pragma once
// Tables of code point ranges, searched one after the other.
#include <cstddef>

namespace quirewell::doc {

struct CodeRange {
    char32_t first;
    char32_t last;
};

template <std::size_t N>
constexpr bool in_ranges(char32_t c, const CodeRange (&ranges)[N]) {
    for (const CodeRange& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

}  // namespace quirewell::doc
