// Charts with two axes: scales, axis settings, bars, lines, areas and scatter points, grid lines
// and labels; and the label and text-fitting helpers of chart plots.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "charts/chart/chart.hpp"
#include "charts/text_width.hpp"
#include "charts/xml.hpp"
#include "testing/tools.hpp"

namespace quirewell::charts::testing {
namespace {

using namespace chart;
using doc::graphic::GraphicItem;
using doc::graphic::PathItem;
using doc::graphic::PathLine;
using doc::graphic::PathMove;
using doc::graphic::ShapeItem;
using doc::graphic::TextAlign;
using doc::graphic::TextItem;
using doc::props::Rgb;

constexpr Rgb kGrid{217, 217, 217};
constexpr Rgb kAxis{191, 191, 191};

// A chart of the kind with one series per list of values; both axes shown with grid lines.
Chart make(Kind kind, std::vector<std::vector<std::optional<double>>> values, std::size_t points = 0) {
    Chart c;
    c.kind = kind;
    for (std::size_t i = 0; i < 6; ++i) c.palette[i] = Rgb{static_cast<std::uint8_t>(10 * (i + 1)), 0, 0};
    for (auto& v : values) {
        Series s;
        points = std::max(points, v.size());
        s.values = std::move(v);
        c.series.push_back(std::move(s));
    }
    c.points = points;
    for (auto& s : c.series) {
        s.values.resize(points);
        s.xs.resize(points);
    }
    c.categories.resize(points);
    c.cat_axis.deleted = c.val_axis.deleted = false;
    c.cat_axis.line = c.val_axis.line = true;
    c.val_axis.major_grid = true;
    return c;
}

// The same chart without axes, so the frame is the whole plot rectangle.
Chart bare(Chart c) {
    c.cat_axis.deleted = c.val_axis.deleted = true;
    c.val_axis.major_grid = false;
    return c;
}

std::vector<GraphicItem> draw(const Chart& c, doc::graphic::ItemRect r = {0, 0, 300, 200}) {
    std::vector<GraphicItem> items;
    cartesian(items, c, r);
    return items;
}

template <typename T>
std::vector<T> of(const std::vector<GraphicItem>& items) {
    std::vector<T> out;
    for (const auto& i : items)
        if (const auto* t = std::get_if<T>(&i)) out.push_back(*t);
    return out;
}

// Filled paths (bars and areas) as their bounding boxes.
std::vector<std::array<float, 4>> filled_boxes(const std::vector<GraphicItem>& items) {
    std::vector<std::array<float, 4>> out;
    for (const auto& p : of<PathItem>(items)) {
        if (!p.fill) continue;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& s : p.segs) {
            float x, y;
            if (const auto* m = std::get_if<PathMove>(&s))
                x = m->x, y = m->y;
            else if (const auto* l = std::get_if<PathLine>(&s))
                x = l->x, y = l->y;
            else
                continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        out.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return out;
}

std::vector<std::string> texts(const std::vector<GraphicItem>& items) {
    std::vector<std::string> out;
    for (const auto& t : of<TextItem>(items)) out.push_back(t.text);
    return out;
}

TEST(ChartScale, NiceScalesOfData) {
    struct Row {
        bool zero;
        std::optional<double> fmin, fmax;
        double lo, hi;
        Scale want;
        std::size_t ticks;
    };
    const Row rows[] = {
        {true, {}, {}, 0, 100, {0, 120, 20}, 7},
        {true, {}, {}, 3, 47, {0, 50, 10}, 6},
        {true, {}, {}, -20, 80, {-40, 100, 20}, 8},
        {true, {}, {}, 0, 7, {0, 8, 1}, 9},
        {false, {}, {}, 100, 110, {100, 112, 2}, 7},
        {true, {}, {}, 50, 110, {0, 120, 20}, 7},
        {false, {}, {}, -110, -100, {-112, -100, 2}, 7},
        {true, {}, {}, 0, 0, {0, 1.2, 0.2}, 7},
        {false, {}, {}, 5, 5, {5, 6.2, 0.2}, 7},
        {true, {}, {}, 5, 5, {0, 7, 1}, 8},
        {true, 0.0, 1.0, 0, 0.8, {0, 1, 0.2}, 6},
        // A fixed bound is kept as given, not rounded to the step.
        {true, {}, 50.0, 0, 120, {0, 50, 10}, 6},
        {true, {}, 33.0, 0, 120, {0, 33, 5}, 7},
        // Bounds that leave no range fall back to 0 to 1.
        {true, 10.0, 10.0, 0, 120, {0, 1, 0.2}, 6},
        {true, 20.0, 10.0, 0, 120, {0, 1, 0.2}, 6},
        {true, {}, {}, 0, INFINITY, {0, 1, 0.2}, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.lo) + " to " + std::to_string(r.hi));
        Scale s = nice_scale(r.zero, r.fmin, r.fmax, r.lo, r.hi);
        EXPECT_NEAR(s.min, r.want.min, 1e-9);
        EXPECT_NEAR(s.max, r.want.max, 1e-9);
        EXPECT_NEAR(s.step, r.want.step, 1e-9);
        EXPECT_EQ(s.ticks().size(), r.ticks);
    }
    // However many steps the bounds hold, at most 21 ticks.
    EXPECT_EQ((Scale{0, 1000, 1}.ticks().size()), 21u);
}

TEST(ChartScale, ZeroKeptForBarsAndLeftOutForCloseLineData) {
    auto line = make(Kind::line, {{100, 110}});
    EXPECT_EQ(Axes::of(line).value, (Scale{100, 112, 2}));
    auto bar = make(Kind::bar, {{100, 110}});
    EXPECT_EQ(Axes::of(bar).value.min, 0);
    auto area = make(Kind::area, {{100, 110}});
    EXPECT_EQ(Axes::of(area).value.min, 0);
    // Stacked charts scale to the per-point sums of each sign.
    auto stacked = make(Kind::bar, {{60, -10}, {40, -30}});
    stacked.grouping = Grouping::stacked;
    EXPECT_EQ(Axes::of(stacked).value, (Scale{-50, 125, 25}));  // sums 100 and -40
    // No values at all: the scale of all zeros.
    EXPECT_NEAR(Axes::of(make(Kind::bar, {{std::nullopt}})).value.max, 1.2, 1e-9);
}

TEST(ChartScale, TickLabelsUseTheValueFormat) {
    auto c = make(Kind::bar, {{0.25}, {0.75}});
    c.grouping = Grouping::percentStacked;
    c.value_format = "0%";
    auto axes = Axes::of(c);
    std::vector<std::string> labels;
    for (const auto& [v, t] : axes.value_ticks) labels.push_back(t);
    EXPECT_EQ(labels, (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
    // General labels take their decimals from the step.
    auto g = make(Kind::line, {{5, 5}});
    labels.clear();
    for (const auto& [v, t] : Axes::of(g).value_ticks) labels.push_back(t);
    EXPECT_EQ(labels.front(), "5.0");
    EXPECT_EQ(labels.back(), "6.2");
}

TEST(ChartScale, ScatterHorizontalScaleFromTheXValues) {
    auto c = make(Kind::scatter, {{1, 2, 3}});
    c.series[0].xs = {100, 105, 110};
    auto axes = Axes::of(c);
    ASSERT_TRUE(axes.x);
    EXPECT_EQ(*axes.x, (Scale{100, 112, 2}));  // never from zero
    EXPECT_EQ(axes.x_ticks.front().second, "100");
    // Dates on the horizontal axis come from the axis format, with the 1904 flag.
    c.cat_axis.format = "yyyy-mm-dd";
    c.date1904 = true;
    EXPECT_EQ(Axes::of(c).x_ticks.front().second, "1904-04-10");
    // Without x values the horizontal scale is 0 to 1.
    auto none = make(Kind::scatter, {{1}});
    none.series[0].xs = {std::nullopt};
    EXPECT_NEAR(Axes::of(none).x->max, 1.2, 1e-9);
}

El root_of(const std::string& xml) {
    auto r = parse_ns(xml);
    EXPECT_TRUE(r) << xml;
    return r ? std::move(*r) : El(std::string("x"));
}

const std::string kNs =
    R"( xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";

TEST(ChartAxis, SettingsOfAnAxisElement) {
    AxisInfo none = axis(nullptr);
    EXPECT_TRUE(none.deleted);
    EXPECT_FALSE(none.line);
    EXPECT_FALSE(none.major_grid);

    El a = root_of("<c:valAx" + kNs +
                   R"(><c:scaling><c:max val=" 50 "/><c:min val="x"/></c:scaling><c:delete/><c:majorGridlines/>)"
                   R"(<c:numFmt formatCode="0.0%" sourceLinked="0"/><c:crossBetween val="midCat"/></c:valAx>)");
    AxisInfo i = axis(&a);
    EXPECT_FALSE(i.deleted);  // c:delete without val leaves the axis shown
    EXPECT_TRUE(i.major_grid);
    EXPECT_TRUE(i.line);
    EXPECT_TRUE(i.mid_cat);
    EXPECT_EQ(i.max, 50.0);
    EXPECT_FALSE(i.min);
    EXPECT_EQ(i.format, "0.0%");

    El b = root_of("<c:catAx" + kNs +
                   R"(><c:delete val=" true "/><c:numFmt formatCode="0.0" sourceLinked="1"/>)"
                   R"(<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:crossBetween val="between"/></c:catAx>)");
    AxisInfo j = axis(&b);
    EXPECT_TRUE(j.deleted);
    EXPECT_FALSE(j.format);  // linked to the source: no format of its own
    EXPECT_FALSE(j.line);
    EXPECT_FALSE(j.mid_cat);
}

std::string chart_part(const std::string& plot, const std::string& axes, const std::string& before = "") {
    return "<c:chartSpace" + kNs + ">" + before + "<c:chart><c:plotArea>" + plot + axes +
           "</c:plotArea></c:chart></c:chartSpace>";
}

TEST(ChartAxis, ReadWithTheChart) {
    const std::string ser =
        R"(<c:ser><c:cat><c:numRef><c:numCache><c:formatCode>d-mmm</c:formatCode><c:ptCount val="2"/><c:pt idx="0"><c:v>45000</c:v></c:pt><c:pt idx="1"><c:v>late</c:v></c:pt></c:numCache></c:numRef></c:cat>)"
        R"(<c:val><c:numRef><c:numCache><c:formatCode>0.0</c:formatCode><c:ptCount val="2"/><c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="1"><c:v>2</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser>)";
    El root = root_of(chart_part(
        "<c:lineChart>" + ser + R"(<c:gapWidth val="80"/></c:lineChart>)",
        R"(<c:catAx><c:axPos val="b"/></c:catAx><c:valAx><c:delete val="1"/><c:crossBetween val="midCat"/></c:valAx>)",
        R"(<c:date1904 val="1"/>)"));
    auto c = Chart::parse(root, {});
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->date1904);
    EXPECT_EQ(c->categories, (std::vector<std::string>{"16-Mar", "late"}));
    EXPECT_FALSE(c->cat_axis.deleted);
    EXPECT_TRUE(c->val_axis.deleted);
    EXPECT_TRUE(c->val_axis.mid_cat);
    EXPECT_EQ(c->value_format, "0.0");  // the series format when the axis has none
    EXPECT_EQ(c->points, 2u);

    // Scatter charts: the axis at the bottom is the horizontal one, whatever the order.
    const std::string sc =
        R"(<c:scatterChart><c:ser><c:yVal><c:numLit><c:pt idx="0"><c:v>3</c:v></c:pt><c:pt idx="1"><c:v>4</c:v></c:pt></c:numLit></c:yVal></c:ser></c:scatterChart>)";
    El s = root_of(chart_part(sc, R"(<c:valAx><c:axPos val="l"/><c:scaling><c:max val="9"/></c:scaling></c:valAx>)"
                                  R"(<c:valAx><c:axPos val="b"/><c:scaling><c:max val="5"/></c:scaling></c:valAx>)"));
    auto sct = Chart::parse(s, {});
    ASSERT_TRUE(sct);
    EXPECT_EQ(sct->cat_axis.max, 5.0);
    EXPECT_EQ(sct->val_axis.max, 9.0);
    // Without x values the points are numbered from 1.
    EXPECT_EQ(sct->series[0].xs, (std::vector<std::optional<double>>{1.0, 2.0}));

    // Percent-stacked charts hold fractions and label their axis in percent.
    El p = root_of(chart_part(
        R"(<c:barChart><c:grouping val="percentStacked"/><c:ser><c:val><c:numLit><c:pt idx="0"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser>)"
        R"(<c:ser><c:val><c:numLit><c:pt idx="0"><c:v>-3</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart>)",
        R"(<c:valAx><c:numFmt formatCode="0.0"/></c:valAx>)"));
    auto pc = Chart::parse(p, {});
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->series[0].values[0], 0.25);
    EXPECT_EQ(pc->series[1].values[0], -0.75);
    EXPECT_EQ(pc->value_format, "0%");
}

TEST(ChartPlot, BarsShareTheirBand) {
    // One category in a 90-pt band, three series, gap width 150 %.
    auto c = bare(make(Kind::bar, {{1}, {2}, {3}}));
    auto boxes = filled_boxes(draw(c, {0, 0, 90, 100}));
    ASSERT_EQ(boxes.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(boxes[k][0], 15 + 20 * static_cast<float>(k));
        EXPECT_FLOAT_EQ(boxes[k][2], 20);
    }
    // Fully overlapped bars lie on top of each other, centred in the band.
    c.overlap = 1;
    boxes = filled_boxes(draw(c, {0, 0, 90, 100}));
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& b : boxes) {
        EXPECT_FLOAT_EQ(b[0], 27);
        EXPECT_FLOAT_EQ(b[2], 36);
    }
    // Bars stand on zero and reach their value on the scale 0 to 3.5.
    EXPECT_FLOAT_EQ(boxes[2][1] + boxes[2][3], 100);
    EXPECT_NEAR(boxes[2][3], 100 * 3 / 3.5, 1e-3);
}

TEST(ChartPlot, StackedBarsAndTheirColours) {
    auto c = bare(make(Kind::bar, {{1, -1}, {2, -2}}));
    c.grouping = Grouping::stacked;
    c.overlap = 0.5;  // not used when stacked
    c.series[0].point_colors = {Rgb{1, 2, 3}};
    c.series[1].color = Rgb{9, 9, 9};
    auto items = draw(c, {0, 0, 100, 100});
    auto paths = of<PathItem>(items);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].fill, (Rgb{1, 2, 3}));
    EXPECT_EQ(paths[1].fill, c.palette[0]);
    EXPECT_EQ(paths[2].fill, (Rgb{9, 9, 9}));
    EXPECT_FALSE(paths[0].stroke);
    // Scale -4 to 4 over 100 pt: the second series starts where the first ends, on each side.
    auto boxes = filled_boxes(items);
    EXPECT_FLOAT_EQ(boxes[0][1], 37.5f);
    EXPECT_FLOAT_EQ(boxes[2][1], 12.5f);
    EXPECT_FLOAT_EQ(boxes[2][3], 25);
    EXPECT_FLOAT_EQ(boxes[3][1], 62.5f);
    EXPECT_FLOAT_EQ(boxes[3][3], 25);
}

