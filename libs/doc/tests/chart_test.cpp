/*
 * Exercises the chart model: its keyword tables, lenient ids, text cleaning, sample charts and
 * equality, and above all sanitize, which brings any chart data within fixed bounds. Sanitizing
 * makes every series as long as the category list, limits categories, series and total values,
 * turns non-finite numbers into missing ones and cleans the texts. Cleaned texts and sanitized
 * charts are run through a second time, since they must come back unchanged. SmartArt text
 * cleaning is held to the same table as the chart one.
 */
#include "doc/drawing/chart.hpp"
#include "doc/drawing/smart_art.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

using namespace quirewell::doc;
using namespace quirewell::doc::chart;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each value of E must have a distinct, non-empty keyword that both the exact reader and the
// lenient from_id turn back into it. The loop casts 0 up to keyword_count - 1 to E, so it relies
// on enumerators numbered from 0 without gaps.
template <class E>
void expect_keywords_round_trip(std::optional<E> (*from_id)(std::string_view)) {
    // Holds views, not copies, so the names returned by keyword() must outlive the loop.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < keyword_count<E>(); ++i) {
        const auto e = static_cast<E>(i);
        const auto name = keyword(e);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(seen.insert(name).second) << "duplicate keyword " << name;
        EXPECT_EQ(from_keyword<E>(name), e) << name;
        EXPECT_EQ(from_id(name), e) << name;
    }
}

TEST(Chart, KeywordTablesRoundTrip) {
    expect_keywords_round_trip<ChartType>(chart_type_from_id);
    expect_keywords_round_trip<LegendPos>(legend_pos_from_id);
    // A new chart type fails here first; SamplesByType lists the types by hand and then needs it
    // too.
    EXPECT_EQ(keyword_count<ChartType>(), 9u);
    EXPECT_EQ(keyword(ChartType::columnStacked), "columnStacked");
    // Reading the stored form is exact; user-facing ids are lenient.
    EXPECT_EQ(from_keyword<ChartType>("Pie"), std::nullopt);
    EXPECT_EQ(chart_type_from_id("Pie"), ChartType::pie);
}

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Chart, CleanTextRule) {
    // Together the rows fix an order of steps. Only the first 1,020 characters are looked at, each
    // control becomes a space, leading white space goes, the rest is cut to 255 characters, and
    // trailing white space is trimmed last. So 254 letters, a space and ten more letters are cut
    // right after the space, which then goes and leaves 254. After 1,019 spaces only the "x" of
    // "xyz" is still within reach.
    struct Case {
        const char* what;
        // Some literals are broken after an escape because a hex escape would take a following c,
        // d or e as another digit. The explicit length 3 keeps the NUL from ending the string.
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "Sales", "Sales"},
        {"empty", "", ""},
        {"tab between words", "North\tEast", "North East"},
        {"newline and CR", "a\r\nb", "a  b"},
        {"NUL, DEL and C1 controls",
         std::string("a\0b", 3) + "\x7F"
                                  "c\xC2\x80"
                                  "d\xC2\x9F"
                                  "e",
         "a b c d e"},
        {"U+00A0 is no control but is trimmed", "\xC2\xA0x\xC2\xA0", "x"},
        {"ideographic space trimmed",
         "\xE3\x80\x80"
         "x"
         "\xE3\x80\x80",
         "x"},
        {"inner white space kept", "  a   b  ", "a   b"},
        {"only controls", "\x01\x02\x1F", ""},
        {"300 letters keep 255", repeat("a", 300), repeat("a", 255)},
        {"255 counts characters, not bytes", repeat("\xC3\xA9", 300), repeat("\xC3\xA9", 255)},
        {"leading white space does not count toward 255", repeat(" ", 10) + repeat("b", 300), repeat("b", 255)},
        {"cut at 255 then trailing space trimmed", repeat("a", 254) + " " + repeat("b", 10), repeat("a", 254)},
        {"1,020 spaces hide what follows", repeat(" ", 1020) + "letters", ""},
        {"1,019 spaces leave one letter", repeat(" ", 1019) + "xyz", "x"},
        {"malformed bytes become U+FFFD",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"astral characters count once", repeat("\xF0\x9F\x98\x80", 256), repeat("\xF0\x9F\x98\x80", 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chart::clean_text(c.in), c.out) << c.what;
        // SmartArt item texts pass the very same rule.
        EXPECT_EQ(smart_art::clean_text(c.in), c.out) << c.what;
        // A clean text stays as it is.
        EXPECT_EQ(chart::clean_text(c.out), c.out) << c.what;
    }
}

