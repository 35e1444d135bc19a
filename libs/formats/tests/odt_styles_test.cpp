// The OpenDocument reader's styles: what one style element sets, how parent chains combine and
// where they stop, list levels, automatic styles and the cap on the number of styles; and the
// body builder's joining of a list item's paragraphs.
#include <gtest/gtest.h>

#include <string>

#include "formats/hub/model.hpp"
#include "formats/odt/common.hpp"
#include "zip/package.hpp"

namespace quirewell::formats::odt {
namespace {

// The head of a styles part, with office:styles left open for the body that follows and for kClose
// to end. It declares the office, style, text and fo prefixes once, so the snippets in the tests
// can use them. Each piece ends in a space inside its literal, because the pieces are joined as
// they stand and the attributes must stay apart.
constexpr std::string_view kOpen =
    R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"><office:styles>)";
constexpr std::string_view kClose = "</office:styles></office:document-styles>";

// The body lands inside office:styles, so what it holds are common styles; a test that needs an
// automatic-styles section writes out its own document.
std::string part(std::string_view body) { return std::string(kOpen) + std::string(body) + std::string(kClose); }

// Name, attributes and children go in verbatim, without escaping, so they must already be
// well-formed XML. An empty extra merely leaves a space before the closing bracket.
std::string style(std::string_view name, std::string_view extra, std::string_view children) {
    return "<style:style style:name=\"" + std::string(name) + "\" " + std::string(extra) + ">" + std::string(children) +
           "</style:style>";
}

std::string text_props(std::string_view attrs) { return "<style:text-properties " + std::string(attrs) + "/>"; }

// One text-properties element over a parent that is bold, italic, superscript and 10 points,
// so that a value the child sets to false is seen to switch the parent's off.
TEST(OdtStyles, TextPropertiesOverAParent) {
    // The attributes go on the child style; the other fields are the expected outcome after the
    // parent has been combined with it. A true can thus come from the parent, while a false where
    // the parent sets the value shows that the child switched it off.
    struct Case {
        std::string attrs;
        bool bold, italic, superscript, subscript, code;
        std::optional<std::string> font;
        std::optional<float> size;
    };
    // The rows go in pairs around a limit or a rule. Weight 600 is bold and 599 is not; a raised
    // or lowered position replaces the parent's, and a zero one clears both flags. A monospaced
    // family or a fixed pitch sets code and gives no font name, and fo:font-family wins over
    // style:font-name. Sizes of 0.5pt, 2000pt and 120% are not taken, so the parent's 10 stays,
    // while 1in becomes 72 points.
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
        // Parent and child are read from one part and linked by name alone. The parent is the same
        // for each row, so a difference between rows comes from the child's attributes.
        s.read(part(style("A", "",
                          text_props(R"(fo:font-weight="bold" fo:font-style="italic" )"
                                     R"(style:text-position="super" fo:font-size="10pt")")) +
                    style("B", R"(style:parent-style-name="A")", text_props(c.attrs))),
               false);
        // The lookup starts from a default format, so what is set in the result comes from the two
        // styles and not from the base.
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

// Three outcomes are told apart for a property: set to a value, switched off, and not mentioned at
// all. The last must keep what the base format holds.
TEST(OdtStyles, ColoursUnderlineAndStrike) {
    Styles s;
    s.read(part(style("C", "",
                      text_props(R"(fo:color="#FF8000" fo:background-color="transparent" )"
                                 R"(style:text-underline-style="solid" style:text-line-through-style="none")")) +
                style("D", "", text_props(R"(fo:background-color="#00000a" style:text-underline-style="none")"))),
           false);
    // The base carries a background and strike-through so that leaving a value alone can be told
    // from clearing it. With an empty base, both would look the same.
    model::Fmt base;
    base.background = model::Rgb{1, 2, 3};
    base.strike = true;
    const model::Fmt c = s.text_fmt("C", base);
    // Each pair of hexadecimal digits is one channel: FF, 80 and 00 give 255, 128 and 0.
    EXPECT_EQ(c.color, (model::Rgb{255, 128, 0}));
    EXPECT_EQ(c.background, (model::Rgb{1, 2, 3})) << "a transparent background leaves the one beneath";
    EXPECT_TRUE(c.underline);
    // Here the base's strike-through is switched off by an explicit none, in contrast to the
    // second style, which does not mention it.
    EXPECT_FALSE(c.strike);
    const model::Fmt d = s.text_fmt("D", base);
    EXPECT_EQ(d.background, (model::Rgb{0, 0, 10}));
    EXPECT_FALSE(d.underline);
    EXPECT_TRUE(d.strike) << "a style that says nothing of strike-through leaves it";
}

TEST(OdtStyles, ChainsNearerStylesWinAndTheChainStops) {
    // One body holds independent fixtures: an ordinary parent and child, two styles that name each
    // other, one whose parent does not exist, one without a name, and a chain longer than the
    // reader follows. Their names do not overlap, so one read serves them all.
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
    // Both styles of the chain give a size, 12 and 14 points; the child's wins, while the parent's
    // bold still comes through because the child sets no weight.
    EXPECT_EQ(b.size, 14.0f);
    EXPECT_EQ(s.chain("X").size(), 2u) << "a parent cycle ends";
    // A missing parent ends the chain without an entry of its own, so only the style asked for is
    // in it. Asking for an unknown name directly gives an empty chain, not an error.
    EXPECT_EQ(s.chain("Orphan").size(), 1u);
    EXPECT_TRUE(s.chain("Nowhere").empty());
    // Sixteen is the cap on a chain, the style asked for included. From S1 it covers S1 to S16 and
    // misses the bold of S17; from S2 it covers S2 to S17 and just reaches it. Changing the cap
    // means moving the style that sets bold as well.
    EXPECT_EQ(s.chain("S1").size(), 16u);
    EXPECT_FALSE(s.text_fmt("S1", model::Fmt{}).bold) << "the 17th style of a chain is not reached";
    EXPECT_TRUE(s.text_fmt("S2", model::Fmt{}).bold);
    // The count is A, B, X, Y and Orphan plus the twenty numbered styles.
    EXPECT_EQ(s.infos.size(), 25u) << "a style without a name is not kept";
}

TEST(OdtStyles, ParagraphTableAndCellProperties) {
    using A = doc::props::Align;
    Styles s;
    // The second style has the first as parent and gives the same properties with values that
    // cancel, defer or fall out of range. The table style and the two cell styles show that other
    // kinds of property element are read as well.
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
    // An entry of infos holds what that one style says, before its parents are combined with it.
    // That is why Q can lack an alignment here although its parent P has one.
    const StyleInfo& p = s.infos.at("P");
    EXPECT_EQ(p.align, A::right);
    EXPECT_TRUE(p.break_before);
    // The outer optional tells whether a page number was given at all, the inner one whether it is
    // a number. The 40000 of the input is lowered to 32767.
    EXPECT_EQ(p.page_number, std::optional<std::optional<std::uint32_t>>(32767u));
    EXPECT_TRUE(p.bottom_border);
    // A leading plus sign is accepted, so +3 is level 3. The 256 of the other style gives no level
    // at all; forced into the eight-bit type it would have turned into 0.
    EXPECT_EQ(p.outline_level, std::optional<std::uint8_t>(3));
    EXPECT_EQ(p.master_page, "Left");
    const StyleInfo& q = s.infos.at("Q");
    EXPECT_FALSE(q.align) << "inherit leaves the parent's alignment in force";
    EXPECT_FALSE(q.break_before);
    EXPECT_EQ(q.page_number, std::optional<std::optional<std::uint32_t>>(std::in_place)) << "present without a number";
    EXPECT_FALSE(q.bottom_border);
    EXPECT_FALSE(q.outline_level);
    // The spaces around the 7 are ignored, and a page number from table properties ends up in the
    // same field as one from paragraph properties.
    EXPECT_EQ(s.infos.at("T").page_number, std::optional<std::optional<std::uint32_t>>(7u));
    // The inner style's transparent background counts as none, so the search goes on to its parent
    // and finds that colour.
    EXPECT_EQ(s.cell_background("Inner"), (model::Rgb{0x10, 0x20, 0x30}));
    EXPECT_FALSE(s.cell_background("P"));
}

TEST(OdtStyles, ListLevelsTellNumbersFromBullets) {
    // A single list style mixes bullets, numbers and levels outside 1 to 10, to show which slot
    // each lands in.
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
    // The second list style has no name and is dropped, so only L remains.
    ASSERT_EQ(s.list_levels.size(), 1u);
    // Slot i stands for level i + 1, and true means numbered. The first slot is true although
    // level 1 was read as a bullet, because the number given for level 0 comes later and lands in
    // the same slot. Level 15 lands in the last.
    const std::array<bool, 10> want{true, true, false, false, false, false, false, false, false, true};
    EXPECT_EQ(s.list_levels.at("L"), want) << "level 0 counts as 1, level 15 as 10";
}

TEST(OdtStyles, ContentStylesReplaceAndOnlyTheyAreAutomatic) {
    // Built by hand instead of with part, since office:styles has to be closed before the
    // automatic-styles section can begin.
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
    // The order matters: styles.xml is read first so that the content's definition of S arrives
    // second and replaces it. The flag, not the enclosing element, decides what counts as
    // automatic: Auto sits in an automatic-styles section and is still not marked.
    s.read(styles_xml, false);
    s.read(content_xml, true);
    EXPECT_FALSE(s.infos.at("Auto").automatic) << "an automatic style of styles.xml";
    EXPECT_TRUE(s.infos.at("S").automatic);
    // The replacement is of the whole style, not property by property: the content's S says
    // nothing of weight, yet the earlier bold is gone.
    const model::Fmt f = s.text_fmt("S", model::Fmt{});
    EXPECT_FALSE(f.bold) << "the content's style replaces the one of styles.xml";
    EXPECT_TRUE(f.italic);
}

TEST(OdtStyles, AtMostOneHundredThousandStyles) {
    std::string body;
    // Room is set aside up front to spare repeated regrowth; one of the short elements takes at
    // most 35 characters, so 40 each is enough.
    body.reserve(100'002 * 40);
    // The names s0 to s99999 fill the cap exactly, and s100000 is the first one too many. The bold
    // s0 added afterwards tests a name that is already known.
    for (int i = 0; i < 100'001; ++i) body += "<style:style style:name=\"s" + std::to_string(i) + "\"/>";
    body += style("s0", "", text_props(R"(fo:font-weight="bold")"));
    Styles s;
    s.read(part(body), false);
    EXPECT_EQ(s.infos.size(), 100'000u);
    EXPECT_FALSE(s.infos.contains("s100000"));
    EXPECT_FALSE(s.text_fmt("s0", model::Fmt{}).bold) << "a redefinition past the cap is ignored too";
}

// The page-layout pass: each master page's setup from its layout's size, orientation, margins and
// columns, within the limits of a page; master pages naming no layout that exists, and second
// definitions of a name, give nothing of their own.
std::string styles_part(std::string_view layouts, std::string_view masters) {
    // The layouts come before the master pages that refer to them by name.
    return R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
           R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"><office:automatic-styles>)" +
           std::string(layouts) + "</office:automatic-styles><office:master-styles>" + std::string(masters) +
           "</office:master-styles></office:document-styles>";
}

// The children go inside the properties element, which is where the tests put the columns.
std::string layout(std::string_view name, std::string_view props, std::string_view children = {}) {
    return "<style:page-layout style:name=\"" + std::string(name) + "\"><style:page-layout-properties " +
           std::string(props) + ">" + std::string(children) + "</style:page-layout-properties></style:page-layout>";
}

std::string master(std::string_view name, std::string_view layout_name) {
    return "<style:master-page style:name=\"" + std::string(name) + "\" style:page-layout-name=\"" +
           std::string(layout_name) + "\"/>";
}

TEST(OdtPages, SizeOrientationMarginsAndColumns) {
    // Sizes and margins are expected in points, whatever unit the attributes use.
    struct Case {
        std::string props, children;
        float w, h;
        bool landscape;
        float top, left;
        std::uint32_t columns;
        bool separator;
    };
    // The defaults are 612 by 792 points, margins of 72 and one column. 21cm is 21 / 2.54 * 72 =
    // 595.28. A lone width or one of 20pt drops the whole size, whereas 2000pt is lowered to 1584.
    // Without an orientation, a page wider than high is landscape; a given one wins even against
    // the size. A margin of 5000pt becomes 792 and a negative one the default; 100 columns become
    // 45, and -2 or abc one.
    const Case cases[] = {
        {R"(fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-left="2cm")", "", 595.28f,
         841.89f, false, 56.69f, 56.69f, 1, false},
        {R"(fo:page-width="29.7cm" fo:page-height="21cm")", "", 841.89f, 595.28f, true, 72, 72, 1, false},
        {R"(fo:page-width="29.7cm" fo:page-height="21cm" style:print-orientation="portrait")", "", 841.89f, 595.28f,
         false, 72, 72, 1, false},
        {R"(fo:page-width="8.5in" fo:page-height="11in" style:print-orientation="landscape")", "", 612, 792, true, 72,
         72, 1, false},
        {R"(fo:page-width="20cm" fo:margin-top="1in")", "", 612, 792, false, 72, 72, 1, false},
        {R"(fo:page-width="20pt" fo:page-height="500pt" fo:margin-left="10pt")", "", 612, 792, false, 72, 10, 1, false},
        {R"(fo:page-width="2000pt" fo:page-height="700pt")", "", 1584, 700, true, 72, 72, 1, false},
        {R"(fo:margin-top="5000pt" fo:margin-left="-1cm")", "", 612, 792, false, 792, 72, 1, false},
        {"", R"(<style:columns fo:column-count="3"><style:column-sep style:style="solid"/></style:columns>)", 612, 792,
         false, 72, 72, 3, true},
        {"", R"(<style:columns fo:column-count="3"><style:column-sep style:style="none"/></style:columns>)", 612, 792,
         false, 72, 72, 3, false},
        {"", R"(<style:columns fo:column-count="1"/>)", 612, 792, false, 72, 72, 1, false},
        {"", R"(<style:columns fo:column-count="100"/>)", 612, 792, false, 72, 72, 45, false},
        {"", R"(<style:columns fo:column-count="-2"/>)", 612, 792, false, 72, 72, 1, false},
        {"", R"(<style:columns fo:column-count="abc"/>)", 612, 792, false, 72, 72, 1, false},
        // The form of the page numbers is not the layout's: the pages keep numbers 1, 2, 3.
        {R"(fo:page-width="8.5in" fo:page-height="11in" style:num-format="i")", "", 612, 792, false, 72, 72, 1, false},
    };
    for (const Case& c : cases) {
        const Pages p = read_pages(styles_part(layout("pm1", c.props, c.children), master("Standard", "pm1")));
        // An assertion that stops the test, because the setup is dereferenced on the next line.
        ASSERT_TRUE(p.first) << c.props << c.children;
        const auto& s = *p.first;
        // Lengths in centimetres do not convert to exact floats, hence the tolerance.
        EXPECT_NEAR(s.pageW, c.w, 0.01f) << c.props;
        EXPECT_NEAR(s.pageH, c.h, 0.01f) << c.props;
        EXPECT_EQ(s.landscape, c.landscape) << c.props;
        EXPECT_NEAR(s.marginTop, c.top, 0.01f) << c.props;
        EXPECT_NEAR(s.marginLeft, c.left, 0.01f) << c.props;
        // No row sets the bottom margin, so it must stay exactly at the default whatever happens
        // to the top and left ones.
        EXPECT_EQ(s.marginBottom, 72.0f) << c.props;
        EXPECT_EQ(s.columns.count, c.columns) << c.children;
        EXPECT_EQ(s.columns.separator, c.separator) << c.children;
        EXPECT_EQ(s.pageNumFormat.value, doc::NumFormat::decimal) << c.props;
        EXPECT_TRUE(p.masters.contains("Standard"));
    }
}

TEST(OdtPages, WhichMasterPagesCount) {
    // The two layouts differ in width, so the page width alone tells which of them was used.
    const std::string a = layout("A", R"(fo:page-width="400pt" fo:page-height="600pt")");
    const std::string b = layout("B", R"(fo:page-width="500pt" fo:page-height="700pt")");
    // Of two master pages of one name the first counts.
    Pages p = read_pages(styles_part(a + b, master("Standard", "A") + master("Standard", "B")));
    ASSERT_EQ(p.masters.count("Standard"), 1u);
    EXPECT_EQ(p.masters.at("Standard").pageW, 400.0f);
    // A master page naming a layout the file lacks, or none, is skipped: the first setup is the
    // first master page whose layout is there.
    p = read_pages(styles_part(
        a + b,
        master("Lost", "C") +
            R"(<style:master-page style:name="Bare"><style:header><text:p>h</text:p></style:header></style:master-page>)" +
            master("Standard", "B")));
    ASSERT_TRUE(p.first);
    // The width is that of layout B, which only Standard names; the two master pages before it
    // were passed over.
    EXPECT_EQ(p.first->pageW, 500.0f);
    // The header of the skipped page goes with it: it neither reaches the setup of the next master
    // page nor leaves a part behind.
    EXPECT_FALSE(p.first->headers.default_);
    EXPECT_EQ(p.masters.size(), 1u);
    EXPECT_TRUE(p.parts.empty());
    // No master pages: no setup, the document keeps the new-document page.
    p = read_pages(styles_part(a, ""));
    EXPECT_FALSE(p.first);
    EXPECT_TRUE(p.masters.empty());
    // A second properties element of a layout replaces the first, the columns read before it
    // with it.
    p = read_pages(styles_part(
        R"(<style:page-layout style:name="A"><style:page-layout-properties fo:page-width="400pt" )"
        R"(fo:page-height="600pt"><style:columns fo:column-count="2"/></style:page-layout-properties>)"
        R"(<style:page-layout-properties fo:page-width="300pt" fo:page-height="600pt"/></style:page-layout>)",
        master("Standard", "A")));
    ASSERT_TRUE(p.first);
    EXPECT_EQ(p.first->pageW, 300.0f);
    // Had the two properties elements been merged, the 2 columns of the first would still be here.
    EXPECT_EQ(p.first->columns.count, 1u);
    // After 10,000 master pages further ones are ignored.
    std::string many;
    // The last name, M10000, is one past the cap; all of them name a layout that exists, so the
    // count is the sole reason for dropping it.
    for (int i = 0; i < 10'001; ++i) many += master("M" + std::to_string(i), "A");
    p = read_pages(styles_part(a, many));
    EXPECT_EQ(p.masters.size(), 10'000u);
    EXPECT_FALSE(p.masters.contains("M10000"));
}

// The metadata pass: the texts of the six elements, references resolved in them, the author
// from the initial creator before any creator, keywords joined, the creation date in UTC.
TEST(OdtMeta, TheSixTexts) {
    // Wraps the elements under test in a metadata document with the prefixes they need, so each
    // check shows just its own input.
    auto meta = [](std::string_view body) {
        return read_meta(R"(<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                         R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" )"
                         R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta>)" +
                         std::string(body) + "</office:meta></office:document-meta>");
    };
    model::Meta m = meta(
        "<dc:title>&lt;a b&gt;</dc:title><dc:subject>S</dc:subject><dc:description>D</dc:description>"
        "<dc:creator>Ann &amp; Bo</dc:creator><dc:creator>Cy</dc:creator>"
        "<meta:keyword>x &amp; y</meta:keyword><meta:keyword></meta:keyword><meta:keyword>z</meta:keyword>"
        "<meta:generator>G</meta:generator>");
    EXPECT_EQ(m.title, "<a b>");
    EXPECT_EQ(m.subject, "S");
    EXPECT_EQ(m.description, "D");
    EXPECT_EQ(m.author, "Ann & Bo") << "the first creator that says a name";
    // The empty keyword between the two others adds nothing, not even a second separator.
    EXPECT_EQ(m.keywords, "x & y, z");
    // Both orders are tried, since the initial creator must win whether it is read before or after
    // the other one.
    for (std::string_view order : {"<meta:initial-creator>First</meta:initial-creator><dc:creator>Last</dc:creator>",
                                   "<dc:creator>Last</dc:creator><meta:initial-creator>First</meta:initial-creator>"})
        EXPECT_EQ(meta(order).author, "First") << order;
    // A fraction of a second is cut off, and a time without a zone gets a Z. A time with an offset
    // is kept as written, not converted: +02:00 stays in the text.
    struct Date {
        std::string_view in, out;
    } dates[] = {{"2024-05-01T10:20:30.5", "2024-05-01T10:20:30Z"},
                 {"2024-05-01T10:20:30", "2024-05-01T10:20:30Z"},
                 {"2024-05-01T10:20:30Z", "2024-05-01T10:20:30Z"},
                 {"2024-05-01T10:20:30+02:00", "2024-05-01T10:20:30+02:00"},
                 {"", ""}};
    for (const Date& d : dates)
        EXPECT_EQ(meta("<meta:creation-date>" + std::string(d.in) + "</meta:creation-date>").date, d.out) << d.in;
    // An XML error half-way keeps what was read before it.
    m = read_meta(R"(<office:document-meta><office:meta><dc:title>Kept</dc:title><dc:subject>S</dc:subj></x>)");
    // The end tag of the subject does not match, so parsing fails after the title is complete.
    // Only the title is checked; what becomes of the element being read at that point is left
    // open.
    EXPECT_EQ(m.title, "Kept");
}

// The further paragraphs of a list item join its first after a line break, their inlines moved in
// as they are: equal formats are not merged into one text.
TEST(OdtBody, FurtherParagraphsOfAnItemKeepTheirInlines) {
    const std::string content =
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>)"
        "<text:list><text:list-item><text:p>a</text:p><text:p>b</text:p><text:p>c</text:p></text:list-item>"
        "<text:list-item><text:p>d</text:p></text:list-item></text:list></office:text></office:body>"
        "</office:document-content>";
    // The body is handed over as a string and not taken from the archive, so a mimetype entry is
    // all the package needs to open here.
    const std::string bytes = *zip::zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"}});
    std::string why;
    const auto package = Package::open(bytes, why);
    ASSERT_TRUE(package) << why;
    const Styles styles;
    const Pages pages = read_pages("");
    const auto read = read_body(content, styles, pages, new_page(), *package);
    // One block for each list item, not one for each of the four paragraphs.
    ASSERT_EQ(read.flow.blocks.size(), 2u);
    std::vector<std::string> texts;
    // Gathers the text inlines one by one instead of asking for the joined text, which would hide
    // whether they had been merged.
    for (const auto& in : read.flow.blocks[0].para()->inlines)
        if (const auto* t = std::get_if<model::Text>(&in)) texts.push_back(t->text);
    // The line break is put at the end of the text before it. Merged formats would give a single
    // text holding all three letters.
    EXPECT_EQ(texts, (std::vector<std::string>{"a\n", "b\n", "c"}));
    EXPECT_EQ(read.flow.blocks[1].para()->text(), "d");
}

}  // namespace
}  // namespace quirewell::formats::odt