TEST(ChartPlot, BarsCutAtAFixedMaximum) {
    auto c = bare(make(Kind::bar, {{120}}));
    c.val_axis.max = 50;
    auto boxes = filled_boxes(draw(c, {0, 0, 100, 100}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0][1], 0);
    EXPECT_FLOAT_EQ(boxes[0][3], 100);
}

TEST(ChartPlot, HorizontalBarsStartAtTheBottom) {
    auto c = make(Kind::bar, {{1, 2}, {3, 4}});
    c.horizontal = true;
    c.categories = {"First", "Second"};
    auto items = draw(c, {0, 0, 300, 200});
    auto boxes = filled_boxes(items);
    ASSERT_EQ(boxes.size(), 4u);
    // Category 0 lies lower than category 1; in each band the first series lies lowest.
    EXPECT_GT(boxes[0][1], boxes[1][1]);
    EXPECT_GT(boxes[0][1], boxes[2][1]);
    EXPECT_GT(boxes[1][1], boxes[3][1]);
    // Category labels right-aligned at the left, value labels centred under the ticks.
    auto ts = of<TextItem>(items);
    auto first = std::find_if(ts.begin(), ts.end(), [](const TextItem& t) { return t.text == "First"; });
    ASSERT_NE(first, ts.end());
    EXPECT_EQ(first->align, TextAlign::right);
    EXPECT_EQ(first->rect[0], 0);
    auto zero = std::find_if(ts.begin(), ts.end(), [](const TextItem& t) { return t.text == "0"; });
    ASSERT_NE(zero, ts.end());
    EXPECT_EQ(zero->align, TextAlign::center);
    EXPECT_GT(zero->rect[1], boxes[0][1]);
    // Vertical grid lines across the frame.
    auto grid = of<PathItem>(items);
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid[0].stroke, kGrid);
    const auto& a = std::get<PathMove>(grid[0].segs[0]);
    const auto& b = std::get<PathLine>(grid[0].segs[1]);
    EXPECT_EQ(a.x, b.x);
}

