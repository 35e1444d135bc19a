// The drawing details read from DrawingML: colours with their modifiers, fills and outlines of
// shapes and their style references, preset and VML shape kinds, custom geometry, and the text
// effects of runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/drawingml/color.hpp"
#include "charts/drawingml/freeform.hpp"
#include "charts/drawingml/shape_style.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/model/document.hpp"
#include "docx/common/container.hpp"
#include "docx/read/reader.hpp"
#include "docx/read/wordart.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

using doc::para::ShapeKind;
using doc::props::Rgb;

// One element parsed with the body namespaces declared on it.
El element(const std::string& xml) {
    std::string text = xml;
    std::size_t end = text.find_first_of(" />", 1);
    text.insert(end, kNs);
    auto el = parse_ns(text);
    EXPECT_TRUE(el.has_value()) << xml;
    return el ? std::move(*el) : El{};
}

const std::vector<Rgb> kTheme = doc::Settings{}.themeColors;

std::optional<Rgb> colour(const std::string& xml, const std::vector<Rgb>& theme = kTheme) {
    return charts::drawing_color::color(element(xml), theme);
}

TEST(DrawingColour, BaseColoursAndModifiers) {
    struct Case {
        const char* xml;
        std::optional<Rgb> want;
    };
    const Case cases[] = {
        {R"(<a:srgbClr val="4472C4"/>)", Rgb{68, 114, 196}},
        {R"(<a:srgbClr val="FF0000"><a:lumMod val="75000"/></a:srgbClr>)", Rgb{191, 0, 0}},
        // Each modifier rounds to bytes before the next.
        {R"(<a:srgbClr val="4472C4"><a:lumMod val="60000"/><a:lumOff val="40000"/></a:srgbClr>)", Rgb{143, 171, 219}},
        // Tint and shade work on the stored channels.
        {R"(<a:srgbClr val="4472C4"><a:tint val="40000"/></a:srgbClr>)", Rgb{180, 199, 231}},
        {R"(<a:srgbClr val="4472C4"><a:shade val="50000"/></a:srgbClr>)", Rgb{34, 57, 98}},
        {R"(<a:srgbClr val="4472C4"><a:tint/></a:srgbClr>)", Rgb{255, 255, 255}},
        {R"(<a:srgbClr val="4472C4"><a:shade/></a:srgbClr>)", Rgb{0, 0, 0}},
        // Strict files give percentages with a sign.
        {R"(<a:srgbClr val="4472C4"><a:shade val="50%"/></a:srgbClr>)", Rgb{34, 57, 98}},
        // Opacity, saturation and the other modifiers leave the colour as it is.
        {R"(<a:srgbClr val="4472C4"><a:alpha val="10000"/><a:hueOff val="600000"/></a:srgbClr>)", Rgb{68, 114, 196}},
        {R"(<a:srgbClr val="4472C4"><a:satMod val="0"/></a:srgbClr>)", Rgb{68, 114, 196}},
        {R"(<a:srgbClr val="4472C4"><a:satMod val="175000"/><a:lumMod val="75000"/></a:srgbClr>)", Rgb{47, 85, 151}},
        {R"(<a:srgbClr val="12345"/>)", std::nullopt},
        {R"(<a:schemeClr val="bg1"/>)", kTheme[1]},
        {R"(<a:schemeClr val="tx2"/>)", kTheme[2]},
        {R"(<a:schemeClr val="phClr"/>)", std::nullopt},
        {R"(<a:prstClr val="ltGrey"/>)", Rgb{211, 211, 211}},
        {R"(<a:prstClr val="dkGray"/>)", Rgb{169, 169, 169}},
        {R"(<a:prstClr val="LtGray"/>)", std::nullopt},
        {R"(<a:prstClr val="coral"/>)", std::nullopt},
        // A system colour's stored last colour wins over its name.
        {R"(<a:sysClr val="windowText" lastClr="123456"/>)", Rgb{18, 52, 86}},
        {R"(<a:sysClr val="windowText"/>)", Rgb{0, 0, 0}},
        {R"(<a:sysClr val="highlight"/>)", Rgb{0, 120, 215}},
        {R"(<a:sysClr val="btnFace"/>)", Rgb{240, 240, 240}},
        {R"(<a:sysClr val="grayText"/>)", Rgb{160, 160, 160}},
        {R"(<a:sysClr val="activeBorder"/>)", std::nullopt},
        {R"(<a:hslClr hue="14400000" sat="100000" lum="50000"/>)", Rgb{0, 0, 255}},
        {R"(<a:hslClr hue="21600000" sat="100000" lum="50000"/>)", Rgb{255, 0, 0}},
        {R"(<a:hslClr hue="-7200000" sat="100000" lum="50000"/>)", Rgb{0, 0, 255}},
        // Linear intensities through the sRGB transfer function.
        {R"(<a:scrgbClr r="50000" g="0" b="100000"/>)", Rgb{188, 0, 255}},
        {R"(<a:scrgbClr r="200" g="0" b="0"/>)", Rgb{7, 0, 0}},
        {R"(<a:scrgbClr r="150000" g="-5" b="0"/>)", Rgb{255, 0, 0}},
        // In a fill: the first colour child, never a deeper one.
        {R"(<a:solidFill><a:extLst/><a:srgbClr val="00FF00"/></a:solidFill>)", Rgb{0, 255, 0}},
        {R"(<a:solidFill><a:extLst><a:srgbClr val="00FF00"/></a:extLst></a:solidFill>)", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(colour(c.xml), c.want) << c.xml;
    // A theme list too short for the slot gives no colour.
    EXPECT_EQ(colour(R"(<a:schemeClr val="accent1"/>)", {kTheme.begin(), kTheme.begin() + 4}), std::nullopt);
    // A hue is a share of the circle: whole turns more or less give the same colour.
    for (double turns : {-2.0, -1.0, 1.0, 2.0, 5.0})
        EXPECT_EQ(charts::drawing_color::from_hsl(2.0 / 3 + turns, 1, 0.5), (Rgb{0, 0, 255})) << turns;
}

TEST(DrawingColour, FillsStandForOneColour) {
    auto paint = [](const std::string& xml) { return charts::drawing_color::paint(element(xml), kTheme); };
    EXPECT_EQ(
        paint(
            R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="010203"/></a:gs><a:gs pos="100000"><a:srgbClr val="040506"/></a:gs></a:gsLst></a:gradFill>)"),
        (Rgb{1, 2, 3}));
    EXPECT_EQ(
        paint(
            R"(<a:pattFill><a:bgClr><a:srgbClr val="040506"/></a:bgClr><a:fgClr><a:srgbClr val="010203"/></a:fgClr></a:pattFill>)"),
        (Rgb{1, 2, 3}));
    // Percentage patterns too stand for their foreground, never their background.
    EXPECT_EQ(
        paint(
            R"(<a:pattFill prst="pct50"><a:fgClr><a:srgbClr val="000000"/></a:fgClr><a:bgClr><a:srgbClr val="FFFFFF"/></a:bgClr></a:pattFill>)"),
        (Rgb{0, 0, 0}));
    EXPECT_EQ(paint(R"(<a:pattFill prst="pct25"><a:fgClr><a:srgbClr val="FF0000"/></a:fgClr></a:pattFill>)"),
              (Rgb{0xFF, 0, 0}));
    EXPECT_EQ(
        paint(
            R"(<a:pattFill prst="ltUpDiag"><a:fgClr><a:srgbClr val="010203"/></a:fgClr><a:bgClr><a:srgbClr val="FFFFFF"/></a:bgClr></a:pattFill>)"),
        (Rgb{1, 2, 3}));
    EXPECT_EQ(paint(R"(<a:pattFill prst="pct50"><a:bgClr><a:srgbClr val="FFFFFF"/></a:bgClr></a:pattFill>)"),
              std::nullopt);
    EXPECT_EQ(paint(R"(<a:blipFill/>)"), std::nullopt);
    EXPECT_EQ(paint(R"(<a:gradFill/>)"), std::nullopt);
    // Only direct fill children of shape properties count, not the line's.
    EXPECT_EQ(charts::drawing_color::fill_colour(
                  element(R"(<wps:spPr><a:ln><a:solidFill><a:srgbClr val="010203"/></a:solidFill></a:ln></wps:spPr>)"),
                  kTheme),
              std::nullopt);
}

charts::shape_style::Paint paint_of(const std::string& sp_pr, const std::string& style) {
    std::optional<El> sp, st;
    if (!sp_pr.empty()) sp = element(sp_pr);
    if (!style.empty()) st = element(style);
    return charts::shape_style::shape_paint(sp ? &*sp : nullptr, st ? &*st : nullptr, kTheme);
}

TEST(ShapePaint, PropertiesThenStyleReferences) {
    const std::string red = R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)";
    const std::string refs =
        R"(<wps:style><a:lnRef idx="2"><a:srgbClr val="112233"/></a:lnRef><a:fillRef idx="2"><a:srgbClr val="445566"/></a:fillRef></wps:style>)";
    struct Case {
        std::string sp_pr;
        std::string style;
        charts::shape_style::Paint want;
    };
    const Case cases[] = {
        // A later "no fill" wins over an earlier fill.
        {"<wps:spPr>" + red + "<a:noFill/></wps:spPr>", "", {std::nullopt, std::nullopt, 0}},
        {"<wps:spPr/>",
         R"(<wps:style><a:fillRef idx="0"><a:srgbClr val="445566"/></a:fillRef></wps:style>)",
         {std::nullopt, std::nullopt, 0}},
        {"<wps:spPr/>", refs, {Rgb{0x44, 0x55, 0x66}, Rgb{0x11, 0x22, 0x33}, 1.0f}},
        {"<wps:spPr><a:ln/></wps:spPr>", refs, {Rgb{0x44, 0x55, 0x66}, Rgb{0x11, 0x22, 0x33}, 1.0f}},
        {R"(<wps:spPr><a:ln w="12700"><a:noFill/></a:ln></wps:spPr>)", "", {std::nullopt, std::nullopt, 1.0f}},
        {R"(<wps:spPr><a:ln>)" + red + "</a:ln></wps:spPr>", "", {std::nullopt, Rgb{255, 0, 0}, 0.75f}},
        {R"(<wps:spPr><a:ln w="25400000">)" + red + "</a:ln></wps:spPr>", "", {std::nullopt, Rgb{255, 0, 0}, 100}},
        {R"(<wps:spPr><a:ln/></wps:spPr>)",
         R"(<wps:style><a:lnRef idx="1"><a:srgbClr val="112233"/></a:lnRef></wps:style>)",
         {std::nullopt, Rgb{0x11, 0x22, 0x33}, 0.5f}},
        {R"(<wps:spPr><a:ln/></wps:spPr>)",
         R"(<wps:style><a:lnRef idx="7"><a:srgbClr val="112233"/></a:lnRef></wps:style>)",
         {std::nullopt, Rgb{0x11, 0x22, 0x33}, 1.5f}},
        {"", "", {std::nullopt, std::nullopt, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(paint_of(c.sp_pr, c.style), c.want) << c.sp_pr << c.style;
}

TEST(ShapeKinds, PresetAndVmlTypes) {
    using charts::shape_style::preset_kind;
    using charts::shape_style::vml_preset_kind;
    EXPECT_EQ(preset_kind("cube"), ShapeKind::rectangle);
    EXPECT_EQ(preset_kind("rect"), ShapeKind::rectangle);
    EXPECT_EQ(preset_kind("lineInv"), ShapeKind::line);
    EXPECT_EQ(preset_kind("star7"), ShapeKind::star);
    EXPECT_EQ(preset_kind("plaque"), ShapeKind::roundedRectangle);
    EXPECT_EQ(preset_kind("donut"), ShapeKind::ellipse);
    EXPECT_EQ(preset_kind("cloud"), ShapeKind::ellipse);
    EXPECT_EQ(preset_kind("Ellipse"), ShapeKind::rectangle);
    struct Case {
        std::uint32_t spt;
        std::optional<ShapeKind> want;
    };
    const Case cases[] = {{1, ShapeKind::rectangle}, {21, ShapeKind::roundedRectangle},
                          {23, ShapeKind::ellipse},  {32, ShapeKind::line},
                          {130, ShapeKind::ellipse}, {109, ShapeKind::rectangle},
                          {136, std::nullopt},       {203, std::nullopt},
                          {202, ShapeKind::textBox}, {0, std::nullopt},
                          {75, std::nullopt},        {187, ShapeKind::star}};
    for (const Case& c : cases) EXPECT_EQ(vml_preset_kind(c.spt), c.want) << c.spt;
}

TEST(ShapeKinds, VmlColours) {
    using charts::shape_style::vml_color;
    EXPECT_EQ(vml_color("#0f0"), (Rgb{0, 255, 0}));
    EXPECT_EQ(vml_color("#4472C4"), (Rgb{0x44, 0x72, 0xC4}));
    EXPECT_EQ(vml_color("red [10]"), (Rgb{255, 0, 0}));
    EXPECT_EQ(vml_color("#12345"), std::nullopt);
    // After the first "#" the rest is read as any colour text: further signs are dropped.
    EXPECT_EQ(vml_color("##ff8800"), (Rgb{0xFF, 0x88, 0x00}));
    EXPECT_EQ(vml_color("#f8"), std::nullopt);
    EXPECT_EQ(vml_color("#xyz"), std::nullopt);
    EXPECT_EQ(vml_color(""), std::nullopt);
    EXPECT_EQ(vml_color("lightGoldenrodYellow"), std::nullopt);
}

std::optional<doc::freeform::Freeform> geometry(const std::string& paths, float w, float h) {
    return charts::freeform::cust_geom(
        element("<wps:spPr><a:custGeom><a:pathLst>" + paths + "</a:pathLst></a:custGeom></wps:spPr>"), w, h);
}

std::string pt(int x, int y) { return "<a:pt x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>"; }
std::string move(int x, int y) { return "<a:moveTo>" + pt(x, y) + "</a:moveTo>"; }
std::string line(int x, int y) { return "<a:lnTo>" + pt(x, y) + "</a:lnTo>"; }

TEST(CustomGeometry, PathsSubpathsAndCurves) {
    EXPECT_FALSE(charts::freeform::cust_geom(element("<wps:spPr><a:custGeom/></wps:spPr>"), 10, 10));
    EXPECT_FALSE(geometry("<a:path><a:close/></a:path>", 10, 10));

    auto g = geometry(R"(<a:path w="100" h="100">)" + move(0, 0) + line(100, 100) + "</a:path>", 50, 20);
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->paths[0].pts[1].x, 50);
    EXPECT_FLOAT_EQ(g->paths[0].pts[1].y, 20);
    // Without a path box the coordinates are EMU.
    g = geometry("<a:path>" + move(0, 0) + line(12700, 25400) + "</a:path>", 50, 20);
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->paths[0].pts[1].x, 1);
    EXPECT_FLOAT_EQ(g->paths[0].pts[1].y, 2);

    // A subpath that comes back to its start is closed; one that stops short is open.
    const std::string square = move(0, 0) + line(10, 0) + line(10, 10);
    g = geometry(R"(<a:path w="10" h="10">)" + square + line(0, 0) + "</a:path>", 10, 10);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->paths.size(), 1u);
    EXPECT_TRUE(g->paths[0].closed);
    EXPECT_EQ(g->paths[0].pts.size(), 4u);
    g = geometry(R"(<a:path w="10" h="10">)" + square + "</a:path>", 10, 10);
    EXPECT_FALSE(g->paths[0].closed);
    g = geometry(R"(<a:path w="10" h="10">)" + move(0, 0) + line(10, 0) + "<a:close/></a:path>", 10, 10);
    EXPECT_TRUE(g->paths[0].closed);
    EXPECT_EQ(g->paths[0].pts.size(), 2u);
    // Unfilled paths are never closed.
    g = geometry(R"(<a:path w="10" h="10" fill="none">)" + move(0, 0) + line(10, 0) + "<a:close/></a:path>", 10, 10);
    EXPECT_FALSE(g->paths[0].closed);

    // A curve adds eight points ending at its end point; as the first command only that point.
    const std::string curve = "<a:cubicBezTo>" + pt(0, 10) + pt(10, 10) + pt(10, 0) + "</a:cubicBezTo>";
    g = geometry(R"(<a:path w="10" h="10">)" + move(0, 0) + curve + "</a:path>", 10, 10);
    ASSERT_EQ(g->paths[0].pts.size(), 9u);
    EXPECT_FLOAT_EQ(g->paths[0].pts[8].x, 10);
    EXPECT_FLOAT_EQ(g->paths[0].pts[8].y, 0);
    EXPECT_FLOAT_EQ(g->paths[0].pts[4].x, 5);  // the middle of a symmetric arch
    EXPECT_FLOAT_EQ(g->paths[0].pts[4].y, 7.5f);
    g = geometry(R"(<a:path w="10" h="10">)" + curve + line(0, 0) + "</a:path>", 10, 10);
    ASSERT_EQ(g->paths[0].pts.size(), 2u);
    EXPECT_FLOAT_EQ(g->paths[0].pts[0].x, 10);

    // A curve whose points are all unreadable samples the last point drawn eight times; as the
    // first command it adds nothing.
    const std::string pointless = R"(<a:quadBezTo><a:pt x="1"/><a:pt y="2"/></a:quadBezTo>)";
    g = geometry(R"(<a:path w="10" h="10">)" + move(0, 0) + line(10, 0) + pointless + "</a:path>", 10, 10);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->paths.size(), 1u);
    ASSERT_EQ(g->paths[0].pts.size(), 10u);
    for (std::size_t i = 2; i < 10; ++i) {
        EXPECT_FLOAT_EQ(g->paths[0].pts[i].x, 10) << i;
        EXPECT_FLOAT_EQ(g->paths[0].pts[i].y, 0) << i;
    }
    g = geometry(R"(<a:path w="10" h="10">)" + pointless + line(3, 4) + "</a:path>", 10, 10);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->paths[0].pts.size(), 1u);
    EXPECT_FLOAT_EQ(g->paths[0].pts[0].x, 3);
}

