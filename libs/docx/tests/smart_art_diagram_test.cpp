// Diagram drawing parts drawn as items: placement and scaling, groups, paint, preset outlines,
// rotation and flips, and the wrapped shape text; real drawing parts included.
#include <gtest/gtest.h>

#include <cmath>

#include "charts/diagram/diagram.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/common/container.hpp"
#include "docx/read/read.hpp"
#include "helpers.hpp"

namespace quirewell::docx::testing {
namespace smart_art_diagram_test {
namespace {

using namespace charts::diagram;
using doc::graphic::GraphicItem;
using doc::graphic::PathItem;
using doc::graphic::ShapeItem;
using doc::graphic::TextItem;
using doc::props::Rgb;

const std::vector<Rgb> kTheme = {{0, 0, 0}, {255, 255, 255}, {2, 2, 2}, {3, 3, 3}, {10, 20, 30}, {40, 50, 60},
                                 {6, 6, 6}, {7, 7, 7},       {8, 8, 8}, {9, 9, 9}, {11, 11, 11}, {12, 12, 12}};

const PictureResolver kNone = [](std::string_view) { return std::optional<std::string>(); };

El parsed_diagram(const std::string& xml) {
    auto root = parse_ns(xml);
    EXPECT_TRUE(root) << xml;
    return root ? *root : El();
}

std::string drawing(const std::string& tree) {
    return R"(<dsp:drawing xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><dsp:spTree>)" +
           tree + "</dsp:spTree></dsp:drawing>";
}

// A shape of w × h points at (x, y), with extra "a:xfrm" attributes, further shape properties and
// further children of the shape.
std::string sp(double x, double y, double w, double h, const std::string& xfrm_attrs = "",
               const std::string& props = "", const std::string& rest = "") {
    auto e = [](double v) { return std::to_string(static_cast<long long>(std::llround(v * 12700))); };
    return "<dsp:sp><dsp:spPr><a:xfrm" + xfrm_attrs + R"(><a:off x=")" + e(x) + R"(" y=")" + e(y) +
           R"("/><a:ext cx=")" + e(w) + R"(" cy=")" + e(h) + R"("/></a:xfrm>)" + props + "</dsp:spPr>" + rest +
           "</dsp:sp>";
}

std::vector<GraphicItem> draw(const std::string& tree, float w = 1000, float h = 1000,
                              const PictureResolver& pictures = kNone) {
    return diagram_items(parsed_diagram(drawing(tree)), kTheme, pictures, w, h);
}

std::vector<std::pair<float, float>> points(const PathItem& p) {
    std::vector<std::pair<float, float>> out;
    for (const auto& s : p.segs) {
        if (const auto* m = std::get_if<doc::graphic::PathMove>(&s)) out.emplace_back(m->x, m->y);
        if (const auto* l = std::get_if<doc::graphic::PathLine>(&s)) out.emplace_back(l->x, l->y);
    }
    return out;
}

// ---- placement ----------------------------------------------------------------------------------

TEST(DiagramRender, NothingToDraw) {
    EXPECT_TRUE(diagram_items(parsed_diagram("<x/>"), kTheme, kNone, 100, 100).empty());
    EXPECT_TRUE(draw("<dsp:sp><dsp:spPr/></dsp:sp><dsp:sp/>"
                     R"(<dsp:sp><dsp:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="9"/></a:xfrm></dsp:spPr></dsp:sp>)")
                    .empty());
}

TEST(DiagramRender, ShrunkToFitNeverEnlarged) {
    struct Case {
        float w, h;
        float expect_w;  // the drawn width of a 200 × 100 pt shape at the origin
    };
    for (auto c : {Case{100, 1000, 100}, Case{1000, 25, 50}, Case{1000, 1000, 200}, Case{0, 50, 100},
                   Case{NAN, 1000, 200}, Case{-5, -5, 200}}) {
        auto items = draw(sp(0, 0, 200, 100), c.w, c.h);
        ASSERT_EQ(items.size(), 1u);
        const auto& s = std::get<ShapeItem>(items[0]);
        EXPECT_FLOAT_EQ(s.rect[2], c.expect_w) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(s.rect[3], c.expect_w / 2);
    }
}

std::string group(const std::string& xfrm, const std::string& inner) {
    return "<dsp:grpSp><dsp:grpSpPr><a:xfrm>" + xfrm + "</a:xfrm></dsp:grpSpPr>" + inner + "</dsp:grpSp>";
}

TEST(DiagramRender, GroupTransforms) {
    // Children of a group laid out in a 100 pt child space drawn at half size from (100, 0).
    auto items = draw(group(
        R"(<a:off x="1270000" y="0"/><a:ext cx="635000" cy="635000"/><a:chOff x="0" y="0"/><a:chExt cx="1270000" cy="1270000"/>)",
        sp(20, 20, 40, 40)));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::get<ShapeItem>(items[0]).rect, (doc::graphic::ItemRect{110, 10, 20, 20}));
    // A child extent of 0 keeps scale 1; a child extent without an extent scales to nothing.
    items = draw(group(R"(<a:off x="0" y="0"/><a:ext cx="635000" cy="635000"/><a:chExt cx="0" cy="1270000"/>)",
                       sp(20, 20, 40, 40)));
    EXPECT_EQ(std::get<ShapeItem>(items[0]).rect, (doc::graphic::ItemRect{20, 10, 40, 20}));
    items = draw(group(R"(<a:off x="0" y="0"/><a:chExt cx="1270000" cy="1270000"/>)", sp(20, 20, 40, 40)));
    EXPECT_EQ(std::get<ShapeItem>(items[0]).rect, (doc::graphic::ItemRect{0, 0, 0, 0}));
    // A group without a transform passes its own on.
    items = draw("<dsp:grpSp>" + sp(5, 5, 10, 10) + "</dsp:grpSp>");
    EXPECT_EQ(std::get<ShapeItem>(items[0]).rect, (doc::graphic::ItemRect{5, 5, 10, 10}));
}