TEST(ChartPlot, ItemsInDrawingOrder) {
    auto c = make(Kind::bar, {{1, 2}});
    c.categories = {"A", "B"};
    c.plot_fill = Rgb{1, 1, 1};
    c.series[0].show_values = true;
    c.series[0].label_values = {1.0, 2.0};
    auto items = draw(c);
    // Grid lines, bars, category axis line, plot frame, value axis line, data labels, value
    // tick labels, category labels.
    std::vector<std::string> kinds;
    for (const auto& i : items) {
        std::string k;
        if (const auto* p = std::get_if<PathItem>(&i)) {
            if (p->fill)
                k = "bar";
            else if (p->stroke == kGrid)
                k = "grid";
            else if (p->stroke == kAxis)
                k = "axis";
            else
                k = "frame";
        } else if (const auto* t = std::get_if<TextItem>(&i)) {
            k = t->text == "A" || t->text == "B" ? "category" : t->align == TextAlign::right ? "tick" : "data";
        }
        if (kinds.empty() || kinds.back() != k) kinds.push_back(k);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"grid", "bar", "axis", "frame", "axis", "data", "tick", "category"}));
    // Data labels stand above the bar ends.
    auto ts = of<TextItem>(items);
    auto boxes = filled_boxes(items);
    auto two = std::find_if(ts.begin(), ts.end(),
                            [](const TextItem& t) { return t.text == "2" && t.align == TextAlign::center; });
    ASSERT_NE(two, ts.end());
    EXPECT_FLOAT_EQ(two->rect[1] + two->rect[3], boxes[1][1]);
    EXPECT_EQ(two->color, (Rgb{89, 89, 89}));
}

