#pragma once
// Arithmetic that stays in range: non-finite values read as zero, sums that stop at the
// limits of their type instead of wrapping.
#include <cmath>
#include <concepts>
#include <limits>

namespace quirewell::base {

// `v`, or zero when it is NaN or infinite.
template <std::floating_point F>
constexpr F finite_or_zero(F v) {
    return std::isfinite(v) ? v : F{0};
}

// a + b in the type of `a`, held at its largest or smallest value instead of overflowing.
template <std::integral T, std::integral U>
constexpr T sat_add(T a, U b) {
    T r{};
    if (!__builtin_add_overflow(a, b, &r)) return r;
    // a fits T, so the true sum passes the top exactly when b is positive.
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// a − b in the type of `a`, held at its largest or smallest value instead of overflowing.
template <std::integral T, std::integral U>
constexpr T sat_sub(T a, U b) {
    T r{};
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace quirewell::base