TEST(CustomGeometry, ManySubpathsStopAtTheCap) {
    // One path of 10,000 two-point subpaths keeps 256 of them.
    std::string many = R"(<a:path w="10" h="10">)";
    for (int i = 0; i < 10000; ++i) many += move(0, i % 10) + line(10, i % 10);
    many += "</a:path>";
    auto g = geometry(many, 10, 10);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->paths.size(), 256u);
}

TEST(CustomGeometry, InkNamesAndOutlineOpacity) {
    using doc::freeform::InkTool;
    struct Name {
        const char* name;
        std::optional<InkTool> tool;
        std::optional<std::uint32_t> order;
    };
    const Name names[] = {
        {"Ink Pen 3 #12", InkTool::pen, 12},
        {"ink Pen 3 #12", std::nullopt, 12},  // the order does not ask for the first word
        {"Ink Highlighter 7", InkTool::highlighter, std::nullopt},
        {"Ink pen 3 x #+5", InkTool::pen, 5},
        {"Ink pen 3 #-5", InkTool::pen, std::nullopt},
        {"Ink PENCIL 4 #4294967295", InkTool::pencil, 4294967295u},
        {"Ink pen 3 #4294967296 #7", InkTool::pen, 7},  // too large for the order: the next one
        {"Ink pen #2", InkTool::pen, std::nullopt},     // the first three words are never the order
        {"  Ink\tpen  9   #8 ", InkTool::pen, 8},
        // Words part at any white space, not only at spaces and tabs.
        {"Ink\u00A0Pencil\u30009\v#6", InkTool::pencil, 6},
        {"Ink\fpen\u20023\u2028#11", InkTool::pen, 11},
        {"Ink", std::nullopt, std::nullopt},
        {"Shape 5", std::nullopt, std::nullopt},
        {"Ink Brush 2 #1", std::nullopt, 1},
    };
    for (const Name& n : names) {
        EXPECT_EQ(charts::freeform::ink_tool(n.name), n.tool) << n.name;
        EXPECT_EQ(charts::freeform::ink_order(n.name), n.order) << n.name;
    }

    struct Opacity {
        std::string ln;
        float alpha;
    };
    const Opacity opacities[] = {
        {"", 1},
        {R"(<a:ln><a:solidFill><a:srgbClr val="FF0000"><a:alpha val="40000"/></a:srgbClr></a:solidFill></a:ln>)", 0.4f},
        {R"(<a:ln><a:solidFill><a:schemeClr val="tx1"><a:alpha val="250000"/></a:schemeClr></a:solidFill></a:ln>)", 1},
        {R"(<a:ln><a:solidFill><a:srgbClr val="FF0000"><a:alpha val="-5"/></a:srgbClr></a:solidFill></a:ln>)", 0},
        {R"(<a:ln><a:solidFill><a:srgbClr val="FF0000"><a:alpha val="half"/></a:srgbClr></a:solidFill></a:ln>)", 1},
        {R"(<a:ln><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln>)", 1},
        {R"(<a:ln><a:noFill/></a:ln>)", 1},
    };
    for (const Opacity& o : opacities) {
        std::unique_ptr<El> ln = o.ln.empty() ? nullptr : std::make_unique<El>(element(o.ln));
        EXPECT_FLOAT_EQ(charts::freeform::line_alpha(ln.get()), o.alpha) << o.ln;
    }
}