TEST(ChartPlot, DeletedAxesKeepGridLinesButNoLabels) {
    auto c = make(Kind::bar, {{1, 2}});
    c.categories = {"A", "B"};
    c.val_axis.deleted = true;
    auto items = draw(c);
    auto paths = of<PathItem>(items);
    EXPECT_TRUE(std::any_of(paths.begin(), paths.end(), [](const PathItem& p) { return p.stroke == kGrid; }));
    // The category axis line is left; the value axis gives no line, labels or margin.
    auto axes = std::count_if(paths.begin(), paths.end(), [](const PathItem& p) { return p.stroke == kAxis; });
    EXPECT_EQ(axes, 1);
    EXPECT_EQ(texts(items), (std::vector<std::string>{"A", "B"}));
    auto boxes = filled_boxes(items);
    EXPECT_FLOAT_EQ(boxes[0][0], 45);  // from x = 0: band 150, bar 60, half the gap 45
}

TEST(ChartPlot, ValueAndCategoryLabelsOfAVerticalChart) {
    auto c = make(Kind::line, {{0, 50, 100}});
    c.categories = {"one", "two", "three"};
    c.font_size = 10;
    auto items = draw(c, {10, 20, 300, 200});
    auto ts = of<TextItem>(items);
    // Ticks 0 to 120 step 20, right-aligned from the plot's left edge to 4 pt before the frame.
    std::vector<TextItem> ticks;
    for (const auto& t : ts)
        if (t.align == TextAlign::right) ticks.push_back(t);
    ASSERT_EQ(ticks.size(), 7u);
    EXPECT_EQ(ticks.back().text, "120");
    float left = text_width("120", 10) + 4;  // the widest tick (the face's figures are all as wide)
    EXPECT_FLOAT_EQ(ticks[0].rect[0], 10);
    EXPECT_FLOAT_EQ(ticks[0].rect[2], left - 4);
    EXPECT_EQ(ticks[0].color, (Rgb{89, 89, 89}));
    EXPECT_EQ(ticks[0].size, 10);
    EXPECT_FALSE(ticks[0].bold);
    // The top tick is centred on the frame's top edge, half a line below the rectangle's top.
    EXPECT_FLOAT_EQ(ticks.back().rect[1], 20);
    // Category labels under the frame, one band wide, centred on their band.
    float band = (300 - left) / 3;
    auto two = std::find_if(ts.begin(), ts.end(), [](const TextItem& t) { return t.text == "two"; });
    ASSERT_NE(two, ts.end());
    EXPECT_FLOAT_EQ(two->rect[2], band);
    EXPECT_NEAR(two->rect[0], 10 + left + band, 1e-3);
    EXPECT_FLOAT_EQ(two->rect[1] + 13 + 4 - 2, 20 + 200);  // bottom margin: one line and 4 pt
}

