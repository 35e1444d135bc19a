#pragma once
// The debug text of layout records, for logs and failed tests: a record in parentheses with its
// members after one another, or in the multi-line form each member on a line of its own, four
// spaces further in than the record itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/eq/math.hpp"

namespace quirewell::layout::para {

struct DebugOptions {
    enum class Ints : uint8_t { decimal, lowerHex, upperHex };
    bool multiline = false;
    Ints ints = Ints::decimal;
    std::size_t indent = 0;  // the spaces the enclosing records put before each of their lines
};

// One entry of `ParaLayout::displays`: (index, justification).
using DisplayEntry = std::pair<std::size_t, doc::math::MathJc>;

// "(0, CenterGroup)"; multi-line "(\n    0,\n    CenterGroup,\n)".
std::string debug_text(const DisplayEntry& entry, const DebugOptions& o = {});
// "[(0, CenterGroup), (3, Left)]"; multi-line one entry a line, each followed by a comma; "[]" when empty.
std::string debug_text(const std::vector<DisplayEntry>& displays, const DebugOptions& o = {});

}  // namespace quirewell::layout::para
