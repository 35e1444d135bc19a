// Reading a chart part into the chart record: the point lists of caches and literals, the point
// count every series is drawn with, the bounds that keep a hostile part small, percent-stacked
// fractions and the category labels' number formats.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "charts/chart/chart.hpp"
#include "charts/xml.hpp"

namespace quirewell::charts::testing {
namespace {

using chart::Chart;

// A chart part whose plot area holds one chart-type element with the given content.
std::string read_part(const std::string& kind, const std::string& content) {
    return R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:plotArea><)" +
           kind + ">" + content + "</" + kind + "></c:plotArea></c:chart></c:chartSpace>";
}

// The points of a numeric cache: a point count when given, then the points at their indices.
std::string cache(std::optional<int> count, const std::vector<std::pair<int, std::string>>& pts) {
    std::string s = "<c:numCache>";
    if (count) s += "<c:ptCount val=\"" + std::to_string(*count) + "\"/>";
    for (const auto& [idx, v] : pts) s += "<c:pt idx=\"" + std::to_string(idx) + "\"><c:v>" + v + "</c:v></c:pt>";
    return s + "</c:numCache>";
}

std::string series(const std::string& values, const std::string& cat = "") {
    return "<c:ser>" + cat + "<c:val><c:numRef><c:f>Sheet1!$B$2</c:f>" + values + "</c:numRef></c:val></c:ser>";
}

std::optional<Chart> read(const std::string& kind, const std::string& content) {
    auto root = parse_ns(read_part(kind, content));
    EXPECT_TRUE(root);
    return root ? Chart::parse(*root, {}) : std::nullopt;
}

// n values 1, 2, … n in a numeric literal.
std::string counted(int n) {
    std::vector<std::pair<int, std::string>> pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(i, std::to_string(i + 1));
    return cache(n, pts);
}

TEST(ChartRead, PointListsOfCaches) {
    using V = std::vector<std::optional<double>>;
    struct Case {
        const char* what;
        std::string values;
        V want;
    };
    const Case cases[] = {
        {"a count of 5 with one point at index 3", cache(5, {{3, "7"}}), V{{}, {}, {}, 7.0, {}}},
        {"one point at index 12 without a count", cache({}, {{12, "1"}}),
         [] {
             V v(13);
             v[12] = 1.0;
             return v;
         }()},
        {"texts that are no finite number, and one with spaces round it",
         cache(4, {{0, "1e400"}, {1, "abc"}, {2, " 12.5 "}, {3, "nan"}}), V{{}, {}, 12.5, {}}},
        {"a later point replaces an earlier one at its index", cache(2, {{1, "4"}, {1, "5"}}), V{{}, 5.0}},
        {"indices that are negative or unreadable are passed over", cache(2, {{-1, "4"}}), V{{}, {}}},
    };
    for (const auto& c : cases) {
        auto chart = read("c:lineChart", series(c.values));
        ASSERT_TRUE(chart) << c.what;
        EXPECT_EQ(chart->points, c.want.size()) << c.what;
        EXPECT_EQ(chart->series[0].values, c.want) << c.what;
    }
}

TEST(ChartRead, PointCountFromSeriesAndCategories) {
    const std::string abc =
        R"(<c:cat><c:strRef><c:strCache><c:ptCount val="3"/><c:pt idx="0"><c:v>A</c:v></c:pt><c:pt idx="1"><c:v>B</c:v></c:pt><c:pt idx="2"><c:v>C</c:v></c:pt></c:strCache></c:strRef></c:cat>)";
    // A bar chart takes its longest series: four points, the fourth category empty and the
    // shorter series padded with missing values.
    auto bars = read("c:barChart", series(counted(2), abc) + series(counted(4)));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->points, 4u);
    EXPECT_EQ(bars->categories, (std::vector<std::string>{"A", "B", "C", ""}));
    EXPECT_EQ(bars->series[0].values, (std::vector<std::optional<double>>{1.0, 2.0, {}, {}}));
    // A pie takes its first series (or the categories, when more): the second series is cut to three.
    auto pie = read("c:pieChart", series(counted(3), abc) + series(counted(5)));
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->points, 3u);
    EXPECT_EQ(pie->series[1].values.size(), 3u);
    // Categories only in a multi-level cache give empty labels; the series set the count.
    auto multi =
        read("c:barChart", series(counted(2), R"(<c:cat><c:multiLvlStrRef><c:multiLvlStrCache><c:ptCount val="5"/>)"
                                              R"(</c:multiLvlStrCache></c:multiLvlStrRef></c:cat>)"));
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->points, 2u);
    EXPECT_EQ(multi->categories, (std::vector<std::string>{"", ""}));
}