TEST(ChartPlot, CrowdedCategoryLabelsAreSkipped) {
    std::vector<std::optional<double>> v(20, 1.0);
    auto c = make(Kind::bar, {v});
    for (int i = 0; i < 20; ++i) c.categories.at(static_cast<std::size_t>(i)) = "Category" + std::to_string(i);
    auto ts = texts(draw(c, {0, 0, 300, 200}));
    std::vector<std::string> cats;
    for (const auto& t : ts)
        if (t.starts_with("Category")) cats.push_back(t);
    // Bands of about 14 pt; labels of up to ten characters (49.5 pt) need four of them.
    ASSERT_FALSE(cats.empty());
    ASSERT_LT(cats.size(), 20u);
    EXPECT_EQ(cats[0], "Category0");
    std::size_t skip = 20 / cats.size() + (20 % cats.size() ? 1 : 0);
    EXPECT_EQ(cats[1], "Category" + std::to_string(skip));
}

TEST(ChartPlot, LinesBreakAtGapsAndAreasDipToTheBase) {
    auto c = bare(make(Kind::line, {{1, std::nullopt, 3}}));
    c.series[0].width = 1.5f;
    auto paths = of<PathItem>(draw(c, {0, 0, 90, 100}));
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].segs.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<PathMove>(paths[0].segs[0]));
    EXPECT_TRUE(std::holds_alternative<PathMove>(paths[0].segs[1]));
    EXPECT_EQ(paths[0].stroke_width, 1.5f);
    EXPECT_FALSE(paths[0].fill);
    EXPECT_FLOAT_EQ(std::get<PathMove>(paths[0].segs[0]).x, 15);

    auto a = bare(make(Kind::area, {{2, std::nullopt, 2}}));
    auto ap = of<PathItem>(draw(a, {0, 0, 90, 100}));
    ASSERT_EQ(ap.size(), 1u);
    ASSERT_EQ(ap[0].segs.size(), 7u);  // three tops, three base points, close
    float base = std::get<PathLine>(ap[0].segs[3]).y;
    EXPECT_FLOAT_EQ(std::get<PathLine>(ap[0].segs[1]).y, base);  // the missing middle sits on the base
    EXPECT_LT(std::get<PathMove>(ap[0].segs[0]).y, base);
}

