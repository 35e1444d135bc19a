/*
 * Pins down how the numeric helpers behave at their edges: non-finite floats become zero, and
 * integer sums and differences clamp at the limits of the first operand's type instead of
 * wrapping. The checks are independent direct calls with fixed operands.
 */
#include "base/numeric.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quirewell::base {
namespace {

TEST(Numeric, FiniteOrZeroKeepsFiniteValuesOnly) {
    EXPECT_EQ(finite_or_zero(2.5f), 2.5f);
    EXPECT_EQ(finite_or_zero(-0.0), -0.0);
    EXPECT_EQ(finite_or_zero(std::numeric_limits<float>::max()), std::numeric_limits<float>::max());
    EXPECT_EQ(finite_or_zero(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(finite_or_zero(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(finite_or_zero(-std::numeric_limits<float>::infinity()), 0.0f);
}

TEST(Numeric, SaturatingSumsStopAtTheLimitsOfTheFirstType) {
    constexpr auto kSize = std::numeric_limits<std::size_t>::max();
    constexpr auto kU32 = std::numeric_limits<std::uint32_t>::max();
    constexpr auto kI64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto kI64Min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(sat_add(std::size_t{3}, std::size_t{4}), 7u);
    // An exact fit and one past it: max - 1 + 1 is a true sum, while max - 1 + 2 would wrap round
    // to 0 and is held at max.
    EXPECT_EQ(sat_add(kSize - 1, std::size_t{1}), kSize);
    EXPECT_EQ(sat_add(kSize - 1, std::size_t{2}), kSize);
    // A wider second operand: the sum is held in the first operand's type.
    EXPECT_EQ(sat_add(std::uint32_t{5}, std::size_t{1} << 40), kU32);
    EXPECT_EQ(sat_add(kU32, std::size_t{0}), kU32);
    EXPECT_EQ(sat_add(kI64, std::int64_t{1}), kI64);
    EXPECT_EQ(sat_add(kI64Min, std::int64_t{-1}), kI64Min);
    EXPECT_EQ(sat_add(kI64Min, kI64), -1);
    EXPECT_EQ(sat_sub(kI64Min, std::int64_t{1}), kI64Min);
    // Taking away a negative moves upwards, so the clamp here is at the maximum, not the minimum.
    EXPECT_EQ(sat_sub(kI64, std::int64_t{-1}), kI64);
    EXPECT_EQ(sat_sub(std::size_t{2}, std::size_t{5}), 0u);
    // Evaluated while compiling, so `sat_add` has to stay constexpr. 250 + 10 is 260, past what
    // eight bits hold.
    static_assert(sat_add(std::uint8_t{250}, 10) == 255);
}

}  // namespace
}  // namespace quirewell::base
