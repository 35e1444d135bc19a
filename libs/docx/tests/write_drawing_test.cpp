// The DOCX writer's drawings: the text-box chain table, the DrawingML helpers, frames, pictures,
// shapes, text boxes, groups, canvases and graphic frames; exact markup where it matters and
// round trips through our reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/wrap.hpp"
#include "docx/common/container.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/write.hpp"
#include "docx/write/writer.hpp"
#include "helpers.hpp"
#include "write_helpers.hpp"

namespace quirewell::docx::testing {
namespace write_drawing_test {

using docx::W;
using write::ChainNumbers;

// ---- text-box chain numbers ----

TEST(WriteDrawingChains, ChainNumbersFollowChainAndMemberPositions) {
    // Each chain lists text-box ids in reading order. The expected map gives an id its chain
    // number, counted from 1, and its position in the chain, counted from 0.
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint32_t>> chains;
        ChainNumbers want;
    };
    // The chains are walked in order and a later entry overwrites an earlier one for the same id.
    // In {6, 1, 6} the id 6 is first set to {1, 0} and ends as {1, 2}. The number comes from the
    // place in the outer list, so after the empty second chain the box 2 gets chain 3.
    const std::vector<Case> cases = {
        {"no chains", {}, {}},
        {"one chain", {{5, 9, 3}}, {{5, {1, 0}}, {9, {1, 1}}, {3, {1, 2}}}},
        {"several chains", {{5, 9}, {7}}, {{5, {1, 0}}, {9, {1, 1}}, {7, {2, 0}}}},
        {"an id in two chains: the later wins", {{4, 8}, {8, 2}}, {{4, {1, 0}}, {8, {2, 0}}, {2, {2, 1}}}},
        {"an id twice in one chain: the later position wins", {{6, 1, 6}}, {{6, {1, 2}}, {1, {1, 1}}}},
        {"an empty chain still takes its number", {{1}, {}, {2}}, {{1, {1, 0}}, {2, {3, 0}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(write::text_box_chain_numbers(c.chains), c.want) << c.what;
}

// ---- DrawingML helpers ----

std::string attrs_text(const Attrs& a) {
    // Attributes are joined in the order they were added, so a comparison with this text checks
    // the order as well as the values, and an empty list gives an empty string.
    std::string s;
    for (const auto& [n, v] : a) s += n + "=" + v + ";";
    return s;
}

// Angles are brought into one turn and written in 60,000ths of a degree, and a whole turn writes
// no attribute. So -90 becomes 270 and then 16200000, and 720.5 leaves 0.5, which is 30000. The
// literal 359.999999f is already 360 once stored as a float. An angle that isn't finite drops
// "rot" but leaves the flips.
TEST(WriteDrawingHelpers, SpinAttributes) {
    struct Case {
        float angle;
        bool h, v;
        const char* want;
    };
    const std::vector<Case> cases = {
        {0, false, false, ""},
        {360, false, false, ""},
        {-360, false, false, ""},
        {359.999999f, false, false, ""},
        {-90, false, false, "rot=16200000;"},
        {45, true, false, "rot=2700000;flipH=1;"},
        {kNaN, true, true, "flipH=1;flipV=1;"},
        {kInf, false, true, "flipV=1;"},
        {720.5f, false, false, "rot=30000;"},
    };
    for (const Case& c : cases) EXPECT_EQ(attrs_text(write::spin_attrs(c.angle, c.h, c.v)), c.want) << c.angle;
}

TEST(WriteDrawingHelpers, TransformClampsOffsetAndExtent) {
    W w;
    // Lengths are points times 12,700. The offset -20000 is held to -14,400 pt, giving -182880000,
    // and 10 gives 127000. An extent can't be negative, so -5 becomes 0, and so does not-a-number.
    write::xfrm(w, -90, false, true, -20000, 10, -5, kNaN);
    EXPECT_EQ(xml::W(w).take(),
              "<a:xfrm rot=\"16200000\" flipV=\"1\"><a:off x=\"-182880000\" y=\"127000\"/>"
              "<a:ext cx=\"0\" cy=\"0\"/></a:xfrm>");
    W s;
    // This variant writes the turn and flips without "a:off" and "a:ext". With nothing to turn the
    // element is still written, just empty.
    write::xfrm_spin_only(s, 0, false, false);
    EXPECT_EQ(xml::W(s).take(), "<a:xfrm/>");
}

TEST(WriteDrawingHelpers, NonVisualProperties) {
    // The description and the title interact. When both hold the same non-empty text, just the
    // title is written. When both are empty, "descr" stays as an empty attribute and there is no
    // title.
    struct Case {
        const char* descr;
        const char* title;
        bool hidden;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"", "", false, R"(<wp:docPr id="3" name="Picture 3" descr=""/>)"},
        {"Same", "Same", false, R"(<wp:docPr id="3" name="Picture 3" title="Same"/>)"},
        {"A cat", "Cat", true, R"(<wp:docPr id="3" name="Picture 3" descr="A cat" title="Cat" hidden="1"/>)"},
        {"", "Cat", false, R"(<wp:docPr id="3" name="Picture 3" descr="" title="Cat"/>)"},
    };
    for (const Case& c : cases) {
        W w;
        doc::para::AltText alt{c.descr, c.title, false};
        write::nv_props(w, "wp:docPr", "3", "Picture 3", c.descr, alt, c.hidden);
        EXPECT_EQ(xml::W(w).take(), c.want);
    }
    // A decorative drawing is marked by an extension element inside the properties, so the element
    // is no longer self-closing. The description is still written next to the mark.
    W w;
    write::nv_props(w, "pic:cNvPr", "0", "a.png", "x", doc::para::AltText{"x", "", true}, false);
    EXPECT_EQ(
        xml::W(w).take(),
        R"(<pic:cNvPr id="0" name="a.png" descr="x"><a:extLst><a:ext uri="{C183D7F6-B498-43B3-948B-1728B52AA6E4}">)"
        R"(<adec:decorative xmlns:adec="http://schemas.microsoft.com/office/drawing/2017/decorative" val="1"/>)"
        R"(</a:ext></a:extLst></pic:cNvPr>)");
}

TEST(WriteDrawingHelpers, ShapeNames) {
    using doc::para::ShapeKind;
    // The ink name needs both a freeform kind and a freeform with a tool set: a rectangle handed
    // the same ink data is still "Shape 9", and a freeform without a tool is "Shape 5". An order
    // of 2 adds " #2" after the id, and an order left at its default adds nothing.
    doc::freeform::Freeform ink;
    ink.ink = doc::freeform::InkTool::highlighter;
    EXPECT_EQ(write::shape_name(ShapeKind::rectangle, nullptr, "4"), "Shape 4");
    EXPECT_EQ(write::shape_name(ShapeKind::freeform, &ink, "4"), "Ink Highlighter 4");
    ink.order = 2;
    EXPECT_EQ(write::shape_name(ShapeKind::freeform, &ink, "9"), "Ink Highlighter 9 #2");
    EXPECT_EQ(write::shape_name(ShapeKind::rectangle, &ink, "9"), "Shape 9");
    doc::freeform::Freeform plain;
    EXPECT_EQ(write::shape_name(ShapeKind::freeform, &plain, "5"), "Shape 5");
}

TEST(WriteDrawingHelpers, EffectList) {
    // With no effect set nothing at all is written, not even an empty "a:effectLst".
    doc::effects::ShapeEffects none;
    W empty;
    write::effect_list(empty, none);
    EXPECT_EQ(xml::W(empty).take(), "");

    doc::effects::ShapeEffects shadow;
    // The defaults of the shadow come out as 4 pt of blur = 50800, 3 pt of distance = 38100, 45
    // degrees = 2700000, and 60 % transparent as an opacity of 40000.
    shadow.shadow = doc::effects::Shadow{};              // 60 % transparent, 45 degrees, 3 pt away, 4 pt blur
    shadow.glow = doc::effects::Glow{{1, 2, 3}, 0, 10};  // no size: dropped
    W w;
    write::effect_list(w, shadow);
    EXPECT_EQ(xml::W(w).take(),
              R"(<a:effectLst><a:outerShdw blurRad="50800" dist="38100" dir="2700000" algn="tl" rotWithShape="0">)"
              R"(<a:srgbClr val="000000"><a:alpha val="40000"/></a:srgbClr></a:outerShdw></a:effectLst>)");

    // The schema fixes the order of the children: glow, outer shadow, soft edge, whatever order
    // the fields were set in. The shadow has a distance of 0, so it has no side to face away from
    // and is aligned "ctr" although its angle is 45.
    doc::effects::ShapeEffects all;
    all.glow = doc::effects::Glow{{0xFF, 0, 0x10}, 5, 0};
    all.shadow = doc::effects::Shadow{{0, 0, 0}, 50, 0, 0, 45, true};
    all.softEdge = 2.5f;
    W a;
    write::effect_list(a, all);
    EXPECT_EQ(xml::W(a).take(),
              R"(<a:effectLst><a:glow rad="63500"><a:srgbClr val="FF0010"><a:alpha val="100000"/></a:srgbClr></a:glow>)"
              R"(<a:outerShdw blurRad="0" dist="0" dir="2700000" algn="ctr" rotWithShape="1">)"
              R"(<a:srgbClr val="000000"><a:alpha val="50000"/></a:srgbClr></a:outerShdw>)"
              R"(<a:softEdge rad="31750"/></a:effectLst>)");

    // The opacity in thousandths of a percent, the transparency held to 0-100.
    for (const auto& [transparency, alpha] : std::vector<std::pair<float, std::string>>{
             {25, "75000"}, {0, "100000"}, {150, "0"}, {-10, "100000"}, {33.3333f, "66667"}}) {
        // The file stores opacity while the model stores transparency, so the value is 100 minus
        // the clamped transparency: 25 gives 75000, 150 is held to 100 and gives 0, -10 is held to
        // 0 and gives 100000, and 33.3333 rounds to 66667.
        doc::effects::ShapeEffects glow;
        glow.glow = doc::effects::Glow{{0x0A, 0x0B, 0x0C}, 5, transparency};
        W g;
        write::effect_list(g, glow);
        EXPECT_NE(xml::W(g).take().find(R"(<a:srgbClr val="0A0B0C"><a:alpha val=")" + alpha + R"("/></a:srgbClr>)"),
                  std::string::npos)
            << transparency << xml::W(g).take();
    }
}

TEST(WriteDrawingHelpers, GradientFill) {
    // A stop is a position in percent, a colour and an opacity. The blue one comes first at 150
    // and is expected last at 100000 with an alpha of 50000. The fully opaque red one gets no
    // alpha element.
    doc::fill::Gradient g;
    // Out of order and out of range: written sorted and clamped.
    g.stops = {{150, {0, 0, 0xFF}, 0.5f}, {0, {0xFF, 0, 0}, 1}};
    // With neither an angle nor a path set, the fill ends after its stops and has no "a:lin" or
    // "a:path".
    W plain;
    write::gradient_fill(plain, g);
    EXPECT_EQ(
        xml::W(plain).take(),
        R"(<a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs>)"
        R"(<a:gs pos="100000"><a:srgbClr val="0000FF"><a:alpha val="50000"/></a:srgbClr></a:gs></a:gsLst></a:gradFill>)");

    // The direction uses the same units as a rotation, so -90 becomes 270 degrees = 16200000.
    g.angle = -90;
    g.scaled = true;
    W lin;
    write::gradient_fill(lin, g);
    EXPECT_NE(xml::W(lin).take().find(R"(<a:lin ang="16200000" scaled="1"/></a:gradFill>)"), std::string::npos)
        << xml::W(lin).take();

    // The angle of -90 is still set here, and the path takes its place: the two are alternatives
    // in the schema, so "a:lin" must not appear beside "a:path".
    g.path = doc::fill::GradientPath::rect;
    // The focus is held as left, top, right, bottom in percent and written in thousandths, so 25.5
    // becomes 25500.
    g.focus = {0, 25.5f, 100, 50};
    g.rotWithShape = false;
    W path;
    write::gradient_fill(path, g);
    // take() is called on a temporary built from the writer and not on the writer itself, since
    // the same writer is read again by the checks that follow and by the failure messages.
    EXPECT_NE(xml::W(path).take().find(R"(<a:gradFill rotWithShape="0">)"), std::string::npos) << xml::W(path).take();
    EXPECT_NE(xml::W(path).take().find(
                  R"(<a:path path="rect"><a:fillToRect l="0" t="25500" r="100000" b="50000"/></a:path></a:gradFill>)"),
              std::string::npos)
        << xml::W(path).take();
    EXPECT_EQ(xml::W(path).take().find("a:lin"), std::string::npos);

    // No stop: no fill.
    W none;
    // A gradient without stops would be an empty "a:gsLst", so an explicit "a:noFill" is written
    // in its place.
    write::gradient_fill(none, doc::fill::Gradient{});
    EXPECT_EQ(xml::W(none).take(), "<a:noFill/>");
}

// Angles run clockwise from the right, so 0 moves the shadow to the right and anchors it at "l",
// and 90 moves it down and anchors it at "t". A negative angle is wrapped first: -45 is 315 and
// gives "bl".
TEST(WriteDrawingHelpers, ShadowAlignmentFacesAwayFromTheOffset) {
    struct Case {
        float angle;
        const char* algn;
    };
    const std::vector<Case> cases = {{0, "l"},    {45, "tl"}, {90, "t"},   {135, "tr"}, {180, "r"},
                                     {225, "br"}, {270, "b"}, {315, "bl"}, {-45, "bl"}};
    for (const Case& c : cases) {
        doc::effects::ShapeEffects e;
        // The distance of 3 matters: at distance 0 the alignment would be "ctr" for any angle.
        e.shadow = doc::effects::Shadow{{0, 0, 0}, 60, 4, 3, c.angle, false};
        W w;
        write::effect_list(w, e);
        EXPECT_NE(xml::W(w).take().find(std::string("algn=\"") + c.algn + "\""), std::string::npos)
            << c.angle << xml::W(w).take();
    }
}

TEST(WriteDrawingHelpers, CustomGeometry) {
    doc::freeform::Freeform f;
    // A width of 0 is replaced by the shape's 20 pt, giving w="254000". The height of 10 is set,
    // so it is used as it is (127000) and the shape's own 30 is ignored.
    f.w = 0;  // the shape's width stands in
    f.h = 10;
    f.paths.push_back({{{0, 0}, {10, 0}, {10, 10}}, true});
    // A path of one point gets a line back to that same point, so it holds a segment and not just
    // a move. An open path is also written with fill="none", while the closed one above has no
    // fill attribute.
    f.paths.push_back({{{5, 5}}, false});
    W w;
    write::cust_geom(w, f, 20, 30);
    EXPECT_EQ(
        xml::W(w).take(),
        R"(<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="0" t="0" r="r" b="b"/><a:pathLst>)"
        R"(<a:path w="254000" h="127000"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
        R"(<a:lnTo><a:pt x="127000" y="0"/></a:lnTo><a:lnTo><a:pt x="127000" y="127000"/></a:lnTo><a:close/></a:path>)"
        R"(<a:path w="254000" h="127000" fill="none"><a:moveTo><a:pt x="63500" y="63500"/></a:moveTo>)"
        R"(<a:lnTo><a:pt x="63500" y="63500"/></a:lnTo></a:path></a:pathLst></a:custGeom>)");

    // Coordinates are held to ±14,400 pt and rounded half away from zero; not-a-number is 0.
    doc::freeform::Freeform edge;
    // Three points try the limits: 20000 is held to 14,400 pt = 182880000, half a point is 6350
    // either side of zero, and the not-a-number coordinate becomes 0 while its partner -20000 is
    // still clamped and kept.
    edge.w = edge.h = 10;
    edge.paths.push_back({{{20000, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), -20000}, {-0.5f, 0}}, false});
    W e;
    write::cust_geom(e, edge, 10, 10);
    EXPECT_NE(xml::W(e).take().find(
                  R"(<a:moveTo><a:pt x="182880000" y="6350"/></a:moveTo>)"
                  R"(<a:lnTo><a:pt x="0" y="-182880000"/></a:lnTo><a:lnTo><a:pt x="-6350" y="0"/></a:lnTo>)"),
              std::string::npos)
        << xml::W(e).take();

    doc::freeform::Freeform big;
    big.ink = doc::freeform::InkTool::pen;
    // Sizes just past the two limits: 300 paths where 256 are written, and 6,000 points in the
    // first path where 5,000 are written. The paths are closed, so the missing fill further down
    // is due to the ink tool and not to an open path.
    for (int i = 0; i < 300; ++i) big.paths.push_back({std::vector<geom::Point>(i == 0 ? 6000 : 1), true});
    W b;
    write::cust_geom(b, big, 10, 10);
    // The helper writes the "a:" prefix without declaring it, so the markup is wrapped in an
    // element that does, or it would not parse.
    auto tree =
        parse_ns(R"(<x xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)" + xml::W(b).take() + "</x>");
    ASSERT_TRUE(tree);
    ASSERT_NE(tree->find("a:pathLst"), nullptr);
    auto paths = tree->find("a:pathLst")->children("a:path");
    ASSERT_EQ(paths.size(), 256u);
    EXPECT_EQ(paths[0]->attr("fill"), "none");  // an ink stroke is never filled
    EXPECT_EQ(paths[0]->els().size(), 5001u);   // 5,000 points and the close
}

TEST(WriteDrawingHelpers, TextWarpAndTextEffectColour) {
    W w;
    // A warp is a preset name and a list of named adjustments. The empty "a:avLst" stays when
    // there are none, and adjustments are written in the order given, negative values included.
    write::text_warp(w, {"textArchUp", {}});
    EXPECT_EQ(xml::W(w).take(), R"(<a:prstTxWarp prst="textArchUp"><a:avLst/></a:prstTxWarp>)");
    W a;
    write::text_warp(a, {"textWave1", {{"adj1", -500}, {"adj2", 7}}});
    EXPECT_EQ(xml::W(a).take(), R"(<a:prstTxWarp prst="textWave1"><a:avLst><a:gd name="adj1" fmla="val -500"/>)"
                                R"(<a:gd name="adj2" fmla="val 7"/></a:avLst></a:prstTxWarp>)");

    struct Case {
        float t;
        const char* want;
    };
    // Here the file holds the transparency itself, not the opacity as in the effect list, so 25.5
    // gives 25500. Zero, negative and not-a-number values write no alpha element. 150 is held to
    // 100000, but infinity is not treated as the upper limit: it still writes the element, with 0.
    const std::vector<Case> cases = {
        {0, R"(<w14:srgbClr w14:val="0A0B0C"/>)"},
        {-3, R"(<w14:srgbClr w14:val="0A0B0C"/>)"},
        {kNaN, R"(<w14:srgbClr w14:val="0A0B0C"/>)"},
        {150, R"(<w14:srgbClr w14:val="0A0B0C"><w14:alpha w14:val="100000"/></w14:srgbClr>)"},
        {kInf, R"(<w14:srgbClr w14:val="0A0B0C"><w14:alpha w14:val="0"/></w14:srgbClr>)"},
        {25.5f, R"(<w14:srgbClr w14:val="0A0B0C"><w14:alpha w14:val="25500"/></w14:srgbClr>)"},
    };
    for (const Case& c : cases) {
        W x;
        write::wordart::color(x, {10, 11, 12}, c.t);
        EXPECT_EQ(xml::W(x).take(), c.want) << c.t;
    }
}

// ---- frames, pictures, shapes, groups in a whole package ----

namespace para = doc::para;
namespace obj = doc::para::obj;
using doc::Document;

// An object has its place in the text as U+FFFC, which is three bytes in UTF-8. Text, objects and
// runs grow together, because run lengths count bytes: one placeholder, one object and one run of
// length 3 per drawing.
para::Paragraph drawing_para(const std::vector<para::InlineObject>& objects) {
    para::Paragraph p;
    for (const auto& o : objects) {
        p.text += "\xEF\xBF\xBC";
        p.objects.push_back(o);
        p.runs.push_back({3, {}});
    }
    return p;
}

// The body is cleared first, so that the paragraph of drawings is its one block and the numbers
// and positions the tests expect depend on nothing else.
Document drawing_doc(const std::vector<para::InlineObject>& objects) {
    Document d;
    d.body.clear();
    d.body.push_back(doc::para_block(drawing_para(objects)));
    return d;
}

std::string main_of(const Document& d) { return parts_of(d)["word/document.xml"]; }

// The main part as a tree.
El main_tree(const Document& d) {
    // Markup that doesn't parse fails the test here, and the caller still gets an empty element,
    // in which lookups find nothing.
    auto t = parse_ns(main_of(d));
    EXPECT_TRUE(t.has_value());
    return t ? std::move(*t) : El();
}

// Every descendant of that name, depth first.
void all_of(const El& el, std::string_view name, std::vector<const El*>& out) {
    // Text nodes are skipped and the starting element itself is not tested, just what lies below
    // it. A match is added before its own children are searched, so an outer text box or frame
    // comes ahead of the ones nested in it.
    for (const Node& n : el.nodes)
        if (const El* c = n.el()) {
            if (c->name == name) out.push_back(c);
            all_of(*c, name, out);
        }
}
std::vector<const El*> all_of(const El& el, std::string_view name) {
    std::vector<const El*> out;
    all_of(el, name, out);
    return out;
}
std::string attr_of(const El* el, std::string_view name) {
    if (!el) return "<no element>";
    auto v = el->attr(name);
    return v ? std::string(*v) : "<none>";
}

// The name is the one picture() refers to: a picture whose media the document doesn't hold is left
// out of the output. The four bytes are just the start of a PNG signature, as the tests look at
// the markup and at the part being there, not at the pixels.
Document with_media(Document d) {
    d.media["image1.png"] = base::Shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
    return d;
}

// The size is in points, and the wrap stays at its default, which puts the picture inline. Tests
// that want an anchored frame set float_.wrap themselves.
obj::Image picture(float w, float h) {
    obj::Image im;
    im.media = "image1.png";
    im.w = w;
    im.h = h;
    return im;
}

TEST(WriteDrawingFrame, InlinePictureFrame) {
    // 72 by 36 pt is one inch by half an inch, which is 914400 by 457200 in EMU.
    Document d = with_media(drawing_doc({picture(72, 36)}));
    std::string m = main_of(d);
    EXPECT_NE(
        m.find(
            R"(<wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="914400" cy="457200"/>)"
            R"(<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="1" name="Picture 1" descr=""/>)"
            R"(<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"),
        std::string::npos)
        << m;
    // "wp:simplePos" and the wrap elements belong to anchored frames, and an inline frame must
    // have neither.
    EXPECT_EQ(m.find("wp:simplePos"), std::string::npos);
    EXPECT_EQ(m.find("wp:wrap"), std::string::npos);
}

// The two limits differ: an extent is held to 14,400 pt = 182880000, a text distance to 1,584 pt =
// 20116800. The field "dist" feeds the left and right sides, while the top has its own field, so a
// not-a-number there gives 0 and does not take over the 2,000 from "dist".
TEST(WriteDrawingFrame, SizesAndDistancesAreClamped) {
    struct Case {
        float w;
        const char* cx;
    };
    for (Case c : {Case{20000, "182880000"}, Case{-5, "0"}, Case{kNaN, "0"}}) {
        obj::Image im = picture(c.w, 10);
        im.float_.wrap = para::Wrap::square;
        im.float_.dist = 2000;
        im.float_.distTop = kNaN;
        El t = main_tree(with_media(drawing_doc({im})));
        EXPECT_EQ(attr_of(t.find("wp:extent"), "cx"), c.cx);
        EXPECT_EQ(attr_of(t.find("wp:anchor"), "distL"), "20116800");
        EXPECT_EQ(attr_of(t.find("wp:anchor"), "distR"), "20116800");
        EXPECT_EQ(attr_of(t.find("wp:anchor"), "distT"), "0");
    }
}

// The anchor's switches are written fixed: not locked, laid out in its cell, overlap allowed.
TEST(WriteDrawingFrame, AnchoredFrameSwitches) {
    obj::Image im = picture(10, 10);
    im.float_.wrap = para::Wrap::square;
    std::string m = main_of(with_media(drawing_doc({im})));
    EXPECT_NE(m.find(R"(behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">)"), std::string::npos) << m;
}

TEST(WriteDrawingFrame, AnchoredFrameAttributesPositionAndWrap) {
    // The two axes are placed in different ways in one frame. Horizontally an alignment is set, so
    // a word is written and no offset; vertically there is none, so the 36 pt become an offset of
    // 457200. The reference areas are swapped on purpose: "paragraph" has no horizontal form and
    // becomes "column", and "column" has no vertical form and becomes "paragraph".
    obj::Image im = picture(10, 10);
    para::Float& f = im.float_;
    f.wrap = para::Wrap::behindText;
    f.hRel = para::Anchor::paragraph;
    f.vRel = para::Anchor::column;
    f.hAlign = para::FloatAlign::end;
    f.y = 36;
    f.distTop = 1;
    f.distBottom = 2;
    std::string m = main_of(with_media(drawing_doc({im})));
    EXPECT_NE(
        m.find(
            R"(<wp:anchor distT="12700" distB="25400" distL="0" distR="0" simplePos="0" relativeHeight="251658241" )"
            R"(behindDoc="1" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)"
            R"(<wp:positionH relativeFrom="column"><wp:align>right</wp:align></wp:positionH>)"
            R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>457200</wp:posOffset></wp:positionV>)"
            R"(<wp:extent cx="127000" cy="127000"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/><wp:docPr )"),
        std::string::npos)
        << m;
}

TEST(WriteDrawingFrame, ReferenceAreasAndAlignmentWords) {
    struct Case {
        para::Anchor a;
        const char* h;
        const char* v;
    };
    using A = para::Anchor;
    // The same anchor is tried on both axes. One that has no word on an axis falls back to
    // "column" horizontally and "paragraph" vertically, so a left margin is "leftMargin" across
    // but "paragraph" down, and a line is "column" across but "line" down.
    const std::vector<Case> cases = {
        {A::column, "column", "paragraph"},
        {A::margin, "margin", "margin"},
        {A::page, "page", "page"},
        {A::paragraph, "column", "paragraph"},
        {A::leftMargin, "leftMargin", "paragraph"},
        {A::rightMargin, "rightMargin", "paragraph"},
        {A::topMargin, "column", "topMargin"},
        {A::bottomMargin, "column", "bottomMargin"},
        {A::insideMargin, "insideMargin", "insideMargin"},
        {A::outsideMargin, "outsideMargin", "outsideMargin"},
        {A::character, "character", "paragraph"},
        {A::line, "column", "line"},
    };
    for (const Case& c : cases) {
        obj::Image im = picture(10, 10);
        im.float_.wrap = para::Wrap::square;
        im.float_.hRel = c.a;
        im.float_.vRel = c.a;
        El t = main_tree(with_media(drawing_doc({im})));
        EXPECT_EQ(attr_of(t.find("wp:positionH"), "relativeFrom"), c.h);
        EXPECT_EQ(attr_of(t.find("wp:positionV"), "relativeFrom"), c.v);
    }
    // "start" and "end" are read by axis, as left and right or as top and bottom. The other three
    // words are the same on both.
    const std::vector<std::tuple<para::FloatAlign, const char*, const char*>> aligns = {
        {para::FloatAlign::start, "left", "top"},          {para::FloatAlign::center, "center", "center"},
        {para::FloatAlign::end, "right", "bottom"},        {para::FloatAlign::inside, "inside", "inside"},
        {para::FloatAlign::outside, "outside", "outside"},
    };
    for (const auto& [al, h, v] : aligns) {
        obj::Image im = picture(10, 10);
        im.float_.wrap = para::Wrap::square;
        im.float_.hAlign = al;
        im.float_.vAlign = al;
        El t = main_tree(with_media(drawing_doc({im})));
        EXPECT_EQ(t.find("wp:positionH")->child("wp:align")->text(), h);
        EXPECT_EQ(t.find("wp:positionV")->child("wp:align")->text(), v);
    }
}

TEST(WriteDrawingFrame, WrapElements) {
    using Wr = para::Wrap;
    struct Case {
        Wr wrap;
        const char* element;
        const char* behind;
    };
    // Behind and in front of text share "wp:wrapNone", and only "behindDoc" on the anchor tells
    // them apart.
    const std::vector<Case> cases = {
        {Wr::square, "wp:wrapSquare", "0"},   {Wr::tight, "wp:wrapTight", "0"},
        {Wr::through, "wp:wrapThrough", "0"}, {Wr::topAndBottom, "wp:wrapTopAndBottom", "0"},
        {Wr::behindText, "wp:wrapNone", "1"}, {Wr::inFrontOfText, "wp:wrapNone", "0"},
    };
    for (const Case& c : cases) {
        obj::Image im = picture(10, 10);
        im.float_.wrap = c.wrap;
        im.float_.wrapText = para::WrapText::largest;
        El t = main_tree(with_media(drawing_doc({im})));
        const El* anchor = t.find("wp:anchor");
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(attr_of(anchor, "behindDoc"), c.behind);
        const El* wrap = anchor->child(c.element);
        ASSERT_NE(wrap, nullptr) << c.element;
        // The side of the text is a property of the three wraps that let text run beside the
        // object. The object asks for "largest" in all six cases, and for the other wraps the
        // attribute must still be absent.
        bool sides = c.wrap == Wr::square || c.wrap == Wr::tight || c.wrap == Wr::through;
        EXPECT_EQ(attr_of(wrap, "wrapText"), sides ? "largest" : "<none>") << c.element;
    }
}

TEST(WriteDrawingFrame, WrapPolygons) {
    // The polygon is shortened to one line: the edited flag, then for each point the first letter
    // of its element ("s" for the start, "l" for a line) and its coordinates. An absent polygon
    // starts with "<no element>" and so can't match.
    auto polygon_of = [](std::optional<doc::wrap::WrapPolygon> poly) {
        obj::Image im = picture(10, 10);
        im.float_.wrap = para::Wrap::tight;
        if (poly) im.float_.wrapPolygon = base::Shared<doc::wrap::WrapPolygon>(std::move(*poly));
        El t = main_tree(with_media(drawing_doc({im})));
        const El* p = t.find("wp:wrapPolygon");
        std::string s = attr_of(p, "edited") + ":";
        if (p)
            for (const El* c : p->els())
                s += std::string(c->local().substr(0, 1)) + attr_of(c, "x") + "," + attr_of(c, "y") + " ";
        return s;
    };
    // The default outline is the whole box in units of 21,600 per side. It also replaces a
    // recorded polygon of just two points, and then "edited" is 0 although the polygon said true.
    const std::string square = "0:s0,0 l0,21600 l21600,21600 l21600,0 ";
    EXPECT_EQ(polygon_of(std::nullopt), square);
    EXPECT_EQ(polygon_of(doc::wrap::WrapPolygon{true, {{0, 0}, {5, 5}}}), square);
    // Three points are enough to be kept. They are written unchanged, flag included, even where a
    // coordinate lies outside 0 to 21,600.
    EXPECT_EQ(polygon_of(doc::wrap::WrapPolygon{true, {{0, 0}, {21600, 0}, {-5, 86400}}}),
              "1:s0,0 l21600,0 l-5,86400 ");
}

TEST(WriteDrawingFrame, EffectExtentAddsTheRotationAllowance) {
    struct Case {
        float w, h, rot;
        std::array<float, 4> effect;
        const char *l, *t, *r, *b;
    };
    // Each side gets half the difference between the turned bounding box and the object's own
    // size. 100 by 100 at 45 degrees spans 141.42, so (141.42 - 100) / 2 = 20.71 pt = 263026. 200
    // by 10 at 45 degrees spans just 148.49 across, giving -25.75 pt = -327073. The effect's own
    // sides are left, top, right, bottom, with not-a-number as 0 and a limit of 1,584 pt.
    const std::vector<Case> cases = {
        {100, 100, 45, {0, 0, 0, 0}, "263026", "263026", "263026", "263026"},
        {200, 100, 30, {0, 0, 0, 0}, "147352", "549926", "147352", "549926"},
        {10, 10, 0, {1, 2, kNaN, 5000}, "12700", "25400", "0", "20116800"},
        {200, 10, 45, {0, 0, 0, 0}, "-327073", "879427", "-327073", "879427"},  // wide and flat: negative sides
    };
    for (const Case& c : cases) {
        obj::Image im = picture(c.w, c.h);
        im.float_.rot = c.rot;
        im.float_.effect = c.effect;
        El t = main_tree(with_media(drawing_doc({im})));
        const El* e = t.find("wp:effectExtent");
        EXPECT_EQ(attr_of(e, "l"), c.l) << c.w << "x" << c.h;
        EXPECT_EQ(attr_of(e, "t"), c.t);
        EXPECT_EQ(attr_of(e, "r"), c.r);
        EXPECT_EQ(attr_of(e, "b"), c.b);
    }
}

TEST(WriteDrawingFrame, StackingOrderRunsOnAcrossParts) {
    obj::Image im = picture(10, 10);
    im.float_.wrap = para::Wrap::square;
    Document d = with_media(drawing_doc({im, im}));
    // The body is written before the header, so its two anchors take the first two stacking
    // numbers and the header's picture the third. Were the count restarted for a part, the header
    // would show 251658241 again.
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, {doc::para_block(drawing_para({im}))});
    auto parts = parts_of(d);
    auto body = parse_ns(parts["word/document.xml"]);
    ASSERT_TRUE(body);
    auto anchors = all_of(*body, "wp:anchor");
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_EQ(attr_of(anchors[0], "relativeHeight"), "251658241");
    EXPECT_EQ(attr_of(anchors[1], "relativeHeight"), "251658242");
    std::string header;
    // The header is looked up by its prefix, as the number in the part's name is the writer's
    // choice.
    for (const auto& [n, b] : parts)
        if (n.starts_with("word/header")) header = b;
    EXPECT_NE(header.find("relativeHeight=\"251658243\""), std::string::npos) << header;
}

// Stacking numbers come from the package's counter in writing order; one read from a file is
// not written back.
TEST(WriteDrawingFrame, StackingNumbersFollowTheWritingOrder) {
    obj::Image low = picture(10, 10), high = picture(10, 10), plain = picture(10, 10);
    low.float_.wrap = high.float_.wrap = plain.float_.wrap = para::Wrap::inFrontOfText;
    // The recorded heights would put the first picture on top and the last at the bottom. The
    // output instead rises from first to last, as the position in the text decides.
    high.float_.relativeHeight = 251663360;
    low.float_.relativeHeight = 7;
    auto body = parse_ns(parts_of(with_media(drawing_doc({high, plain, low})))["word/document.xml"]);
    ASSERT_TRUE(body);
    auto anchors = all_of(*body, "wp:anchor");
    ASSERT_EQ(anchors.size(), 3u);
    EXPECT_EQ(attr_of(anchors[0], "relativeHeight"), "251658241");
    EXPECT_EQ(attr_of(anchors[1], "relativeHeight"), "251658242");
    EXPECT_EQ(attr_of(anchors[2], "relativeHeight"), "251658243");
}

// Apart from kind and size all stays at the defaults, which means no fill and no line, so a test
// sees just the markup of what it sets.
obj::Shape shape(para::ShapeKind kind, float w = 20, float h = 10) {
    obj::Shape sh;
    sh.kind = kind;
    sh.w = w;
    sh.h = h;
    return sh;
}

// A group of two ellipses, the first carrying the drawing id `first_id`.
obj::Group two_ellipses(std::uint32_t first_id) {
    // The child coordinate space has the same size as the group, so members are not scaled. The
    // second ellipse has no id of its own and needs a fresh one from the writer.
    obj::Group group;
    group.w = group.ch_w = 50;
    group.h = group.ch_h = 50;
    obj::Shape member = shape(para::ShapeKind::ellipse);
    member.extra.id = first_id;
    group.children.push_back({0, 0, member});
    group.children.push_back({10, 10, shape(para::ShapeKind::ellipse)});
    return group;
}

// "id name" of every frame's drawing properties, then of every group member's.
std::vector<std::string> drawing_ids(const El& t) {
    // The result is not in document order: the frames come first and the group members after them.
    // A shape outside a group has no "wps:cNvPr", since its id and name stand on the frame, so it
    // is listed once.
    std::vector<std::string> got;
    for (const El* e : all_of(t, "wp:docPr")) got.push_back(attr_of(e, "id") + " " + attr_of(e, "name"));
    for (const El* e : all_of(t, "wps:cNvPr")) got.push_back(attr_of(e, "id") + " " + attr_of(e, "name"));
    return got;
}

TEST(WriteDrawingIds, FreshIdsStartAfterTheHighestAndShapesKeepTheirOwn) {
    obj::Shape carried = shape(para::ShapeKind::rectangle);
    carried.extra.id = 4;
    // The member's id is a copy of the shape's: it gets a fresh one.
    Document d = with_media(drawing_doc({picture(10, 10), carried, two_ellipses(4)}));
    // The highest id in the document is 4, so fresh ones start at 5. The picture takes 5, the
    // rectangle keeps 4 and the group takes 6. The first ellipse also says 4, which is taken by
    // then, so it becomes 7 and the second 8.
    ASSERT_EQ(d.next_shape_id(), 5u);
    EXPECT_EQ(drawing_ids(main_tree(d)),
              (std::vector<std::string>{"5 Picture 5", "4 Shape 4", "6 Group 6", "7 Shape 7", "8 Shape 8"}));
}

// Markup kept from reading that can't be used (here the part it names is gone) leaves the drawing
// to be written from the model with the ids it would have had without that markup.
TEST(WriteDrawingIds, RefusedKeptMarkupLeavesTheIdsAsTheModelGivesThem) {
    // Gives an object kept markup that refers to a relationship the document doesn't have. It is
    // generic because the kept markup is typed by its object.
    auto broken = [](auto object) {
        using T = decltype(object);
        doc::graphic::Embedded markup;
        markup.xml = R"(<w:drawing xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                     R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                     R"(<w:pict r:id="rId9"/></w:drawing>)";
        // The kept markup holds a copy of the object as it was read. The copy is made before the
        // source is assigned, so it does not contain the kept markup itself.
        object.source = base::Shared<para::KeptMarkup<T>>(
            para::KeptMarkup<T>{base::Shared<doc::graphic::Embedded>(std::move(markup)), object});
        return object;
    };
    obj::Shape carried = shape(para::ShapeKind::rectangle);
    carried.extra.id = 4;
    obj::Shape connector = shape(para::ShapeKind::straightConnector);
    connector.extra.start = doc::connector::ConnEnd{4, 1};
    // Fresh ids start at 5 after the rectangle's 4: picture 5, group 6, the second ellipse 7,
    // connector 8. The first ellipse keeps its 3, which nothing else uses. An id spent on the
    // refused markup would push the later ones up by one.
    Document d = with_media(drawing_doc({picture(10, 10), broken(carried), two_ellipses(3), connector}));
    ASSERT_EQ(d.next_shape_id(), 5u);
    El t = main_tree(d);
    EXPECT_EQ(drawing_ids(t), (std::vector<std::string>{"5 Picture 5", "4 Shape 4", "6 Group 6", "8 Shape 8",
                                                        "3 Shape 3", "7 Shape 7"}));
    // The connector still names the shape it was drawn to.
    auto ends = all_of(t, "a:stCxn");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(attr_of(ends[0], "id"), "4");
}

TEST(WriteDrawingPicture, PictureMarkup) {
    obj::Image im = picture(72, 36);
    // The crop is left, top, right, bottom as fractions of the picture and is written in
    // thousandths of a percent: 0.1 is 10000 and 0.25 is 25000.
    im.crop = {0.1f, 0, 0.25f, 0};
    im.alt = "A cat";
    // The turn and the flip go on the picture's own transform: -90 becomes 16200000. The extent
    // there is the unturned size, the same as the frame's.
    im.float_.rot = -90;
    im.float_.flipH = true;
    std::string m = main_of(with_media(drawing_doc({im})));
    EXPECT_NE(m.find(R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="image1.png" descr="A cat"/><pic:cNvPicPr>)"
                     R"(<a:picLocks noChangeAspect="1" noChangeArrowheads="1"/></pic:cNvPicPr></pic:nvPicPr>)"
                     R"(<pic:blipFill><a:blip r:embed="rId1"/><a:srcRect l="10000" t="0" r="25000" b="0"/>)"
                     R"(<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr bwMode="auto">)"
                     R"(<a:xfrm rot="16200000" flipH="1"><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm>)"
                     R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)"),
              std::string::npos)
        << m;
}

TEST(WriteDrawingPicture, CropsAreClampedAndNegativeOnesLeftOut) {
    // Sides are held to the range 0 to 1, so 1.5 becomes 100000 and not-a-number becomes 0. One
    // positive side is enough for the element to be written, with the others as 0.
    obj::Image big = picture(10, 10);
    big.crop = {1.5f, kNaN, 0, 0.5f};
    El t = main_tree(with_media(drawing_doc({big})));
    const El* r = t.find("a:srcRect");
    EXPECT_EQ(attr_of(r, "l"), "100000");
    EXPECT_EQ(attr_of(r, "t"), "0");
    EXPECT_EQ(attr_of(r, "b"), "50000");
    // With no side above zero there is nothing to cut, and "a:srcRect" is left out instead of
    // being written with four zeros.
    obj::Image neg = picture(10, 10);
    neg.crop = {-0.1f, -1, 0, 0};
    EXPECT_EQ(main_tree(with_media(drawing_doc({neg}))).find("a:srcRect"), nullptr);
}

TEST(WriteDrawingPicture, RelationshipsPerPartAndMissingMedia) {
    obj::Image im = picture(10, 10);
    obj::Image missing = picture(10, 10);
    missing.media = "nowhere.png";
    // The missing picture stands between two good ones, which shows that it is skipped without
    // stopping those after it or using up a drawing of its own.
    Document d = with_media(drawing_doc({im, missing, im}));
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, {doc::para_block(drawing_para({im}))});
    auto parts = parts_of(d);
    auto body = parse_ns(parts["word/document.xml"]);
    ASSERT_TRUE(body);
    auto blips = all_of(*body, "a:blip");
    ASSERT_EQ(blips.size(), 2u);  // the picture of missing media is left out
    // Both pictures use the same media, so the part holds one relationship for it and the two
    // blips name the same id.
    EXPECT_EQ(attr_of(blips[0], "r:embed"), attr_of(blips[1], "r:embed"));
    EXPECT_EQ(all_of(*body, "w:drawing").size(), 2u);
    std::string rels = parts["word/_rels/document.xml.rels"];
    // Counts how often the image type occurs in the relationships of the main part. The closing
    // quote in the search text makes the type end there, so a longer type name doesn't count.
    std::size_t images = 0;
    for (std::size_t at = rels.find("relationships/image\""); at != std::string::npos;
         at = rels.find("relationships/image\"", at + 1))
        ++images;
    EXPECT_EQ(images, 1u);
    // Relationship ids belong to the part that uses them, so the header needs its own relationship
    // to the same media file and can't borrow the body's.
    bool header_rel = false;
    for (const auto& [n, b] : parts)
        if (n.starts_with("word/_rels/header") && b.find("Target=\"media/image1.png\"") != std::string::npos)
            header_rel = true;
    EXPECT_TRUE(header_rel);
    EXPECT_TRUE(parts.contains("word/media/image1.png"));
}

