// The stored date of a date control read back.
#include <gtest/gtest.h>

#include "engine/cmd/controls/dates.hpp"
#include "engine/cmd/insert/date_format.hpp"
#include "engine/cmd/insert/date_format_internal.hpp"

namespace quirewell::engine::cmd::controls {
namespace {

// Each row pairs a stored text with the date expected, or nullopt for a refusal. Blanks around the
// text are dropped and a time may follow the day. A sign counts as one of a field's columns:
// "+999" fills the year's four and gives 999, while "2024-2-29" fails because its month has one
// column. 1900 is no leap year and 2000 is, since 400 divides only the latter.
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

// Letters of the picture become date parts, while quotes, dots and dashes stay as typed. The
// marker comes out in capitals however it was written, and H keeps 24-hour time beside it, hence
// "13:00 PM".
TEST(ControlDates, DatePictures) {
    const struct {
        const char* picture;
        int year, month, day, hour;
        const char* text;
    } cases[] = {
        {"M/d/yyyy", 2024, 3, 5, 0, "3/5/2024"},
        {"dddd, MMMM d, yyyy", 2024, 3, 5, 0, "Tuesday, March 5, 2024"},
        {"ddd dd MMM yy", 2024, 3, 5, 0, "Tue 05 Mar 24"},
        {"MM/dd/yyyy", 1970, 1, 1, 0, "01/01/1970"},
        {"dddd", 1970, 1, 1, 0, "Thursday"},
        {"dddd", 1969, 12, 31, 0, "Wednesday"},
        {"h:mm am/pm", 2024, 3, 5, 0, "12:00 AM"},
        {"H:mm AM/PM", 2024, 3, 5, 13, "13:00 PM"},
        {"HH h A", 2024, 3, 5, 9, "09 9 AM"},
        {"yyyy-MM-dd", 999, 1, 1, 0, "0999-01-01"},
        {"d.M. '' --", 2024, 12, 24, 0, "24.12. '' --"},
    };
    // The day number is handed in beside the date; 1969-12-31 passes -1 and must still give
    // Wednesday.
    for (const auto& c : cases)
        EXPECT_EQ(insert::format_date_parts(c.picture, c.year, c.month, c.day, c.hour, 0, 0,
                                            insert::detail::days_from_civil(c.year, c.month, c.day)),
                  c.text)
            << c.picture;
    EXPECT_EQ(insert::detail::days_from_civil(1970, 1, 1), 0);
    // 30 years of 365 days plus 7 leap days make 10957, and January and February 2000 add 60.
    EXPECT_EQ(insert::detail::days_from_civil(2000, 3, 1), 11017);
    EXPECT_EQ(insert::detail::days_from_civil(1969, 12, 31), -1);
}

}  // namespace
}  // namespace quirewell::engine::cmd::controls
