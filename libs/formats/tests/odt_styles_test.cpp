// The OpenDocument reader's styles: what one style element sets, how parent chains combine and
// where they stop, list levels, automatic styles and the cap on the number of styles.
#include <gtest/gtest.h>

#include <string>

#include "formats/hub/model.hpp"
#include "formats/odt/common.hpp"

namespace quirewell::formats::odt {
namespace {

constexpr std::string_view kOpen =
    R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"><office:styles>)";
constexpr std::string_view kClose = "</office:styles></office:document-styles>";

std::string part(std::string_view body) { return std::string(kOpen) + std::string(body) + std::string(kClose); }

std::string style(std::string_view name, std::string_view extra, std::string_view children) {
    return "<style:style style:name=\"" + std::string(name) + "\" " + std::string(extra) + ">" + std::string(children) +
           "</style:style>";
}

std::string text_props(std::string_view attrs) { return "<style:text-properties " + std::string(attrs) + "/>"; }

// One text-properties element over a parent that is bold, italic, superscript and 10 points,
// so that a value the child sets to false is seen to switch the parent's off.
TEST(OdtStyles, TextPropertiesOverAParent) {
    struct Case {
        std::string attrs;
        bool bold, italic, superscript, subscript, code;
        std::optional<std::string> font;
        std::optional<float> size;
    };
    const Case cases[] = {
        {R"(fo:font-weight="600")", true, true, true, false, false, std::nullopt, 10},
        {R"(fo:font-weight="599")", false, true, true, false, false, std::nullopt, 10},
        {R"(fo:font-weight="normal")", false, true, true, false, false, std::nullopt, 10},
        {R"(fo:font-weight="+700")", true, true, true, false, false, std::nullopt, 10},
        {R"(fo:font-style="oblique")", true, true, true, false, false, std::nullopt, 10},
        {R"(fo:font-style="normal")", true, false, true, false, false, std::nullopt, 10},
        {R"(style:text-position="33% 58%")", true, true, true, false, false, std::nullopt, 10},
        {R"(style:text-position="-33% 58%")", true, true, false, true, false, std::nullopt, 10},
        {R"(style:text-position="super 58%")", true, true, true, false, false, std::nullopt, 10},
        {R"(style:text-position="sub")", true, true, false, true, false, std::nullopt, 10},
        {R"(style:text-position="0% 100%")", true, true, false, false, false, std::nullopt, 10},
        {R"(fo:font-family="'Courier New', monospace")", true, true, true, false, true, std::nullopt, 10},
        {R"(fo:font-family="Liberation Serif")", true, true, true, false, false, "Liberation Serif", 10},
        {R"(fo:font-family="")", true, true, true, false, false, std::nullopt, 10},
        {R"(style:font-name="Odd Face" style:font-pitch="fixed")", true, true, true, false, true, std::nullopt, 10},
        {R"(fo:font-family="Body" style:font-name="Other")", true, true, true, false, false, "Body", 10},
        {R"(fo:font-size="0.5pt")", true, true, true, false, false, std::nullopt, 10},
        {R"(fo:font-size="2000pt")", true, true, true, false, false, std::nullopt, 10},
        {R"(fo:font-size="120%")", true, true, true, false, false, std::nullopt, 10},
        {R"(fo:font-size="1in")", true, true, true, false, false, std::nullopt, 72},
    };
    for (const auto& c : cases) {
        Styles s;
        s.read(part(style("A", "",
                          text_props(R"(fo:font-weight="bold" fo:font-style="italic" )"
                                     R"(style:text-position="super" fo:font-size="10pt")")) +
                    style("B", R"(style:parent-style-name="A")", text_props(c.attrs))),
               false);
        const model::Fmt f = s.text_fmt("B", model::Fmt{});
        EXPECT_EQ(f.bold, c.bold) << c.attrs;
        EXPECT_EQ(f.italic, c.italic) << c.attrs;
        EXPECT_EQ(f.superscript, c.superscript) << c.attrs;
        EXPECT_EQ(f.subscript, c.subscript) << c.attrs;
        EXPECT_EQ(f.code, c.code) << c.attrs;
        EXPECT_EQ(f.font, c.font) << c.attrs;
        EXPECT_EQ(f.size, c.size) << c.attrs;
    }
}

TEST(OdtStyles, ColoursUnderlineAndStrike) {
    Styles s;
    s.read(part(style("C", "",
                      text_props(R"(fo:color="#FF8000" fo:background-color="transparent" )"
                                 R"(style:text-underline-style="solid" style:text-line-through-style="none")")) +
                style("D", "", text_props(R"(fo:background-color="#00000a" style:text-underline-style="none")"))),
           false);
    model::Fmt base;
    base.background = model::Rgb{1, 2, 3};
    base.strike = true;
    const model::Fmt c = s.text_fmt("C", base);
    EXPECT_EQ(c.color, (model::Rgb{255, 128, 0}));
    EXPECT_EQ(c.background, (model::Rgb{1, 2, 3})) << "a transparent background leaves the one beneath";
    EXPECT_TRUE(c.underline);
    EXPECT_FALSE(c.strike);
    const model::Fmt d = s.text_fmt("D", base);
    EXPECT_EQ(d.background, (model::Rgb{0, 0, 10}));
    EXPECT_FALSE(d.underline);
    EXPECT_TRUE(d.strike) << "a style that says nothing of strike-through leaves it";
}

TEST(OdtStyles, ChainsNearerStylesWinAndTheChainStops) {
    std::string body =
        style("A", "", text_props(R"(fo:font-weight="bold" fo:font-size="12pt")")) +
        style("B", R"(style:parent-style-name="A")", text_props(R"(fo:font-style="italic" fo:font-size="14pt")")) +
        style("X", R"(style:parent-style-name="Y")", "") + style("Y", R"(style:parent-style-name="X")", "") +
        style("Orphan", R"(style:parent-style-name="Nowhere")", "") +
        "<style:style><style:text-properties fo:font-weight=\"bold\"/></style:style>";
    // S1 names S2 as parent, and so on to S20; only S17 sets anything.
    for (int i = 1; i <= 20; ++i)
        body += style("S" + std::to_string(i), "style:parent-style-name=\"S" + std::to_string(i + 1) + "\"",
                      i == 17 ? text_props(R"(fo:font-weight="bold")") : "");
    Styles s;
    s.read(part(body), false);
    const model::Fmt b = s.text_fmt("B", model::Fmt{});
    EXPECT_TRUE(b.bold);
    EXPECT_TRUE(b.italic);
    EXPECT_EQ(b.size, 14.0f);
    EXPECT_EQ(s.chain("X").size(), 2u) << "a parent cycle ends";
    EXPECT_EQ(s.chain("Orphan").size(), 1u);
    EXPECT_TRUE(s.chain("Nowhere").empty());
    EXPECT_EQ(s.chain("S1").size(), 16u);
    EXPECT_FALSE(s.text_fmt("S1", model::Fmt{}).bold) << "the 17th style of a chain is not reached";
    EXPECT_TRUE(s.text_fmt("S2", model::Fmt{}).bold);
    EXPECT_EQ(s.infos.size(), 25u) << "a style without a name is not kept";
}

TEST(OdtStyles, ParagraphTableAndCellProperties) {
    using A = doc::props::Align;
    Styles s;
    s.read(part(style("P", R"(style:default-outline-level="+3" style:master-page-name="Left")",
                      R"(<style:paragraph-properties fo:text-align="end" fo:break-before="page" )"
                      R"(style:page-number="40000" fo:border-bottom="0.5pt solid #000000"/>)") +
                style("Q", R"(style:parent-style-name="P" style:default-outline-level="256")",
                      R"(<style:paragraph-properties fo:text-align="inherit" fo:break-before="auto" )"
                      R"(style:page-number="auto" fo:border-bottom="none"/>)") +
                style("T", "", R"(<style:table-properties style:page-number=" 7 "/>)") +
                style("Cell", "", R"(<style:table-cell-properties fo:background-color="#102030"/>)") +
                style("Inner", R"(style:parent-style-name="Cell")",
                      R"(<style:table-cell-properties fo:background-color="transparent"/>)")),
           false);
    const StyleInfo& p = s.infos.at("P");
    EXPECT_EQ(p.align, A::right);
    EXPECT_TRUE(p.break_before);
    EXPECT_EQ(p.page_number, std::optional<std::optional<std::uint32_t>>(32767u));
    EXPECT_TRUE(p.bottom_border);
    EXPECT_EQ(p.outline_level, std::optional<std::uint8_t>(3));
    EXPECT_EQ(p.master_page, "Left");
    const StyleInfo& q = s.infos.at("Q");
    EXPECT_FALSE(q.align) << "inherit leaves the parent's alignment in force";
    EXPECT_FALSE(q.break_before);
    EXPECT_EQ(q.page_number, std::optional<std::optional<std::uint32_t>>(std::in_place)) << "present without a number";
    EXPECT_FALSE(q.bottom_border);
    EXPECT_FALSE(q.outline_level);
    EXPECT_EQ(s.infos.at("T").page_number, std::optional<std::optional<std::uint32_t>>(7u));
    EXPECT_EQ(s.cell_background("Inner"), (model::Rgb{0x10, 0x20, 0x30}));
    EXPECT_FALSE(s.cell_background("P"));
}

TEST(OdtStyles, ListLevelsTellNumbersFromBullets) {
    Styles s;
    s.read(
        part(
            R"(<text:list-style style:name="L"><text:list-level-style-bullet text:level="1"/>)"
            R"(<text:list-level-style-number text:level="2" style:num-format="1"/>)"
            R"(<text:list-level-style-number text:level="3" style:num-format=""/>)"
            R"(<text:list-level-style-number text:level="15" style:num-format="i"/>)"
            R"(<text:list-level-style-number text:level="0" style:num-format="a"/></text:list-style>)"
            R"(<text:list-style><text:list-level-style-number text:level="4" style:num-format="1"/></text:list-style>)"),
        false);
    ASSERT_EQ(s.list_levels.size(), 1u);
    const std::array<bool, 10> want{true, true, false, false, false, false, false, false, false, true};
    EXPECT_EQ(s.list_levels.at("L"), want) << "level 0 counts as 1, level 15 as 10";
}

TEST(OdtStyles, ContentStylesReplaceAndOnlyTheyAreAutomatic) {
    const std::string styles_xml = std::string(kOpen) + style("S", "", text_props(R"(fo:font-weight="bold")")) +
                                   "</office:styles><office:automatic-styles>" + style("Auto", "", "") +
                                   "</office:automatic-styles>" + "</office:document-styles>";
    const std::string content_xml =
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
        R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"><office:automatic-styles>)" +
        style("S", "", text_props(R"(fo:font-style="italic")")) +
        "</office:automatic-styles><office:body/></office:document-content>";
    Styles s;
    s.read(styles_xml, false);
    s.read(content_xml, true);
    EXPECT_FALSE(s.infos.at("Auto").automatic) << "an automatic style of styles.xml";
    EXPECT_TRUE(s.infos.at("S").automatic);
    const model::Fmt f = s.text_fmt("S", model::Fmt{});
    EXPECT_FALSE(f.bold) << "the content's style replaces the one of styles.xml";
    EXPECT_TRUE(f.italic);
}

TEST(OdtStyles, AtMostOneHundredThousandStyles) {
    std::string body;
    body.reserve(100'002 * 40);
    for (int i = 0; i < 100'001; ++i) body += "<style:style style:name=\"s" + std::to_string(i) + "\"/>";
    body += style("s0", "", text_props(R"(fo:font-weight="bold")"));
    Styles s;
    s.read(part(body), false);
    EXPECT_EQ(s.infos.size(), 100'000u);
    EXPECT_FALSE(s.infos.contains("s100000"));
    EXPECT_FALSE(s.text_fmt("s0", model::Fmt{}).bold) << "a redefinition past the cap is ignored too";
}

}  // namespace
}  // namespace quirewell::formats::odt