TEST(WriteDrawingPicture, TitleEqualToDescriptionIsWrittenOnce) {
    obj::Image im = picture(10, 10);
    im.alt = "Logo";
    im.float_.alt.title = "Logo";
    im.float_.alt.decorative = true;
    im.float_.hidden = true;
    std::string m = main_of(with_media(drawing_doc({im})));
    El t = main_tree(with_media(drawing_doc({im})));
    // The alternative text is written in two places, on the frame and on the picture, and both
    // must follow the same rule: equal texts leave just the title, with the hidden and decorative
    // marks beside it.
    for (const char* name : {"wp:docPr", "pic:cNvPr"}) {
        const El* e = t.find(name);
        EXPECT_EQ(attr_of(e, "descr"), "<none>") << name;
        EXPECT_EQ(attr_of(e, "title"), "Logo") << name;
        EXPECT_EQ(attr_of(e, "hidden"), "1") << name;
        ASSERT_NE(e->find("a:ext"), nullptr) << name;
    }
    const std::string mark =
        R"(<adec:decorative xmlns:adec="http://schemas.microsoft.com/office/drawing/2017/decorative" val="1"/>)";
    // The mark is looked for a second time after the first hit, since the frame and the picture
    // each need their own.
    auto first = m.find(mark);
    ASSERT_NE(first, std::string::npos) << m;
    EXPECT_NE(m.find(mark, first + 1), std::string::npos);
}

