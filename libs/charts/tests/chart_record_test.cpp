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

namespace quirewell::charts::chart_spec::detail {
// Repeated here so that TitlesNamesAndLiterals can call it directly and not only through a whole
// part. Name, namespace and parameter have to match the definition, or the tests no longer link.
std::string number_text(double v);
}  // namespace quirewell::charts::chart_spec::detail

namespace quirewell::charts::testing {
namespace {

using doc::chart::ChartSeries;
using doc::chart::ChartSpec;
using doc::chart::ChartType;
using doc::chart::LegendPos;
using Values = std::vector<std::optional<double>>;

// Drives the sample cases of round_trips(). The list is kept by hand, so a new ChartType gets no
// sample round trip until it is added here; the table in TypeSettings is separate and needs its
// own row.
constexpr ChartType kAllTypes[] = {ChartType::column,     ChartType::columnStacked, ChartType::bar,
                                   ChartType::barStacked, ChartType::line,          ChartType::area,
                                   ChartType::pie,        ChartType::doughnut,      ChartType::scatter};

El parsed_chart(const std::string& xml) {
    auto root = parse_ns(xml);
    EXPECT_TRUE(root) << xml;
    return root ? *root : El("none");
}

// Writes the chart and parses the text again, so the tests look at what a reader of the part would
// see. The chart is written as given: a caller that wants it sanitized does that first.
El part_of(const ChartSpec& chart) { return parsed_chart(chart_spec::chart_xml(chart)); }

// The chart-type element of a written part.
const El* plot_of(const El& root) { return root.child("c:chart")->child("c:plotArea")->els()[1]; }

// Folds three outcomes into one string so that tables can compare them: "absent" when there is no
// element, "-" when the element has no val attribute, otherwise the attribute's value.
std::string val(const El* el) { return el ? std::string(el->attr("val").value_or("-")) : "absent"; }

// Title, legend and data labels stay at the defaults of ChartSpec; tests that need them set them
// afterwards.
ChartSpec make(ChartType type, std::vector<std::string> cats, std::vector<ChartSeries> series) {
    ChartSpec c;
    c.type = type;
    c.categories = std::move(cats);
    c.series = std::move(series);
    return c;
}

// One chart with the label printed when its check fails. The chart is held raw: the tests that
// loop over these cases call sanitized() before they write it.
struct RoundTrip {
    const char* what;
    ChartSpec chart;
};

// Builds the cases shared by the read-back, well-formedness and drawing tests. The last two pass
// over charts with more than 100 categories, so the 400 and 4,000 category cases serve the
// read-back test alone, while the case of 255 series with one category runs in all three.
std::vector<RoundTrip> round_trips() {
    std::vector<RoundTrip> out;
    for (ChartType t : kAllTypes) {
        auto s = ChartSpec::sample(t);
        s.title = "Quarterly";
        s.dataLabels = true;
        out.push_back({"sample with title and labels", s});
        // The case above holds its own copy of the sample, so clearing the title and legend here
        // does not reach back into it.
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
    // The first series has its gaps at both ends. Only index 1 is written as a point, so the
    // length of 3 has to come back from the point count and not from the highest index seen.
    out.push_back({"empty names and categories, missing values",
                   make(ChartType::line, {"", "b", ""},
                        {{"", {std::nullopt, 2.0, std::nullopt}}, {"x", {1.0, std::nullopt, -0.5}}})});
    out.push_back({"no series", make(ChartType::area, {}, {})});
    out.push_back({"nothing at all", make(ChartType::pie, {}, {})});
    out.push_back({"a series without points", make(ChartType::column, {}, {{"lonely", {}}})});
    // The texts cover the markup characters, both kinds of quote, two- and three-byte UTF-8 and a
    // four-byte emoji. The sequence "]]>" may not stand unescaped in XML character data, so the
    // greater-than sign matters there too.
    auto escaped = make(ChartType::barStacked, {"<a>", "b & c", "\"q\" 'r'", "Größe", "東京", "😀 ]]>"},
                        {{"A&B <x>", {1, 2, 3, 4, 5, 6}}, {"naïve — ünïcode", {6, 5, 4, 3, 2, 1}}});
    escaped.title = "Profit & <Loss> \"2024\" — Ürün";
    escaped.legend = LegendPos::top;
    out.push_back({"escaping and non-ASCII", escaped});
    // These values strain the number writer: the largest double takes 309 digits when written
    // without an exponent, the smallest has its first nonzero digit more than 300 places after the
    // point, and 0.1 + 0.2 needs 17 significant digits to read back as the same double.
    out.push_back({"extreme numbers", make(ChartType::column, {"a", "b", "c", "d", "e", "f"},
                                           {{"n",
                                             {1e21, 1e-7, -123456.789, std::numeric_limits<double>::max(),
                                              std::numeric_limits<double>::denorm_min(), 0.1 + 0.2}}})});
    // The empty category leaves a gap in a numeric x list. In the next case the single text "x"
    // turns the whole list into texts, "1" and "3" included.
    out.push_back({"scatter with numeric x",
                   make(ChartType::scatter, {"1", "", "3.25", "-4"}, {{"y", {1, 2, std::nullopt, 4}}})});
    out.push_back({"scatter with text x", make(ChartType::scatter, {"1", "x", "3"}, {{"y", {1, 2, 3}}})});
    // Many series and points, at the limits the model keeps.
    ChartSpec many;
    many.type = ChartType::line;
    // 400 categories by 250 series make 100,000 points, the same total that
    // SizeLimitsAreCheckedBeforeReading expects to be accepted.
    for (int i = 0; i < 400; ++i) many.categories.push_back("c" + std::to_string(i));
    for (int s = 0; s < 250; ++s) {
        ChartSeries ser{"S" + std::to_string(s), {}};
        // Each seventh value is missing. Since 399 is 57 times 7, the last point is missing as
        // well as the first, so these series also depend on the written point count for their
        // length.
        for (int i = 0; i < 400; ++i)
            ser.values.push_back(i % 7 == 0 ? std::nullopt : std::optional<double>(s * 0.5 + i));
        many.series.push_back(std::move(ser));
    }
    out.push_back({"many series and points", many});
    ChartSpec wide;
    wide.type = ChartType::column;
    for (int i = 0; i < 4000; ++i) wide.categories.push_back(std::to_string(i));
    // The parentheses matter: Values(4000, 1.5) is 4,000 copies of 1.5, while braces would make a
    // list of the two values 4000 and 1.5.
    wide.series.push_back({"wide", Values(4000, 1.5)});
    out.push_back({"most categories", wide});
    ChartSpec tall;
    tall.type = ChartType::bar;
    tall.categories = {"only"};
    // 255 series is the most that reads back; the size limit test below shows a part with 256
    // being refused.
    for (int s = 0; s < 255; ++s) tall.series.push_back({"s" + std::to_string(s), {double(s)}});
    out.push_back({"most series", tall});
    return out;
}

TEST(ChartSpecXml, SpecsReadBackFromTheirParts) {
    for (const auto& [what, raw] : round_trips()) {
        // The sanitized chart is the reference, not the raw one, so a change made by sanitized()
        // is not mistaken for something lost in the part.
        const ChartSpec s = ChartSpec(raw).sanitized();
        const El root = part_of(s);
        auto back = chart_spec::spec_of(root);
        ASSERT_TRUE(back) << what << " " << doc::keyword(s.type);
        if (s.type == ChartType::scatter) {
            // Numeric x values come back in the form they were written in.
            EXPECT_EQ(back->series, s.series) << what;
            EXPECT_EQ(back->categories.size(), s.categories.size()) << what;
            // Category texts may change on the first trip, so the parts are compared instead.
            // Writing the chart that was read back has to give the same bytes, which shows that
            // the number form settles after one trip: "1.50" becomes "1.5" and then stays "1.5".
            EXPECT_EQ(chart_spec::chart_xml(*back), chart_spec::chart_xml(s)) << what;
        } else {
            EXPECT_EQ(*back, s) << what << " " << doc::keyword(s.type);
        }
    }
}

// Scatter x values are written as numbers only when every one is a finite number: "inf" or "NaN"
// written as a number would leave no point there, and the category's text would be lost.
TEST(ChartSpecXml, NonFiniteScatterCategoriesStayText) {
    // "1e999" has the form of a number but exceeds the range of a double, which ends near 1.8e308,
    // so it has to be treated like the two words.
    for (const char* word : {"inf", "NaN", "1e999"}) {
        auto s = make(ChartType::scatter, {"1", word}, {{"y", {1, 2}}});
        const std::string xml = chart_spec::chart_xml(s);
        // One such category is enough to make the whole x list a text literal, although "1" beside
        // it is a number.
        EXPECT_NE(xml.find("<c:xVal><c:strLit>"), std::string::npos) << word << "\n" << xml;
        EXPECT_NE(xml.find(std::string("<c:v>") + word + "</c:v>"), std::string::npos) << word << "\n" << xml;
        auto back = chart_spec::spec_of(part_of(s));
        ASSERT_TRUE(back) << word;
        EXPECT_EQ(back->categories, s.categories) << word;
    }
}

// A numeric x list keeps values and not spelling: "1.50" returns as "1.5" and "3e2" as "300". The
// empty category has no point written for it and returns empty because the point count still
// covers its index.
TEST(ChartSpecXml, ScatterCategoriesComeBackInWrittenNumberForm) {
    auto s = make(ChartType::scatter, {"1.50", "", "2.0", "3e2"}, {{"y", {1, 2, 3, 4}}});
    auto back = chart_spec::spec_of(part_of(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->categories, (std::vector<std::string>{"1.5", "", "2", "300"}));
    EXPECT_EQ(back->series, s.series);
}

// An outside parser judges the parts here. The read-back tests use the project's own parser, which
// could accept a mistake that the writer makes.
TEST(ChartSpecXml, WrittenPartIsWellFormed) {
    QW_NEED_TOOL(quirewell::testing::have_program("xmllint"), "xmllint");
    for (const auto& [what, raw] : round_trips()) {
        if (raw.categories.size() > 100) continue;  // the large cases add nothing here
        // An empty complaint means that xmllint accepted the part.
        EXPECT_EQ(quirewell::testing::xmllint_complaint(chart_spec::chart_xml(ChartSpec(raw).sanitized())), "") << what;
    }
}

// Pins the exact bytes of both ends of a part. The order of the elements is part of the check,
// because the chart schema prescribes a sequence for them and a moved element can make a part
// invalid for other readers.
TEST(ChartSpecXml, PartLayout) {
    const std::string xml = chart_spec::chart_xml(ChartSpec::sample(ChartType::column));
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
    // The search starts one character after the first line feed, so finding nothing means there is
    // no second one.
    EXPECT_EQ(xml.find('\n', xml.find('\n') + 1), std::string::npos);
    // Looks for a space between two tags. A space inside a text, as in "Series 1", has no tag on
    // both sides and does not count.
    EXPECT_EQ(xml.find("> <"), std::string::npos);
}

// A chart made here holds its values in its part: literals, no references, no workbook.
TEST(ChartSpecXml, ChartsMadeHereHoldTheirValues) {
    // The empty category, the unnamed series and the missing value are there so that the literals
    // have to carry gaps as well as full lists.
    auto s = make(ChartType::column, {"a", "", "c"}, {{"", {1.0, std::nullopt, 2.5}}, {"B", {4, 5, 6}}});
    const El root = part_of(s);
    // child() looks at direct children, which is where external data would stand under the root,
    // while find() searches the whole tree for references at any depth.
    EXPECT_FALSE(root.child("c:externalData"));
    EXPECT_FALSE(root.find("c:strRef"));
    EXPECT_FALSE(root.find("c:numRef"));
    EXPECT_TRUE(root.find("c:cat")->child("c:strLit"));
    EXPECT_TRUE(root.find("c:val")->child("c:numLit"));
    EXPECT_EQ(chart_spec::spec_of(root), ChartSpec(s).sanitized());
}

// Checks the settings that tell the chart types apart, one row per type. Columns and bars share
// one element and differ in direction and grouping, so the element's name alone does not identify
// a type.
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
    // "absent" is what val() gives for a missing element, so these rows also check that a setting
    // is left out. Stacked types need an overlap of 100, or their segments would stand side by
    // side; pie and doughnut vary the colour by point and have no axes.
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
        // The list is cleared at each series, so what remains at the end are the names that follow
        // the last one. For a line chart that is "c:marker c:axId c:axId".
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
        // Starts at 2 because the layout is child 0 and the chart-type element child 1, as
        // plot_of() also assumes. A pie has just those two, so its list stays empty.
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
    // The vertical axis names the id of the horizontal one as the axis it crosses. If one of the
    // two ids changes, the other has to follow, or the axes no longer form a pair.
    EXPECT_EQ(val(axes[1]->child("c:crossAx")), "500000001");
    // Horizontal bars: categories on the left, values along the bottom.
    const El bars = part_of(ChartSpec::sample(ChartType::bar));
    EXPECT_EQ(val(bars.find("c:catAx")->child("c:axPos")), "l");
    EXPECT_EQ(val(bars.find("c:valAx")->child("c:axPos")), "b");
    // "between" leaves half a category free at each end, so the first and last bars are not cut by
    // the edge of the plot; a scatter chart has no bars and uses "midCat".
    EXPECT_EQ(val(bars.find("c:valAx")->child("c:crossBetween")), "between");
}

TEST(ChartSpecXml, TitlesNamesAndLiterals) {
    auto s = make(ChartType::column, {"a", "", "c"}, {{"", {1.0, std::nullopt, 2.5}}, {"B", {-0.0, 3, 1e21}}});
    El root = part_of(s);
    EXPECT_FALSE(root.find("c:title"));
    // Without a title the part says so outright. With 0 here an application may put in a title of
    // its own, such as the name of a single series.
    EXPECT_EQ(val(root.find("c:autoTitleDeleted")), "1");
    auto sers = plot_of(root)->children("c:ser");
    ASSERT_EQ(sers.size(), 2u);
    // An empty name is written as no c:tx at all and not as an empty text.
    EXPECT_FALSE(sers[0]->child("c:tx"));
    EXPECT_EQ(sers[1]->child("c:tx")->child("c:v")->text(), "B");
    EXPECT_EQ(val(sers[1]->child("c:idx")), "1");
    EXPECT_EQ(val(sers[1]->child("c:order")), "1");
    // A missing value has no c:pt, and the points after it keep their own index: the list runs 0,
    // 2 under a count of 3. Renumbering them would move 2.5 to the second category.
    EXPECT_EQ(sers[0]->child("c:val")->to_xml(),
              "<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"
              "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>2.5</c:v></c:pt></c:numLit></c:val>");
    // Empty categories follow the same rule as missing values, so an empty text and a missing
    // point are the same thing in a part.
    EXPECT_EQ(sers[0]->child("c:cat")->to_xml(),
              "<c:cat><c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt>"
              "<c:pt idx=\"2\"><c:v>c</c:v></c:pt></c:strLit></c:cat>");
    auto pts = sers[1]->child("c:val")->find("c:numLit")->children("c:pt");
    ASSERT_EQ(pts.size(), 3u);
    // Negative zero loses its sign, so no label can read "-0".
    EXPECT_EQ(pts[0]->child("c:v")->text(), "0");
    EXPECT_EQ(pts[2]->child("c:v")->text(), "1" + std::string(21, '0'));

    s.title = "T";
    // This replaces the tree that sers and pts point into, so neither may be used from here on.
    root = part_of(s);
    EXPECT_EQ(val(root.find("c:autoTitleDeleted")), "0");
    EXPECT_EQ(root.find("c:title")->to_xml(),
              "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>T</a:t></a:r></a:p></c:rich></c:tx>"
              "<c:overlay val=\"0\"/></c:title>");

    // number_text() writes plain decimals with as many digits as the double needs to read back:
    // -2e-5 becomes "-0.00002" and 0.1 + 0.2 keeps its 17 digits instead of being rounded to 0.3.
    EXPECT_EQ(chart_spec::detail::number_text(-0.0), "0");
    EXPECT_EQ(chart_spec::detail::number_text(1.5), "1.5");
    EXPECT_EQ(chart_spec::detail::number_text(-2e-5), "-0.00002");
    EXPECT_EQ(chart_spec::detail::number_text(0.1 + 0.2), "0.30000000000000004");
    // Very large and very small values must also come without an exponent and still read back
    // exactly, however long the text grows.
    for (double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -1e300}) {
        const std::string t = chart_spec::detail::number_text(v);
        EXPECT_EQ(t.find_first_of("eE"), std::string::npos) << t;
        double back = 0;
        // The result code is not needed: if nothing can be read, back stays 0, which differs from
        // each of the three values and fails the comparison.
        std::from_chars(t.data(), t.data() + t.size(), back);
        EXPECT_EQ(back, v) << t;
    }

    // Scatter x values: numbers when every non-empty category is one, else texts.
    auto sc = make(ChartType::scatter, {"1", "", "3"}, {{"y", {1, 2, 3}}});
    El sroot = part_of(sc);
    const El* x = sroot.find("c:xVal");
    ASSERT_TRUE(x->child("c:numLit"));
    auto xpts = x->child("c:numLit")->children("c:pt");
    ASSERT_EQ(xpts.size(), 2u);
    // A c:pt has an idx but no val attribute, so val() gives "-" when the point has its c:v child.
    // Without that child the null pointer gives "absent" and the check fails.
    EXPECT_EQ(val(xpts[1]->child("c:v") ? xpts[1] : nullptr), "-");
    // The second written point belongs to the third category and keeps index 2, so x and y values
    // still pair up by index.
    EXPECT_EQ(xpts[1]->attr("idx"), std::optional<std::string_view>("2"));
    EXPECT_EQ(val(sroot.find("c:ser")->child("c:smooth")), "0");
    // A line without fill leaves the points of a scatter chart unjoined.
    EXPECT_EQ(sroot.find("c:ser")->child("c:spPr")->to_xml(), "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>");
    sc.categories[1] = "x";
    EXPECT_TRUE(part_of(sc).find("c:xVal")->child("c:strLit"));
    // The categories' number test: the same decimal parse the point values take, on the text
    // as it stands (a sign is part of a number; surrounding spaces are not).
    struct Case {
        const char* category;
        bool number;
    };
    // At most one sign is allowed. A parser that drops a leading plus and reads the rest would
    // take "+-2" for -2, which is why that text is listed beside "++2".
    for (const Case& c : {Case{"+2", true}, Case{"-2.5e1", true}, Case{" 2", false}, Case{"2 ", false},
                          Case{"++2", false}, Case{"+-2", false}, Case{"inf", false}, Case{"NaN", false}}) {
        // Only the middle category changes. "1" and "3" around it are numbers, so the kind of the
        // whole list depends on this one text.
        sc.categories[1] = c.category;
        // The part is kept in a variable because xs points into it; a temporary would be gone by
        // the next statement.
        const El part = part_of(sc);
        const El* xs = part.find("c:xVal");
        ASSERT_TRUE(xs) << c.category;
        EXPECT_EQ(xs->child("c:numLit") != nullptr, c.number) << c.category;
        EXPECT_EQ(xs->child("c:strLit") != nullptr, !c.number) << c.category;
    }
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
    // A text that does not occur is recorded as a failure. Otherwise a case would quietly test the
    // unchanged part, and replace() would throw on a position of npos.
    std::string xml = chart_spec::chart_xml(s);
    auto at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) xml.replace(at, from.size(), to);
    return xml;
}

// spec_of() may return a chart only when that chart stands for everything in the part. A gap width
// of 80 has no place in ChartSpec, for example: if such a part were accepted, writing it again
// would put back 150 and lose the setting.
TEST(ChartSpecXml, OnlyFaithfulPartsAreEditable) {
    const auto col = ChartSpec::sample(ChartType::column);
    // Formatting white space between elements and declarations of other prefixes do not matter.
    std::string spaced = chart_spec::chart_xml(col);
    // The insertion adds three characters after the closing bracket, and stepping by 3 resumes at
    // the last of them, so the scan moves past the place it has just split.
    for (std::size_t at = 0; (at = spaced.find("><", at)) != std::string::npos; at += 3) spaced.insert(at + 1, "\n  ");
    EXPECT_EQ(chart_spec::spec_of(parsed_chart(spaced)), col);
    EXPECT_EQ(chart_spec::spec_of(parsed_chart(edited(col, "<c:chartSpace ", "<c:chartSpace xmlns:x=\"urn:x\" "))),
              col);
    // Attribute order does not matter.
    EXPECT_EQ(chart_spec::spec_of(parsed_chart(edited(col, "<c:pt idx=\"0\">", "<c:pt idx=\"0\">"))), col);

    // from has to occur in the written part, and just its first occurrence is changed. In the
    // point count cases that is the count of the first series' categories, while the other lists
    // keep their 4.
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
    // Shows that the part with 255 series is accepted as written, so the refusal below comes from
    // the series added to it.
    EXPECT_TRUE(chart_spec::spec_of(parsed_chart(xml)));
    const std::string extra = "<c:ser><c:idx val=\"255\"/></c:ser>";
    // The extra series goes in front of the gap width, which directly follows the last series, so
    // it stands where a 256th series would.
    xml.insert(xml.find("<c:gapWidth"), extra);
    EXPECT_FALSE(chart_spec::spec_of(parsed_chart(xml)));
    // 30 series of 4,000 points: over the total.
    ChartSpec big;
    big.type = ChartType::line;
    big.categories.assign(4000, "");
    // 30 times 4,000 is 120,000. All values are missing, so hardly any points are written: the
    // size has to be judged by the declared counts and not by the c:pt elements present.
    for (int i = 0; i < 30; ++i) big.series.push_back({"", Values(4000)});
    EXPECT_FALSE(chart_spec::spec_of(part_of(big)));
    // 25 times 4,000 is 100,000 points, which still reads back in full.
    big.series.resize(25);
    EXPECT_EQ(chart_spec::spec_of(part_of(big)), big);
}

TEST(ChartSpecXml, Literals) {
    // Wraps the content in an element that declares the c prefix, since the parser resolves
    // namespaces.
    auto lit = [](const std::string& inner) {
        return parsed_chart("<c:val xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">" + inner +
                            "</c:val>");
    };
    using T = std::vector<std::string>;
    // No literal gives a list of length 0. That differs from a literal with a count of 1 and no
    // points, which gives one empty text, as below.
    EXPECT_EQ(chart_spec::literal(lit("")), T{});
    // References and their caches are not literals.
    const El cached =
        lit("<c:numRef><c:numCache><c:ptCount val=\"2\"/><c:pt idx=\"1\"><c:v>7</c:v></c:pt>"
            "</c:numCache></c:numRef><c:numLit><c:ptCount val=\"1\"/></c:numLit>");
    // Had the cache been read, the result would be an empty text and "7"; the one empty text comes
    // from the literal after the reference.
    EXPECT_EQ(chart_spec::literal(cached), T{""});
    EXPECT_EQ(chart_spec::literal(lit("<c:numRef><c:numCache><c:ptCount val=\"2\"/></c:numCache></c:numRef>")), T{});
    // The point count decides the length. Without one the list is empty, although a point at index
    // 0 is present.
    EXPECT_EQ(chart_spec::literal(lit("<c:strLit><c:pt idx=\"0\"><c:v>a</c:v></c:pt></c:strLit>")), T{});
    // Traces the point rules in one list: "+3" is read as 3, index 0 has no c:v and stays empty,
    // index 1 is not given, the later point at index 2 wins with "d", and indices 3 and -1 lie
    // outside the list and are dropped.
    EXPECT_EQ(chart_spec::literal(
                  lit("<c:strLit><c:ptCount val=\"+3\"/><c:pt idx=\"2\"><c:v>c</c:v></c:pt>"
                      "<c:pt idx=\"0\"/><c:pt idx=\"2\"><c:v>d</c:v></c:pt><c:pt idx=\"3\"><c:v>x</c:v></c:pt>"
                      "<c:pt idx=\"-1\"><c:v>y</c:v></c:pt></c:strLit>")),
              (T{"", "", "d"}));
    // The first literal is taken, so the count is 2 and not 9.
    EXPECT_EQ(chart_spec::literal(lit("<c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"1\"><c:v>5</c:v></c:pt></c:numLit>"
                                      "<c:strLit><c:ptCount val=\"9\"/></c:strLit>")),
              (T{"", "5"}));
    // A declared 5,000 is cut to 4,001 entries, one more than the 4,000 categories of the widest
    // round-trip case. Index 4000 is therefore the last one kept and 4001 is dropped.
    auto big =
        chart_spec::literal(lit("<c:strLit><c:ptCount val=\"5000\"/><c:pt idx=\"4000\"><c:v>last</c:v></c:pt>"
                                "<c:pt idx=\"4001\"><c:v>over</c:v></c:pt></c:strLit>"));
    ASSERT_EQ(big.size(), 4001u);
    EXPECT_EQ(big.back(), "last");
}

TEST(ChartSpecXml, SameComparesStructure) {
    auto p = [](const std::string& x) { return parsed_chart(x); };
    // Attribute order and text made up of white space alone do not count. Compare the case " t"
    // against "t" below, where the space belongs to a text and does count.
    EXPECT_TRUE(chart_spec::same(p("<a x=\"1\" y=\"2\"> <b>t</b>\n</a>"), p("<a y=\"2\" x=\"1\"><b>t</b></a>")));
    EXPECT_FALSE(chart_spec::same(p("<a x=\"1\"/>"), p("<a x=\"2\"/>")));
    EXPECT_FALSE(chart_spec::same(p("<a x=\"1\"/>"), p("<a y=\"1\"/>")));
    EXPECT_FALSE(chart_spec::same(p("<a x=\"1\"/>"), p("<a x=\"1\" y=\"1\"/>")));
    EXPECT_FALSE(chart_spec::same(p("<a><b/></a>"), p("<a><b/><b/></a>")));
    // Unlike attributes, child elements have to come in the same order.
    EXPECT_FALSE(chart_spec::same(p("<a><b/><c/></a>"), p("<a><c/><b/></a>")));
    EXPECT_FALSE(chart_spec::same(p("<a>t</a>"), p("<a>u</a>")));
    EXPECT_FALSE(chart_spec::same(p("<a> t</a>"), p("<a>t</a>")));
    // The text pieces of an element are compared joined together: both sides give "tu", and where
    // the child stands between them makes no difference.
    EXPECT_TRUE(chart_spec::same(p("<a>t<b/>u</a>"), p("<a>tu<b/></a>")));
    // Trees deeper than 256 levels are never the same.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<e>";
    for (int i = 0; i < 300; ++i) deep += "</e>";
    // Parsed directly and not through parsed_chart(), because the parser may itself refuse 300
    // levels, and that is no failure here.
    auto d = parse_ns(deep);
    if (d) {
        // A tree compared with itself has no difference to find, so only the depth limit can make
        // this false.
        EXPECT_FALSE(chart_spec::same(*d, *d));
    }
}

// A chart can be drawn from its spec or from its written part, and both ways have to give equal
// items; otherwise a chart would change its look once it is saved and opened again.
TEST(ChartSpecXml, SpecIsDrawnAsItsPartIs) {
    // The entries from index 4 on are all different, so a series that takes another theme colour
    // on one of the two ways shows up as a difference.
    const std::vector<doc::props::Rgb> theme{{0, 0, 0},    {250, 240, 230}, {0, 0, 0}, {0, 0, 0}, {10, 20, 30},
                                             {40, 50, 60}, {70, 80, 90},    {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    for (const auto& [what, raw] : round_trips()) {
        if (raw.categories.size() > 100) continue;
        const ChartSpec s = ChartSpec(raw).sanitized();
        auto drawn = chart_spec::chart_items(s, theme, 300, 200);
        EXPECT_EQ(drawn, chart::chart_items(part_of(s), theme, 300, 200)) << what;
        // Two empty drawings would also be equal, so charts whose first series has points must
        // draw something. Pie and doughnut charts are left out of this check.
        if (!s.series.empty() && s.series[0].values.size() > 0 && s.type != ChartType::pie &&
            s.type != ChartType::doughnut) {
            EXPECT_FALSE(drawn.empty()) << what;
        }
    }
    // With no width there is nothing to draw, and the empty theme must not matter.
    EXPECT_TRUE(chart_spec::chart_items(ChartSpec::sample(ChartType::pie), {}, 0, 200).empty());
}

}  // namespace
}  // namespace quirewell::charts::testing
