// The frame of a drawn chart: background, title, legends on every side, pie and doughnut plots,
// the placeholder of kinds that are not drawn; and the chart settings the frame reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "charts/chart/chart.hpp"
#include "charts/text_width.hpp"
#include "charts/xml.hpp"
#include "testing/tools.hpp"

namespace quirewell::charts::testing {
namespace {

using doc::graphic::GraphicItem;
using doc::graphic::PathCubic;
using doc::graphic::PathItem;
using doc::graphic::PathLine;
using doc::graphic::PathMove;
using doc::graphic::ShapeItem;
using doc::graphic::TextItem;
using doc::props::Rgb;

constexpr Rgb kFrameText{89, 89, 89};

// A chart part around the plot-area content, with chart-space extras after the chart.
std::string frame_part(const std::string& plot_area, const std::string& chart_extra = "",
                       const std::string& space_extra = "") {
    return R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart>)" +
           chart_extra + "<c:plotArea>" + plot_area + "</c:plotArea></c:chart>" + space_extra + "</c:chartSpace>";
}

// One series of literal values, named when a name is given.
std::string frame_series(const std::vector<std::string>& values, const std::string& name = "",
                         const std::string& extra = "") {
    std::string s = "<c:ser>";
    if (!name.empty()) s += "<c:tx><c:v>" + name + "</c:v></c:tx>";
    s += extra + "<c:val><c:numLit>";
    for (std::size_t i = 0; i < values.size(); ++i)
        s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
    return s + "</c:numLit></c:val></c:ser>";
}

std::vector<GraphicItem> drawn(const std::string& part, float w, float h) {
    auto root = parse_ns(part);
    EXPECT_TRUE(root);
    return root ? chart::chart_items(*root, {}, w, h) : std::vector<GraphicItem>{};
}

template <class T>
std::vector<T> all_of(const std::vector<GraphicItem>& items) {
    std::vector<T> out;
    for (const auto& it : items)
        if (const auto* t = std::get_if<T>(&it)) out.push_back(*t);
    return out;
}

std::vector<std::string> texts_of(const std::vector<GraphicItem>& items) {
    std::vector<std::string> out;
    for (const auto& t : all_of<TextItem>(items)) out.push_back(t.text);
    return out;
}

TEST(ChartFrame, NothingForBadBoxesOrChartsWithoutSeries) {
    std::string pie = frame_part("<c:pieChart>" + frame_series({"1"}) + "</c:pieChart>");
    EXPECT_TRUE(drawn(pie, 0, 100).empty());
    EXPECT_TRUE(drawn(pie, 100, NAN).empty());
    EXPECT_TRUE(drawn(frame_part("<c:barChart/>"), 100, 100).empty()) << "not even a background";
    EXPECT_TRUE(drawn(frame_part("<c:barChart/><c:radarChart/>"), 100, 100).empty());
}

TEST(ChartFrame, KindsThatAreNotDrawnGiveAPlaceholder) {
    struct Case {
        const char* element;
        const char* text;
    } cases[] = {
        {"c:radarChart", "Radar chart (not supported yet)"},
        {"c:surface3DChart", "Surface chart (not supported yet)"},
        {"c:surfaceChart", "Surface chart (not supported yet)"},
        {"c:bar3DChart", "3-D bar chart (not supported yet)"},
        {"c:fooChart", "Chart (not supported yet)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        auto items =
            drawn(frame_part(std::string("<") + c.element + ">" + frame_series({"1", "2"}) + "</" + c.element + ">"),
                  400, 100);
        auto shapes = all_of<ShapeItem>(items);
        ASSERT_EQ(shapes.size(), 2u);
        EXPECT_EQ(shapes[0].fill, (Rgb{255, 255, 255})) << "white background without shape properties";
        EXPECT_FALSE(shapes[1].fill);
        EXPECT_EQ(shapes[1].stroke, (Rgb{191, 191, 191}));
        auto texts = all_of<TextItem>(items);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_FLOAT_EQ(texts[0].rect[1], 6 + (88 - 1.3f * 9) / 2) << "centred in the inner rectangle";
    }
    EXPECT_TRUE(drawn(frame_part("<c:layout/>"), 100, 100).empty()) << "no chart element at all";
}

TEST(ChartFrame, BackgroundFromTheChartSpaceProperties) {
    std::string plot = "<c:pieChart>" + frame_series({"1"}) + "</c:pieChart>";
    auto first_shape = [&](const std::string& sp) {
        auto shapes = all_of<ShapeItem>(drawn(frame_part(plot, "", sp), 200, 100));
        return shapes.empty() ? std::optional<ShapeItem>() : shapes[0];
    };
    auto white = first_shape("");
    ASSERT_TRUE(white);
    EXPECT_EQ(white->fill, (Rgb{255, 255, 255}));
    EXPECT_FALSE(white->stroke);
    EXPECT_EQ(white->rect, (doc::graphic::ItemRect{0, 0, 200, 100}));

    // A strict part writes its colour modifiers as percentages: black at 15 % plus 85 % is light grey.
    for (const char* mod :
         {R"(<a:lumMod val="15%"/><a:lumOff val="85%"/>)", R"(<a:lumMod val="15000"/><a:lumOff val="85000"/>)"}) {
        auto framed =
            first_shape(std::string(R"(<c:spPr><a:noFill/><a:ln w="25400"><a:solidFill><a:srgbClr val="000000">)") +
                        mod + "</a:srgbClr></a:solidFill></a:ln></c:spPr>");
        ASSERT_TRUE(framed) << mod;
        EXPECT_FALSE(framed->fill);
        EXPECT_EQ(framed->stroke, (Rgb{217, 217, 217})) << mod;
        EXPECT_FLOAT_EQ(framed->stroke_width, 2);
    }
    auto filled = first_shape(R"(<c:spPr><a:solidFill><a:srgbClr val="FFFF00"/></a:solidFill><a:ln/></c:spPr>)");
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->fill, (Rgb{255, 255, 0}));
    EXPECT_FLOAT_EQ(filled->stroke_width, 0.75f) << "default outline width";
    // Neither fill nor outline: no background (the pie's slices are paths).
    EXPECT_FALSE(first_shape("<c:spPr><a:noFill/></c:spPr>"));
}

TEST(ChartFrame, TitleAndPlotRectangle) {
    // A 100 × 100 box with a title leaves the plot (6, 30.2, 88, 63.8): a lone pie fills it less 2.
    auto items =
        drawn(frame_part("<c:pieChart>" + frame_series({"1"}) + "</c:pieChart>",
                         "<c:title><c:tx><c:rich><a:p><a:r><a:t>Q</a:t></a:r></a:p></c:rich></c:tx></c:title>"),
              100, 100);
    auto texts = all_of<TextItem>(items);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Q");
    EXPECT_EQ(texts[0].rect, (doc::graphic::ItemRect{6, 6, 88, 1.3f * 14}));
    EXPECT_FLOAT_EQ(texts[0].size, 14);
    EXPECT_TRUE(texts[0].bold);
    EXPECT_EQ(texts[0].color, kFrameText);
    auto paths = all_of<PathItem>(items);
    ASSERT_EQ(paths.size(), 1u);
    const auto& segs = paths[0].segs;
    // Centre (50, 62.1), radius 63.8 / 2 − 2 = 29.9; a full circle is four cubic segments.
    ASSERT_EQ(segs.size(), 7u);
    EXPECT_EQ(std::get<PathMove>(segs[0]), (PathMove{50, 62.1f}));
    auto top = std::get<PathLine>(segs[1]);
    EXPECT_NEAR(top.x, 50, 1e-4);
    EXPECT_NEAR(top.y, 62.1 - 29.9, 1e-4);
    for (int i = 2; i < 6; ++i) EXPECT_TRUE(std::holds_alternative<PathCubic>(segs[std::size_t(i)]));
    EXPECT_FALSE(paths[0].stroke) << "slices have no outline";
}

TEST(ChartFrame, TheTitleIsBoldWhateverItsTextSays) {
    const std::string run = "<a:r><a:t>Q</a:t></a:r>";
    const std::string titles[] = {
        "<c:tx><c:rich><a:p>" + run + "</a:p></c:rich></c:tx>",
        R"(<c:tx><c:rich><a:p><a:pPr><a:defRPr sz="1400" b="0"/></a:pPr>)" + run + "</a:p></c:rich></c:tx>",
        R"(<c:tx><c:rich><a:p><a:r><a:rPr b="0"/><a:t>Q</a:t></a:r></a:p></c:rich></c:tx>)",
        "<c:tx><c:rich><a:p>" + run +
            R"(</a:p></c:rich></c:tx><c:txPr><a:p><a:pPr><a:defRPr b="0"/></a:pPr></a:p></c:txPr>)",
    };
    for (const auto& title : titles) {
        auto texts = all_of<TextItem>(drawn(
            frame_part("<c:pieChart>" + frame_series({"1"}) + "</c:pieChart>", "<c:title>" + title + "</c:title>"), 100,
            100));
        ASSERT_EQ(texts.size(), 1u) << title;
        EXPECT_TRUE(texts[0].bold) << title;
        EXPECT_FLOAT_EQ(texts[0].size, 14) << title;
    }
}

TEST(ChartFrame, PieSlicesRunClockwiseFromTheFirstSliceAngle) {
    // Values 1, 3 and 0: a quarter from 12 to 3 o'clock, then the rest; the 0 point draws nothing.
    for (int angle : {0, 90}) {
        SCOPED_TRACE(angle);
        auto items = drawn(frame_part("<c:pieChart><c:firstSliceAng val=\"" + std::to_string(angle) + "\"/>" +
                                      frame_series({"1", "3", "0"}) + "</c:pieChart>"),
                           212, 212);
        auto paths = all_of<PathItem>(items);
        ASSERT_EQ(paths.size(), 2u);
        // Plot (6, 6, 200, 200): centre (106, 106), radius 98.
        const auto& q = paths[0].segs;
        ASSERT_EQ(q.size(), 4u) << "centre, start, one cubic for a quarter, close";
        auto start = std::get<PathLine>(q[1]);
        auto end = std::get<PathCubic>(q[2]);
        if (angle == 0) {
            EXPECT_NEAR(start.x, 106, 1e-3);
            EXPECT_NEAR(start.y, 8, 1e-3);
            EXPECT_NEAR(end.x, 204, 1e-3);
            EXPECT_NEAR(end.y, 106, 1e-3);
        } else {
            EXPECT_NEAR(start.x, 204, 1e-3);
            EXPECT_NEAR(end.y, 204, 1e-3);
        }
        EXPECT_EQ(all_of<PathItem>(items)[1].segs.size(), 2u + 3u + 1u) << "three quarters: three cubics";
    }
    EXPECT_TRUE(
        all_of<PathItem>(drawn(frame_part("<c:pieChart>" + frame_series({"-1", "x"}) + "</c:pieChart>"), 200, 200))
            .empty());
}

TEST(ChartFrame, PieSlicesKeepTheirOutlines) {
    // The series draws 1.5 pt white borders; point 1 asks for a 3 pt red one, point 2 switches
    // its line off, point 3 sets only a fill and keeps the series' border.
    const std::string white = R"(<a:ln w="19050"><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill></a:ln>)";
    const std::string extra =
        "<c:spPr>" + white + "</c:spPr>" +
        R"(<c:dPt><c:idx val="1"/><c:spPr><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill><a:ln w="38100"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln></c:spPr></c:dPt>)"
        R"(<c:dPt><c:idx val="2"/><c:spPr><a:ln><a:noFill/></a:ln></c:spPr></c:dPt>)"
        R"(<c:dPt><c:idx val="3"/><c:spPr><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill></c:spPr></c:dPt>)";
    auto paths = all_of<PathItem>(drawn(frame_part("<c:pieChart><c:varyColors val=\"1\"/>" +
                                                   frame_series({"1", "1", "1", "1"}, "", extra) + "</c:pieChart>"),
                                        212, 212));
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].stroke, (Rgb{255, 255, 255}));
    EXPECT_FLOAT_EQ(paths[0].stroke_width, 1.5f);
    EXPECT_EQ(paths[1].fill, (Rgb{0, 255, 0}));
    EXPECT_EQ(paths[1].stroke, (Rgb{255, 0, 0}));
    EXPECT_FLOAT_EQ(paths[1].stroke_width, 3.0f);
    EXPECT_FALSE(paths[2].stroke);
    EXPECT_EQ(paths[3].fill, (Rgb{0, 0, 255}));
    EXPECT_EQ(paths[3].stroke, (Rgb{255, 255, 255}));

    // A series whose line has no colour of its own draws no border.
    auto plain = all_of<PathItem>(drawn(
        frame_part("<c:pieChart>" + frame_series({"1"}, "", R"(<c:spPr><a:ln w="9525"/></c:spPr>)") + "</c:pieChart>"),
        212, 212));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_FALSE(plain[0].stroke);
}

