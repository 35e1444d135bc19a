/*
 * Checks the error-propagating macro through a small parser: a failed result makes the enclosing
 * function return that error at once, while a good one yields its value in place.
 */
#include "base/try.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <string>

namespace quirewell::base {
namespace {

std::expected<int, std::string> parse_digit(char c) {
    if (c < '0' || c > '9') return std::unexpected(std::string("not a digit: ") + c);
    return c - '0';
}

std::expected<void, std::string> check_even(int n) {
    if (n % 2 != 0) return std::unexpected(std::string("odd"));
    return {};
}

// Reads two digits, checks the first is even; every failure is handed on unchanged.
std::expected<int, std::string> two_digits(const char* s) {
    const int tens = QW_TRY(parse_digit(s[0]));
    // Used as a statement, since success carries no value. For "32" the tens digit 3 is odd, so
    // the function returns here and never parses the 2.
    QW_TRY(check_even(tens));
    return tens * 10 + QW_TRY(parse_digit(s[1]));
}

TEST(Try, HandsOnTheFirstErrorAndYieldsValuesOtherwise) {
    EXPECT_EQ(two_digits("42"), 42);
    EXPECT_EQ(two_digits("x2").error(), "not a digit: x");
    EXPECT_EQ(two_digits("32").error(), "odd");
    EXPECT_EQ(two_digits("4y").error(), "not a digit: y");
}

}  // namespace
}  // namespace quirewell::base