// The "wps:wsp" of a shape written alone in a document.
std::string wsp_of(const Document& d) {
    // Cuts from the first opening tag to the first closing tag, where 10 is the length of
    // "</wps:wsp>". With boxes nested in one another it would stop at the inner end tag. If there
    // is no shape the whole part is returned, so that a failing test shows what was written.
    std::string m = main_of(d);
    auto a = m.find("<wps:wsp>");
    auto b = m.find("</wps:wsp>");
    if (a == std::string::npos || b == std::string::npos) return m;
    return m.substr(a, b + 10 - a);
}
std::string wsp_of(const obj::Shape& s) { return wsp_of(drawing_doc({s})); }

// A shape without a line colour has no line: its "a:ln" holds only "a:noFill", whatever width
// the line would have.
TEST(WriteDrawingShape, AShapeWithoutALineWritesNoLineWidth) {
    obj::Shape s = shape(para::ShapeKind::rectangle);
    s.stroke_width = 2;
    const std::string w = wsp_of(s);
    EXPECT_NE(w.find(R"(<a:noFill/><a:ln><a:noFill/></a:ln>)"), std::string::npos) << w;
}

TEST(WriteDrawingShape, PlainShapes) {
    using K = para::ShapeKind;
    // A lone shape has no "wps:cNvPr", as the frame around it carries the id and name. "a:noFill"
    // and a line with "a:noFill" are spelled out, so the absence of colour is explicit. 20 by 10
    // pt are 254000 by 127000.
    EXPECT_EQ(
        wsp_of(shape(K::rectangle)),
        R"(<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="254000" cy="127000"/></a:xfrm>)"
        R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr>)"
        R"(<wps:bodyPr/></wps:wsp>)");

    // A line has no inside, so its fill colour is dropped for "a:noFill". The line width is held
    // to 100 pt: 250 gives 1270000 and not 3175000.
    obj::Shape line = shape(K::line);
    line.fill = doc::props::Rgb{1, 2, 3};
    line.stroke = doc::props::Rgb{0xAB, 0xCD, 0xEF};
    line.stroke_width = 250;
    line.extra.arrowStart = line.extra.arrowEnd = true;
    EXPECT_NE(wsp_of(line).find(R"(<a:prstGeom prst="line"><a:avLst/></a:prstGeom><a:noFill/><a:ln w="1270000">)"
                                R"(<a:solidFill><a:srgbClr val="ABCDEF"/></a:solidFill><a:headEnd type="triangle"/>)"
                                R"(<a:tailEnd type="triangle"/></a:ln>)"),
              std::string::npos)
        << wsp_of(line);

    // A connector is written with "wps:cNvCnPr" in place of "wps:cNvSpPr", and its glued end names
    // the target's id and the connection point on it. Like a line, it ignores the fill colour.
    obj::Shape elbow = shape(K::elbowConnector);
    elbow.fill = doc::props::Rgb{1, 2, 3};
    elbow.extra.end = doc::connector::ConnEnd{7, 2};
    std::string e = wsp_of(elbow);
    EXPECT_NE(e.find(R"(<wps:cNvCnPr><a:endCxn id="7" idx="2"/></wps:cNvCnPr>)"), std::string::npos) << e;
    EXPECT_NE(e.find(R"(prst="bentConnector3")"), std::string::npos);
    EXPECT_NE(e.find("<a:noFill/><a:ln>"), std::string::npos);
    EXPECT_NE(wsp_of(shape(K::straightConnector)).find("<wps:cNvCnPr/>"), std::string::npos);

    // The corner adjustment stops at 50000, half of the shorter side, where the corners already
    // meet; 80000 is held to that.
    obj::Shape round = shape(K::roundedRectangle);
    round.extra.corner = 80000;
    round.fill = doc::props::Rgb{0x10, 0x20, 0x30};
    EXPECT_NE(
        wsp_of(round).find(R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 50000"/></a:avLst>)"
                           R"(</a:prstGeom><a:solidFill><a:srgbClr val="102030"/></a:solidFill>)"),
        std::string::npos)
        << wsp_of(round);

    struct Preset {
        K kind;
        const char* prst;
    };
    // A text box is a plain rectangle as far as its geometry goes and is told apart by txBox="1".
    // A freeform without path data has nothing to build a custom geometry from and falls back to
    // "rect" too.
    for (Preset p :
         {Preset{K::ellipse, "ellipse"}, Preset{K::triangle, "triangle"}, Preset{K::rightTriangle, "rtTriangle"},
          Preset{K::diamond, "diamond"}, Preset{K::arrow, "rightArrow"}, Preset{K::star, "star5"},
          Preset{K::heart, "heart"}, Preset{K::textBox, "rect"}, Preset{K::freeform, "rect"},
          Preset{K::curvedConnector, "curvedConnector3"}, Preset{K::straightConnector, "straightConnector1"}})
        EXPECT_NE(wsp_of(shape(p.kind)).find(std::string("prst=\"") + p.prst + "\""), std::string::npos) << p.prst;
    EXPECT_NE(wsp_of(shape(K::textBox)).find(R"(<wps:cNvSpPr txBox="1"/>)"), std::string::npos);
}