TEST(ChartFrame, LabelsInsidePiesAndDoughnuts) {
    const std::string labels = R"(<c:dLbls><c:showVal val="1"/></c:dLbls>)";
    // Plot (6, 6, 204, 204): centre (108, 108), radius 100; one slice, its label at the bottom.
    for (const char* kind : {"pie", "doughnut"}) {
        SCOPED_TRACE(kind);
        std::string el = std::string("c:") + kind + "Chart";
        auto items = drawn(frame_part("<" + el + "><c:firstSliceAng val=\"180\"/>" + labels + frame_series({"2", "0"}) +
                                      "<c:holeSize val=\"50\"/></" + el + ">"),
                           216, 216);
        auto texts = all_of<TextItem>(items);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "2");
        EXPECT_EQ(texts[0].color, (Rgb{255, 255, 255}));
        float centre_y = texts[0].rect[1] + texts[0].rect[3] / 2;
        // Angle 180° + 180° = 360°: straight up from the centre.
        EXPECT_NEAR(centre_y, 108 - (std::string(kind) == "pie" ? 65 : 75), 1e-3);
    }
    // The doughnut is a ring: outer arc, line in, inner arc back.
    auto ring = all_of<PathItem>(
        drawn(frame_part("<c:doughnutChart>" + frame_series({"1"}) + "<c:holeSize val=\"95\"/></c:doughnutChart>"), 216,
              216));
    ASSERT_EQ(ring.size(), 1u);
    std::size_t lines = 0;
    for (const auto& s : ring[0].segs) lines += std::holds_alternative<PathLine>(s);
    EXPECT_EQ(lines, 1u);
    auto inner = std::get<PathLine>(ring[0].segs[5]);
    EXPECT_NEAR(inner.y, 108 - 0.9 * 100, 1e-3) << "hole clamped to 90 %";
}