TEST(ChartRead, BoundsKeepAHostilePartSmall) {
    // 2,000 points leave room for 50 series of the 60 given.
    std::string many;
    for (int i = 0; i < 60; ++i) many += series(counted(2000));
    auto wide = read("c:lineChart", many);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->points, 2000u);
    EXPECT_EQ(wide->series.size(), 50u);
    // A declared count of 200,000 still reads at most 10,000 points a list.
    auto tall = read("c:lineChart", series(cache(200000, {{9999, "1"}, {10000, "2"}})));
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->points, 10000u);
    EXPECT_EQ(tall->series[0].values.back(), 1.0);
    // At most 256 series are read.
    std::string crowd;
    for (int i = 0; i < 300; ++i) crowd += series(counted(1));
    auto crowded = read("c:barChart", crowd);
    ASSERT_TRUE(crowded);
    EXPECT_EQ(crowded->series.size(), 256u);
}

TEST(ChartRead, PercentStackedValuesAreFractionsOfTheirPoint) {
    auto chart = read("c:barChart", R"(<c:grouping val="percentStacked"/>)" + series(cache(2, {{0, "1"}, {1, "0"}})) +
                                        series(cache(2, {{0, "-3"}})));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->grouping, chart::Grouping::percentStacked);
    EXPECT_EQ(chart->series[0].values, (std::vector<std::optional<double>>{0.25, 0.0}));
    EXPECT_EQ(chart->series[1].values, (std::vector<std::optional<double>>{-0.75, {}}));
    EXPECT_EQ(chart->value_format, "0%");
    // Stacking is read for bar, line and area charts only.
    auto pie = read("c:pieChart", R"(<c:grouping val="stacked"/>)" + series(counted(2)));
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->grouping, chart::Grouping::standard);
}

// A data point's colour is its own element's fill: a later element for the same point replaces
// an earlier one's colour, also with none; indices outside the values are passed over.
TEST(ChartRead, PointColoursComeFromTheirLastElement) {
    const std::string fill = R"(<c:spPr><a:solidFill><a:srgbClr val="123456"/></a:solidFill></c:spPr>)";
    auto point = [&](int idx, bool filled) {
        return "<c:dPt><c:idx val=\"" + std::to_string(idx) + "\"/>" + (filled ? fill : "") + "</c:dPt>";
    };
    const std::string values = "<c:val><c:numRef>" + counted(3) + "</c:numRef></c:val>";
    const std::string ser = "<c:ser>" + point(0, true) + point(1, true) + point(1, false) + point(2, false) +
                            point(2, true) + point(7, true) + values + "</c:ser>";
    auto chart = read("c:barChart", ser);
    ASSERT_TRUE(chart);
    const auto& colors = chart->series[0].point_colors;
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[0], (doc::props::Rgb{0x12, 0x34, 0x56}));
    EXPECT_FALSE(colors[1]) << "the later element gives no colour";
    EXPECT_EQ(colors[2], (doc::props::Rgb{0x12, 0x34, 0x56}));
}

TEST(ChartRead, CategoryLabelsTakeTheirCachesFormat) {
    // The cache's format code, the stored point text and the label it gives.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"GENERAL", "0.25", "0.25"},           {"0%", "0.25", "25%"}, {"0%", "north", "north"},
        {"yyyy-mm-dd", "45000", "2023-03-15"}, {"", " 7 ", " 7 "},
    };
    for (const auto& [code, stored, label] : cases) {
        const std::string cat = "<c:cat><c:numRef><c:numCache><c:formatCode>" + code +
                                "</c:formatCode><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" + stored +
                                "</c:v></c:pt></c:numCache></c:numRef></c:cat>";
        auto chart = read("c:barChart", series(counted(1), cat));
        ASSERT_TRUE(chart) << code;
        EXPECT_EQ(chart->categories, std::vector<std::string>{label}) << code << " " << stored;
    }
}

}  // namespace
}  // namespace quirewell::charts::testing