TEST(ChartPlot, StackedLinesAddUpAndGapsKeepTheBase) {
    auto c = bare(make(Kind::line, {{1, std::nullopt}, {2, 2}}));
    c.grouping = Grouping::stacked;
    Frame f;
    f.w = 100;
    f.h = 100;
    f.n = 2;
    f.value = {0, 4, 1};
    std::vector<double> base(2, 0);
    auto p0 = lines(c.series[0], base, c, f);
    auto p1 = lines(c.series[1], base, c, f);
    ASSERT_TRUE(p0[0] && p1[0] && p1[1]);
    EXPECT_FALSE(p0[1]);
    EXPECT_FLOAT_EQ(p0[0]->second, 75);
    EXPECT_FLOAT_EQ(p1[0]->second, 25);  // 1 + 2
    EXPECT_FLOAT_EQ(p1[1]->second, 50);  // 2 alone
    // On the category boundaries: the first at the left edge, the last at the right.
    f.mid_cat = true;
    f.n = 5;
    auto five = make(Kind::line, {{1, 1, 1, 1, 1}});
    std::vector<double> b5(5, 0);
    auto pts = lines(five.series[0], b5, five, f);
    EXPECT_FLOAT_EQ(pts[0]->first, 0);
    EXPECT_FLOAT_EQ(pts[4]->first, 100);
    f.n = 1;
    auto one = make(Kind::line, {{1}});
    std::vector<double> b1(1, 0);
    EXPECT_FLOAT_EQ(lines(one.series[0], b1, one, f)[0]->first, 50);
}

TEST(ChartPlot, ScatterMarkersOrLines) {
    auto c = bare(make(Kind::scatter, {{1, 2, std::nullopt}}));
    c.series[0].xs = {0, std::nullopt, 4};
    c.series[0].line = false;
    c.series[0].color = Rgb{5, 6, 7};
    auto items = draw(c, {0, 0, 100, 100});
    auto marks = of<ShapeItem>(items);
    ASSERT_EQ(marks.size(), 1u);  // only the pair with both values
    EXPECT_EQ(marks[0].kind, doc::para::ShapeKind::ellipse);
    EXPECT_EQ(marks[0].rect[2], 6);
    EXPECT_EQ(marks[0].fill, (Rgb{5, 6, 7}));
    EXPECT_FALSE(marks[0].stroke);
    EXPECT_FLOAT_EQ(marks[0].rect[0], -3);  // x 0 at the left edge
    c.series[0].line = true;
    items = draw(c, {0, 0, 100, 100});
    EXPECT_TRUE(of<ShapeItem>(items).empty());
    EXPECT_EQ(of<PathItem>(items).size(), 1u);
    // A y at the top of the scale lies on the top edge; beyond the scale, on the nearest edge.
    Frame f;
    f.x0 = 10, f.y0 = 20, f.w = 100, f.h = 50;
    f.value = {0, 10, 2};
    f.x = Scale{0, 10, 2};
    Series s;
    s.xs = {5, 20, std::nullopt};
    s.values = {10, -5, 1};
    auto pts = draw_scatter(s, f);
    EXPECT_EQ(pts[0], (std::pair<float, float>{60, 20}));
    EXPECT_EQ(pts[1], (std::pair<float, float>{110, 70}));
    EXPECT_FALSE(pts[2]);
}

TEST(ChartPlot, TooSmallOrEmptyGivesNothing) {
    auto c = make(Kind::bar, {{1, 2}});
    EXPECT_TRUE(draw(c, {0, 0, 300, 0.5f}).empty());
    EXPECT_TRUE(draw(bare(c), {0, 0, 0.5f, 300}).empty());
    auto empty = make(Kind::bar, {{}});
    EXPECT_TRUE(draw(empty).empty());
}

// Categories without a series still get their frame: grid lines, axis lines and both kinds of
// labels, and nothing of a series.
TEST(ChartPlot, CategoriesWithoutSeriesKeepTheirAxes) {
    for (Kind kind : {Kind::bar, Kind::line, Kind::area}) {
        auto c = make(kind, {}, 2);
        c.categories = {"A", "B"};
        auto items = draw(c);
        std::size_t grid = 0, axis = 0;
        for (const auto& p : of<PathItem>(items)) {
            EXPECT_FALSE(p.fill) << "no series, nothing filled";
            grid += p.stroke == kGrid;
            axis += p.stroke == kAxis;
        }
        // The empty data give the scale 0 to 1.2 in steps of 0.2: seven ticks.
        EXPECT_EQ(grid, 7u) << static_cast<int>(kind);
        EXPECT_EQ(axis, 2u) << static_cast<int>(kind);
        const auto shown = texts(items);
        EXPECT_NE(std::find(shown.begin(), shown.end(), "A"), shown.end());
        EXPECT_NE(std::find(shown.begin(), shown.end(), "B"), shown.end());
        EXPECT_EQ(shown.size(), 9u) << "seven tick labels and two category labels";
    }
}