doc::wordart::TextEffects effects(const std::vector<std::string>& elements, const std::vector<Rgb>& theme = kTheme) {
    doc::wordart::TextEffects fx;
    for (const std::string& e : elements) read::wordart::read(xml::Tree::of(element(e)), theme, fx);
    return fx;
}

TEST(TextEffects, ColoursFillsAndOutlines) {
    // An accent beyond a short theme takes the built-in theme's colour.
    auto fx = effects({R"(<w14:glow w14:rad="63500"><w14:schemeClr w14:val="accent1"/></w14:glow>)"},
                      {kTheme.begin(), kTheme.begin() + 4});
    ASSERT_TRUE(fx.glow);
    EXPECT_EQ(fx.glow->color, Rgb::from_u32(0x156082));
    EXPECT_FLOAT_EQ(fx.glow->size, 5);
    EXPECT_FLOAT_EQ(fx.glow->transparency, 0);

    auto alpha = [](const std::string& v) {
        auto c = read::wordart::color(
            xml::Tree::of(element(R"(<w14:solidFill><w14:srgbClr w14:val="102030"><w14:alpha w14:val=")" + v +
                                  R"("/></w14:srgbClr></w14:solidFill>)")),
            kTheme);
        return c ? c->second : -1.0f;
    };
    EXPECT_FLOAT_EQ(alpha("25000"), 25);
    EXPECT_FLOAT_EQ(alpha("-5000"), 0);

    // A glow without a radius takes an earlier one away.
    fx = effects({R"(<w14:glow w14:rad="63500"/>)", R"(<w14:glow w14:rad="0"/>)"});
    EXPECT_FALSE(fx.glow);
    // Radius and shadow lengths are capped.
    fx = effects({R"(<w14:glow w14:rad="25400000"/>)",
                  R"(<w14:shadow w14:blurRad="25400000" w14:dist="25400000" w14:dir="2700000"/>)"});
    EXPECT_FLOAT_EQ(fx.glow->size, 150);
    EXPECT_EQ(fx.glow->color, Rgb::from_u32(0x156082));
    EXPECT_FLOAT_EQ(fx.glow->transparency, 60);
    EXPECT_FLOAT_EQ(fx.shadow->blur, 100);
    EXPECT_FLOAT_EQ(fx.shadow->distance, 200);
    EXPECT_FLOAT_EQ(fx.shadow->angle, 45);
    EXPECT_FLOAT_EQ(effects({R"(<w14:shadow w14:dir="-5400000"/>)"}).shadow->angle, 270);

    // A gradient keeps its first ten stops and runs downwards without a direction.
    std::string stops;
    for (int i = 0; i < 12; ++i)
        stops += R"(<w14:gs w14:pos=")" + std::to_string(i * 8000) + R"("><w14:srgbClr w14:val="0000)" +
                 (i < 10 ? "0" + std::to_string(i) : std::to_string(i)) + R"("/></w14:gs>)";
    fx = effects({"<w14:textFill><w14:gradFill><w14:gsLst>" + stops + "</w14:gsLst></w14:gradFill></w14:textFill>"});
    ASSERT_TRUE(fx.fill);
    EXPECT_EQ(fx.fill->as<doc::wordart::TextFill::Gradient>()->stops.size(), 10u);
    EXPECT_FLOAT_EQ(fx.fill->as<doc::wordart::TextFill::Gradient>()->angle, 90);
    EXPECT_FALSE(effects({"<w14:textFill><w14:gradFill><w14:gsLst/></w14:gradFill></w14:textFill>"}).fill.has_value());

    // An outline without a fill is black; with "no fill" it has no colour.
    fx = effects({R"(<w14:textOutline w14:w="12700"/>)"});
    EXPECT_EQ(fx.outline->color, (Rgb{0, 0, 0}));
    EXPECT_FLOAT_EQ(fx.outline->width, 1);
    fx = effects({R"(<w14:textOutline w14:w="12700"><w14:noFill/></w14:textOutline>)"});
    EXPECT_FALSE(fx.outline->color);
    // A gradient outline takes the colour of its middle stop, the upper middle one of an even count.
    const std::string outline_stops[] = {"000001", "000002", "000003", "000004"};
    for (std::size_t n = 1; n <= 4; ++n) {
        std::string gs;
        for (std::size_t i = 0; i < n; ++i)
            gs += R"(<w14:gs w14:pos=")" + std::to_string(i * 10000) + R"("><w14:srgbClr w14:val=")" +
                  outline_stops[i] + R"("/></w14:gs>)";
        fx = effects(
            {"<w14:textOutline><w14:gradFill><w14:gsLst>" + gs + "</w14:gsLst></w14:gradFill></w14:textOutline>"});
        EXPECT_EQ(fx.outline->color, (Rgb{0, 0, static_cast<std::uint8_t>(n / 2 + 1)})) << n;
    }

    fx = effects({"<w14:reflection/>"});
    ASSERT_TRUE(fx.reflection);
    EXPECT_FLOAT_EQ(fx.reflection->transparency, 50);
    EXPECT_FLOAT_EQ(fx.reflection->size, 50);
    EXPECT_FLOAT_EQ(fx.reflection->distance, 0);
    EXPECT_FLOAT_EQ(fx.reflection->blur, 0);

    doc::wordart::TextEffects before = effects({R"(<w14:glow w14:rad="63500"/>)"});
    doc::wordart::TextEffects after = before;
    EXPECT_FALSE(read::wordart::read(xml::Tree::of(element("<w14:ligatures w14:val=\"1\"/>")), kTheme, after));
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace quirewell::docx::testing

