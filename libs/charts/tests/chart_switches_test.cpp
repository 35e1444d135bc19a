// Chart parts of a producer that left switches out to mean off, spelled out so that any reader
// sees the same chart.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <utility>

#include "charts/chart/chart.hpp"
#include "charts/chart/switches.hpp"

namespace quirewell::charts::testing {
namespace {

// Stands in front of the input and of the expected result in the first test's table, so that the
// chart space already has its own switch. A chart space without it gets one added, which would
// make the rows meant to stay unchanged report a change. The last check of that test leaves it out
// to see it added.
constexpr std::string_view kRounded = R"(<c:roundedCorners val="0"/>)";

// Wraps the given children in a chart space that declares the c and a prefixes, so the tables can
// hold bare fragments. A fragment that does not parse is reported with its text, and an element
// named "none" is returned in its place. The test then goes on and fails on its comparisons
// instead of dereferencing an empty result.
El chart_space(const std::string& inner) {
    auto root = parse_ns(R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")"
                         R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)" +
                         inner + "</c:chartSpace>");
    EXPECT_TRUE(root) << inner;
    return root ? *root : El("none");
}

// Each row is parsed, changed in place and compared as serialized text, so the position of an
// added switch counts as much as its value. The line chart row shows this: the smooth switch has
// to land after the series' values but before its extension list.
TEST(ChartSwitches, SpelledOutInTheirPlaces) {
    struct Case {
        const char* what;
        // An empty want also sets the expected return value to false. A row that should stay as it
        // is must therefore leave it empty and not repeat its input, since a filled one expects a
        // reported change.
        std::string in, want;  // children of the chart space after its rounded-corners switch; no want: unchanged
    };
    // A string copy, because a string_view cannot be joined to a std::string with the plus
    // operator in the lines below.
    const std::string r(kRounded);
    // What is added depends on the parent. Only the bar chart's series gains the switch for
    // inverting negative values, and only the line chart's series the one for smooth lines. Labels
    // with a deletion switch that is on gain no show switches. An axis gains tick marks even when
    // it is deleted, and a single missing one is put beside the one that is there: in the series
    // axis the major mark goes before the minor mark "in".
    const Case cases[] = {
        {"a switch without a value is off", "<c:date1904/>", "<c:date1904 val=\"0\"/>"},
        {"valueless switches of labels and axes",
         "<c:chart><c:autoTitleDeleted/><c:plotArea><c:valAx><c:axId val=\"2\"/><c:scaling/><c:delete/></c:valAx>"
         "</c:plotArea></c:chart>",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:valAx><c:axId val=\"2\"/><c:scaling/>"
         "<c:delete val=\"0\"/><c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/></c:valAx>"
         "</c:plotArea></c:chart>"},
        {"labels that say only what they show",
         "<c:chart><c:autoTitleDeleted val=\"1\"/><c:plotArea><c:pieChart><c:varyColors val=\"1\"/><c:ser>"
         "<c:dLbls><c:numFmt formatCode=\"0\" sourceLinked=\"0\"/><c:showPercent val=\"1\"/>"
         "<c:showLeaderLines val=\"1\"/></c:dLbls></c:ser></c:pieChart></c:plotArea></c:chart>",
         "<c:chart><c:autoTitleDeleted val=\"1\"/><c:plotArea><c:pieChart><c:varyColors val=\"1\"/><c:ser>"
         "<c:dLbls><c:numFmt formatCode=\"0\" sourceLinked=\"0\"/><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/>"
         "<c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent val=\"1\"/>"
         "<c:showBubbleSize val=\"0\"/><c:showLeaderLines val=\"1\"/></c:dLbls></c:ser></c:pieChart></c:plotArea>"
         "</c:chart>"},
        {"deleted labels stay as they are",
         "<c:chart><c:autoTitleDeleted val=\"1\"/><c:plotArea><c:pieChart><c:varyColors val=\"1\"/>"
         "<c:dLbls><c:delete val=\"1\"/></c:dLbls></c:pieChart></c:plotArea></c:chart>",
         ""},
        {"a chart kind without its colour switch, after the settings before it",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:barChart><c:barDir val=\"col\"/>"
         "<c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:val/></c:ser>"
         "<c:axId val=\"1\"/></c:barChart></c:plotArea></c:chart>",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:barChart><c:barDir val=\"col\"/>"
         "<c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
         "<c:invertIfNegative val=\"0\"/><c:val/></c:ser><c:axId val=\"1\"/></c:barChart></c:plotArea></c:chart>"},
        {"an axis without its deletion switch, a 3-D view without right-angle axes",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:view3D><c:rotX val=\"15\"/><c:rotY val=\"20\"/>"
         "<c:perspective val=\"30\"/></c:view3D><c:plotArea><c:catAx><c:axId val=\"1\"/><c:scaling/>"
         "<c:axPos val=\"b\"/></c:catAx></c:plotArea></c:chart>",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:view3D><c:rotX val=\"15\"/><c:rotY val=\"20\"/>"
         "<c:rAngAx val=\"0\"/><c:perspective val=\"30\"/></c:view3D><c:plotArea><c:catAx><c:axId val=\"1\"/>"
         "<c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:majorTickMark val=\"out\"/>"
         "<c:minorTickMark val=\"none\"/></c:catAx></c:plotArea></c:chart>"},
        {"tick marks left out: major ones outside, minor ones none, each in its place; said ones kept",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:valAx><c:axId val=\"2\"/><c:scaling/>"
         "<c:delete val=\"1\"/><c:axPos val=\"l\"/><c:majorGridlines/><c:title/><c:numFmt formatCode=\"0\"/>"
         "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"1\"/></c:valAx><c:dateAx><c:axId val=\"1\"/>"
         "<c:delete val=\"0\"/><c:axPos val=\"b\"/><c:majorTickMark val=\"cross\"/><c:tickLblPos val=\"low\"/>"
         "</c:dateAx><c:serAx><c:axId val=\"3\"/><c:delete val=\"0\"/><c:minorTickMark val=\"in\"/></c:serAx>"
         "</c:plotArea></c:chart>",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:valAx><c:axId val=\"2\"/><c:scaling/>"
         "<c:delete val=\"1\"/><c:axPos val=\"l\"/><c:majorGridlines/><c:title><c:overlay val=\"0\"/></c:title>"
         "<c:numFmt formatCode=\"0\"/><c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/>"
         "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"1\"/></c:valAx><c:dateAx><c:axId val=\"1\"/>"
         "<c:delete val=\"0\"/><c:axPos val=\"b\"/><c:majorTickMark val=\"cross\"/>"
         "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"low\"/></c:dateAx><c:serAx><c:axId val=\"3\"/>"
         "<c:delete val=\"0\"/><c:majorTickMark val=\"out\"/><c:minorTickMark val=\"in\"/></c:serAx>"
         "</c:plotArea></c:chart>"},
        {"an axis that says everything stays as it is",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:catAx><c:axId val=\"1\"/><c:delete val=\"0\"/>"
         "<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"cross\"/></c:catAx></c:plotArea></c:chart>",
         ""},
        {"titles and legends that do not say they overlay the plot",
         "<c:chart><c:title><c:tx/><c:layout/><c:spPr/></c:title><c:plotArea/><c:legend><c:legendPos val=\"r\"/>"
         "<c:txPr/></c:legend></c:chart>",
         "<c:chart><c:title><c:tx/><c:layout/><c:overlay val=\"0\"/><c:spPr/></c:title>"
         "<c:autoTitleDeleted val=\"0\"/><c:plotArea/><c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/>"
         "<c:txPr/></c:legend></c:chart>"},
        {"a line chart's marker switch, but not a series' marker; smooth lines said",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:lineChart><c:grouping val=\"standard\"/>"
         "<c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:marker><c:symbol val=\"none\"/></c:marker>"
         "<c:val/><c:extLst/></c:ser><c:marker/></c:lineChart></c:plotArea></c:chart>",
         "<c:chart><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:lineChart><c:grouping val=\"standard\"/>"
         "<c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:marker><c:symbol val=\"none\"/></c:marker>"
         "<c:val/><c:smooth val=\"0\"/><c:extLst/></c:ser><c:marker val=\"0\"/></c:lineChart></c:plotArea>"
         "</c:chart>"},
        {"switches that say on stay on", "<c:date1904 val=\"1\"/>", ""},
    };
    for (const Case& c : cases) {
        El root = chart_space(r + c.in);
        // Alters the tree it is given and returns whether it did, so the result is kept here and
        // the text is compared after the call.
        const bool changed = chart::spell_out_switches(root);
        // The expected root tag carries no namespace declarations, as the serialized element does
        // not repeat those that the helper declared.
        EXPECT_EQ(root.to_xml(), "<c:chartSpace>" + r + (c.want.empty() ? c.in : c.want) + "</c:chartSpace>") << c.what;
        EXPECT_EQ(changed, !c.want.empty()) << c.what;
    }
    // The chart space's own switch goes after the settings the schema puts first.
    El root = chart_space(R"(<c:date1904 val="0"/><c:lang val="en-US"/><c:chart/>)");
    // The root here has no corner switch, and its chart is empty. Both gaps are filled in one
    // call: the corner switch goes between the language and the chart, and the empty chart gains
    // its title switch.
    EXPECT_TRUE(chart::spell_out_switches(root));
    EXPECT_EQ(root.to_xml(), R"(<c:chartSpace><c:date1904 val="0"/><c:lang val="en-US"/><c:roundedCorners val="0"/>)"
                             R"(<c:chart><c:autoTitleDeleted val="0"/></c:chart></c:chartSpace>)");
    // Anything else is left alone.
    El other("c:userShapes");
    // The root's name decides: an element that is not a chart space gives false.
    EXPECT_FALSE(chart::spell_out_switches(other));
}

// Once spelled out, a pie that its producer drew in one colour without labels is drawn so.
TEST(ChartSwitches, SpelledOutPieDrawsAsItsProducerMeant) {
    // Two things are left open: the pie has no colour switch at all, and its label switch has no
    // value. Its three points, 1, 2 and 3, give three slices to count, and with no title or legend
    // in the chart, the labels are the text to be counted.
    const std::string pie = R"(<c:chart><c:plotArea><c:pieChart><c:ser><c:idx val="0"/><c:order val="0"/>)"
                            R"(<c:dLbls><c:showVal/></c:dLbls><c:val><c:numLit><c:ptCount val="3"/>)"
                            R"(<c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="1"><c:v>2</c:v></c:pt>)"
                            R"(<c:pt idx="2"><c:v>3</c:v></c:pt></c:numLit></c:val></c:ser></c:pieChart>)"
                            R"(</c:plotArea></c:chart>)";
    // Draws the chart in a 200 by 200 box and reduces it to two numbers: how many different fill
    // colours occur and how many text items there are. The set merges equal colours, so three
    // slices of one colour count as one.
    auto drawn = [](const El& root) {
        std::set<std::tuple<int, int, int>> fills;
        std::size_t texts = 0;
        for (const auto& item : chart::chart_items(root, {}, 200, 200)) {
            // Paths without a fill, such as mere outlines, do not count. A filled background would
            // add a colour, so the expected numbers rely on the slices being the only filled
            // paths.
            if (const auto* p = std::get_if<doc::graphic::PathItem>(&item); p && p->fill)
                fills.insert({p->fill->r, p->fill->g, p->fill->b});
            if (std::holds_alternative<doc::graphic::TextItem>(item)) ++texts;
        }
        return std::make_pair(fills.size(), texts);
    };
    El root = chart_space(pie);
    // This has to come before the switches are spelled out, because that changes the same tree. A
    // missing colour switch and a valueless label switch both read as on here: three colours and
    // three labels.
    EXPECT_EQ(drawn(root), std::make_pair(std::size_t{3}, std::size_t{3}));  // read by the schema's rule
    // Stops the test when nothing was changed, since the second drawing would then only repeat the
    // first.
    ASSERT_TRUE(chart::spell_out_switches(root));
    // Now the colour switch is there with 0 and the label switch says 0, so the slices share one
    // colour and no text is left.
    EXPECT_EQ(drawn(root), std::make_pair(std::size_t{1}, std::size_t{0}));
}

// The answer depends on the application's name and version together. Names match regardless of
// case and of surrounding spaces, and the version is read as a number, so "12" and "12.0000" count
// alike. An empty or unreadable version gives false, as does a name that is not known, even with
// version 12.
TEST(ChartSwitches, ProducersThatLeftThemOff) {
    struct Case {
        const char* application;
        const char* version;
        // True when a switch that this producer left out is to be taken as off.
        bool off;
    };
    // Version 12 lies inside the accepted range, 0.5 below it and 14 above it. The rows do not pin
    // down the exact limits in between.
    const Case cases[] = {
        {"Microsoft Office Word", "12.0000", true}, {" Microsoft Office Word ", " 12.0000 ", true},
        {"microsoft office word", "12.0000", true}, {"Microsoft Office Word", "14.0000", false},
        {"Microsoft Office Word", "", false},       {"Microsoft Office Word", "x", false},
        {"Velmarrow Dore", "12.0000", false},       {"", "12.0000", false},
        {"Microsoft Office Word", "0.5", false},    {"Microsoft Macintosh Word", "12", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chart::switches_off_when_left_out(c.application, c.version), c.off)
            << c.application << " " << c.version;
}

}  // namespace
}  // namespace quirewell::charts::testing