TEST(WriteDrawingShape, InkStroke) {
    // An ink stroke is drawn by its line alone: the fill is dropped, the line gets round ends and
    // joins, and the freeform's alpha of 0.5 is written on the line colour as 50000.
    obj::Shape ink = shape(para::ShapeKind::freeform);
    doc::freeform::Freeform f;
    f.w = 20;
    f.h = 10;
    f.alpha = 0.5f;
    f.ink = doc::freeform::InkTool::pen;
    f.paths.push_back({{{0, 0}, {20, 10}}, false});
    ink.freeform = base::Shared<doc::freeform::Freeform>(f);
    ink.fill = doc::props::Rgb{1, 1, 1};
    ink.stroke = doc::props::Rgb{0, 0, 0xFF};
    ink.stroke_width = 1;
    ink.extra.id = 3;
    std::string s = wsp_of(ink);
    EXPECT_NE(s.find(R"(</a:custGeom><a:noFill/><a:ln w="12700" cap="rnd"><a:solidFill><a:srgbClr val="0000FF">)"
                     R"(<a:alpha val="50000"/></a:srgbClr></a:solidFill><a:round/></a:ln>)"),
              std::string::npos)
        << s;
    // The name comes from the tool and the shape's own id, and it stands on the frame, so it is
    // looked for in the whole part and not in the shape's markup.
    EXPECT_NE(main_of(drawing_doc({ink})).find(R"(name="Ink Pen 3")"), std::string::npos);
}