TEST(Chart, TypeAndLegendIds) {
    // Outer white space is ignored, U+00A0 and U+3000 included, and so is ASCII case. What remains
    // must be the whole keyword: "pie chart", "donut" and "column stacked" give nothing.
    struct Case {
        std::string id;
        std::optional<ChartType> type;
    } types[] = {
        {" Doughnut ", ChartType::doughnut},
        {"COLUMNSTACKED", ChartType::columnStacked},
        {"barstacked", ChartType::barStacked},
        {"\tscatter\n", ChartType::scatter},
        {"\xC2\xA0pie\xE3\x80\x80", ChartType::pie},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"donut", std::nullopt},
        {"stacked column", std::nullopt},
        {"column stacked", std::nullopt},
        {"pie chart", std::nullopt},
        {"p\xC3\xAF"
         "e",
         std::nullopt},
        {"PİE", std::nullopt},  // only ASCII letters fold
    };
    for (const auto& c : types) EXPECT_EQ(chart_type_from_id(c.id), c.type) << c.id;

    struct LegendCase {
        std::string id;
        std::optional<LegendPos> pos;
    } legends[] = {
        {"right", LegendPos::right}, {" Bottom", LegendPos::bottom}, {"TOP ", LegendPos::top}, {"none", std::nullopt},
        {"", std::nullopt},          {"center", std::nullopt},
    };
    for (const auto& c : legends) EXPECT_EQ(legend_pos_from_id(c.id), c.pos) << c.id;
}

// Makes every value present; a list with missing values has to be written out with std::nullopt.
std::vector<std::optional<double>> vals(std::initializer_list<double> v) { return {v.begin(), v.end()}; }

TEST(Chart, SamplesByType) {
    const std::vector<std::string> quarters{"Q1", "Q2", "Q3", "Q4"};
    // These six types share one sample, pie and doughnut another, and scatter has its own with
    // numbers as categories.
    for (auto type : {ChartType::column, ChartType::columnStacked, ChartType::bar, ChartType::barStacked,
                      ChartType::line, ChartType::area}) {
        const auto c = ChartSpec::sample(type);
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.categories, quarters);
        ASSERT_EQ(c.series.size(), 3u);
        EXPECT_EQ(c.series[0], (ChartSeries{"Series 1", vals({3.2, 4.1, 3.6, 5.0})}));
        EXPECT_EQ(c.series[1], (ChartSeries{"Series 2", vals({2.0, 2.7, 3.9, 3.3})}));
        EXPECT_EQ(c.series[2], (ChartSeries{"Series 3", vals({1.5, 2.2, 2.4, 3.8})}));
    }
    for (auto type : {ChartType::pie, ChartType::doughnut}) {
        const auto c = ChartSpec::sample(type);
        EXPECT_EQ(c.categories, (std::vector<std::string>{"North", "East", "South", "West"}));
        ASSERT_EQ(c.series.size(), 1u);
        EXPECT_EQ(c.series[0], (ChartSeries{"Share", vals({38, 24, 21, 17})}));
    }
    const auto s = ChartSpec::sample(ChartType::scatter);
    EXPECT_EQ(s.categories, (std::vector<std::string>{"1", "2", "3", "4"}));
    ASSERT_EQ(s.series.size(), 2u);
    EXPECT_EQ(s.series[0], (ChartSeries{"Series 1", vals({2.1, 3.4, 3.0, 4.6})}));
    EXPECT_EQ(s.series[1], (ChartSeries{"Series 2", vals({1.2, 1.9, 2.8, 3.1})}));

    // Goes through the whole enum, so a type left out of the lists above is still checked here.
    for (std::size_t i = 0; i < keyword_count<ChartType>(); ++i) {
        const auto c = ChartSpec::sample(static_cast<ChartType>(i));
        EXPECT_EQ(c.title, std::nullopt);
        EXPECT_EQ(c.legend, LegendPos::bottom);
        EXPECT_FALSE(c.dataLabels);
        // Sanitizes a temporary copy, so that c stays as it was for the comparison.
        EXPECT_EQ(ChartSpec(c).sanitized(), c) << "a sample is already within bounds";
    }
}