TEST(ChartLegend, CategoryEntriesOfPies) {
    auto c = make(Kind::pie, {{1, 2, 3, 4, 5, 6, 7, 8}});
    c.legend = doc::chart::LegendPos::right;
    c.categories = {"a", "b", "", "d", "e", "f", "g", "h"};
    c.vary_colors = true;
    auto e = c.legend_entries();
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[2].name, "3");  // an empty category is numbered from 1
    EXPECT_EQ(e[0].name, "a");
    for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(e[j].color, c.palette[j]);
    EXPECT_EQ(e[7].color, c.palette[1]);
    // A point's own colour comes first; without vary-colours the series colour, then the first
    // palette colour.
    c.series[0].point_colors = {std::nullopt, Rgb{1, 1, 1}};
    c.vary_colors = false;
    e = c.legend_entries();
    EXPECT_EQ(e[1].color, (Rgb{1, 1, 1}));
    EXPECT_EQ(e[0].color, c.palette[0]);
    EXPECT_EQ(e[3].color, c.palette[0]);
    c.series[0].color = Rgb{2, 2, 2};
    EXPECT_EQ(c.legend_entries()[3].color, (Rgb{2, 2, 2}));
    c.series.clear();
    e = c.legend_entries();
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[5].color, c.palette[0]);
    // No legend, no entries.
    c.legend.reset();
    EXPECT_TRUE(c.legend_entries().empty());
}

TEST(ChartLegend, SeriesEntriesAndTheirOrder) {
    using doc::chart::LegendPos;
    auto c = make(Kind::bar, {{1}, {2}, {3}});
    c.series[0].name = "North";
    c.series[2].name = "South";
    c.series[2].color = Rgb{3, 3, 3};
    c.legend = LegendPos::right;
    auto names = [&] {
        std::string out;
        for (const auto& e : c.legend_entries()) out += e.name + "|";
        return out;
    };
    EXPECT_EQ(names(), "North|Series 2|South|");
    auto e = c.legend_entries();
    EXPECT_EQ(e[1].color, c.palette[1]);
    EXPECT_EQ(e[2].color, (Rgb{3, 3, 3}));
    // Stacked columns with the legend beside them list the top series first.
    c.grouping = Grouping::stacked;
    EXPECT_EQ(names(), "South|Series 2|North|");
    c.legend = LegendPos::left;
    EXPECT_EQ(names(), "South|Series 2|North|");
    c.legend = LegendPos::top;
    EXPECT_EQ(names(), "North|Series 2|South|");
    // Clustered horizontal bars list them from the top band's order, wherever the legend is.
    c.horizontal = true;
    EXPECT_EQ(names(), "North|Series 2|South|");
    c.grouping = Grouping::standard;
    EXPECT_EQ(names(), "South|Series 2|North|");
    // Lines keep the series order.
    c.kind = Kind::line;
    EXPECT_EQ(names(), "North|Series 2|South|");
}

TEST(ChartLegend, PositionRead) {
    using doc::chart::LegendPos;
    auto legend = [](const std::string& inner) {
        auto root = parse_ns(
            "<c:chartSpace" + kNs +
            R"(><c:chart><c:plotArea><c:barChart><c:ser><c:val><c:numLit><c:pt idx="0"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart></c:plotArea>)" +
            inner + "</c:chart></c:chartSpace>");
        return Chart::parse(*root, {})->legend;
    };
    EXPECT_EQ(legend(""), std::nullopt);
    EXPECT_EQ(legend("<c:legend/>"), LegendPos::right);
    EXPECT_EQ(legend(R"(<c:legend><c:legendPos val="tr"/></c:legend>)"), LegendPos::top);
    EXPECT_EQ(legend(R"(<c:legend><c:legendPos val="b"/></c:legend>)"), LegendPos::bottom);
    EXPECT_EQ(legend(R"(<c:legend><c:legendPos val="l"/></c:legend>)"), LegendPos::left);
    EXPECT_EQ(legend(R"(<c:legend><c:legendPos val="x"/></c:legend>)"), LegendPos::right);
}

TEST(ChartLabels, LabelTexts) {
    Series s;
    s.show_values = true;
    s.label_values = {2.5, 3.0, 1e16, -0.0000001, std::nullopt, -3};
    EXPECT_EQ(label_of(s, 0), "2.5");
    EXPECT_EQ(label_of(s, 1), "3");
    EXPECT_EQ(label_of(s, 2), "1" + std::string(16, '0'));
    EXPECT_EQ(label_of(s, 3), "0");
    EXPECT_FALSE(label_of(s, 4));
    EXPECT_EQ(label_of(s, 5), "-3");
    EXPECT_FALSE(label_of(s, 6));
    s.format = "0.00";
    EXPECT_EQ(label_of(s, 0), "2.50");
    s.format = "GENERAL";
    EXPECT_EQ(label_of(s, 0), "2.5");
    s.show_values = false;
    EXPECT_FALSE(label_of(s, 0));
}