TEST(DiagramRender, NestingAndShapeCaps) {
    auto nested = [](int levels) {
        std::string s = sp(0, 0, 10, 10);
        for (int i = 0; i < levels; ++i) s = "<dsp:grpSp>" + s + "</dsp:grpSp>";
        return s;
    };
    EXPECT_EQ(draw(nested(8)).size(), 1u);
    EXPECT_TRUE(draw(nested(9)).empty());
    std::string many;
    for (int i = 0; i < 10001; ++i) many += "<dsp:sp/>";
    std::vector<std::pair<Xf, const El*>> out;
    const El root = parsed_diagram(drawing(many));
    collect(*root.find("dsp:spTree"), Xf{}, 0, out);
    EXPECT_EQ(out.size(), 10000u);
}

// ---- paint, rotation, flips ---------------------------------------------------------------------

TEST(DiagramRender, Paint) {
    const std::string style =
        R"(<dsp:style><a:lnRef idx="2"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="0"><a:schemeClr val="accent2"/></a:fillRef></dsp:style>)";
    // A fill reference of index 0 gives no fill; the line reference gives the outline colour.
    auto items = draw(sp(0, 0, 10, 10, "", R"(<a:ln w="25400"/>)", style));
    auto s = std::get<ShapeItem>(items[0]);
    EXPECT_FALSE(s.fill);
    EXPECT_EQ(s.stroke, (Rgb{10, 20, 30}));
    EXPECT_FLOAT_EQ(s.stroke_width, 2.0f);
    // An outline without paint: none, and no width either.
    items = draw(sp(0, 0, 10, 10, "", R"(<a:ln w="25400"><a:noFill/></a:ln>)", style));
    s = std::get<ShapeItem>(items[0]);
    EXPECT_FALSE(s.stroke);
    EXPECT_EQ(s.stroke_width, 0);
    // Own fills: solid, the first gradient stop, a pattern's foreground.
    items = draw(
        sp(0, 0, 10, 10, "", R"(<a:solidFill><a:srgbClr val="123456"/></a:solidFill>)") +
        sp(0, 0, 10, 10, "",
           R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="AABBCC"/></a:gs><a:gs pos="1"><a:srgbClr val="000000"/></a:gs></a:gsLst></a:gradFill>)") +
        sp(0, 0, 10, 10, "", R"(<a:pattFill><a:fgClr><a:srgbClr val="010203"/></a:fgClr></a:pattFill>)"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::get<ShapeItem>(items[0]).fill, (Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(std::get<ShapeItem>(items[1]).fill, (Rgb{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(std::get<ShapeItem>(items[2]).fill, (Rgb{1, 2, 3}));
    EXPECT_FLOAT_EQ(std::get<ShapeItem>(items[0]).stroke_width, 0.75f);
}

// A gradient fill is kept beside the items for the shapes to refer to; the shape's fill stays the
// first stop's colour for those that paint in one colour. Without a list to keep them in, and
// for other fills, shapes refer to none.
TEST(DiagramRender, GradientFills) {
    const std::string tree =
        sp(0, 0, 10, 10, "",
           R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="AABBCC"/></a:gs><a:gs pos="100000"><a:srgbClr val="000000"/></a:gs></a:gsLst><a:lin ang="5400000" scaled="0"/></a:gradFill>)") +
        sp(20, 0, 10, 10, "", R"(<a:solidFill><a:srgbClr val="123456"/></a:solidFill>)");
    std::vector<base::Shared<doc::fill::Gradient>> gradients;
    auto items = diagram_items(parsed_diagram(drawing(tree)), kTheme, kNone, 1000, 1000, &gradients);
    ASSERT_EQ(items.size(), 2u);
    const auto& shaded = std::get<ShapeItem>(items[0]);
    EXPECT_EQ(shaded.fill, (Rgb{0xAA, 0xBB, 0xCC}));
    ASSERT_EQ(shaded.gradient, 1u);
    ASSERT_EQ(gradients.size(), 1u);
    ASSERT_EQ(gradients[0]->stops.size(), 2u);
    EXPECT_EQ(gradients[0]->stops[1].color, (Rgb{0, 0, 0}));
    EXPECT_FLOAT_EQ(gradients[0]->stops[1].pos, 100);
    EXPECT_EQ(gradients[0]->angle, std::optional<float>(90));
    EXPECT_EQ(std::get<ShapeItem>(items[1]).gradient, 0u);
    EXPECT_EQ(std::get<ShapeItem>(draw(tree)[0]).gradient, 0u);

    // A real drawing part: its three blocks and two arrows shade from light at the top to dark
    // at the bottom, as the document's reader keeps them.
    auto d = read::read(read_fixture("docx/testWORD_diagramData.docx"));
    ASSERT_TRUE(d);
    const doc::graphic::Graphic* g = nullptr;
    for (const auto& b : d->body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* go = o.as<doc::para::obj::Graphic>()) g = &*go->graphic;
    ASSERT_TRUE(g);
    std::size_t shapes = 0;
    auto light = [](Rgb c) { return int(c.r) + c.g + c.b; };
    for (const auto& i : g->items)
        if (const auto* s = std::get_if<ShapeItem>(&i)) {
            ++shapes;
            ASSERT_GT(s->gradient, 0u);
            ASSERT_LE(s->gradient, g->gradients.size());
            const auto& stops = g->gradients[s->gradient - 1]->stops;
            ASSERT_EQ(stops.size(), 3u);
            EXPECT_GT(light(stops.front().color), light(stops.back().color));
            EXPECT_EQ(s->fill, stops.front().color);
        }
    EXPECT_EQ(shapes, 5u);
    // Their stops are the theme's first accent through the tint, shade and luminance steps the
    // part writes; the saturation steps among them are passed over.
    const std::vector<Rgb> block{{83, 125, 200}, {68, 114, 196}, {51, 87, 152}};
    const std::vector<Rgb> arrow{{155, 179, 224}, {143, 170, 220}, {109, 131, 171}};
    std::size_t blocks = 0, arrows = 0;
    for (const auto& gradient : g->gradients) {
        std::vector<Rgb> colours;
        for (const auto& stop : gradient->stops) colours.push_back(stop.color);
        blocks += colours == block;
        arrows += colours == arrow;
        EXPECT_TRUE(colours == block || colours == arrow);
    }
    EXPECT_EQ(blocks, 3u);
    EXPECT_EQ(arrows, 2u);
}

TEST(DiagramRender, RotationAndFlips) {
    const std::string geom = R"(<a:prstGeom prst="roundRect"/>)";
    // A full turn is no turn; a quarter turn back is 270 degrees: a path of 28 points and a close.
    auto items = draw(sp(0, 0, 100, 40, R"( rot="21600000")", geom));
    EXPECT_EQ(std::get<ShapeItem>(items[0]).kind, doc::para::ShapeKind::roundedRectangle);
    items = draw(sp(0, 0, 100, 40, R"( rot="-5400000")", geom));
    const auto& path = std::get<PathItem>(items[0]);
    EXPECT_EQ(path.segs.size(), 29u);
    EXPECT_TRUE(std::holds_alternative<doc::graphic::PathClose>(path.segs.back()));
    // Turned 270°, the 100 × 40 box stands upright around its centre (50, 20).
    for (auto [x, y] : points(path)) {
        EXPECT_NEAR(x, 50, 20.001);
        EXPECT_NEAR(y, 20, 50.001);
    }
    // An ellipse ignores rotation.
    items = draw(sp(0, 0, 100, 40, R"( rot="5400000")", R"(<a:prstGeom prst="ellipse"/>)"));
    EXPECT_EQ(std::get<ShapeItem>(items[0]).rect, (doc::graphic::ItemRect{0, 0, 100, 40}));
    // Lines: flipped horizontally they fall from the top right, vertically they rise from the bottom left.
    const std::string line =
        R"(<a:prstGeom prst="line"/><a:ln><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln>)";
    items = draw(sp(0, 0, 100, 40, R"( flipH="1")", line) + sp(0, 0, 100, 40, R"( flipV="true")", line));
    ASSERT_EQ(items.size(), 2u);
    const auto& l1 = std::get<PathItem>(items[0]);
    EXPECT_EQ(points(l1), (std::vector<std::pair<float, float>>{{100, 0}, {0, 40}}));
    EXPECT_EQ(l1.segs.size(), 2u);  // open: no close
    EXPECT_FALSE(l1.fill);
    EXPECT_EQ(points(std::get<PathItem>(items[1])), (std::vector<std::pair<float, float>>{{0, 40}, {100, 0}}));
}

TEST(DiagramRender, Pictures) {
    const std::string blip =
        R"(<a:blipFill><a:blip r:embed="rId5"/></a:blipFill><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)";
    const std::string body = R"(<dsp:txBody><a:p><a:r><a:t>Caption</a:t></a:r></a:p></dsp:txBody>)";
    PictureResolver known = [](std::string_view id) {
        return id == "rId5" ? std::optional<std::string>("pic.png") : std::nullopt;
    };
    auto items = draw(sp(0, 0, 100, 40, "", blip, body), 1000, 1000, known);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<doc::graphic::ImageItem>(items[0]).media, "pic.png");
    // Unresolved: only the text, dark on no fill.
    items = draw(sp(0, 0, 100, 40, "", blip, body));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::get<TextItem>(items[0]).text, "Caption");
    EXPECT_EQ(std::get<TextItem>(items[0]).color, (Rgb{0, 0, 0}));
}

// ---- preset outlines ----------------------------------------------------------------------------

TEST(DiagramOutlines, KindsAndAdjustments) {
    EXPECT_EQ(kind_of("Ellipse"), PresetKind{});
    EXPECT_EQ(kind_of("rect"), PresetKind{});
    EXPECT_EQ(kind_of("star5").kind, doc::para::ShapeKind::star);
    EXPECT_TRUE(kind_of("chevron").outline);

    const El g = parsed_diagram(
        R"(<a:prstGeom xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" prst="hexagon"><a:avLst><a:gd name="adj" fmla="val 50000"/><a:gd name="adj1" fmla="*/ 1 2"/><a:gd name="adj2" fmla="val x"/><a:gd name="adj2" fmla="val 7"/><a:gd name="adj3" fmla="val  1e12 "/><a:gd name="adj5" fmla="val +2.5e4"/><a:gd name="adj6" fmla="val +-3"/><a:gd name="adj7" fmla="val inf"/></a:avLst></a:prstGeom>)");
    EXPECT_EQ(raw_adj(&g, "adj", 1), 50000);
    EXPECT_EQ(raw_adj(&g, "adj1", 1), 1);  // a guide formula
    EXPECT_EQ(raw_adj(&g, "adj2", 1), 1);  // the first of a name decides
    EXPECT_EQ(raw_adj(&g, "adj3", 1), 1e9);
    EXPECT_EQ(raw_adj(&g, "adj4", 3), 3);
    EXPECT_EQ(raw_adj(&g, "adj5", 3), 25000);  // a plus sign is part of the number
    EXPECT_EQ(raw_adj(&g, "adj6", 3), 3);
    EXPECT_EQ(raw_adj(&g, "adj7", 3), 3);  // not finite
    EXPECT_EQ(raw_adj(nullptr, "adj", 3), 3);

    auto hex = outline("hexagon", 100, 40, &g);
    ASSERT_EQ(hex.points.size(), 6u);
    EXPECT_DOUBLE_EQ(hex.points[1].first, 20);  // ss 40 × 0.5
}

TEST(DiagramOutlines, Shapes) {
    const El full = parsed_diagram(
        R"(<a:prstGeom xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:avLst><a:gd name="adj" fmla="val 100000"/></a:avLst></a:prstGeom>)");
    auto rr = outline("roundRect", 100, 40, &full);
    ASSERT_EQ(rr.points.size(), 28u);
    EXPECT_NEAR(rr.points[0].first, 80, 1e-9);  // r = 20: half circles at the ends
    EXPECT_NEAR(rr.points[0].second, 0, 1e-9);
    EXPECT_NEAR(rr.points[6].first, 100, 1e-9);
    EXPECT_NEAR(rr.points[6].second, 20, 1e-9);

    auto arrow = outline("rightArrow", 100, 40, nullptr);
    EXPECT_EQ(arrow.points, (std::vector<std::pair<double, double>>{
                                {0, 10}, {80, 10}, {80, 0}, {100, 20}, {80, 40}, {80, 30}, {0, 30}}));

    const El same = parsed_diagram(
        R"(<a:prstGeom xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:avLst><a:gd name="adj1" fmla="val 600000"/><a:gd name="adj2" fmla="val 600000"/></a:avLst></a:prstGeom>)");
    auto pie = outline("pie", 100, 100, &same);
    ASSERT_EQ(pie.points.size(), 38u);
    EXPECT_EQ(pie.points[0], (std::pair<double, double>{50, 50}));
    for (std::size_t i = 2; i < pie.points.size(); ++i) EXPECT_EQ(pie.points[i], pie.points[1]);
    EXPECT_EQ(outline("blockArc", 100, 100, nullptr).points.size(), 74u);

    const El deep = parsed_diagram(
        R"(<a:prstGeom xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:avLst><a:gd name="adj" fmla="val 300000"/></a:avLst></a:prstGeom>)");
    auto chevron = outline("chevron", 10, 40, &deep);  // the point (30) is wider than the box
    EXPECT_EQ(chevron.points[1].first, 0);
    EXPECT_EQ(chevron.points[5].first, 10);
    EXPECT_TRUE(outline("ellipse", 10, 10, nullptr).points.empty());
    EXPECT_EQ(outline("cloud", 10, 20, nullptr).points,
              (std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 20}, {0, 20}}));
    auto up = outline("upArrow", 40, 100, nullptr);
    EXPECT_EQ(up.points[3], (std::pair<double, double>{20, 0}));  // the tip on top
    auto lr = outline("leftRightArrow", 100, 40, nullptr);
    ASSERT_EQ(lr.points.size(), 10u);
    EXPECT_EQ(lr.points[1], (std::pair<double, double>{20, 0}));
    // The right arrow's tip (100, 20) mirrored, and turned for the up and down arrows.
    EXPECT_EQ(outline("leftArrow", 100, 40, nullptr).points[3], (std::pair<double, double>{0, 20}));
    EXPECT_EQ(outline("downArrow", 40, 100, nullptr).points[3], (std::pair<double, double>{20, 100}));
    auto ud = outline("upDownArrow", 40, 100, nullptr);
    ASSERT_EQ(ud.points.size(), 10u);
    EXPECT_EQ(ud.points[0], (std::pair<double, double>{20, 0}));
    EXPECT_EQ(ud.points[5], (std::pair<double, double>{20, 100}));
    // A full turn: 37 points whose first and last coincide.
    auto full_turn = sector(30, 360, 50, 50, 50, 20);
    ASSERT_EQ(full_turn.size(), 37u);
    EXPECT_NEAR(full_turn.front().first, full_turn.back().first, 1e-9);
    EXPECT_NEAR(full_turn.front().second, full_turn.back().second, 1e-9);
    EXPECT_NEAR(full_turn[9].first, 50 + 50 * std::cos(120 * M_PI / 180), 1e-9);
    EXPECT_NEAR(full_turn[9].second, 50 + 20 * std::sin(120 * M_PI / 180), 1e-9);
}

// ---- shape text ---------------------------------------------------------------------------------

TEST(DiagramText, Wrapping) {
    EXPECT_EQ(wrap("a b", 100, 10, 10), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(wrap("a b", 100, 10, 16.5f), (std::vector<std::string>{"a b"}));
    EXPECT_EQ(wrap("one two three", 1, 10, 10), (std::vector<std::string>{"one"}));
    EXPECT_EQ(wrap("one  two\tthree", 100, 10, 0), (std::vector<std::string>{"one two three"}));
    EXPECT_EQ(wrap("averyveryverylongword x", 100, 10, 20), (std::vector<std::string>{"averyveryverylongword", "x"}));
    EXPECT_EQ(wrap("日本 語", 100, 10, 12), (std::vector<std::string>{"日本", "語"}));
    EXPECT_TRUE(wrap(" \u3000 ", 100, 10, 100).empty());

    const El p =
        parsed_diagram(R"(<a:p xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:r><a:t>  a)"
                       "&#9;"
                       R"(b</a:t></a:r><a:fld><a:t>no</a:t></a:fld><a:r><a:t>c </a:t><a:t>d</a:t></a:r><a:r/></a:p>)");
    EXPECT_EQ(text(p),
              "a b"
              "c");
}

std::vector<TextItem> texts(const std::vector<GraphicItem>& items) {
    std::vector<TextItem> out;
    for (const auto& i : items)
        if (const auto* t = std::get_if<TextItem>(&i)) out.push_back(*t);
    return out;
}

std::string body(const std::string& paras, const std::string& body_pr = "<a:bodyPr/>") {
    return "<dsp:txBody>" + body_pr + paras + "</dsp:txBody>";
}

TEST(DiagramText, Layout) {
    const std::string fill = R"(<a:solidFill><a:srgbClr val="808080"/></a:solidFill>)";
    // Control characters only: nothing; sizes clamped; alignments; the light text on a fill.
    auto t = texts(draw(sp(
        0, 0, 500, 200, "", fill,
        body(
            R"(<a:p><a:r><a:t>&#9; </a:t></a:r></a:p>)"
            R"(<a:p><a:pPr algn="r"/><a:r><a:rPr sz="100000" b="1"><a:latin typeface="Serif"/></a:rPr><a:t>Big</a:t></a:r></a:p>)"
            R"(<a:p><a:pPr algn="just"/><a:r><a:rPr sz="50"><a:latin typeface="+mn-lt"/></a:rPr><a:t>tiny</a:t></a:r></a:p>)"
            R"(<a:p><a:pPr algn="ctr"/><a:r><a:rPr><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:rPr><a:t>green</a:t></a:r></a:p>)"))));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].size, 400);
    EXPECT_TRUE(t[0].bold);
    EXPECT_EQ(t[0].font, "Serif");
    EXPECT_EQ(t[0].align, doc::graphic::TextAlign::right);
    EXPECT_EQ(t[0].color, (Rgb{255, 255, 255}));
    EXPECT_EQ(t[1].size, 1);
    EXPECT_FALSE(t[1].font);
    EXPECT_EQ(t[1].align, doc::graphic::TextAlign::left);
    EXPECT_EQ(t[2].size, 18);
    EXPECT_EQ(t[2].align, doc::graphic::TextAlign::center);
    EXPECT_EQ(t[2].color, (Rgb{0, 255, 0}));
    // Lines are stacked from a centred block: 1.2 × size each.
    EXPECT_FLOAT_EQ(t[1].rect[1], t[0].rect[1] + 480);
    const float block = 1.2f * (400 + 1 + 18);
    EXPECT_NEAR(t[0].rect[1], 3.6 + (200 - 7.2 - block) / 2, 1e-3);
    // The default insets: 7.2 pt left and right.
    EXPECT_FLOAT_EQ(t[0].rect[0], 7.2f);
    EXPECT_FLOAT_EQ(t[0].rect[2], 500 - 14.4f);

    // A six-colour theme: light 1 on a fill still; the style's font reference overrides it.
    const std::vector<Rgb> six(kTheme.begin(), kTheme.begin() + 6);
    const El d = parsed_diagram(
        drawing(sp(0, 0, 100, 100, "", fill, body("<a:p><a:r><a:t>x</a:t></a:r></a:p>")) +
                sp(0, 0, 100, 100, "", fill,
                   R"(<dsp:style><a:fontRef idx="minor"><a:schemeClr val="accent2"/></a:fontRef></dsp:style>)" +
                       body("<a:p><a:r><a:t>y</a:t></a:r></a:p>"))));
    t = texts(diagram_items(d, six, kNone, 1000, 1000));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].color, (Rgb{255, 255, 255}));
    EXPECT_EQ(t[1].color, (Rgb{40, 50, 60}));
    // Without a theme: black without a fill.
    t = texts(
        diagram_items(parsed_diagram(drawing(sp(0, 0, 100, 100, "", "", body("<a:p><a:r><a:t>z</a:t></a:r></a:p>")))),
                      {}, kNone, 1000, 1000));
    EXPECT_EQ(t[0].color, (Rgb{0, 0, 0}));
}