// The number of values per series is independent of the number of categories, so that the two can
// disagree.
ChartSpec with_shape(std::size_t categories, std::size_t series, std::size_t values) {
    ChartSpec c;
    c.categories.assign(categories, "c");
    c.series.assign(series, ChartSeries{"s", std::vector<std::optional<double>>(values, 1.0)});
    return c;
}

TEST(Chart, SanitizeBoundsCategoriesAndSeries) {
    // The category count is the larger of the labels given and the longest series, at most 4,000.
    // The series limit is 255 or 100,000 divided by that count, whichever is smaller: 4,000
    // categories allow 25 series, 1,000 allow 100 and 400 allow 250, while 10 would allow 10,000
    // and so stop at 255. With no categories there is nothing to divide by and 255 holds.
    struct Case {
        const char* what;
        std::size_t categories, series, values;
        std::size_t want_n, want_series;
    } cases[] = {
        {"nothing at all", 0, 300, 0, 0, 255},
        {"no series", 7, 0, 0, 7, 0},
        {"longer series widen the categories", 3, 2, 5, 5, 2},
        {"5,000 categories", 5000, 300, 0, 4000, 25},
        {"values alone set the count", 0, 30, 5000, 4000, 25},
        {"1,000 categories", 1000, 300, 1000, 1000, 100},
        {"400 categories", 400, 300, 400, 400, 250},
        {"300 series over 10 categories", 10, 300, 10, 10, 255},
        {"exactly 100,000 values", 4000, 25, 4000, 4000, 25},
    };
    for (const auto& c : cases) {
        auto chart = with_shape(c.categories, c.series, c.values).sanitized();
        EXPECT_EQ(chart.categories.size(), c.want_n) << c.what;
        EXPECT_EQ(chart.series.size(), c.want_series) << c.what;
        std::size_t total = 0;
        for (const auto& s : chart.series) {
            // Holds for padded and for cut series alike: 5,000 values come back as 4,000.
            EXPECT_EQ(s.values.size(), c.want_n) << c.what;
            total += s.values.size();
        }
        EXPECT_LE(total, 100000u) << c.what;  // never more than 100,000 values in all
    }
}