TEST(ChartLabels, PlacedInsideAboveOrBeside) {
    std::vector<GraphicItem> items;
    draw_data_labels(items, {{"12", 50, 40, true}, {"12", 50, 40, false}}, 10, false);
    draw_data_labels(items, {{"12", 50, 40, false}}, 10, true);
    auto ts = of<TextItem>(items);
    ASSERT_EQ(ts.size(), 3u);
    const float w = text_width("12", 10) + 4;  // the text and the label gap
    EXPECT_EQ(ts[0].rect, (doc::graphic::ItemRect{50 - w / 2, 33.5f, w, 13}));
    EXPECT_EQ(ts[0].color, (Rgb{255, 255, 255}));
    EXPECT_EQ(ts[0].align, TextAlign::center);
    EXPECT_EQ(ts[1].rect, (doc::graphic::ItemRect{50 - w / 2, 27, w, 13}));
    EXPECT_EQ(ts[1].color, (Rgb{89, 89, 89}));
    EXPECT_EQ(ts[2].rect, (doc::graphic::ItemRect{52, 33.5f, w, 13}));
    EXPECT_EQ(ts[2].align, TextAlign::left);
}

TEST(ChartLabels, TextWidthsAreEstimatedPerCharacter) {
    // 0.55 em a character whatever the letter or weight; a whole em for an East Asian wide one.
    EXPECT_FLOAT_EQ(text_width("WWWW", 10), 22);
    EXPECT_FLOAT_EQ(text_width("iiii", 10), 22);
    EXPECT_FLOAT_EQ(text_width("Sales", 10, true), text_width("Sales", 10, false));
    EXPECT_FLOAT_EQ(text_width("\u00c4\u00f6", 10), 11);
    EXPECT_FLOAT_EQ(text_width("ab cd", 10), 27.5f);
    EXPECT_EQ(text_width("", 10), 0);
    EXPECT_EQ(text_width("abc", 0), 0);
    EXPECT_EQ(text_width("abc", std::nanf("")), 0);
    EXPECT_FLOAT_EQ(text_width("\u6f22\u5b57", 10), 20);
    EXPECT_FLOAT_EQ(text_width("\uff21", 10), 10);  // fullwidth A
    EXPECT_FLOAT_EQ(text_width("\u0f40", 10), 5.5f);
    EXPECT_FLOAT_EQ(text_width("a\u6f22", 10), 15.5f);
    // Prefixes end between characters, at the last one that still fits.
    EXPECT_EQ(fitting_prefix("abcd", 16.5f, 10), 3u);
    EXPECT_EQ(fitting_prefix("abcd", 16.4f, 10), 2u);
    EXPECT_EQ(fitting_prefix("\u00c4\u00f6\u00fc", 11, 10), 4u);
    EXPECT_EQ(fitting_prefix("abc", -1, 10), 0u);
    EXPECT_EQ(fitting_prefix("abc", 1000, 10), 3u);
}

TEST(ChartLabels, EstimatedOnSeveralThreadsAlike) {
    const float one = text_width("Quarterly revenue \u6f22", 11, true);
    std::vector<std::thread> threads;
    std::vector<float> got(4);
    for (std::size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&got, t] {
            for (int k = 0; k < 50; ++k) got[t] = text_width("Quarterly revenue \u6f22", 11, true);
        });
    for (auto& t : threads) t.join();
    for (float g : got) EXPECT_EQ(g, one);
}

TEST(ChartLabels, ClipAndWrap) {
    // Room for 5 characters at size 10 in width 30: a seven-character name keeps four and the
    // ellipsis, a five-character one stays whole, whatever its letters.
    EXPECT_EQ(clip_text("Abcdefg", 30, 10), "Abcd\u2026");
    EXPECT_EQ(clip_text("Abcde", 30, 10), "Abcde");
    EXPECT_EQ(clip_text("WWWWWWWW", 30, 10), "WWWW\u2026");
    EXPECT_EQ(clip_text("iiiiiiii", 30, 10), "iiii\u2026");
    EXPECT_EQ(clip_text("\u00c4\u00f6\u00fc\u00df\u00e9\u00e0\u00e7", 30, 10), "\u00c4\u00f6\u00fc\u00df\u2026");
    // East Asian wide characters take a whole em: two fit with the ellipsis.
    EXPECT_EQ(clip_text("\u6f22\u5b57\u6f22\u5b57", 30, 10), "\u6f22\u5b57\u2026");
    EXPECT_EQ(clip_text("Abc", -5, 10), "\u2026");
    EXPECT_EQ(clip_text("Abc", 0, 10), "\u2026");
    // Nothing to cut gives nothing, however little room there is.
    for (float w : {30.0f, 0.0f, -5.0f}) EXPECT_EQ(clip_text("", w, 10), "") << w;
    using V = std::vector<std::string>;
    // Seven short words in a width that holds two: three lines of two, the seventh left out.
    EXPECT_EQ(wrap("ab cd ef gh ij kl mn", 27.5f, 10), (V{"ab cd", "ef gh", "ij kl"}));
    EXPECT_EQ(wrap("iii iii iii", 30, 10), (V{"iii", "iii", "iii"}));
    EXPECT_EQ(wrap("  wide\u00a0\u00a0word  ", 5, 10), (V{"wide", "word"}));
    EXPECT_EQ(wrap("enormous", 5, 10), V{"enormous"});
    EXPECT_EQ(wrap(" \t", 50, 10), V{""});
}

}  // namespace
}  // namespace quirewell::charts::testing