TEST(ChartFrame, LegendBesideThePlot) {
    // Three series at 9 pt in 300 × 200: rows of 11.7, swatches 2.35 below each row's top,
    // the block centred in the plot (6, 6, 288, 188).
    std::string bars = "<c:barChart>" + frame_series({"1"}, "North") + frame_series({"2"}, "South") +
                       frame_series({"3"}, "East") + "</c:barChart>";
    for (const char* pos : {"r", "l"}) {
        SCOPED_TRACE(pos);
        auto items = drawn(
            R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:plotArea>)" +
                bars + R"(</c:plotArea><c:legend><c:legendPos val=")" + pos +
                R"("/></c:legend></c:chart></c:chartSpace>)",
            300, 200);
        std::vector<ShapeItem> swatches;
        for (const auto& s : all_of<ShapeItem>(items))
            if (s.rect[2] == 7 && s.rect[3] == 7) swatches.push_back(s);
        ASSERT_EQ(swatches.size(), 3u);
        float line = 1.3f * 9;
        float y0 = 6 + (188 - 3 * line) / 2;
        float legend_w = std::max(text_width("North", 9), text_width("South", 9)) + 11;  // the widest names
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(swatches[j].rect[1], y0 + float(j) * line + 2.35f, 1e-4);
            EXPECT_NEAR(swatches[j].rect[0], std::string(pos) == "l" ? 6 : 6 + 288 - legend_w, 1e-4);
        }
        auto names = texts_of(items);
        EXPECT_NE(std::find(names.begin(), names.end(), "East"), names.end());
    }
}