TEST(Chart, SanitizePadsWithEmptyLabelsAndMissingValues) {
    ChartSpec c;
    c.categories = {"a", "b", "c"};
    c.series = {{"long", vals({1, 2, 3, 4, 5})}, {"short", vals({9})}};
    c.sanitize();
    // The five values of the first series widen the three labels to five; the added labels are
    // empty.
    EXPECT_EQ(c.categories, (std::vector<std::string>{"a", "b", "c", "", ""}));
    EXPECT_EQ(c.series[0].values, vals({1, 2, 3, 4, 5}));
    // The short series is filled with missing values, not with zeros, which would be data.
    EXPECT_EQ(c.series[1].values,
              (std::vector<std::optional<double>>{9.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));

    // Surplus values beyond the category count are not trimmed away: they widen the chart.
    // Surplus categories stay too; series are padded to them.
    ChartSpec wide;
    wide.categories = {"a", "b", "c", "d"};
    wide.series = {{"s", vals({1})}};
    wide.sanitize();
    EXPECT_EQ(wide.categories.size(), 4u);
    EXPECT_EQ(wide.series[0].values.size(), 4u);
}

TEST(Chart, SanitizeDropsNonFiniteValuesOnly) {
    // The largest and the smallest positive double are both finite, so they must be kept.
    const double max = std::numeric_limits<double>::max();
    const double denorm = std::numeric_limits<double>::denorm_min();
    ChartSpec c;
    c.categories = {"a", "b", "c", "d", "e", "f", "g", "h"};
    c.series = {{"s", vals({kInf, -kInf, kNaN, 0.0, -0.0, -12.5, max, denorm})}};
    c.sanitize();
    // A dropped number leaves a gap in its place, so the values after it keep their categories:
    // 0.0 is still fourth, under "d".
    const std::vector<std::optional<double>> want{std::nullopt, std::nullopt, std::nullopt, 0.0,
                                                  -0.0,         -12.5,        max,          denorm};
    EXPECT_EQ(c.series[0].values, want);
}

TEST(Chart, SanitizeCleansTextsAndDropsEmptyTitle) {
    struct Case {
        std::optional<std::string> title;
        std::optional<std::string> want;
    } cases[] = {
        {std::nullopt, std::nullopt},     {"", std::nullopt},
        {"    ", std::nullopt},           {"\x01\t\x7F \xC2\x85", std::nullopt},
        {"  Sales\n2024 ", "Sales 2024"},
    };
    for (const auto& t : cases) {
        ChartSpec c;
        c.title = t.title;
        // The second label is a lone newline, which cleans to nothing.
        c.categories = {" Q1\t", "\n"};
        c.series = {{"\tRevenue ", vals({1, 2})}};
        c.type = ChartType::area;
        c.legend = LegendPos::left;
        c.dataLabels = true;
        c.sanitize();
        EXPECT_EQ(c.title, t.want);
        // Unlike an empty title, an empty label stays in the list; removing it would move later
        // values to the wrong category.
        EXPECT_EQ(c.categories, (std::vector<std::string>{"Q1", ""}));
        EXPECT_EQ(c.series[0].name, "Revenue");
        // Left as they were.
        EXPECT_EQ(c.type, ChartType::area);
        EXPECT_EQ(c.legend, LegendPos::left);
        EXPECT_TRUE(c.dataLabels);
    }
}

TEST(Chart, SanitizeIsIdempotentOnHostileInput) {
    ChartSpec c;
    c.categories.assign(4500, std::string(2000, '\x05'));
    // The length 3 puts real NULs before the "x"; they become spaces and are trimmed, which leaves
    // "x".
    c.series.assign(40, ChartSeries{std::string(3, '\0') + "x", {kNaN, kInf, 1.0}});
    c.title = std::string(600, 'T');
    const auto once = ChartSpec(c).sanitized();
    EXPECT_EQ(once.categories.size(), 4000u);
    // 40 series are below 255, but 4,000 categories leave room for only 100,000 / 4,000 = 25.
    EXPECT_EQ(once.series.size(), 25u);
    EXPECT_EQ(once.categories[0], "");
    EXPECT_EQ(once.series[0].name, "x");
    EXPECT_EQ(once.title, std::string(255, 'T'));
    // This also needs the NaN to be gone, because a chart still holding one would not equal even
    // itself.
    EXPECT_EQ(ChartSpec(once).sanitized(), once);
    // The consuming form gives the same.
    EXPECT_EQ(ChartSpec(c).sanitized(), once);
}

TEST(Chart, EqualityFollowsNumberRules) {
    auto a = ChartSpec::sample(ChartType::line);
    auto b = a;
    EXPECT_EQ(a, b);
    b.series[0].values[0] = std::nullopt;
    EXPECT_NE(a, b);
    // The same change is made to both charts, so that each comparison turns on one value alone.
    a.series[0].values[0] = std::nullopt;
    EXPECT_EQ(a, b) << "an absent value equals an absent value";
    a.series[0].values[1] = 0.0;
    b.series[0].values[1] = -0.0;
    EXPECT_EQ(a, b) << "-0 equals +0";
    a.series[0].values[1] = kNaN;
    b.series[0].values[1] = kNaN;
    EXPECT_NE(a, b) << "NaN equals nothing";
    b = a;
    EXPECT_NE(a, b) << "not even its own copy";
    // Starts from a new sample because the NaN copied into b would make the charts unequal
    // whatever the flag says.
    b = ChartSpec::sample(ChartType::line);
    b.dataLabels = true;
    EXPECT_NE(b, ChartSpec::sample(ChartType::line));
}

}  // namespace
