// Editable charts as chart parts: what is written, what reads back, and what is drawn.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "charts/chart/chart.hpp"
#include "charts/chart/record.hpp"
#include "testing/tools.hpp"

namespace quirewell::charts::testing {
namespace {

using doc::chart::ChartSeries;
using doc::chart::ChartSpec;
using doc::chart::ChartType;
using doc::chart::LegendPos;
using Values = std::vector<std::optional<double>>;

constexpr ChartType kAllTypes[] = {ChartType::column,     ChartType::columnStacked, ChartType::bar,
                                   ChartType::barStacked, ChartType::line,          ChartType::area,
                                   ChartType::pie,        ChartType::doughnut,      ChartType::scatter};

El parsed_chart(const std::string& xml) {
    auto root = parse_ns(xml);
    EXPECT_TRUE(root) << xml;
    return root ? *root : El("none");
}

El part_of(const ChartSpec& chart) { return parsed_chart(chart_spec::chart_xml(chart)); }
// The part written with the values alone, without a workbook.
El literal_part_of(const ChartSpec& chart) { return parsed_chart(chart_spec::chart_xml(chart, false)); }
// The part written with references to a workbook's cells.
El workbook_part_of(const ChartSpec& chart) { return parsed_chart(chart_spec::chart_xml(chart, true)); }

// The chart-type element of a written part.
const El* plot_of(const El& root) { return root.child("c:chart")->child("c:plotArea")->els()[1]; }

std::string val(const El* el) { return el ? std::string(el->attr("val").value_or("-")) : "absent"; }

ChartSpec make(ChartType type, std::vector<std::string> cats, std::vector<ChartSeries> series) {
    ChartSpec c;
    c.type = type;
    c.categories = std::move(cats);
    c.series = std::move(series);
    return c;
}

struct RoundTrip {
    const char* what;
    ChartSpec chart;
};

std::vector<RoundTrip> round_trips() {
    std::vector<RoundTrip> out;
    for (ChartType t : kAllTypes) {
        auto s = ChartSpec::sample(t);
        s.title = "Quarterly";
        s.dataLabels = true;
        out.push_back({"sample with title and labels", s});
        s.title.reset();
        s.legend.reset();
        s.dataLabels = false;
        out.push_back({"sample without title or legend", s});
    }
    for (LegendPos p : {LegendPos::right, LegendPos::left, LegendPos::top, LegendPos::bottom}) {
        auto s = ChartSpec::sample(ChartType::column);
        s.legend = p;
        out.push_back({"legend position", s});
    }
    out.push_back({"empty names and categories, missing values",
                   make(ChartType::line, {"", "b", ""},
                        {{"", {std::nullopt, 2.0, std::nullopt}}, {"x", {1.0, std::nullopt, -0.5}}})});
    out.push_back({"no series", make(ChartType::area, {}, {})});
    out.push_back({"nothing at all", make(ChartType::pie, {}, {})});
    out.push_back({"a series without points", make(ChartType::column, {}, {{"lonely", {}}})});
    auto escaped = make(ChartType::barStacked, {"<a>", "b & c", "\"q\" 'r'", "Größe", "東京", "😀 ]]>"},
                        {{"A&B <x>", {1, 2, 3, 4, 5, 6}}, {"naïve — ünïcode", {6, 5, 4, 3, 2, 1}}});
    escaped.title = "Profit & <Loss> \"2024\" — Ürün";
    escaped.legend = LegendPos::top;
    out.push_back({"escaping and non-ASCII", escaped});
    out.push_back({"extreme numbers", make(ChartType::column, {"a", "b", "c", "d", "e", "f"},
                                           {{"n",
                                             {1e21, 1e-7, -123456.789, std::numeric_limits<double>::max(),
                                              std::numeric_limits<double>::denorm_min(), 0.1 + 0.2}}})});
    out.push_back({"scatter with numeric x",
                   make(ChartType::scatter, {"1", "", "3.25", "-4"}, {{"y", {1, 2, std::nullopt, 4}}})});
    out.push_back({"scatter with text x", make(ChartType::scatter, {"1", "x", "3"}, {{"y", {1, 2, 3}}})});
    // Many series and points, at the limits the model keeps.
    ChartSpec many;
    many.type = ChartType::line;
    for (int i = 0; i < 400; ++i) many.categories.push_back("c" + std::to_string(i));
    for (int s = 0; s < 250; ++s) {
        ChartSeries ser{"S" + std::to_string(s), {}};
        for (int i = 0; i < 400; ++i)
            ser.values.push_back(i % 7 == 0 ? std::nullopt : std::optional<double>(s * 0.5 + i));
        many.series.push_back(std::move(ser));
    }
    out.push_back({"many series and points", many});
    ChartSpec wide;
    wide.type = ChartType::column;
    for (int i = 0; i < 4000; ++i) wide.categories.push_back(std::to_string(i));
    wide.series.push_back({"wide", Values(4000, 1.5)});
    out.push_back({"most categories", wide});
    ChartSpec tall;
    tall.type = ChartType::bar;
    tall.categories = {"only"};
    for (int s = 0; s < 255; ++s) tall.series.push_back({"s" + std::to_string(s), {double(s)}});
    out.push_back({"most series", tall});
    return out;
}

TEST(ChartSpecXml, SpecsReadBackFromTheirParts) {
    for (const auto& [what, raw] : round_trips()) {
        const ChartSpec s = raw.sanitized();
        const El root = part_of(s);
        auto back = chart_spec::spec_of(root);
        ASSERT_TRUE(back) << what << " " << doc::keyword(s.type);
        if (s.type == ChartType::scatter) {
            // Numeric x values come back in the form they were written in.
            EXPECT_EQ(back->series, s.series) << what;
            EXPECT_EQ(back->categories.size(), s.categories.size()) << what;
            EXPECT_EQ(chart_spec::chart_xml(*back), chart_spec::chart_xml(s)) << what;
        } else {
            EXPECT_EQ(*back, s) << what << " " << doc::keyword(s.type);
        }
    }
}

TEST(ChartSpecXml, ScatterCategoriesComeBackInWrittenNumberForm) {
    auto s = make(ChartType::scatter, {"1.50", "", "2.0", "3e2"}, {{"y", {1, 2, 3, 4}}});
    auto back = chart_spec::spec_of(part_of(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->categories, (std::vector<std::string>{"1.5", "", "2", "300"}));
    EXPECT_EQ(back->series, s.series);
}

TEST(ChartSpecXml, WrittenPartIsWellFormed) {
    QW_NEED_TOOL(quirewell::testing::have_program("xmllint"), "xmllint");
    for (const auto& [what, raw] : round_trips()) {
        if (raw.categories.size() > 100) continue;  // the large cases add nothing here
        EXPECT_EQ(quirewell::testing::xmllint_complaint(chart_spec::chart_xml(raw.sanitized())), "") << what;
    }
}

TEST(ChartSpecXml, PartLayout) {
    const std::string xml = chart_spec::chart_xml(ChartSpec::sample(ChartType::column), false);
    EXPECT_TRUE(xml.starts_with(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<c:roundedCorners val=\"0\"/><c:chart><c:autoTitleDeleted val=\"1\"/><c:plotArea><c:layout/><c:barChart>"
        "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/>"
        "<c:order val=\"0\"/><c:tx><c:v>Series 1</c:v></c:tx><c:invertIfNegative val=\"0\"/><c:cat><c:strLit>"
        "<c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>Q1</c:v></c:pt>"))
        << xml;
    EXPECT_TRUE(xml.ends_with(
        "<c:legend><c:legendPos val=\"b\"/><c:overlay val=\"0\"/></c:legend><c:plotVisOnly val=\"1\"/>"
        "<c:dispBlanksAs val=\"gap\"/></c:chart><c:spPr><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill>"
        "<a:ln><a:noFill/></a:ln></c:spPr></c:chartSpace>"))
        << xml;
    // One line feed after the declaration, no white space anywhere else.
    EXPECT_EQ(xml.find('\n'), xml.find("?>") + 2);
    EXPECT_EQ(xml.find('\n', xml.find('\n') + 1), std::string::npos);
    EXPECT_EQ(xml.find("> <"), std::string::npos);
}

// A chart made here holds its values in its part: literals, no references, no workbook.
TEST(ChartSpecXml, ChartsMadeHereHoldTheirValues) {
    auto s = make(ChartType::column, {"a", "", "c"}, {{"", {1.0, std::nullopt, 2.5}}, {"B", {4, 5, 6}}});
    const El root = part_of(s);
    EXPECT_FALSE(root.child("c:externalData"));
    EXPECT_FALSE(root.find("c:strRef"));
    EXPECT_FALSE(root.find("c:numRef"));
    EXPECT_TRUE(root.find("c:cat")->child("c:strLit"));
    EXPECT_TRUE(root.find("c:val")->child("c:numLit"));
    EXPECT_EQ(chart_spec::chart_xml(s), chart_spec::chart_xml(s, false));
    EXPECT_EQ(chart_spec::spec_of(root), s.sanitized());
    // The same chart referring to a workbook's cells is not in that form: not editable.
    EXPECT_FALSE(chart_spec::spec_of(workbook_part_of(s)));
}

// With categories, the part brought to a description with a workbook refers to the workbook's
// cells: the categories in column A from row 2, each series in the next column with its name in
// row 1, the values cached beside each reference, and the workbook related under its fixed id.
TEST(ChartSpecXml, WorkbookReferences) {
    auto s = make(ChartType::column, {"a", "", "c"}, {{"", {1.0, std::nullopt, 2.5}}, {"B", {4, 5, 6}}});
    const El root = workbook_part_of(s);
    auto sers = plot_of(root)->children("c:ser");
    ASSERT_EQ(sers.size(), 2u);
    EXPECT_FALSE(sers[0]->child("c:tx")) << "no name, no reference";
    EXPECT_EQ(sers[1]->child("c:tx")->to_xml(),
              "<c:tx><c:strRef><c:f>Sheet1!$C$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>B</c:v>"
              "</c:pt></c:strCache></c:strRef></c:tx>");
    EXPECT_EQ(sers[0]->child("c:cat")->to_xml(),
              "<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$4</c:f><c:strCache><c:ptCount val=\"3\"/><c:pt idx=\"0\">"
              "<c:v>a</c:v></c:pt><c:pt idx=\"2\"><c:v>c</c:v></c:pt></c:strCache></c:strRef></c:cat>");
    EXPECT_EQ(sers[0]->child("c:val")->to_xml(),
              "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$4</c:f><c:numCache><c:formatCode>General</c:formatCode>"
              "<c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>2.5</c:v></c:pt>"
              "</c:numCache></c:numRef></c:val>");
    EXPECT_EQ(sers[1]->child("c:val")->find("c:f")->text(), "Sheet1!$C$2:$C$4");
    EXPECT_EQ(root.child("c:externalData")->to_xml(),
              "<c:externalData r:id=\"rId1\"><c:autoUpdate val=\"0\"/></c:externalData>");
    EXPECT_EQ(chart_spec::data_of(root), s.sanitized()) << "its data read from the caches";
    // Scatter x values refer to column A too.
    const El scatter = workbook_part_of(make(ChartType::scatter, {"1", "2"}, {{"y", {1, 2}}}));
    EXPECT_EQ(scatter.find("c:xVal")->find("c:f")->text(), "Sheet1!$A$2:$A$3");
    EXPECT_TRUE(scatter.find("c:xVal")->child("c:numRef"));
    // Without categories there are no cells to refer to: values alone, no workbook.
    const El empty = workbook_part_of(make(ChartType::column, {}, {{"S", {}}}));
    EXPECT_FALSE(empty.child("c:externalData"));
    EXPECT_FALSE(empty.find("c:strRef"));
    EXPECT_FALSE(empty.find("c:numRef"));
}

TEST(ChartSpecXml, CellReferences) {
    struct Case {
        std::size_t column;
        const char* name;
    } cases[] = {{0, "A"},   {1, "B"},   {25, "Z"},   {26, "AA"},  {27, "AB"},
                 {51, "AZ"}, {52, "BA"}, {255, "IV"}, {701, "ZZ"}, {702, "AAA"}};
    for (const Case& c : cases) EXPECT_EQ(chart_spec::column_name(c.column), c.name) << c.column;
    EXPECT_EQ(chart_spec::sheet_range(3, 0, 1), "Sheet1!$D$1");
    EXPECT_EQ(chart_spec::sheet_range(0, 1, 4000), "Sheet1!$A$2:$A$4001");
}

TEST(ChartSpecXml, TypeSettings) {
    struct Case {
        ChartType type;
        const char* element;
        const char* dir;
        const char* grouping;
        const char* vary;
        const char* overlap;
        const char* after;  // names of the children after the series
        const char* axes;   // names of the plot area's children after the chart-type element
    };
    const Case cases[] = {
        {ChartType::column, "c:barChart", "col", "clustered", "0", "absent", "c:gapWidth c:axId c:axId",
         "c:catAx c:valAx"},
        {ChartType::columnStacked, "c:barChart", "col", "stacked", "0", "100", "c:gapWidth c:overlap c:axId c:axId",
         "c:catAx c:valAx"},
        {ChartType::bar, "c:barChart", "bar", "clustered", "0", "absent", "c:gapWidth c:axId c:axId",
         "c:catAx c:valAx"},
        {ChartType::barStacked, "c:barChart", "bar", "stacked", "0", "100", "c:gapWidth c:overlap c:axId c:axId",
         "c:catAx c:valAx"},
        {ChartType::line, "c:lineChart", "absent", "standard", "0", "absent", "c:marker c:axId c:axId",
         "c:catAx c:valAx"},
        {ChartType::area, "c:areaChart", "absent", "standard", "0", "absent", "c:axId c:axId", "c:catAx c:valAx"},
        {ChartType::pie, "c:pieChart", "absent", "absent", "1", "absent", "c:firstSliceAng", ""},
        {ChartType::doughnut, "c:doughnutChart", "absent", "absent", "1", "absent", "c:firstSliceAng c:holeSize", ""},
        {ChartType::scatter, "c:scatterChart", "absent", "absent", "0", "absent", "c:axId c:axId", "c:valAx c:valAx"},
    };
    for (const auto& c : cases) {
        const El root = part_of(ChartSpec::sample(c.type));
        const El* plot = plot_of(root);
        ASSERT_EQ(plot->name, c.element);
        EXPECT_EQ(val(plot->child("c:barDir")), c.dir) << c.element;
        EXPECT_EQ(val(plot->child("c:grouping")), c.grouping) << c.element;
        EXPECT_EQ(val(plot->child("c:varyColors")), c.vary) << c.element;
        EXPECT_EQ(val(plot->child("c:overlap")), c.overlap) << c.element;
        std::string after, axes;
        bool past = false;
        for (const El* e : plot->els()) {
            if (e->name == "c:ser") {
                past = true;
                after.clear();
            } else if (past) {
                after += (after.empty() ? "" : " ") + e->name;
            }
        }
        EXPECT_EQ(after, c.after) << c.element;
        auto area = root.child("c:chart")->child("c:plotArea")->els();
        for (std::size_t i = 2; i < area.size(); ++i) axes += (axes.empty() ? "" : " ") + area[i]->name;
        EXPECT_EQ(axes, c.axes) << c.element;
    }
    // Scatter: the horizontal value axis first, without grid lines; both cross mid-category.
    const El scatter = part_of(ChartSpec::sample(ChartType::scatter));
    auto axes = scatter.child("c:chart")->child("c:plotArea")->children("c:valAx");
    ASSERT_EQ(axes.size(), 2u);
    EXPECT_EQ(val(axes[0]->child("c:axId")), "500000001");
    EXPECT_EQ(val(axes[0]->child("c:axPos")), "b");
    EXPECT_FALSE(axes[0]->child("c:majorGridlines"));
    EXPECT_EQ(val(axes[0]->child("c:crossBetween")), "midCat");
    EXPECT_EQ(val(axes[1]->child("c:axPos")), "l");
    EXPECT_TRUE(axes[1]->child("c:majorGridlines"));
    EXPECT_EQ(val(axes[1]->child("c:crossAx")), "500000001");
    // Horizontal bars: categories on the left, values along the bottom.
    const El bars = part_of(ChartSpec::sample(ChartType::bar));
    EXPECT_EQ(val(bars.find("c:catAx")->child("c:axPos")), "l");
    EXPECT_EQ(val(bars.find("c:valAx")->child("c:axPos")), "b");
    EXPECT_EQ(val(bars.find("c:valAx")->child("c:crossBetween")), "between");
}

TEST(ChartSpecXml, TitlesNamesAndLiterals) {
    auto s = make(ChartType::column, {"a", "", "c"}, {{"", {1.0, std::nullopt, 2.5}}, {"B", {-0.0, 3, 1e21}}});
    El root = literal_part_of(s);
    EXPECT_FALSE(root.find("c:title"));
    EXPECT_EQ(val(root.find("c:autoTitleDeleted")), "1");
    auto sers = plot_of(root)->children("c:ser");
    ASSERT_EQ(sers.size(), 2u);
    EXPECT_FALSE(sers[0]->child("c:tx"));
    EXPECT_EQ(sers[1]->child("c:tx")->child("c:v")->text(), "B");
    EXPECT_EQ(val(sers[1]->child("c:idx")), "1");
    EXPECT_EQ(val(sers[1]->child("c:order")), "1");
    EXPECT_EQ(sers[0]->child("c:val")->to_xml(),
              "<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"
              "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>2.5</c:v></c:pt></c:numLit></c:val>");
    EXPECT_EQ(sers[0]->child("c:cat")->to_xml(),
              "<c:cat><c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt>"
              "<c:pt idx=\"2\"><c:v>c</c:v></c:pt></c:strLit></c:cat>");
    auto pts = sers[1]->child("c:val")->find("c:numLit")->children("c:pt");
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0]->child("c:v")->text(), "0");
    EXPECT_EQ(pts[2]->child("c:v")->text(), "1" + std::string(21, '0'));