TEST(ChartFrame, LegendNamesClipByTheirWidth) {
    // Names are cut to 40 % of the plot's width (188 × 0.4 = 75.2 at 9 pt, room for 15 characters
    // of 4.95): a name of 20 characters keeps 14 and the ellipsis, one of 15 stays whole, and the
    // legend is as wide as the widest name drawn.
    std::string bars = "<c:barChart>" + frame_series({"1"}, "ABCDEFGHIJKLMNOPQRST") +
                       frame_series({"2"}, "abcdefghijklmno") + "</c:barChart>";
    auto items = drawn(
        R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:plotArea>)" +
            bars + R"(</c:plotArea><c:legend><c:legendPos val="r"/></c:legend></c:chart></c:chartSpace>)",
        200, 200);
    auto names = texts_of(items);
    EXPECT_NE(std::find(names.begin(), names.end(), "abcdefghijklmno"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "ABCDEFGHIJKLMN\u2026"), names.end());
    std::vector<ShapeItem> swatches;
    for (const auto& sh : all_of<ShapeItem>(items))
        if (sh.rect[2] == 7 && sh.rect[3] == 7) swatches.push_back(sh);
    ASSERT_EQ(swatches.size(), 2u);
    EXPECT_NEAR(swatches[0].rect[0], 6 + 188 - (15 * 9 * 0.55f + 11), 1e-3);
}