TEST(WriteDrawingShape, EffectsWidenTheEffectExtent) {
    obj::Shape sh = shape(para::ShapeKind::rectangle, 100, 50);
    sh.float_.wrap = para::Wrap::square;
    // The frame already reserves 2 pt on the right and the shadow reaches 6 pt that way. The
    // larger of the two counts, 6 pt = 76200, not their sum. The left side stays 0, since the
    // shadow moves away from it.
    sh.float_.effect = {0, 0, 2, 0};
    sh.effects.shadow = doc::effects::Shadow{{0, 0, 0}, 60, 0, 6, 0, false};  // 6 pt to the right
    El t = main_tree(drawing_doc({sh}));
    const El* e = t.find("wp:effectExtent");
    EXPECT_EQ(attr_of(e, "r"), "76200");
    EXPECT_EQ(attr_of(e, "l"), "0");
    EXPECT_NE(t.find("a:effectLst"), nullptr);
}

TEST(WriteDrawingShape, TightWrappedShapeGetsItsOutline) {
    // No wrap polygon is recorded here, so the outline is derived from the shape's geometry, and
    // "edited" is 0 because nobody changed it by hand.
    obj::Shape ellipse = shape(para::ShapeKind::ellipse, 40, 40);
    ellipse.float_.wrap = para::Wrap::tight;
    El t = main_tree(drawing_doc({ellipse}));
    const El* poly = t.find("wp:wrapPolygon");
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(attr_of(poly, "edited"), "0");
    auto points = poly->els();
    EXPECT_GT(points.size(), 8u);  // a curve, not the default square
    // The points are relative to the shape's box, 21,600 units to a side, so an outline taken from
    // the shape itself has to stay within that range.
    for (const El* p : points) {
        int x = std::stoi(attr_of(p, "x")), y = std::stoi(attr_of(p, "y"));
        EXPECT_TRUE(x >= 0 && x <= 21600 && y >= 0 && y <= 21600) << x << "," << y;
    }
}

// A document whose body holds the shapes, with text-box parts.
struct BoxDoc {
    Document d;
    // Adds a text-box part with one paragraph and returns its id. The part alone shows nothing: a
    // shape has to name the id as its story, which shows() does. The body properties are set after
    // the part exists, because add_part takes just the kind and the blocks.
    std::uint32_t box(const std::string& text, doc::TextBody body = {}) {
        std::uint32_t id = d.add_part(doc::PartKind::textBox, {doc::para_block(para::Paragraph::with_text(text, {}))});
        d.parts[id].body = body;
        return id;
    }
    static obj::Shape shows(std::uint32_t id) {
        obj::Shape s = shape(para::ShapeKind::textBox);
        s.story = id;
        return s;
    }
};