    s.title = "T";
    root = literal_part_of(s);
    EXPECT_EQ(val(root.find("c:autoTitleDeleted")), "0");
    EXPECT_EQ(root.find("c:title")->to_xml(),
              "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>T</a:t></a:r></a:p></c:rich></c:tx>"
              "<c:overlay val=\"0\"/></c:title>");

    EXPECT_EQ(chart_spec::number_text(-0.0), "0");
    EXPECT_EQ(chart_spec::number_text(1.5), "1.5");
    EXPECT_EQ(chart_spec::number_text(-2e-5), "-0.00002");
    EXPECT_EQ(chart_spec::number_text(0.1 + 0.2), "0.30000000000000004");
    for (double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -1e300}) {
        const std::string t = chart_spec::number_text(v);
        EXPECT_EQ(t.find_first_of("eE"), std::string::npos) << t;
        double back = 0;
        std::from_chars(t.data(), t.data() + t.size(), back);
        EXPECT_EQ(back, v) << t;
    }

    // Scatter x values: numbers when every non-empty category is one, else texts.
    auto sc = make(ChartType::scatter, {"1", "", "3"}, {{"y", {1, 2, 3}}});
    El sroot = literal_part_of(sc);
    const El* x = sroot.find("c:xVal");
    ASSERT_TRUE(x->child("c:numLit"));
    auto xpts = x->child("c:numLit")->children("c:pt");
    ASSERT_EQ(xpts.size(), 2u);
    EXPECT_EQ(val(xpts[1]->child("c:v") ? xpts[1] : nullptr), "-");
    EXPECT_EQ(xpts[1]->attr("idx"), std::optional<std::string_view>("2"));
    EXPECT_EQ(val(sroot.find("c:ser")->child("c:smooth")), "0");
    EXPECT_EQ(sroot.find("c:ser")->child("c:spPr")->to_xml(), "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>");
    sc.categories[1] = "x";
    EXPECT_TRUE(literal_part_of(sc).find("c:xVal")->child("c:strLit"));
    // Line series: no markers on the series, markers on the chart.
    El line = part_of(ChartSpec::sample(ChartType::line));
    EXPECT_EQ(line.find("c:ser")->child("c:marker")->to_xml(), "<c:marker><c:symbol val=\"none\"/></c:marker>");
    EXPECT_EQ(val(plot_of(line)->child("c:marker")), "1");
    // Data labels show the values only.
    auto labelled = ChartSpec::sample(ChartType::pie);
    labelled.dataLabels = true;
    EXPECT_EQ(part_of(labelled).find("c:dLbls")->to_xml(),
              "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
              "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>");
}