TEST(DiagramText, AutofitOwnBoxAndBudget) {
    const std::string para = R"(<a:p><a:r><a:rPr sz="2000"/><a:t>word</a:t></a:r></a:p>)";
    auto t = texts(
        draw(sp(0, 0, 100, 100, "", "", body(para, R"(<a:bodyPr><a:normAutofit fontScale="25000"/></a:bodyPr>)"))));
    EXPECT_FLOAT_EQ(t[0].size, 5.0f);
    t = texts(
        draw(sp(0, 0, 100, 100, "", "", body(para, R"(<a:bodyPr><a:normAutofit fontScale="5000"/></a:bodyPr>)"))));
    EXPECT_FLOAT_EQ(t[0].size, 2.0f);
    // The drawing's scale shrinks the text too.
    t = texts(draw(sp(0, 0, 100, 100, "", "", body(para)), 50, 50));
    EXPECT_FLOAT_EQ(t[0].size, 10.0f);
    // A text box of its own is used as it is, whatever insets the body gives; insets of the body
    // otherwise.
    const std::string own_box =
        R"(<dsp:txXfrm><a:off x="127000" y="254000"/><a:ext cx="635000" cy="127000"/></dsp:txXfrm>)";
    for (const std::string& props : {std::string(), std::string(R"(<a:bodyPr lIns="0" rIns="127000"/>)")}) {
        t = texts(draw(sp(0, 0, 100, 100, "", "", body(para, props) + own_box)));
        EXPECT_EQ(t[0].rect[0], 10) << props;
        EXPECT_EQ(t[0].rect[2], 50) << props;
        EXPECT_NEAR(t[0].rect[1], 20 + (10 - 24) / 2.0, 1e-4) << props;
    }
    t = texts(draw(sp(0, 0, 100, 100, "", "", body(para, R"(<a:bodyPr lIns="0" rIns="127000" tIns="x"/>)"))));
    EXPECT_EQ(t[0].rect[0], 0);
    EXPECT_EQ(t[0].rect[2], 90);
    // Lines past the budget are dropped.
    const El sh = parsed_diagram(
        drawing(sp(0, 0, 10, 100, "", "",
                   body("<a:p><a:r><a:t>one two three</a:t></a:r></a:p><a:p><a:r><a:t>four</a:t></a:r></a:p>",
                        R"(<a:bodyPr lIns="0" rIns="0"/>)"))));
    std::vector<GraphicItem> out;
    const El* shape_el = sh.find("dsp:sp");
    shape_text(*shape_el, Xf{1 / 12700.0, 0, 1 / 12700.0, 0}, Box{0, 0, 127000, 1270000}, 1, false, kTheme, 2, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::get<TextItem>(out[1]).text, "two");
}

