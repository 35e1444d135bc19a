#pragma once
// The nesting depth of an equation tree, counted in argument rows without recursion: the
// equation fuzz targets check that what the readers build stays within their limits.
#include <cstddef>
#include <utility>
#include <vector>

#include "doc/eq/math.hpp"
#include "doc/eq/math_internal.hpp"

namespace quirewell::fuzz {

inline std::size_t math_depth(const doc::math::Row& row) {
    std::size_t deepest = 0;
    std::vector<std::pair<const doc::math::Row*, std::size_t>> stack{{&row, 1}};
    while (!stack.empty()) {
        auto [r, d] = stack.back();
        stack.pop_back();
        if (d > deepest) deepest = d;
        for (const doc::math::MNode& n : *r)
            doc::math::for_each_arg(n, [&, d = d](const doc::math::Row& a) { stack.emplace_back(&a, d + 1); });
    }
    return deepest;
}

}  // namespace quirewell::fuzz