// Replaces the first occurrence of a text in the part written with the values alone.
std::string edited(const ChartSpec& s, const std::string& from, const std::string& to) {
    std::string xml = chart_spec::chart_xml(s, false);
    auto at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) xml.replace(at, from.size(), to);
    return xml;
}

TEST(ChartSpecXml, OnlyFaithfulPartsAreEditable) {
    const auto col = ChartSpec::sample(ChartType::column);
    // Formatting white space between elements and declarations of other prefixes do not matter.
    std::string spaced = chart_spec::chart_xml(col, false);
    for (std::size_t at = 0; (at = spaced.find("><", at)) != std::string::npos; at += 3) spaced.insert(at + 1, "\n  ");
    EXPECT_EQ(chart_spec::spec_of(parsed_chart(spaced)), col);
    EXPECT_EQ(chart_spec::spec_of(parsed_chart(edited(col, "<c:chartSpace ", "<c:chartSpace xmlns:x=\"urn:x\" "))),
              col);
    // Attribute order does not matter.
    EXPECT_EQ(chart_spec::spec_of(parsed_chart(edited(col, "<c:pt idx=\"0\">", "<c:pt idx=\"0\">"))), col);

    struct Case {
        const char* what;
        ChartSpec chart;
        std::string from, to;
    };
    auto stacked = col;
    const Case cases[] = {
        {"extra text properties", col, "<c:roundedCorners val=\"0\"/>",
         "<c:roundedCorners val=\"0\"/><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1200\"/></a:pPr></a:p></c:txPr>"},
        {"a reference instead of a literal", col, "<c:val><c:numLit>",
         "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$5</c:f></c:numRef><c:numLit>"},
        {"another gap width", col, "<c:gapWidth val=\"150\"/>", "<c:gapWidth val=\"80\"/>"},
        {"percent-stacked bars", col, "<c:grouping val=\"clustered\"/>", "<c:grouping val=\"percentStacked\"/>"},
        {"a 3-D chart first", col, "<c:layout/>", "<c:layout/><c:bar3DChart/>"},
        {"an unknown chart kind", col, "<c:barChart>", "<c:radarChart>"},
        {"an extra attribute", col, "<c:barDir val=\"col\"/>", "<c:barDir val=\"col\" x=\"1\"/>"},
        {"another attribute value", col, "<c:idx val=\"0\"/>", "<c:idx val=\"7\"/>"},
        {"a title padded with spaces", col, "<c:autoTitleDeleted val=\"1\"/>",
         "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t> T </a:t></a:r></a:p></c:rich></c:tx>"
         "<c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>"},
        {"a value written with a plus", col, "<c:v>3.2</c:v>", "<c:v>+3.2</c:v>"},
        {"a value that is not a number", col, "<c:v>3.2</c:v>", "<c:v>x</c:v>"},
        {"a longer point count", col, "<c:ptCount val=\"4\"/>", "<c:ptCount val=\"5000\"/>"},
        {"a point count beyond 64 bits", col, "<c:ptCount val=\"4\"/>", "<c:ptCount val=\"99999999999999999999999\"/>"},
        {"text beside the elements", col, "<c:plotVisOnly val=\"1\"/>", "<c:plotVisOnly val=\"1\"/>x"},
        {"labels switched on by the series", stacked, "<c:invertIfNegative val=\"0\"/>",
         "<c:invertIfNegative val=\"0\"/><c:dLbls><c:showVal val=\"1\"/></c:dLbls>"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(chart_spec::spec_of(parsed_chart(edited(c.chart, c.from, c.to)))) << c.what;

    // Parts without a plot area or chart element.
    EXPECT_FALSE(chart_spec::spec_of(El("c:chartSpace")));
    EXPECT_FALSE(chart_spec::spec_of(parsed_chart(
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:plotArea>"
        "<c:layout/></c:plotArea></c:chart></c:chartSpace>")));
}

TEST(ChartSpecXml, SizeLimitsAreCheckedBeforeReading) {
    // 256 series of one point each: more series than a chart holds.
    ChartSpec many;
    many.type = ChartType::column;
    many.categories = {"a"};
    for (int i = 0; i < 255; ++i) many.series.push_back({"s", {1.0}});
    std::string xml = chart_spec::chart_xml(many);
    EXPECT_TRUE(chart_spec::spec_of(parsed_chart(xml)));
    const std::string extra = "<c:ser><c:idx val=\"255\"/></c:ser>";
    xml.insert(xml.find("<c:gapWidth"), extra);
    EXPECT_FALSE(chart_spec::spec_of(parsed_chart(xml)));
    // 30 series of 4,000 points: over the total.
    ChartSpec big;
    big.type = ChartType::line;
    big.categories.assign(4000, "");
    for (int i = 0; i < 30; ++i) big.series.push_back({"", Values(4000)});
    EXPECT_FALSE(chart_spec::spec_of(part_of(big)));
    big.series.resize(25);
    EXPECT_EQ(chart_spec::spec_of(part_of(big)), big);
}

TEST(ChartSpecXml, Literals) {
    auto lit = [](const std::string& inner) {
        return parsed_chart("<c:val xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">" + inner +
                            "</c:val>");
    };
    using T = std::vector<std::string>;
    EXPECT_EQ(chart_spec::literal(lit("")), T{});
    // References and their caches are not literals; the data of another program's part is read
    // from the values cached beside a reference.
    const El cached =
        lit("<c:numRef><c:numCache><c:ptCount val=\"2\"/><c:pt idx=\"1\"><c:v>7</c:v></c:pt>"
            "</c:numCache></c:numRef><c:numLit><c:ptCount val=\"1\"/></c:numLit>");
    EXPECT_EQ(chart_spec::literal(cached), T{""});
    EXPECT_EQ(chart_spec::points(cached), (T{"", "7"}));
    EXPECT_EQ(chart_spec::literal(lit("<c:numRef><c:numCache><c:ptCount val=\"2\"/></c:numCache></c:numRef>")), T{});
    EXPECT_EQ(chart_spec::points(lit("<c:numRef><c:f>Sheet1!$B$2</c:f></c:numRef>")), T{});
    EXPECT_EQ(chart_spec::literal(lit("<c:strLit><c:pt idx=\"0\"><c:v>a</c:v></c:pt></c:strLit>")), T{});
    EXPECT_EQ(chart_spec::literal(
                  lit("<c:strLit><c:ptCount val=\"+3\"/><c:pt idx=\"2\"><c:v>c</c:v></c:pt>"
                      "<c:pt idx=\"0\"/><c:pt idx=\"2\"><c:v>d</c:v></c:pt><c:pt idx=\"3\"><c:v>x</c:v></c:pt>"
                      "<c:pt idx=\"-1\"><c:v>y</c:v></c:pt></c:strLit>")),
              (T{"", "", "d"}));
    EXPECT_EQ(chart_spec::literal(lit("<c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"1\"><c:v>5</c:v></c:pt></c:numLit>"
                                      "<c:strLit><c:ptCount val=\"9\"/></c:strLit>")),
              (T{"", "5"}));
    auto big =
        chart_spec::literal(lit("<c:strLit><c:ptCount val=\"5000\"/><c:pt idx=\"4000\"><c:v>last</c:v></c:pt>"
                                "<c:pt idx=\"4001\"><c:v>over</c:v></c:pt></c:strLit>"));
    ASSERT_EQ(big.size(), 4001u);
    EXPECT_EQ(big.back(), "last");
}

TEST(ChartSpecXml, SameComparesStructure) {
    auto p = [](const std::string& x) { return parsed_chart(x); };
    EXPECT_TRUE(chart_spec::same(p("<a x=\"1\" y=\"2\"> <b>t</b>\n</a>"), p("<a y=\"2\" x=\"1\"><b>t</b></a>")));
    EXPECT_FALSE(chart_spec::same(p("<a x=\"1\"/>"), p("<a x=\"2\"/>")));
    EXPECT_FALSE(chart_spec::same(p("<a x=\"1\"/>"), p("<a y=\"1\"/>")));
    EXPECT_FALSE(chart_spec::same(p("<a x=\"1\"/>"), p("<a x=\"1\" y=\"1\"/>")));
    EXPECT_FALSE(chart_spec::same(p("<a><b/></a>"), p("<a><b/><b/></a>")));
    EXPECT_FALSE(chart_spec::same(p("<a><b/><c/></a>"), p("<a><c/><b/></a>")));
    EXPECT_FALSE(chart_spec::same(p("<a>t</a>"), p("<a>u</a>")));
    EXPECT_FALSE(chart_spec::same(p("<a> t</a>"), p("<a>t</a>")));
    EXPECT_TRUE(chart_spec::same(p("<a>t<b/>u</a>"), p("<a>tu<b/></a>")));
    // Trees deeper than 256 levels are never the same.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<e>";
    for (int i = 0; i < 300; ++i) deep += "</e>";
    auto d = parse_ns(deep);
    if (d) {
        EXPECT_FALSE(chart_spec::same(*d, *d));
    }
}

TEST(ChartSpecXml, SpecIsDrawnAsItsPartIs) {
    const std::vector<doc::props::Rgb> theme{{0, 0, 0},    {250, 240, 230}, {0, 0, 0}, {0, 0, 0}, {10, 20, 30},
                                             {40, 50, 60}, {70, 80, 90},    {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (const auto& [what, raw] : round_trips()) {
        if (raw.categories.size() > 100) continue;
        const ChartSpec s = raw.sanitized();
        auto drawn = chart_spec::chart_items(s, theme, 300, 200);
        EXPECT_EQ(drawn, chart::chart_items(part_of(s), theme, 300, 200)) << what;
        if (!s.series.empty() && s.series[0].values.size() > 0 && s.type != ChartType::pie &&
            s.type != ChartType::doughnut) {
            EXPECT_FALSE(drawn.empty()) << what;
        }
    }
    EXPECT_TRUE(chart_spec::chart_items(ChartSpec::sample(ChartType::pie), {}, 0, 200).empty());
}

namespace rewrite_tests {

// A column chart as another program writes one: a date system, a language, an empty title, a
// category axis with an empty title, and a series with its own fill and a workbook reference.
constexpr std::string_view kColumnPart =
    R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<c:date1904 val="1"/><c:lang val="de-DE"/><c:chart><c:title/><c:autoTitleDeleted val="0"/><c:plotArea>)"
    R"(<c:layout/><c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:varyColors val="0"/>)"
    R"(<c:ser><c:idx val="0"/><c:order val="0"/><c:tx><c:strRef><c:f>Data!$B$1</c:f><c:strCache><c:ptCount val="1"/>)"
    R"(<c:pt idx="0"><c:v>Rain</c:v></c:pt></c:strCache></c:strRef></c:tx>)"
    R"(<c:spPr><a:solidFill><a:srgbClr val="112233"/></a:solidFill></c:spPr><c:invertIfNegative val="0"/>)"
    R"(<c:cat><c:strRef><c:f>Data!$A$2:$A$3</c:f><c:strCache><c:ptCount val="2"/><c:pt idx="0"><c:v>May</c:v></c:pt>)"
    R"(<c:pt idx="1"><c:v>June</c:v></c:pt></c:strCache></c:strRef></c:cat>)"
    R"(<c:val><c:numRef><c:f>Data!$B$2:$B$3</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val="2"/>)"
    R"(<c:pt idx="0"><c:v>3</c:v></c:pt><c:pt idx="1"><c:v>5</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser>)"
    R"(<c:gapWidth val="55"/><c:axId val="11"/><c:axId val="22"/></c:barChart>)"
    R"(<c:catAx><c:axId val="11"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>)"
    R"(<c:axPos val="b"/><c:title/><c:crossAx val="22"/></c:catAx>)"
    R"(<c:valAx><c:axId val="22"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>)"
    R"(<c:axPos val="l"/><c:crossAx val="11"/><c:crossBetween val="between"/></c:valAx></c:plotArea>)"
    R"(<c:legend><c:legendPos val="r"/><c:overlay val="1"/></c:legend><c:plotVisOnly val="1"/></c:chart>)"
    R"(<c:externalData r:id="rId3"/></c:chartSpace>)";

std::vector<std::string> names_in(const El& el) {
    std::vector<std::string> out;
    for (const El* c : el.els()) out.push_back(c->name);
    return out;
}

// Each edit changes what it is about and nothing else: the part reads back as the edited
// description, and the rest of the part stays as it was.
TEST(ChartRewrite, AnEditChangesWhatItIsAboutAndKeepsTheRest) {
    const El original = parsed_chart(std::string(kColumnPart));
    const ChartSpec as_read = *chart_spec::data_of(original);
    ASSERT_EQ(as_read.type, ChartType::column);
    struct Case {
        const char* what;
        std::function<void(ChartSpec&)> edit;
        std::vector<std::string> area;  // the plot area's children after the edit
        std::string axis_ids;           // of the plot
        bool fill_kept;                 // the series keeps its own fill
        bool data_changed;
    };
    const std::vector<Case> cases = {
        {"to a line chart",
         [](ChartSpec& c) { c.type = ChartType::line; },
         {"c:layout", "c:lineChart", "c:catAx", "c:valAx"},
         "11 22",
         true,
         false},
        {"to a bar chart",
         [](ChartSpec& c) { c.type = ChartType::bar; },
         {"c:layout", "c:barChart", "c:catAx", "c:valAx"},
         "11 22",
         true,
         false},
        {"to a scatter chart",
         [](ChartSpec& c) { c.type = ChartType::scatter; },
         {"c:layout", "c:scatterChart", "c:valAx", "c:valAx"},
         std::string(chart_spec::kCategoryAxisId) + " " + std::string(chart_spec::kValueAxisId),
         false,
         false},
        {"to a pie chart", [](ChartSpec& c) { c.type = ChartType::pie; }, {"c:layout", "c:pieChart"}, "", false, false},
        {"new data",
         [](ChartSpec& c) {
             c.categories = {"May", "June", "July"};
             c.series = {ChartSeries{"Rain", {1, 2, 3}}, ChartSeries{"Sun", {4, 5, 6}}};
         },
         {"c:layout", "c:barChart", "c:catAx", "c:valAx"},
         "11 22",
         true,
         true},
        {"a title",
         [](ChartSpec& c) { c.title = "Weather"; },
         {"c:layout", "c:barChart", "c:catAx", "c:valAx"},
         "11 22",
         true,
         false},
        {"no legend",
         [](ChartSpec& c) { c.legend.reset(); },
         {"c:layout", "c:barChart", "c:catAx", "c:valAx"},
         "11 22",
         true,
         false},
        {"data labels",
         [](ChartSpec& c) { c.dataLabels = true; },
         {"c:layout", "c:barChart", "c:catAx", "c:valAx"},
         "11 22",
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChartSpec after = as_read;
        c.edit(after);
        El root = original;
        const auto done = chart_spec::rewrite(root, after);
        ASSERT_TRUE(done.applied);
        EXPECT_EQ(done.data_changed, c.data_changed);
        EXPECT_EQ(chart_spec::data_of(root), after.sanitized()) << root.to_xml();

        for (const char* kept : {"c:date1904", "c:lang", "c:externalData"})
            EXPECT_TRUE(chart_spec::same(*original.child(kept), *root.child(kept))) << kept;
        const El& chart = *root.child("c:chart");
        if (!after.title) {
            ASSERT_TRUE(chart.child("c:title"));
            EXPECT_TRUE(chart.child("c:title")->els().empty()) << "the empty title stays";
        }
        if (after.legend) {
            EXPECT_TRUE(chart_spec::same(*original.find("c:legend"), *chart.child("c:legend")));
        }
        EXPECT_EQ(chart.child("c:legend") != nullptr, after.legend.has_value());
        const El& area = *chart.child("c:plotArea");
        EXPECT_EQ(names_in(area), c.area);
        const El* plot = area.els()[1];
        std::string ids;
        for (const El* id : plot->children("c:axId")) ids += (ids.empty() ? "" : " ") + val(id);
        EXPECT_EQ(ids, c.axis_ids);
        if (const El* cat = area.child("c:catAx")) {
            EXPECT_TRUE(cat->child("c:title")) << "the axis keeps its empty title";
            EXPECT_EQ(val(cat->child("c:axPos")), after.type == ChartType::bar ? "l" : "b");
        }
        const El* ser = plot->child("c:ser");
        ASSERT_TRUE(ser);
        EXPECT_EQ(ser->find("a:srgbClr") != nullptr, c.fill_kept) << ser->to_xml();
        if (!c.data_changed) {
            EXPECT_EQ(ser->find("c:f")->text(), "Data!$B$1") << "the series keeps its cells";
        }
        if (after.type == ChartType::column) {
            EXPECT_EQ(val(plot->child("c:gapWidth")), "55");
        }
    }
}

// A part whose plot has no description is left alone.
TEST(ChartRewrite, APartWithoutADescriptionIsLeftAlone) {
    std::string radar(kColumnPart);
    for (std::size_t at; (at = radar.find("c:barChart")) != std::string::npos;) radar.replace(at, 10, "c:radarChart");
    El root = parsed_chart(radar);
    const El before = root;
    EXPECT_FALSE(chart_spec::rewrite(root, ChartSpec::sample(ChartType::line)).applied);
    EXPECT_TRUE(chart_spec::same(before, root));
}

}  // namespace rewrite_tests

}  // namespace
}  // namespace quirewell::charts::testing