TEST(ChartFrame, CategoryLabelsAreDrawnAsStoredWithControlsAsSpaces) {
    // A pie's legend shows each category label as stored, untrimmed; a column chart wraps it
    // into words under its band. A control character is drawn as a space in both.
    struct Case {
        std::string stored;  // as the part writes it
        std::string legend;  // as a pie's legend draws it
        std::string axis;    // as a column chart's category axis draws it
    };
    const Case cases[] = {
        {" North", " North", "North"},
        {"South ", "South ", "South"},
        {"Q1&#9;Sales", "Q1 Sales", "Q1 Sales"},
        {"A&#x81;B", "A B", "A B"},
    };
    std::string lit = "<c:cat><c:strLit><c:ptCount val=\"4\"/>";
    for (std::size_t i = 0; i < 4; ++i)
        lit += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + cases[i].stored + "</c:v></c:pt>";
    lit += "</c:strLit></c:cat>";
    for (const std::string kind : {"c:pieChart", "c:barChart"}) {
        SCOPED_TRACE(kind);
        const bool pie = kind == "c:pieChart";
        auto items = drawn(
            R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:plotArea><)" +
                kind + ">" + frame_series({"1", "2", "3", "4"}, "", lit) + "</" + kind + ">" +
                (pie ? "" : "<c:catAx/><c:valAx/>") +
                (pie ? R"(</c:plotArea><c:legend><c:legendPos val="r"/></c:legend>)" : "</c:plotArea>") +
                "</c:chart></c:chartSpace>",
            600, 300);
        auto names = texts_of(items);
        for (const auto& c : cases) {
            const std::string& shown = pie ? c.legend : c.axis;
            EXPECT_NE(std::find(names.begin(), names.end(), shown), names.end()) << c.stored;
        }
    }
}