TEST(WriteDrawingTextBox, ChainsAreWrittenWithTheirNumbers) {
    BoxDoc b;
    std::uint32_t lone = b.box("alone");
    doc::TextBody first;
    // The boxes are made in the reverse of their chain order, so ids rise as c, bb, a while the
    // chain runs a, bb, c. The links can be set only once the ids exist.
    std::uint32_t c = b.box("", {}), bb = b.box("", {}), a = b.box("chained text", first);
    b.d.parts[a].body.next = bb;
    b.d.parts[bb].body.next = c;
    b.d.body.clear();
    // The shapes stand in yet another order, with the middle box ahead of the first. The numbers
    // must come from the links and not from where the shapes stand in the text.
    b.d.body.push_back(
        doc::para_block(drawing_para({BoxDoc::shows(lone), BoxDoc::shows(bb), BoxDoc::shows(a), BoxDoc::shows(c)})));
    ASSERT_EQ(b.d.text_box_chains(), (std::vector<std::vector<std::uint32_t>>{{a, bb, c}}));
    El t = main_tree(b.d);
    auto wsps = all_of(t, "wps:wsp");
    ASSERT_EQ(wsps.size(), 4u);
    // A box outside a chain has no id on its "wps:txbx". In a chain the first box holds the whole
    // text with id 1, and the others have just a "wps:linkedTxbx" with that id and their position,
    // 1 for bb and 2 for c.
    EXPECT_EQ(attr_of(wsps[0]->child("wps:txbx"), "id"), "<none>");
    EXPECT_EQ(wsps[0]->deep_text(), "alone");
    EXPECT_EQ(attr_of(wsps[1]->child("wps:linkedTxbx"), "id"), "1");
    EXPECT_EQ(attr_of(wsps[1]->child("wps:linkedTxbx"), "seq"), "1");
    EXPECT_EQ(wsps[1]->child("wps:txbx"), nullptr);
    EXPECT_EQ(attr_of(wsps[2]->child("wps:txbx"), "id"), "1");
    EXPECT_EQ(wsps[2]->deep_text(), "chained text");
    EXPECT_EQ(attr_of(wsps[3]->child("wps:linkedTxbx"), "seq"), "2");
}

TEST(WriteDrawingTextBox, StoriesThatAreNotTextBoxesAndSelfReference) {
    BoxDoc b;
    // Only a text-box part can be shown in a shape. A story of another kind is ignored and the
    // shape is written with its empty body properties, as a shape without text would be.
    std::uint32_t header =
        b.d.add_part(doc::PartKind::header, {doc::para_block(para::Paragraph::with_text("head", {}))});
    b.d.body.clear();
    b.d.body.push_back(doc::para_block(drawing_para({BoxDoc::shows(header)})));
    std::string w = wsp_of(b.d);
    EXPECT_EQ(w.find("wps:txbx"), std::string::npos);
    EXPECT_NE(w.find("<wps:bodyPr/></wps:wsp>"), std::string::npos) << w;

    // A box whose story shows the box itself: the inner one is a shape without text.
    BoxDoc c;
    std::uint32_t id = c.box("outer");
    // The writer would go round without end if it followed this reference. While the box is being
    // written, a shape inside it that shows the same story gets no text, so there are two shapes
    // but one "wps:txbx".
    c.d.parts[id].blocks.push_back(doc::para_block(drawing_para({BoxDoc::shows(id)})));
    c.d.body.clear();
    c.d.body.push_back(doc::para_block(drawing_para({BoxDoc::shows(id)})));
    El t = main_tree(c.d);
    EXPECT_EQ(all_of(t, "wps:wsp").size(), 2u);
    EXPECT_EQ(all_of(t, "wps:txbx").size(), 1u);
    EXPECT_EQ(all_of(t, "wps:bodyPr").size(), 2u);
}

TEST(WriteDrawingTextBox, BodyProperties) {
    BoxDoc b;
    doc::TextBody body;
    body.vert = doc::TextVert::vert270;
    body.anchor = doc::props::VAlign::bottom;
    // The insets are left, top, right, bottom and go out unchanged, unlike the sizes elsewhere,
    // which are held in points and multiplied by 12,700.
    body.inset = std::array<std::uint32_t, 4>{1, 2, 3, 4};
    body.autoFit = true;
    body.noWrap = true;
    obj::Shape s = BoxDoc::shows(b.box("text", body));
    // The warp has to come before the autofit element, since the schema orders the children of the
    // body properties.
    s.extra.warp = doc::wordart::TextWarp{"textArchUp", {}};
    b.d.body.clear();
    b.d.body.push_back(doc::para_block(drawing_para({s})));
    std::string w = wsp_of(b.d);
    EXPECT_NE(w.find(R"(<wps:bodyPr vert="vert270" wrap="none" anchor="b" lIns="1" tIns="2" rIns="3" bIns="4">)"
                     R"(<a:prstTxWarp prst="textArchUp"><a:avLst/></a:prstTxWarp><a:spAutoFit/></wps:bodyPr>)"),
              std::string::npos)
        << w;

    struct Case {
        doc::TextVert vert;
        doc::props::VAlign anchor;
        const char* want;
    };
    // Values that are the default in the file format are not written: horizontal text and a top
    // anchor leave an empty "wps:bodyPr". The complete tags are compared, so a warp of an unknown
    // name that got through would show up here.
    for (Case c : {Case{doc::TextVert::vert, doc::props::VAlign::center, R"(<wps:bodyPr vert="vert" anchor="ctr"/>)"},
                   Case{doc::TextVert::stacked, doc::props::VAlign::top, R"(<wps:bodyPr vert="wordArtVert"/>)"},
                   Case{doc::TextVert::horz, doc::props::VAlign::top, R"(<wps:bodyPr/>)"}}) {
        BoxDoc x;
        doc::TextBody tb;
        tb.vert = c.vert;
        tb.anchor = c.anchor;
        obj::Shape sh = BoxDoc::shows(x.box("t", tb));
        sh.extra.warp = doc::wordart::TextWarp{"notAWarp", {}};  // dropped
        x.d.body.clear();
        x.d.body.push_back(doc::para_block(drawing_para({sh})));
        EXPECT_NE(wsp_of(x.d).find(c.want), std::string::npos) << c.want << wsp_of(x.d);
    }
}

TEST(WriteDrawingGroup, GroupMarkupAndMembers) {
    obj::Group g;
    g.w = 100;
    g.h = 50;
    // The child space is twice the group's size, so members appear at half scale. Both sizes are
    // written, as "a:ext" and "a:chExt", and the members' own numbers are not recalculated.
    g.ch_w = 200;
    g.ch_h = 100;
    g.float_.rot = 90;
    // After the two insertions below, the list is a chart, a picture and 1,200 rectangles. The
    // limit of 1,000 counts members looked at and not members written, so the chart uses up a
    // place and 1,000 - 2 = 998 rectangles remain.
    for (int i = 0; i < 1200; ++i) g.children.push_back({static_cast<float>(i), 1, shape(para::ShapeKind::rectangle)});
    obj::Graphic chart;
    chart.graphic = base::Shared<doc::graphic::Graphic>(doc::graphic::Graphic{});
    g.children.insert(g.children.begin(), {0, 0, chart});
    obj::Image member = picture(10, 10);
    g.children.insert(g.children.begin() + 1, {5, 6, member});
    El t = main_tree(with_media(drawing_doc({g})));
    const El* wgp = t.find("wpg:wgp");
    ASSERT_NE(wgp, nullptr);
    EXPECT_EQ(wgp->child("wpg:grpSpPr")->child("a:xfrm")->to_xml(),
              R"(<a:xfrm rot="5400000"><a:off x="0" y="0"/><a:ext cx="1270000" cy="635000"/>)"
              R"(<a:chOff x="0" y="0"/><a:chExt cx="2540000" cy="1270000"/></a:xfrm>)");
    EXPECT_EQ(wgp->children("wps:wsp").size(), 998u);  // 1,000 members looked at, the chart left out
    ASSERT_EQ(wgp->children("pic:pic").size(), 1u);
    // The member's place is written in child units, 5 and 6 pt as 63500 and 76200, without the
    // group's scale.
    const El* off = wgp->child("pic:pic")->find("a:off");
    EXPECT_EQ(attr_of(off, "x"), "63500");
    EXPECT_EQ(attr_of(off, "y"), "76200");
    // The group's frame took 1. The picture member takes no number from the counter, so the first
    // rectangle is 2.
    EXPECT_EQ(attr_of(wgp->child("wps:wsp")->child("wps:cNvPr"), "name"), "Shape 2");
    EXPECT_EQ(t.find("wpc:extLst"), nullptr);
}

TEST(WriteDrawingGroup, CanvasMarkup) {
    obj::Group g;
    g.w = g.ch_w = 100;
    g.h = g.ch_h = 50;
    // A canvas has a background fill, a line colour and a line width, and the width is held to 100
    // pt as for shapes: 150 gives 1270000. The canvas also changes the drawing's name from "Group"
    // to "Canvas".
    g.canvas = para::CanvasStyle{doc::props::Rgb{0xFF, 0xFF, 0}, doc::props::Rgb{0, 0, 0}, 150};
    g.children.push_back({1, 2, shape(para::ShapeKind::ellipse)});
    std::string m = main_of(drawing_doc({g}));
    EXPECT_NE(m.find(R"(<wp:docPr id="1" name="Canvas 1" descr=""/>)"), std::string::npos);
    EXPECT_NE(
        m.find(R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"><wpc:wpc>)"
               R"(<wpc:bg><a:solidFill><a:srgbClr val="FFFF00"/></a:solidFill></wpc:bg><wpc:whole><a:ln w="1270000">)"
               R"(<a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln></wpc:whole><wps:wsp>)"),
        std::string::npos)
        << m;
    EXPECT_EQ(m.find("wpc:extLst"), std::string::npos);

    // Without colours both parts are still written, as "a:noFill", and the line width is dropped
    // along with the line.
    g.canvas = para::CanvasStyle{std::nullopt, std::nullopt, 150};
    g.float_.rot = 90;
    m = main_of(drawing_doc({g}));
    EXPECT_NE(m.find("<wpc:bg><a:noFill/></wpc:bg><wpc:whole><a:ln><a:noFill/></a:ln></wpc:whole>"), std::string::npos)
        << m;
    // The canvas markup has no transform in it as a group has, so a turn is kept in an extension
    // element at the end. An unturned canvas, as above, has no extension list.
    EXPECT_NE(
        m.find(
            R"(<wpc:extLst><a:ext uri="urn:quirewell:canvas-xfrm"><a:xfrm rot="5400000"/></a:ext></wpc:extLst></wpc:wpc>)"),
        std::string::npos)
        << m;
}

