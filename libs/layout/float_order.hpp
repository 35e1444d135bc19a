#pragma once
// The IEEE-754 total order of floats (negative NaN < -inf < … < -0 < +0 < … < +inf < NaN), for
// sorts that must not break on values that are not numbers.
#include <bit>
#include <cstdint>

namespace quirewell::layout {

constexpr bool total_less(float a, float b) {
    auto key = [](float f) {
        auto i = std::bit_cast<std::int32_t>(f);
        return i < 0 ? static_cast<std::int32_t>(~(i & 0x7FFFFFFF)) : i;
    };
    return key(a) < key(b);
}

}  // namespace quirewell::layout