// ---- real files ---------------------------------------------------------------------------------

TEST(DiagramRender, RealDrawingPart) {
    auto pkg = Package::open(read_fixture("docx/Strict01.docx"));
    ASSERT_TRUE(pkg);
    auto root = pkg->xml("word/diagrams/drawing1.xml");
    ASSERT_TRUE(root && *root);
    auto items = diagram_items(**root, kTheme, kNone, 432, 252);
    std::vector<std::string> lines;
    for (const auto& t : texts(items)) lines.push_back(t.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Item 1", "Item 2", "Item 3"}));
    std::size_t geometry = items.size() - lines.size();
    EXPECT_EQ(geometry, 6u);  // a band and a label block per item
    for (const auto& i : items)
        if (const auto* s = std::get_if<ShapeItem>(&i)) {
            EXPECT_LE(s->rect[0] + s->rect[2], 432.01f);
            EXPECT_LE(s->rect[1] + s->rect[3], 252.01f);
        }

    // Read as a document, the diagram's frame carries the same drawing, not editable.
    auto d = read::read(read_fixture("docx/Strict01.docx"));
    ASSERT_TRUE(d);
    std::size_t found = 0;
    for (const auto& b : d->body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* g = o.as<doc::para::obj::Graphic>())
                    if (g->graphic->kind == doc::graphic::GraphicKind::diagram) {
                        ++found;
                        std::vector<std::string> seen;
                        for (const auto& t : texts(g->graphic->items)) seen.push_back(t.text);
                        EXPECT_EQ(seen, (std::vector<std::string>{"Item 1", "Item 2", "Item 3"}));
                        EXPECT_FALSE(g->graphic->smartArt);
                    }
    EXPECT_EQ(found, 1u);
}

}  // namespace
}  // namespace smart_art_diagram_test
}  // namespace quirewell::docx::testing
