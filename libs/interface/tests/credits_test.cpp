// The credits: number texts, the contributor summary line, the orders of the contributors view
// and the tool share.
#include <gtest/gtest.h>

#include <limits>

#include "interface/dialogs/credits.hpp"

namespace quirewell::interface {
namespace {

using credits::Contributor;
using credits::NameStyle;

TEST(Credits, GroupedAndSignedNumbers) {
    struct Case {
        uint64_t n;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                          Case{std::numeric_limits<uint64_t>::max(), "18,446,744,073,709,551,615"}})
        EXPECT_EQ(credits::group(c.n), c.text) << c.n;
    EXPECT_EQ(credits::signed_(0), "+0");
    EXPECT_EQ(credits::signed_(1500), "+1,500");
    EXPECT_EQ(credits::signed_(-1500), "\u22121,500");
    // A magnitude past 64 bits shows as the largest 64-bit value.
    const __int128 huge = -(static_cast<__int128>(std::numeric_limits<uint64_t>::max()) * 4);
    EXPECT_EQ(credits::signed_(huge), "\u221218,446,744,073,709,551,615");
}

TEST(Credits, SummaryLine) {
    Contributor c{"ana", "2026-01-02T03:04:05Z", "2026-10-10T00:00:00Z", {}, {}, 1234, 56789, 1500, 2000, 1001, 2};
    EXPECT_EQ(c.summary(),
              "@ana: 1234 PRs, 56789 commits, +1,500 / \u22122,000 lines (\u0394 \u2212500), +1001 / \u22122 binary "
              "assets, 2026-01-02 \u2013 2026-10-10");
    Contributor quiet{"bo", "", "", {}, {}, 0, 0, 7, 7, 0, 0};
    EXPECT_EQ(quiet.summary(),
              "@bo: 0 PRs, 0 commits, +7 / \u22127 lines (\u0394 +0), +0 / \u22120 binary assets, "
              "\u2014 \u2013 \u2014");
}

TEST(Credits, DisplayOrders) {
    const Contributor list[] = {
        {"zed", "2026-03-01T00:00:00Z", "", {}, std::string_view("Ann Zed"), 0, 5, 10, 0, 0, 0},
        {"amy", "", "", std::string_view("Amy"), {}, 0, 9, 0, 10, 0, 0},
        {"Bob", "2026-01-01T00:00:00Z", "", {}, {}, 0, 5, 3, 1, 0, 0},
        {"@carl", "2026-01-01T00:00:00Z", "", {}, {}, 0, 1, 0, 0, 0, 0},
    };
    auto users = [](const std::vector<const Contributor*>& order) {
        std::string out;
        for (const auto* c : order) out += std::string(c->user) + " ";
        return out;
    };
    // The default view: first commit, earliest first, ties by name, no time last.
    EXPECT_EQ(users(credits::sorted(list, 8, NameStyle::user, true)), "Bob @carl zed amy ");
    // Commits, largest first; ties by name.
    EXPECT_EQ(users(credits::sorted(list, 2, NameStyle::user, false)), "amy Bob zed @carl ");
    EXPECT_EQ(users(credits::sorted(list, 2, NameStyle::user, true)), "@carl Bob zed amy ");
    // Names ignore leading "@" and case; a missing real name falls back to the "@" form.
    EXPECT_EQ(users(credits::sorted(list, 0, NameStyle::user, true)), "amy Bob @carl zed ");
    EXPECT_EQ(users(credits::sorted(list, 0, NameStyle::real, true)), "amy zed Bob @carl ");
    EXPECT_EQ(credits::shown_name(list[0], NameStyle::real), "Ann Zed");
    EXPECT_EQ(credits::shown_name(list[2], NameStyle::real), "@Bob");
    EXPECT_EQ(credits::shown_name(list[1], NameStyle::display), "Amy");
    // The line delta is signed: amy's −10 comes first.
    EXPECT_EQ(users(credits::sorted(list, 5, NameStyle::user, true)), "amy @carl Bob zed ");
    EXPECT_TRUE(credits::ascending_first(0) && credits::ascending_first(8) && credits::ascending_first(9));
    EXPECT_FALSE(credits::ascending_first(2));
}

TEST(Credits, ToolShareIsAWholePercentageOfTheLargerCount) {
    struct Case {
        uint64_t commits, tools, total;
        const char* text;
    };
    for (const Case& c : {Case{34, 34, 45, "76%"}, Case{1, 34, 45, "2%"}, Case{1, 12, 12, "8%"},
                          Case{34, 100, 45, "34%"},  // more tool-credited commits than the total: over those
                          Case{1, 1, 100, "1%"}, Case{1, 1, 3000, "0%"}, Case{200, 200, 200, "100%"},
                          Case{1, 1, 200, "1%"},  // 0.5 rounds away from zero
                          Case{0, 0, 0, "0%"}})
        EXPECT_EQ(credits::share(c.commits, c.tools, c.total), c.text)
            << c.commits << " of " << c.tools << " / " << c.total;
}

}  // namespace
}  // namespace quirewell::interface
