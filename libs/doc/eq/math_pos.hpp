#pragma once
// A caret position inside an equation: the steps from the equation's top row into nested
// argument rows (node index, argument index), and the caret stop in the row reached.
#include <cstddef>
#include <utility>
#include <vector>

namespace quirewell::doc::math_edit {

struct MathPos {
    std::vector<std::pair<std::size_t, std::size_t>> path;
    std::size_t off = 0;

    friend bool operator==(const MathPos&, const MathPos&) = default;
};

}  // namespace quirewell::doc::math_edit