TEST(ChartFrame, LegendRowsAboveOrBelowThePlot) {
    // Ten long names in a narrow box need more than three rows: three are drawn, the rest left out.
    std::string bars = "<c:barChart>";
    for (int i = 0; i < 10; ++i) bars += frame_series({"1"}, "Series name " + std::to_string(i));
    bars += "</c:barChart>";
    auto part = [&](const char* pos) {
        return R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:plotArea>)" +
               bars + R"(</c:plotArea><c:legend><c:legendPos val=")" + pos +
               R"("/></c:legend></c:chart></c:chartSpace>)";
    };
    float line = 1.3f * 9;
    for (const char* pos : {"b", "t", "tr"}) {
        SCOPED_TRACE(pos);
        auto items = drawn(part(pos), 200, 300);
        std::vector<ShapeItem> swatches;
        for (const auto& s : all_of<ShapeItem>(items))
            if (s.rect[2] == 7 && s.rect[3] == 7) swatches.push_back(s);
        // Each entry is its name and 11 pt wide (the names are equally wide: the face's figures
        // are): two fit a row of 188 with the 10 pt gap between them.
        const float ew = text_width("Series name 0", 9) + 11;
        ASSERT_EQ(std::size_t((188 + 10) / (ew + 10)), 2u);
        ASSERT_EQ(swatches.size(), 6u);
        float y0 = std::string(pos) == "b" ? 6 + 288 - 3 * line : 6;
        EXPECT_NEAR(swatches[0].rect[1], y0 + 2.35f, 1e-3);
        EXPECT_NEAR(swatches[5].rect[1], y0 + 2 * line + 2.35f, 1e-3);
        EXPECT_NEAR(swatches[0].rect[0], 6 + (188 - 2 * ew - 10) / 2, 1e-3) << "rows are centred";
        EXPECT_NEAR(swatches[1].rect[0] - swatches[0].rect[0], ew + 10, 1e-3);
    }
}

TEST(ChartFrame, TitlesAndSettingsRead) {
    struct Case {
        const char* what;
        std::string chart;  // c:chart children before the plot area
        int series;         // 1 or 2 named series; 0 for one series without a name
        std::optional<std::string> title;
    } cases[] = {
        {"own text",
         R"(<c:title><c:tx><c:rich><a:p><a:r><a:t>Sales</a:t></a:r></a:p><a:p><a:r><a:t>2024</a:t></a:r></a:p></c:rich></c:tx></c:title>)",
         2, "Sales2024"},
        {"automatic from the only series", "<c:title/>", 1, "North"},
        {"none automatic for two series", "<c:title/>", 2, std::nullopt},
        {"none automatic for an unnamed series", "<c:title/>", 0, std::nullopt},
        {"automatic title kept, two series", R"(<c:title/><c:autoTitleDeleted val="0"/>)", 2, std::nullopt},
        {"automatic title deleted, two series", R"(<c:title/><c:autoTitleDeleted val="1"/>)", 2, std::nullopt},
        {"no title element for two series", "", 2, std::nullopt},
        {"empty text of two series",
         R"(<c:title><c:tx><c:rich><a:p><a:r><a:t> </a:t></a:r></a:p></c:rich></c:tx></c:title>)", 2, std::nullopt},
        {"no title element", "", 1, std::nullopt},
        {"automatic title deleted", R"(<c:title/><c:autoTitleDeleted val="1"/>)", 1, std::nullopt},
        {"empty text falls back", R"(<c:title><c:tx><c:rich><a:p/></c:rich></c:tx></c:title>)", 1, "North"},
        {"text after a long run of spaces",
         R"(<c:title><c:tx><c:rich><a:p><a:r><a:t>)" + std::string(900, ' ') +
             R"(</a:t></a:r><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title>)",
         2, "Sales"},
        {"spaces between runs are kept up to the length a title keeps",
         R"(<c:title><c:tx><c:rich><a:p><a:r><a:t>Q1</a:t></a:r><a:r><a:t>)" + std::string(900, ' ') +
             R"(</a:t></a:r><a:r><a:t>x</a:t></a:r></a:p></c:rich></c:tx></c:title>)",
         2, "Q1" + std::string(198, ' ')},
        {"cached text",
         R"(<c:title><c:tx><c:strRef><c:strCache><c:pt idx="0"><c:v> Cached </c:v></c:pt></c:strCache></c:strRef></c:tx></c:title>)",
         2, "Cached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string plot = "<c:pieChart>" + frame_series({"1"}, c.series == 0 ? "" : "North");
        if (c.series == 2) plot += frame_series({"2"}, "South");
        plot += "</c:pieChart>";
        auto root = parse_ns(frame_part(plot, c.chart));
        ASSERT_TRUE(root);
        auto chart = chart::Chart::parse(*root, {});
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->title, c.title);
    }
    // A radar plot before a bar plot is passed over; 3-D kinds are not drawn.
    auto mixed = parse_ns(frame_part("<c:radarChart/><c:barChart>" + frame_series({"1"}) + "</c:barChart>"));
    auto chart = chart::Chart::parse(*mixed, {});
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->kind, chart::Kind::bar);
    EXPECT_FALSE(
        chart::Chart::parse(*parse_ns(frame_part("<c:pie3DChart>" + frame_series({"1"}) + "</c:pie3DChart>")), {}));
    // Hole and first slice angle, clamped.
    auto dough = chart::Chart::parse(
        *parse_ns(frame_part(R"(<c:doughnutChart><c:holeSize val="5"/><c:firstSliceAng val="400"/>)" +
                             frame_series({"1"}) + "</c:doughnutChart>")),
        {});
    ASSERT_TRUE(dough);
    EXPECT_FLOAT_EQ(dough->hole, 0.1f);
    EXPECT_DOUBLE_EQ(dough->first_slice_angle, 360);
}

