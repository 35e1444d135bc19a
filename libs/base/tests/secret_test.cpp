// A typed password's buffer: clearing zeroes every byte, those past the text that deleted
// characters left behind included, and a copy is a buffer of its own.
#include "base/secret.hpp"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace {

using quirewell::base::Secret;

bool all_zero(const Secret& s) {
    return std::all_of(s.data(), s.data() + s.capacity(), [](char c) { return c == 0; });
}

TEST(Secret, ClearingZeroesTheWholeBufferDeletedCharactersIncluded) {
    Secret s;
    EXPECT_TRUE(all_zero(s)) << "an empty password holds nothing";
    s.assign("hunter22");
    s.data()[4] = '\0';  // a text field ended the text after four characters: "r22" stays behind
    EXPECT_EQ(s.view(), "hunt");
    EXPECT_EQ(s.data()[5], 'r');
    s.clear();
    EXPECT_TRUE(all_zero(s));
    EXPECT_TRUE(s.empty());

    // Assigning a shorter text leaves nothing of the longer one.
    s.assign("a much longer password");
    s.assign("short");
    EXPECT_EQ(s.view(), "short");
    EXPECT_TRUE(std::all_of(s.data() + 5, s.data() + s.capacity(), [](char c) { return c == 0; }));

    // A copy is its own buffer: clearing one leaves the other.
    Secret copy = s;
    EXPECT_NE(copy.data(), s.data());
    s.clear();
    EXPECT_EQ(copy.view(), "short");

    // What does not fit keeps the closing zero.
    s.assign(std::string(Secret::kBuffer + 10, 'x'));
    EXPECT_EQ(s.length(), Secret::kBuffer - 1);
}

}  // namespace
