// The place a panic reports is the caller's: its file and line (and column where the compiler
// tells it).
#include "base/panic.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using quirewell::base::SourcePlace;

SourcePlace where_called(SourcePlace at = SourcePlace::current()) { return at; }

TEST(Panic, PlaceIsTheCallersFileAndLine) {
    const unsigned line = __LINE__ + 1;
    SourcePlace at = where_called();
    EXPECT_EQ(at.line, line);
    EXPECT_NE(std::string(at.file).find("panic_test.cpp"), std::string::npos);
}

TEST(PanicDeathTest, ReportsThePlaceAndAborts) {
    EXPECT_DEATH(quirewell::base::panic("broken invariant"),
                 "panic at .*panic_test.cpp:[0-9]+:[0-9]+: broken invariant");
}

}  // namespace
