// The stored date of a date control read back.
#include <gtest/gtest.h>

#include "engine/cmd/controls/dates.hpp"

namespace quirewell::engine::cmd::controls {
namespace {

TEST(ControlDates, ParseDate) {
    struct Case {
        const char* text;
        std::optional<ParsedDate> expected;
    };
    const Case cases[] = {
        {"2024-03-05", ParsedDate{2024, 3, 5}},
        {"2024-03-05T00:00:00Z", ParsedDate{2024, 3, 5}},
        {"  2024-02-29 \t", ParsedDate{2024, 2, 29}},
        {"+999-01-01", ParsedDate{999, 1, 1}},
        {"2000-02-29", ParsedDate{2000, 2, 29}},
        {"2023-02-29", std::nullopt},
        {"1900-02-29", std::nullopt},
        {"2024-2-29", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-04-31", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"-001-01-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-+1-10", ParsedDate{2024, 1, 10}},  // a "+" may lead the month
        {"2024/03/05", std::nullopt},
        {"20x4-03-05", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_date(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace quirewell::engine::cmd::controls