// ---- ink markup and graphic frames ----

El parse_el(const std::string& xml) {
    // The fragments use prefixes without declaring them, so they are wrapped in a root that
    // declares the ones needed here.
    auto t = parse_ns(std::string("<root") +
                      R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
                      R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
                      R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
                      R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
                      R"( xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")"
                      R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
                      R"( xmlns:v="urn:schemas-microsoft-com:vml")"
                      R"( xmlns:cx1="http://schemas.microsoft.com/office/drawing/2015/9/8/chartex")"
                      R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)" +
                      xml + "</root>");
    EXPECT_TRUE(t.has_value()) << xml;
    if (!t || t->els().empty()) return El();
    // The element is returned as a copy, because the tree it belongs to ends with this function. A
    // fragment with no element gives an empty one.
    return *t->els()[0];
}

TEST(WriteDrawingInk, TransformFollowsRotationFlipsAndSize) {
    El ink = parse_el(
        R"(<w14:contentPart r:id="rId4"><w14:nvContentPartPr/>)"
        R"(<w14:xfrm rot="5400000" foo="1" flipV="1"><a:off x="-100" y="200"/><a:ext cx="1270000" cy="635000.4"/></w14:xfrm>)"
        R"(</w14:contentPart>)");
    // The turn and flips that were read are removed and the current ones written, while the
    // unknown attribute "foo" stays. The width goes from 100 to 200, so offset and extent are
    // doubled across: -100 to -200 and 1270000 to 2540000. The height is unchanged, and its
    // fraction survives as read.
    write::Writer::ink_transform(ink, true, false, 0, 100, 50, 200, 50, 0);
    EXPECT_EQ(ink.find("w14:xfrm")->to_xml(),
              R"(<w14:xfrm foo="1" flipH="1"><a:off x="-200" y="200"/><a:ext cx="2540000" cy="635000.4"/></w14:xfrm>)");

    struct Case {
        float old_w, new_w;
        const char* cx;
        const char* x;
    };
    // The scale is the new size over the old one. From 10 to 20000 it is 2,000, which takes x from
    // -1000 to -2000000, while the extent of 2,000,000,000 is held to 182880000. Without a usable
    // size on either side no scale can be formed and the numbers stay.
    const std::vector<Case> cases = {
        {10, 20000, "182880000", "-2000000"},  // scaled past the largest extent; offsets stay negative
        {0, 200, "1000000", "-1000"},          // no size recorded: kept
        {kNaN, 200, "1000000", "-1000"},
        {100, kNaN, "1000000", "-1000"},
        {100, -5, "0", "0"},  // a negative size counts as 0
    };
    for (const Case& c : cases) {
        // Here the transform itself is the element handed over, not a content part around it. Text
        // that isn't a number is kept as it was, even though the height changes from 10 to 20.
        El e = parse_el(R"(<w14:xfrm><a:off x="-1000" y="x"/><a:ext cx="1000000" cy="junk"/></w14:xfrm>)");
        write::Writer::ink_transform(e, false, false, 0, c.old_w, 10, c.new_w, 20, 30);
        EXPECT_EQ(attr_of(e.child("a:ext"), "cx"), c.cx) << c.old_w << " " << c.new_w;
        EXPECT_EQ(attr_of(e.child("a:off"), "x"), c.x);
        EXPECT_EQ(attr_of(e.child("a:ext"), "cy"), "junk");
        EXPECT_EQ(attr_of(e.child("a:off"), "y"), "x");
        EXPECT_EQ(attr_of(&e, "rot"), "1800000");
    }
}

struct GraphicCase {
    // The document has to be declared ahead of the writer, as members are built in the order of
    // their declaration and the writer is built from the document.
    Document d;
    write::Writer wr{d};
    obj::Graphic g;
    // The graphic was read at 100 by 50 and the object now measures 200 by 50, so markup that
    // follows the object is stretched to double width and keeps its height.
    GraphicCase(doc::graphic::GraphicKind kind, para::Wrap wrap) {
        doc::graphic::Graphic gr;
        gr.kind = kind;
        gr.w = 100;
        gr.h = 50;
        g.graphic = base::Shared<doc::graphic::Graphic>(gr);
        g.w = 200;
        g.h = 50;
        g.alt = "Sales";
        g.float_.wrap = wrap;
        // The counter holds the last number given out, so the next drawing gets id 7.
        wr.docpr_counter = 6;
    }
    // Parses the kept markup afresh for each call and returns the whole run the writer makes of
    // it, or an empty string where it writes nothing.
    std::string write(const std::string& tree) {
        W w;
        write::write_graphic_tree(wr, w, g, parse_el(tree), {});
        return xml::W(w).take();
    }
};

const std::string kChartGraphic =
    R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart r:id="rId9"/></a:graphicData></a:graphic>)";

TEST(WriteDrawingGraphic, PlainGraphicIsFramedInARun) {
    // The frame takes the object's current width, 200 pt = 2540000, and not the 100 recorded in
    // the graphic. The graphic element inside it is passed through unchanged.
    GraphicCase c(doc::graphic::GraphicKind::chart, para::Wrap::inline_);
    std::string out = c.write(kChartGraphic);
    EXPECT_EQ(
        out,
        R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="2540000" cy="635000"/>)"
        R"(<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="7" name="Chart 7" descr="Sales"/>)"
        R"(<wp:cNvGraphicFramePr/>)" +
            kChartGraphic + "</wp:inline></w:drawing></w:r>");
}

TEST(WriteDrawingGraphic, AlternateContentIsRebuiltWithBothBranchesFramed) {
    GraphicCase c(doc::graphic::GraphicKind::diagram, para::Wrap::square);
    std::string out = c.write(R"(<mc:AlternateContent><mc:Choice Requires="cx1"><w:drawing>)" + kChartGraphic +
                              R"(</w:drawing></mc:Choice><mc:Fallback><w:drawing>)" + kChartGraphic +
                              R"(</w:drawing></mc:Fallback></mc:AlternateContent>)");
    auto tree = parse_el(out);
    ASSERT_EQ(tree.name, "w:r");
    const El* alt = tree.child("mc:AlternateContent");
    ASSERT_NE(alt, nullptr);
    EXPECT_EQ(attr_of(alt->child("mc:Choice"), "Requires"), "cx1");
    auto frames = all_of(*alt, "wp:anchor");
    ASSERT_EQ(frames.size(), 2u);
    // The two branches are alternatives of one drawing, and a reader uses one of them. They
    // therefore share the stacking number and the id, and the counter moves on by one and not by
    // two.
    EXPECT_EQ(attr_of(frames[0], "relativeHeight"), "251658241");
    EXPECT_EQ(attr_of(frames[1], "relativeHeight"), "251658241");
    auto ids = all_of(*alt, "wp:docPr");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(attr_of(ids[0], "id"), "7");
    EXPECT_EQ(attr_of(ids[1], "id"), "7");
    EXPECT_EQ(attr_of(ids[1], "name"), "Diagram 7");
    EXPECT_EQ(c.wr.docpr_counter, 7u);

    // A fallback without a graphic is carried as it was; without one at all the choice alone is framed.
    GraphicCase v(doc::graphic::GraphicKind::chart, para::Wrap::inline_);
    out = v.write(R"(<mc:AlternateContent><mc:Choice><w:drawing>)" + kChartGraphic +
                  R"(</w:drawing></mc:Choice><mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent>)");
    EXPECT_NE(out.find(R"(<mc:Choice Requires="">)"), std::string::npos) << out;
    EXPECT_NE(out.find("<mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent></w:r>"), std::string::npos)
        << out;
    // With a single branch there is nothing to choose between, so the wrapper goes and the framed
    // drawing stands directly in the run.
    GraphicCase p(doc::graphic::GraphicKind::chart, para::Wrap::inline_);
    out = p.write(R"(<mc:AlternateContent><mc:Choice Requires="x"><w:drawing>)" + kChartGraphic +
                  R"(</w:drawing></mc:Choice></mc:AlternateContent>)");
    EXPECT_EQ(out.find("mc:"), std::string::npos) << out;
    EXPECT_NE(out.find("<w:drawing><wp:inline"), std::string::npos);
}

TEST(WriteDrawingGraphic, UnusableMarkupWritesNothing) {
    // Two trees with nothing to frame: one has no choice at all, even though its fallback holds a
    // graphic, and the other has a choice without a graphic.
    for (const std::string& tree :
         {std::string(R"(<mc:AlternateContent><mc:Fallback>)") + kChartGraphic + "</mc:Fallback></mc:AlternateContent>",
          std::string(R"(<mc:AlternateContent><mc:Choice Requires="x"><w:t/></mc:Choice></mc:AlternateContent>)")}) {
        GraphicCase c(doc::graphic::GraphicKind::chart, para::Wrap::inline_);
        EXPECT_EQ(c.write(tree), "") << tree;
        // The counter must not move when nothing is written, or the ids of the drawings after it
        // would shift.
        EXPECT_EQ(c.wr.docpr_counter, 6u);
    }
}

TEST(WriteDrawingGraphic, Ink) {
    // Held as a content part: written in the run without a frame.
    GraphicCase part(doc::graphic::GraphicKind::ink, para::Wrap::inline_);
    std::string out = part.write(R"(<w:contentPart r:id="rId3"/>)");
    EXPECT_EQ(out, R"(<w:r><w:contentPart r:id="rId3"/></w:r>)");

    // In alternate content: the choice requires ink, the fallback is kept as read, and the ink
    // follows the object's current size.
    GraphicCase alt(doc::graphic::GraphicKind::ink, para::Wrap::inline_);
    out = alt.write(
        R"(<mc:AlternateContent><mc:Choice Requires="wpi"><w:drawing><a:graphic><a:graphicData uri="u">)"
        R"(<w14:contentPart r:id="rId3"><w14:xfrm><a:ext cx="1270000" cy="635000"/></w14:xfrm></w14:contentPart>)"
        R"(</a:graphicData></a:graphic></w:drawing></mc:Choice><mc:Fallback>)" +
        kChartGraphic + R"(</mc:Fallback></mc:AlternateContent>)");
    EXPECT_NE(out.find(R"(<mc:Choice Requires="wpi">)"), std::string::npos) << out;
    EXPECT_NE(out.find(R"(<a:ext cx="2540000" cy="635000"/>)"), std::string::npos) << out;
    EXPECT_NE(out.find(R"(<wp:docPr id="7" name="Ink 7" descr="Sales"/>)"), std::string::npos) << out;
    EXPECT_NE(out.find("<mc:Fallback>" + kChartGraphic + "</mc:Fallback>"), std::string::npos) << out;
}