TEST(ChartFrame, SeriesAndPointColoursFromTheirFills) {
    struct Case {
        const char* what;
        std::string extra;  // series children before the values
        std::optional<Rgb> color;
    } cases[] = {
        {"own fill", R"(<c:spPr><a:solidFill><a:srgbClr val="102030"/></a:solidFill></c:spPr>)", Rgb{16, 32, 48}},
        {"line colour without a fill",
         R"(<c:spPr><a:ln><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:ln></c:spPr>)", Rgb{0, 255, 0}},
        {"marker fill without fill or line colour",
         R"(<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:spPr><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill></c:spPr></c:marker>)",
         Rgb{0, 0, 255}},
        {"a no-fill child is passed over for the fill after it",
         R"(<c:spPr><a:noFill/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></c:spPr>)", Rgb{255, 0, 0}},
        {"a no-fill line is passed over for the line colour after it",
         R"(<c:spPr><a:ln><a:noFill/><a:solidFill><a:srgbClr val="FFFF00"/></a:solidFill></a:ln></c:spPr>)",
         Rgb{255, 255, 0}},
        {"no colour", "<c:spPr><a:noFill/></c:spPr>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = parse_ns(frame_part("<c:lineChart>" + frame_series({"1", "2"}, "", c.extra) + "</c:lineChart>"));
        ASSERT_TRUE(root);
        auto chart = chart::Chart::parse(*root, {});
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->series[0].color, c.color);
    }
    // A point's colour is the first fill of its properties; the plot area's fill likewise.
    auto root = parse_ns(frame_part(
        "<c:spPr><a:noFill/><a:solidFill><a:srgbClr val=\"ABCDEF\"/></a:solidFill></c:spPr><c:barChart>" +
        frame_series(
            {"1", "2"}, "",
            R"(<c:dPt><c:idx val="1"/><c:spPr><a:noFill/><a:solidFill><a:srgbClr val="123456"/></a:solidFill></c:spPr></c:dPt>)") +
        "</c:barChart>"));
    ASSERT_TRUE(root);
    auto chart = chart::Chart::parse(*root, {});
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->series[0].point_colors.size(), 2u);
    EXPECT_FALSE(chart->series[0].point_colors[0]);
    EXPECT_EQ(chart->series[0].point_colors[1], (Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(chart->plot_fill, (Rgb{0xAB, 0xCD, 0xEF}));
}

}  // namespace
}  // namespace quirewell::charts::testing
