// The small routines the chart, diagram and SmartArt code apply to one item at a time: legend
// entries, line and scatter points, arc points, a paragraph's diagram text, the text regenerated
// parts are compared by, a series' declared point count and its point values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "charts/chart/chart.hpp"
#include "charts/chart/record.hpp"
#include "charts/diagram/diagram.hpp"
#include "charts/smart_art/smart_art.hpp"
#include "charts/xml.hpp"

namespace quirewell::charts::chart_spec::detail {
std::uint64_t declared_count(const El& el);
std::optional<double> point_value(std::string_view text);
}  // namespace quirewell::charts::chart_spec::detail

namespace quirewell::charts::testing {
namespace {

using doc::props::Rgb;

El parsed(const std::string& xml) {
    auto root = parse_ns(xml);
    EXPECT_TRUE(root) << xml;
    return root ? *root : El("none");
}

std::array<Rgb, 6> palette() {
    return {Rgb{1, 0, 0}, Rgb{2, 0, 0}, Rgb{3, 0, 0}, Rgb{4, 0, 0}, Rgb{5, 0, 0}, Rgb{6, 0, 0}};
}

TEST(ItemRoutines, LegendEntryLabelsAndColours) {
    chart::Chart pie;
    pie.kind = chart::Kind::pie;
    pie.legend = doc::chart::LegendPos::right;
    pie.palette = palette();
    pie.categories = {"A", "B", "", "D", "E", "F", "G", "H"};
    // Without series and without vary-colours: the palette's first colour everywhere.
    for (const auto& e : pie.legend_entries()) EXPECT_EQ(e.color, pie.palette[0]) << e.name;
    EXPECT_EQ(pie.legend_entries()[2].name, "3") << "an empty category is named by its number";
    pie.vary_colors = true;
    const auto varied = pie.legend_entries();
    ASSERT_EQ(varied.size(), 8u);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(varied[j].color, pie.palette[j]) << j;
    EXPECT_EQ(varied[7].color, pie.palette[1]) << "the eighth category wraps to the second colour";
    // A point colour wins over vary-colours; without vary-colours the series colour follows it.
    chart::Series first;
    first.point_colors = {std::nullopt, Rgb{9, 9, 9}};
    first.color = Rgb{7, 7, 7};
    pie.series = {first};
    EXPECT_EQ(pie.legend_entries()[1].color, (Rgb{9, 9, 9}));
    EXPECT_EQ(pie.legend_entries()[0].color, pie.palette[0]);
    pie.vary_colors = false;
    EXPECT_EQ(pie.legend_entries()[0].color, (Rgb{7, 7, 7}));
    pie.series[0].color.reset();
    EXPECT_EQ(pie.legend_entries()[3].color, pie.palette[0]);

    chart::Chart bars;
    bars.kind = chart::Kind::line;
    bars.legend = doc::chart::LegendPos::right;
    bars.palette = palette();
    bars.series.resize(2);
    bars.series[0].name = "North";
    EXPECT_EQ(bars.legend_entries()[1].name, "Series 2");
    EXPECT_EQ(bars.legend_entries()[1].color, bars.palette[1]);
}

TEST(ItemRoutines, ScatterAndLinePoints) {
    chart::Frame f;
    f.x0 = 10, f.y0 = 20, f.w = 100, f.h = 50;
    f.value = {0, 10, 2};
    f.x = chart::Scale{0, 4, 1};
    chart::Series s;
    s.xs = {std::nullopt, 2.0, 0.0, 9.0, 1.0};
    s.values = {5.0, 10.0, -3.0, 25.0, std::nullopt};
    const auto pts = chart::draw_scatter(s, f);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_FALSE(pts[0]) << "no x: a gap even with a y";
    EXPECT_EQ(pts[1], (std::pair{60.0f, 20.0f})) << "the value maximum lies on the top";
    EXPECT_EQ(pts[2], (std::pair{10.0f, 70.0f})) << "below the range: the bottom edge";
    EXPECT_EQ(pts[3], (std::pair{110.0f, 20.0f})) << "beyond both ranges: the nearest edges";
    EXPECT_FALSE(pts[4]);
    f.x.reset();
    EXPECT_EQ(chart::draw_scatter(s, f)[1], (std::pair{10.0f, 20.0f})) << "without an x range, on the left";

    // Two stacked line series: 1 and 2 at a category give the heights of 1 and 3; a gap in the
    // first leaves the second at its own value.
    chart::Chart c;
    c.kind = chart::Kind::line;
    c.grouping = chart::Grouping::stacked;
    f.n = 2;
    chart::Series a, b;
    a.values = {1.0, std::nullopt};
    b.values = {2.0, 2.0};
    std::vector<double> totals(2, 0.0);
    const auto pa = chart::lines(a, totals, c, f);
    const auto pb = chart::lines(b, totals, c, f);
    auto height = [&](float y) { return (f.y0 + f.h - y) / f.h * 10; };
    ASSERT_TRUE(pa[0] && pb[0] && pb[1]);
    EXPECT_FALSE(pa[1]);
    EXPECT_FLOAT_EQ(height(pa[0]->second), 1);
    EXPECT_FLOAT_EQ(height(pb[0]->second), 3);
    EXPECT_FLOAT_EQ(height(pb[1]->second), 2);
    EXPECT_EQ(totals, (std::vector<double>{3, 2}));
    // Category positions: bands, or the tick marks.
    struct Case {
        bool ticks;
        std::size_t n, i;
        float x;
    };
    for (const Case& k : {Case{false, 2, 0, 35}, Case{false, 2, 1, 85}, Case{true, 1, 0, 60}, Case{true, 5, 4, 110},
                          Case{true, 5, 0, 10}, Case{false, 0, 0, 60}}) {
        f.mid_cat = k.ticks;
        f.n = std::max<std::size_t>(k.n, 1);
        chart::Series one;
        one.values = std::vector<std::optional<double>>(f.n, 5.0);
        c.grouping = chart::Grouping::standard;
        std::vector<double> none;
        f.n = k.n;
        if (k.n == 0) continue;  // nothing is asked for without categories
        const auto p = chart::lines(one, none, c, f);
        ASSERT_TRUE(p[k.i]);
        EXPECT_FLOAT_EQ(p[k.i]->first, k.x) << k.ticks << " " << k.n << " " << k.i;
    }
}

TEST(ItemRoutines, ArcPointsRunFromTheStartToTheEndAngle) {
    const auto pts = diagram::sector(30, 90, 100, 50, 200, 20);
    ASSERT_EQ(pts.size(), 37u);
    EXPECT_NEAR(pts[0].first, 100 + 50 * std::cos(30 * 0.017453292519943295), 1e-12);
    EXPECT_NEAR(pts[0].second, 200 + 20 * std::sin(30 * 0.017453292519943295), 1e-12);
    EXPECT_NEAR(pts[36].first, 100 + 50 * std::cos(120 * 0.017453292519943295), 1e-12);
    EXPECT_NEAR(pts[36].second, 200 + 20 * std::sin(120 * 0.017453292519943295), 1e-12);
    EXPECT_NEAR(pts[18].first, 100 + 50 * std::cos(75 * 0.017453292519943295), 1e-12);
}

// Preset names map to shape kinds exactly as written; the outline presets are drawn as paths and
// every other name, in any other capitalisation, as the rectangle.
TEST(ItemRoutines, PresetKindsByExactName) {
    using doc::para::ShapeKind;
    const std::pair<const char*, diagram::PresetKind> cases[] = {
        {"roundRect", {ShapeKind::roundedRectangle, false}},
        {"ellipse", {ShapeKind::ellipse, false}},
        {"Ellipse", {std::nullopt, false}},
        {"rightArrow", {ShapeKind::arrow, false}},
        {"star6", {ShapeKind::star, false}},
        {"heart", {ShapeKind::heart, false}},
        {"chevron", {std::nullopt, true}},
        {"upDownArrow", {std::nullopt, true}},
        {"straightConnector1", {std::nullopt, true}},
        {"rect", {std::nullopt, false}},
        {"cloud", {std::nullopt, false}},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(diagram::kind_of(name), kind) << name;
}

// Only the first guide of a name counts, and only when it is a literal value.
TEST(ItemRoutines, AdjustValuesAreLiteralValuesOfTheFirstGuide) {
    auto geom = [](const std::string& guides) {
        return parsed(
            R"(<a:prstGeom xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" prst="hexagon"><a:avLst>)" +
            guides + "</a:avLst></a:prstGeom>");
    };
    const std::pair<std::string, double> cases[] = {
        {R"(<a:gd name="adj" fmla="val 50000"/>)", 50000},
        {R"(<a:gd name="adj" fmla="val  -120 "/>)", -120},
        {R"(<a:gd name="adj" fmla="val 5e12"/>)", 1e9},
        {R"(<a:gd name="adj" fmla="*/ 1 2 3"/>)", 7},
        {R"(<a:gd name="adj" fmla="val x"/>)", 7},
        {R"(<a:gd name="adj"/>)", 7},
        {R"(<a:gd name="adj" fmla="val x"/><a:gd name="adj" fmla="val 3"/>)", 7},
        {R"(<a:gd name="adj1" fmla="val 3"/>)", 7},
        {R"(<a:gd name="adj2" fmla="val 4"/><a:gd name="adj" fmla="val 5"/>)", 5},
    };
    for (const auto& [guides, value] : cases) {
        const El g = geom(guides);
        EXPECT_EQ(diagram::raw_adj(&g, "adj", 7), value) << guides;
    }
    EXPECT_EQ(diagram::raw_adj(nullptr, "adj", 7), 7);
    const El bare = parsed(R"(<a:prstGeom xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"/>)");
    EXPECT_EQ(diagram::raw_adj(&bare, "adj", 7), 7);
}

TEST(ItemRoutines, PresetOutlines) {
    using Pts = std::vector<std::pair<double, double>>;
    auto with_adj = [](const std::string& guides) {
        return parsed(R"(<a:prstGeom xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:avLst>)" +
                      guides + "</a:avLst></a:prstGeom>");
    };
    auto expect_points = [](const diagram::Outline& o, const Pts& want, const char* what) {
        ASSERT_EQ(o.points.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(o.points[i].first, want[i].first, 1e-9) << what << " point " << i;
            EXPECT_NEAR(o.points[i].second, want[i].second, 1e-9) << what << " point " << i;
        }
    };
    // The hexagon's inset is a share of the shorter side.
    const El half = with_adj(R"(<a:gd name="adj" fmla="val 50000"/>)");
    expect_points(diagram::outline("hexagon", 100, 40, &half),
                  {{0, 20}, {20, 0}, {80, 0}, {100, 20}, {80, 40}, {20, 40}}, "hexagon");
    // A right arrow with the default adjustments.
    expect_points(diagram::outline("rightArrow", 100, 40, nullptr),
                  {{0, 10}, {80, 10}, {80, 0}, {100, 20}, {80, 40}, {80, 30}, {0, 30}}, "rightArrow");
    expect_points(diagram::outline("leftArrow", 100, 40, nullptr),
                  {{100, 10}, {20, 10}, {20, 0}, {0, 20}, {20, 40}, {20, 30}, {100, 30}}, "leftArrow");
    // A chevron on a box narrower than its point is cut back to the box.
    const El deep = with_adj(R"(<a:gd name="adj" fmla="val 400000"/>)");
    expect_points(diagram::outline("chevron", 30, 40, &deep), {{0, 0}, {0, 0}, {30, 20}, {0, 40}, {0, 40}, {30, 20}},
                  "chevron");
    const diagram::Outline line = diagram::outline("line", 10, 5, nullptr);
    EXPECT_FALSE(line.closed);
    expect_points(line, {{0, 0}, {10, 5}}, "line");
    expect_points(diagram::outline("rect", 10, 5, nullptr), {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, "rect");
    expect_points(diagram::outline("Hexagon", 10, 5, nullptr), {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, "Hexagon");
    EXPECT_TRUE(diagram::outline("ellipse", 10, 5, nullptr).points.empty());
    // A rounded rectangle of the largest radius has half circles at its ends.
    const El full = with_adj(R"(<a:gd name="adj" fmla="val 100000"/>)");
    const diagram::Outline round = diagram::outline("roundRect", 100, 40, &full);
    ASSERT_EQ(round.points.size(), 28u);
    EXPECT_NEAR(round.points[0].first, 80, 1e-9);
    EXPECT_NEAR(round.points[0].second, 0, 1e-9);
    EXPECT_NEAR(round.points[6].first, 100, 1e-9);
    EXPECT_NEAR(round.points[6].second, 20, 1e-9);
    EXPECT_NEAR(round.points[7].first, 100, 1e-9);
    EXPECT_NEAR(round.points[7].second, 20, 1e-9);
    // A pie whose two angles are equal sweeps nothing: the centre and 37 copies of the start.
    const El flat = with_adj(R"(<a:gd name="adj1" fmla="val 5400000"/><a:gd name="adj2" fmla="val 5400000"/>)");
    const diagram::Outline pie = diagram::outline("pie", 100, 40, &flat);
    ASSERT_EQ(pie.points.size(), 38u);
    EXPECT_EQ(pie.points[0], (std::pair<double, double>{50, 20}));
    for (std::size_t i = 1; i < pie.points.size(); ++i) {
        EXPECT_NEAR(pie.points[i].first, 50, 1e-9) << i;
        EXPECT_NEAR(pie.points[i].second, 40, 1e-9) << i;
    }
    // A block arc: the outer arc, then the inner one backwards.
    const diagram::Outline arc = diagram::outline("blockArc", 100, 40, nullptr);
    ASSERT_EQ(arc.points.size(), 74u);
    EXPECT_NEAR(arc.points[0].first, 0, 1e-9);
    EXPECT_NEAR(arc.points[73].first, 10, 1e-9);
    EXPECT_NEAR(arc.points[73].second, 20, 1e-9);
}

TEST(ItemRoutines, DiagramParagraphText) {
    struct Case {
        const char* xml;
        const char* text;
    };
    const Case cases[] = {
        {"<a:p><a:r><a:t>A</a:t></a:r><a:br/><a:r><a:rPr/></a:r><a:r><a:t>B</a:t><a:t>C</a:t></a:r></a:p>", "AB"},
        {"<a:p><a:r><a:t>x&#9;y&#x7F;z\xC2\x85w\xC3\xA9</a:t></a:r></a:p>", "x y z w\xC3\xA9"},
        {"<a:p><a:fld><a:t>F</a:t></a:fld></a:p>", ""},
        {"<a:p/>", ""},
    };
    const std::string ns = R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";
    for (const Case& c : cases) {
        std::string xml = c.xml;
        xml.insert(xml.find_first_of("/>"), ns);
        EXPECT_EQ(diagram::text(parsed(xml)), c.text) << c.xml;
    }
}

// A diagram shape's line breaker estimates a character at 0.55 of the font size, a space
// likewise, and an East Asian wide character at a whole size; it never splits a word.
TEST(ItemRoutines, DiagramWrapEstimatesWordsAndSpaces) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        std::size_t max_lines;
        float size, width;
        V lines;
    };
    const Case cases[] = {
        {"a b", 10, 10, 10, V{"a", "b"}},                      // 5.5 + 5.5 + 5.5 > 10
        {"a b", 10, 10, 16.5f, V{"a b"}},                      // exactly the limit fits
        {"one two three", 1, 10, 5, V{"one"}},                 // one line at most: the rest dropped
        {"one two three", 10, 10, 0, V{"one two three"}},      // no width: no wrapping
        {"\u6F22 \u5B57", 10, 10, 17, V{"\u6F22", "\u5B57"}},  // 10 + 5.5 + 10 > 17
        {"\u6F22 \u5B57", 10, 10, 25.5f, V{"\u6F22 \u5B57"}},  // exactly the limit fits
        {"\u6F22\u5B57\u6F22 \u5B57", 10, 10, 28, V{"\u6F22\u5B57\u6F22", "\u5B57"}},  // 30 on its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(diagram::wrap(c.text, c.max_lines, c.size, c.width), c.lines) << c.text << " in " << c.width;
}

// Regenerated chart parts are compared by the text children that hold more than white space: the
// line breaks and indentation another writer puts between elements do not count, other text does,
// whole. SmartArt data parts compare all of their text.
TEST(ItemRoutines, ComparisonTextSkipsWhiteSpaceOnlyNodes) {
    struct Case {
        const char* xml;
        const char* text;
    };
    const Case cases[] = {
        {"<x>\n  <y/>\n  <z/>\n</x>", ""},
        {"<x> a <y/>b\n</x>", " a b\n"},
        {"<x>\xC2\xA0<y/>\xE3\x80\x80</x>", ""},
        {"<x>\xC2\xA0"
         "a</x>",
         "\xC2\xA0"
         "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(comparison_text(parsed(c.xml)), c.text) << c.xml;
    const El compact = parsed("<x a=\"1\"><y>t</y><z/></x>");
    const El indented = parsed("<x a=\"1\">\n  <y>t</y>\n  <z/>\n</x>");
    const El other = parsed("<x a=\"1\">\n  <y>t </y>\n  <z/>\n</x>");
    EXPECT_FALSE(smart_art::same(compact, indented, 0));
    EXPECT_TRUE(chart_spec::same(compact, indented));
    const El spaced = parsed("<x a=\"1\">\xC2\xA0<y>t</y>\xE2\x80\x83<z/></x>");
    EXPECT_FALSE(smart_art::same(compact, spaced, 0));
    EXPECT_TRUE(chart_spec::same(compact, spaced)) << "no-break and em spaces are white space too";
    EXPECT_FALSE(smart_art::same(compact, other, 0));
    EXPECT_FALSE(chart_spec::same(compact, other));
}

TEST(ItemRoutines, DeclaredPointCount) {
    const std::string c = R"( xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")";
    struct Case {
        const char* val;
        std::uint64_t count;
    };
    const Case cases[] = {
        {"+7", 7},
        {"7", 7},
        {"0012", 12},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"-3", 0},
        {"7.0", 0},
        {"", 0},
        {"+", 0},
        {"-", 0},
        {" 7", 0},
        {"99999999999999999999", 0},
        {"18446744073709551616", 0},
    };
    for (const Case& k : cases) {
        const El ser = parsed("<c:ser" + c + "><c:val><c:numLit><c:ptCount val=\"" + k.val +
                              "\"/></c:numLit></c:val><c:ptCount val=\"5\"/></c:ser>");
        EXPECT_EQ(chart_spec::detail::declared_count(ser), k.count) << k.val;
    }
    EXPECT_EQ(chart_spec::detail::declared_count(parsed("<c:ser" + c + "><c:val/></c:ser>")), 0u);
    EXPECT_EQ(chart_spec::detail::declared_count(parsed("<c:ser" + c + "><c:ptCount/></c:ser>")), 0u);
}

TEST(ItemRoutines, PointValues) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.5", 1.5},
        {"+2", 2},
        {"-3e2", -300},
        {".5", 0.5},
        {"5.", 5},
        {"INF", kInf},
        {"-Infinity", -kInf},
        {"+inf", kInf},
        {"1e999", kInf},
        {"-1e999", -kInf},
        {"1e-999", 0},
        {"nan", kNan},
        {"-NAN", kNan},
        {"infinit", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {"1,5", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& k : cases) {
        const auto got = chart_spec::detail::point_value(k.text);
        if (k.value && std::isnan(*k.value))
            EXPECT_TRUE(got && std::isnan(*got)) << k.text;
        else
            EXPECT_EQ(got, k.value) << k.text;
    }
}

}  // namespace
}  // namespace quirewell::charts::testing