TEST(WriteDrawingResize, CarriedFrameFollowsTheObject) {
    Document d;
    write::Writer wr(d);
    wr.docpr_counter = 20;
    para::Float f;
    f.rot = 90;
    f.flipV = true;
    f.effect = {1, 0, 0, 0};
    // The frame has no "wp:effectExtent", and its transform and style hold old values, so the test
    // shows what is replaced, what is added and what is left alone.
    El tree = parse_el(
        R"(<w:drawing><wp:anchor a="1"><wp:simplePos/><wp:extent cx="5" cy="6"/><wp:docPr id="3" name="x" descr="old"/>)"
        R"(<a:graphic><a:xfrm rot="60000" flipH="1" z="2"><a:off x="7" y="8"/><a:ext cx="1" cy="2"/></a:xfrm>)"
        R"(<w:pict><v:shape style="position:absolute;margin-left:10pt;margin-top:5pt;width:100pt;height:50pt;z-index:2" alt="a"/></w:pict>)"
        R"(</a:graphic></wp:anchor></w:drawing>)");
    wr.resize_object(tree, f, "new words", 0, 100, 50);
    const El* anchor = tree.child("wp:anchor");
    ASSERT_NE(anchor, nullptr);
    auto kids = anchor->els();
    ASSERT_GE(kids.size(), 3u);
    // The new element goes in as the third child, after the extent, where the schema wants it. 100
    // by 50 turned by 90 degrees spans 50 by 100, so the sides get (50 - 100) / 2 = -25 pt =
    // -317500 and top and bottom +25 pt. The left side adds the effect's 1 pt: -24 pt = -304800.
    EXPECT_EQ(kids[2]->to_xml(), R"(<wp:effectExtent l="-304800" t="317500" r="-317500" b="317500"/>)");
    EXPECT_EQ(anchor->child("wp:extent")->to_xml(), R"(<wp:extent cx="1270000" cy="635000"/>)");
    // A carried drawing gets a fresh id so that it can't clash with another one. Its name is kept
    // and its description replaced by the current words.
    EXPECT_EQ(anchor->child("wp:docPr")->to_xml(), R"(<wp:docPr id="21" name="x" descr="new words"/>)");
    EXPECT_EQ(wr.docpr_counter, 21u);
    // The old turn and the horizontal flip are taken off before the current ones are added, so
    // nothing of them lingers. The attribute "z" and the offset are not the object's to change.
    EXPECT_EQ(
        tree.find("a:xfrm")->to_xml(),
        R"(<a:xfrm z="2" rot="5400000" flipV="1"><a:off x="7" y="8"/><a:ext cx="1270000" cy="635000"/></a:xfrm>)");
}

TEST(WriteDrawingResize, UnrotatedFramesKeepTheirShape) {
    Document d;
    write::Writer wr(d);
    para::Float f;
    f.effect = {2, 0, 0, 0};
    El with = parse_el(
        R"(<wp:inline><wp:extent cx="1" cy="1"/><wp:effectExtent r="9" l="5" x="1"/><wp:docPr name="n"/></wp:inline>)");
    wr.resize_object(with, f, "", 0, 10, 10);
    // The four sides are rewritten together, 2 pt as 25400 and the rest as 0, and the foreign
    // attribute "x" is kept in front of them.
    EXPECT_EQ(with.child("wp:effectExtent")->to_xml(), R"(<wp:effectExtent x="1" l="25400" t="0" r="0" b="0"/>)");
    EXPECT_EQ(with.child("wp:docPr")->to_xml(), R"(<wp:docPr name="n"/>)");  // no id to renumber, no description to add
    // Without a turn an absent "wp:effectExtent" is not added, even though the object has 2 pt of
    // effect on its left. Just an existing one is brought up to date.
    El without = parse_el(R"(<wp:inline><wp:extent cx="1" cy="1"/></wp:inline>)");
    wr.resize_object(without, f, "", 0, 10, 10);
    EXPECT_EQ(without.els().size(), 1u);
}

TEST(WriteDrawingResize, VmlStyles) {
    struct Case {
        const char* style;
        float x, y, rot;
        bool h, v;
        float w, hgt;
        const char* want;
    };
    // Replaced properties are taken out and written again at the end, and the others keep their
    // order. The margins are touched only with "position:absolute", so the second case keeps 3pt.
    // Names match whatever their case and blanks, empty entries vanish, and "left" gives way to
    // "margin-left". Numbers are rounded to two decimals, 12.345 to 12.35, and held to 0 to
    // 14,400. A turn of -90 is written as 270, and one of 360 not at all.
    const std::vector<Case> cases = {
        {"position:absolute;margin-left:10pt;margin-top:5pt;width:100pt;height:50pt;z-index:2", 12, 6, 0, false, false,
         200, 80, "position:absolute;z-index:2;margin-left:12pt;margin-top:6pt;width:200pt;height:80pt"},
        {"margin-left:3pt;width:10pt", 1, 1, 0, false, false, 10, 10, "margin-left:3pt;width:10pt;height:10pt"},
        {" POSITION : Absolute ;;left:4pt;rotation:30;flip:x", 45.5f, kNaN, -90, true, true, -1, 12.345f,
         "POSITION : Absolute;margin-left:45.5pt;margin-top:0pt;width:0pt;height:12.35pt;rotation:270;flip:x y"},
        {"width:1pt", 0, 0, 360, false, true, 15000, 0.004f, "width:14400pt;height:0pt;flip:y"},
    };
    for (const Case& c : cases) {
        Document d;
        write::Writer wr(d);
        para::Float f;
        f.x = c.x;
        f.y = c.y;
        f.rot = c.rot;
        f.flipH = c.h;
        f.flipV = c.v;
        // The VML element is handed over bare, with no frame around it, which the resizing has to
        // accept as well.
        El shape(std::string("v:shape"), Attrs{{"style", c.style}});
        wr.resize_object(shape, f, "", 0, c.w, c.hgt);
        EXPECT_EQ(attr_of(&shape, "style"), c.want) << c.style;
        EXPECT_EQ(attr_of(&shape, "alt"), "<none>");  // an empty description adds no attribute
    }
}

TEST(WriteDrawingTextBox, RunsAfterABoxKeepTheirParagraphStyle) {
    // Writing a box means writing paragraphs of their own style in the middle of the outer
    // paragraph. The test shows that the outer style is in force again for the runs after the box.
    BoxDoc b;
    doc::styles::Style big;
    big.id = "Big";
    big.name = "Big";
    big.chr.size = 20;
    doc::styles::Style small = big;
    small.id = small.name = "Small";
    small.chr.size = 8;
    b.d.styles.styles.push_back(big);
    b.d.styles.styles.push_back(small);
    para::Paragraph inner = para::Paragraph::with_text("inside", {});
    inner.props.mut().style = "Small";
    std::uint32_t id = b.d.add_part(doc::PartKind::textBox, {doc::para_block(inner)});
    // An enclosed character after the box is sized from the outer paragraph's style: 20 pt
    // gives a 14 pt enclosed text.
    para::Paragraph outer =
        drawing_para({BoxDoc::shows(id), obj::Field{"eq \\o\\ac(\xE2\x97\x8B,1)", "", false, false, ""}});
    outer.props.mut().style = "Big";
    b.d.body.clear();
    b.d.body.push_back(doc::para_block(outer));
    std::string m = main_of(b.d);
    // Only the markup after the drawing is searched, so the text inside the box can't affect the
    // result.
    auto after = m.substr(m.find("</w:drawing>"));
    // Sizes are stored in half-points: 14 pt is 28. With the box's 8 pt style still in force the
    // text would be 0.7 * 8 = 5.6 pt, which is the 11 ruled out on the next line.
    EXPECT_NE(after.find(R"(<w:sz w:val="28"/>)"), std::string::npos) << after;
    EXPECT_EQ(after.find(R"(<w:sz w:val="11"/>)"), std::string::npos) << after;
}

TEST(WriteDrawingRun, DrawingRunsCarryTheRunPropertiesAndRevisions) {
    Document d = with_media(drawing_doc({}));
    d.revisions = {{doc::RevisionKind::insert, "Ann", "2024-01-02T03:04:05Z", std::nullopt}};
    doc::props::CharProps props;
    // The value is an index into the document's revisions, here the one insertion set up above.
    props.ins = 0;
    props.bold = true;
    para::Paragraph p;
    p.text = "\xEF\xBF\xBC\xEF\xBF\xBC";
    p.objects = {picture(10, 10), shape(para::ShapeKind::ellipse)};
    // One run of 6 bytes covers both placeholders. The writer has to split it, so that each
    // drawing gets its own insertion and its own run with the bold property repeated.
    p.runs = {{6, props}};
    d.body.clear();
    d.body.push_back(doc::para_block(p));
    El t = main_tree(d);
    auto ins = all_of(t, "w:ins");
    ASSERT_EQ(ins.size(), 2u);
    for (const El* i : ins) {
        EXPECT_EQ(attr_of(i, "w:author"), "Ann");
        const El* r = i->child("w:r");
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->child("w:rPr"), nullptr);
        EXPECT_NE(r->child("w:rPr")->child("w:b"), nullptr);
        EXPECT_NE(r->child("w:drawing"), nullptr);
    }
}

TEST(WriteDrawingTextBox, DrawingsInsideABoxAreRelatedFromThePartAndNumberedOnwards) {
    BoxDoc b;
    // The media has to be in the document before it is written, or the picture inside the box
    // would be left out.
    b.d = with_media(b.d);
    std::uint32_t id = b.d.add_part(doc::PartKind::textBox, {doc::para_block(drawing_para({picture(10, 10)}))});
    b.d.body.clear();
    b.d.body.push_back(doc::para_block(drawing_para({BoxDoc::shows(id)})));
    auto parts = parts_of(b.d);
    auto t = parse_ns(parts["word/document.xml"]);
    ASSERT_TRUE(t);
    auto ids = all_of(*t, "wp:docPr");
    ASSERT_EQ(ids.size(), 2u);
    // The box's frame takes its number before its content is written, so the outer shape is 1 and
    // the picture inside it 2.
    EXPECT_EQ(attr_of(ids[0], "name"), "Shape 1");
    EXPECT_EQ(attr_of(ids[1], "name"), "Picture 2");
    const El* content = t->find("w:txbxContent");
    ASSERT_NE(content, nullptr);
    const El* blip = content->find("a:blip");
    ASSERT_NE(blip, nullptr);
    // The text of a box is written inside the main part and not as a part of its own, so the
    // picture's relationship has to be among those of the main document.
    EXPECT_NE(parts["word/_rels/document.xml.rels"].find("Id=\"" + attr_of(blip, "r:embed") + "\""), std::string::npos);
    EXPECT_TRUE(parts.contains("word/media/image1.png"));
}

}  // namespace write_drawing_test
}  // namespace quirewell::docx::testing