namespace quirewell::docx::testing {
namespace {

// Shadow and glow colours of shapes: plain, system and the three preset colours black, white and
// gray; theme and computed colours are not read, so a shadow falls back to black and a glow to its
// default blue. The transparency comes from the colour's alpha whichever colour it is.
TEST(ShapeEffectColours, PlainSystemAndPresetColoursOnly) {
    struct Case {
        const char* color;
        Rgb shadow, glow;
        float transparency;
    };
    const Rgb black{0, 0, 0}, glow_blue{21, 96, 130};
    const Case cases[] = {
        {R"(<a:srgbClr val="4472C4"><a:alpha val="40000"/></a:srgbClr>)", Rgb{68, 114, 196}, Rgb{68, 114, 196}, 60},
        {R"(<a:srgbClr val="4472C4"><a:alpha val="150000"/></a:srgbClr>)", Rgb{68, 114, 196}, Rgb{68, 114, 196}, 0},
        {R"(<a:sysClr val="window" lastClr="FFFFFF"/>)", Rgb{255, 255, 255}, Rgb{255, 255, 255}, 0},
        {R"(<a:prstClr val="white"/>)", Rgb{255, 255, 255}, Rgb{255, 255, 255}, 0},
        {R"(<a:prstClr val="grey"/>)", Rgb{128, 128, 128}, Rgb{128, 128, 128}, 0},
        {R"(<a:prstClr val="navy"/>)", black, glow_blue, 0},
        {R"(<a:schemeClr val="accent2"><a:alpha val="40000"/></a:schemeClr>)", black, glow_blue, 60},
        {R"(<a:scrgbClr r="100000" g="0" b="0"/>)", black, glow_blue, 0},
        {R"(<a:hslClr hue="0" sat="100000" lum="50000"/>)", black, glow_blue, 0},
        {R"(<a:effectRef idx="1"/><a:prstClr val="gray"/>)", Rgb{128, 128, 128}, Rgb{128, 128, 128}, 0},
    };
    for (const Case& c : cases) {
        std::string shadow =
            std::string(R"(<a:outerShdw blurRad="50800" dist="38100" dir="2700000">)") + c.color + "</a:outerShdw>";
        std::string glow = std::string(R"(<a:glow rad="63500">)") + c.color + "</a:glow>";
        auto fx = read::story::effect_list(xml::Tree::of(element("<a:effectLst>" + shadow + glow + "</a:effectLst>")));
        ASSERT_TRUE(fx.shadow && fx.glow) << c.color;
        EXPECT_EQ(fx.shadow->color, c.shadow) << c.color;
        EXPECT_EQ(fx.glow->color, c.glow) << c.color;
        EXPECT_FLOAT_EQ(fx.shadow->transparency, c.transparency) << c.color;
        EXPECT_FLOAT_EQ(fx.glow->transparency, c.transparency) << c.color;
    }
    // Without a colour element: black, the default glow, no transparency.
    auto fx = read::story::effect_list(
        xml::Tree::of(element(R"(<a:effectLst><a:outerShdw/><a:glow rad="63500"/></a:effectLst>)")));
    ASSERT_TRUE(fx.shadow && fx.glow);
    EXPECT_EQ(fx.shadow->color, black);
    EXPECT_EQ(fx.glow->color, glow_blue);
    EXPECT_FLOAT_EQ(fx.shadow->transparency, 0);
}

}  // namespace
}  // namespace quirewell::docx::testing
