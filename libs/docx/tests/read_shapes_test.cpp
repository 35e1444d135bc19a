// Shapes, text boxes, groups and drawing canvases of DrawingML drawings.
#include <gtest/gtest.h>

#include <array>

#include "doc/drawing/freeform.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/wrap.hpp"
#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "geom/geometry.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace read_shapes_test {

namespace obj = doc::para::obj;
using doc::para::ShapeKind;
using doc::props::Rgb;

// A drawing frame around graphic data content, in a run of a paragraph.
std::string frame(const std::string& data, const std::string& uri, const std::string& doc_pr = R"(id="1" name="S")",
                  const std::string& extent = R"(cx="1270000" cy="635000")") {
    // The result is a whole paragraph, so several frames can be joined into one body or placed
    // inside the text of a box. There are 12700 EMU to a point, so the default extent is a shape
    // of 100 × 50 pt; many expected numbers below rest on that size.
    return R"(<w:p><w:r><w:drawing><wp:inline><wp:extent )" + extent + "/><wp:docPr " + doc_pr +
           "/><a:graphic><a:graphicData uri=\"" + uri + "\">" + data +
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// These go into the uri of a:graphicData. Some frames below carry the uri "x" and are still
// expected to read as shapes.
const std::string kWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
const std::string kWpg = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
const std::string kWpc = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";

std::string wsp_frame(const std::string& inner, const std::string& doc_pr = R"(id="1" name="S")") {
    return frame("<wps:wsp>" + inner + "</wps:wsp>", kWps, doc_pr);
}

// Gives the text content without the wps:txbx around it, so that a caller can add attributes such
// as the id of a linked chain.
std::string box(const std::string& text) {
    return "<w:txbxContent><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:txbxContent>";
}

// Looks at the first block alone and gives an empty string if there is none or it is not a
// paragraph. An unknown id throws from at(), which fails the test.
std::string part_text(const doc::Document& d, std::uint32_t id) {
    const auto& blocks = d.parts.at(id).blocks;
    return blocks.empty() || !blocks[0]->para() ? "" : blocks[0]->para()->text;
}

// Searches the paragraphs directly in the body, not the stories in the document's parts. The
// pointer points into the document, so the document has to outlive it; a temporary document is
// good for a single expression. Returns null when no paragraph holds an object.
const doc::para::InlineObject* first_object(const doc::Document& d) {
    for (const auto& b : d.body)
        if (const auto* p = b->para(); p && !p->objects.empty()) return &p->objects[0];
    return nullptr;
}

// Returns a copy, because the document ends with this function. A story id in the copy can
// therefore no longer be looked up; tests that need the text or the body settings read the
// document themselves. If no shape comes out, the failure is recorded and a default shape is
// returned.
obj::Shape read_shape(const std::string& inner, const std::string& doc_pr = R"(id="1" name="S")") {
    doc::Document d = read_body(wsp_frame(inner, doc_pr));
    const auto* o = first_object(d);
    EXPECT_TRUE(o && o->is<obj::Shape>()) << inner;
    return o && o->is<obj::Shape>() ? *o->as<obj::Shape>() : obj::Shape{};
}

TEST(ReadShapes, TextBoxesOfARealFile) {
    auto d = read::read(read_fixture("docx/test_text_box.docx"));
    ASSERT_TRUE(d);
    const auto* o = first_object(*d);
    ASSERT_TRUE(o && o->is<obj::Shape>());
    const auto& s = *o->as<obj::Shape>();
    EXPECT_EQ(s.kind, ShapeKind::textBox);
    EXPECT_FLOAT_EQ(s.w, 217.5f);  // 2,762,250 EMU
    EXPECT_FLOAT_EQ(s.h, 63.0f);
    EXPECT_FLOAT_EQ(s.float_.x, 102.0f);
    EXPECT_FLOAT_EQ(s.float_.y, 69.75f);
    EXPECT_EQ(s.float_.wrap, doc::para::Wrap::inFrontOfText);
    EXPECT_EQ(s.fill, (Rgb{255, 255, 255}));  // lt1 of the theme
    EXPECT_EQ(s.stroke, (Rgb{0, 0, 0}));
    EXPECT_FLOAT_EQ(s.stroke_width, 0.5f);
    // The id would matter as the target of a connector; DrawingIdsOfGluedShapes below covers that
    // rule.
    EXPECT_EQ(s.extra.id, 0u);  // no connector is glued to it: the drawing id is not kept
    ASSERT_TRUE(s.story);
    EXPECT_EQ(d->parts.at(*s.story).kind, doc::PartKind::textBox);
    EXPECT_EQ(part_text(*d, *s.story), "This text is inside of a text box in the body of the document.");
    // No inset is stored when the margins are the default ones.
    EXPECT_FALSE(d->parts.at(*s.story).body.inset);
    // The header and footer each hold a box of their own.
    std::vector<std::string> boxes;
    // This goes through the parts in the order the document holds them, and the expected list
    // relies on the body's box coming before those of the header and footer.
    for (const auto& [id, part] : d->parts)
        if (part.kind == doc::PartKind::textBox) boxes.push_back(part_text(*d, id));
    EXPECT_EQ(boxes, (std::vector<std::string>{"This text is inside of a text box in the body of the document.",
                                               "This text is inside of a text box in the header of the document.",
                                               "This text is inside of a text box in the footer of the document."}));
}

TEST(ReadShapes, BodySettingsOfRealTextBoxes) {
    auto d = read::read(read_fixture("docx/test_2006ml.docx"));
    ASSERT_TRUE(d);
    // The pointers reach into d, so they hold while d is alive and its paragraphs are not changed.
    std::vector<const obj::Shape*> shapes;
    for (const auto& b : d->body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* s = o.as<obj::Shape>()) shapes.push_back(s);
    // The shapes are picked by position below, so too short a list has to end the test here.
    ASSERT_GE(shapes.size(), 3u);
    // "Rectangle 466": insets 274320/45720/274320/45720, centred; filled by lt2-like colour, no line.
    ASSERT_TRUE(shapes[0]->story);
    const auto& body = d->parts.at(*shapes[0]->story).body;
    // The insets stay in EMU, in the order left, top, right, bottom, and are not turned into
    // points.
    EXPECT_EQ(body.inset, (std::array<std::uint32_t, 4>{274320, 45720, 274320, 45720}));
    EXPECT_EQ(body.anchor, doc::props::VAlign::center);
    EXPECT_EQ(shapes[0]->float_.wrap, doc::para::Wrap::behindText);
    // "Text Box 465": bottom-anchored, default insets.
    const auto& b2 = d->parts.at(*shapes[1]->story).body;
    EXPECT_EQ(b2.anchor, doc::props::VAlign::bottom);
    EXPECT_FALSE(b2.inset);
}

TEST(ReadShapes, GeometryPaintAndExtras) {
    // No properties: a plain rectangle.
    auto s = read_shape(R"(<wps:bodyPr/>)");
    EXPECT_EQ(s.kind, ShapeKind::rectangle);
    EXPECT_EQ(s.float_.rot, 0.0f);
    EXPECT_FALSE(s.fill);

    // Anything passed as "more" lands after the geometry but still inside the shape properties,
    // which is where a fill and a line belong.
    auto geom = [](const std::string& prst, const std::string& av, const std::string& more = "") {
        return R"(<wps:spPr><a:prstGeom prst=")" + prst + R"("><a:avLst>)" + av + "</a:avLst></a:prstGeom>" + more +
               "</wps:spPr><wps:bodyPr/>";
    };
    // The corner is held between 0 and 50000: 70000 is cut to the top and -5 is raised to the
    // bottom. Without a guide it stays unset, which is not the same as 0.
    s = read_shape(geom("roundRect", R"(<a:gd name="adj" fmla="val 70000"/>)"));
    EXPECT_EQ(s.kind, ShapeKind::roundedRectangle);
    EXPECT_EQ(s.extra.corner, 50000u);
    EXPECT_EQ(read_shape(geom("roundRect", R"(<a:gd name="adj" fmla=" val -5 "/>)")).extra.corner, 0u);
    EXPECT_FALSE(read_shape(geom("roundRect", "")).extra.corner);
    // One sign may stand before the number, not two.
    EXPECT_EQ(read_shape(geom("roundRect", R"(<a:gd name="adj" fmla="val +7000"/>)")).extra.corner, 7000u);
    EXPECT_FALSE(read_shape(geom("roundRect", R"(<a:gd name="adj" fmla="val +-5"/>)")).extra.corner);
    // White space around the formula and its number is any white space.
    EXPECT_EQ(read_shape(geom("roundRect", R"(<a:gd name="adj" fmla="&#xA0;val&#x3000;7000&#xA0;"/>)")).extra.corner,
              7000u);

    // The red fill is ignored because a line has no inside to paint, while its own stroke colour
    // is read. A width of 25400 EMU is 2 pt. The head end maps to the start arrow, and a tail of
    // type "none" is no arrow.
    s = read_shape(geom(
        "line", "",
        R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:ln w="25400"><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill><a:headEnd type="triangle"/><a:tailEnd type="none"/></a:ln>)"));
    EXPECT_EQ(s.kind, ShapeKind::line);
    EXPECT_FALSE(s.fill);
    EXPECT_EQ(s.stroke, (Rgb{0, 255, 0}));
    EXPECT_FLOAT_EQ(s.stroke_width, 2.0f);
    EXPECT_TRUE(s.extra.arrowStart);
    EXPECT_FALSE(s.extra.arrowEnd);

    s = read_shape(
        R"(<wps:spPr><a:xfrm rot="-5400000" flipH="1" flipV="off"/><a:prstGeom prst="star5"/></wps:spPr><wps:bodyPr/>)");
    EXPECT_EQ(s.kind, ShapeKind::star);
    // Angles are in 60000ths of a degree: -5400000 is -90 degrees and is brought into one turn as
    // 270. The full turn of 21600000 further down becomes 0.
    EXPECT_FLOAT_EQ(s.float_.rot, 270.0f);
    EXPECT_TRUE(s.float_.flipH);
    // "off" is read as false, so the attribute being present is not enough to flip the shape.
    EXPECT_FALSE(s.float_.flipV);
    EXPECT_EQ(read_shape(R"(<wps:spPr><a:xfrm rot="21600000"/></wps:spPr>)").float_.rot, 0.0f);

    // Connector ends: the site is limited, an id of 0 is no end.
    s = read_shape(
        R"(<wps:cNvCnPr><a:stCxn id="7" idx="99"/><a:endCxn id="0" idx="1"/></wps:cNvCnPr><wps:spPr><a:prstGeom prst="bentConnector3"/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></wps:spPr>)");
    EXPECT_EQ(s.kind, ShapeKind::elbowConnector);
    EXPECT_FALSE(s.fill);
    ASSERT_TRUE(s.extra.start);
    EXPECT_EQ(*s.extra.start, (doc::connector::ConnEnd{7, 64}));
    EXPECT_FALSE(s.extra.end);

    // Style references paint what the properties leave open.
    s = read_shape(
        R"(<wps:spPr><a:prstGeom prst="ellipse"/></wps:spPr><wps:style><a:lnRef idx="2"><a:srgbClr val="112233"/></a:lnRef><a:fillRef idx="1"><a:srgbClr val="445566"/></a:fillRef></wps:style>)");
    EXPECT_EQ(s.kind, ShapeKind::ellipse);
    // The shape properties name neither a fill nor a line, so both colours come from the
    // references in the style.
    EXPECT_EQ(s.fill, (Rgb{0x44, 0x55, 0x66}));
    EXPECT_EQ(s.stroke, (Rgb{0x11, 0x22, 0x33}));

    // A negative drawing id must not stop the rest of the properties from being read. The
    // alternative text comes from descr, not from name.
    EXPECT_EQ(read_shape("<wps:bodyPr/>", R"(id="-3" name="x" descr="about")").float_.alt.text, "about");
}

// Where a line shape's two ends land on the page: a line runs from its box's top-left corner to the
// bottom-right one, and only the frame's own flips and turn move its ends; the inverted line preset
// reads as a plain line, with no flip of its own.
TEST(ReadShapes, LineEndsFollowOnlyTheFramesOwnFlips) {
    struct Case {
        const char* prst;
        const char* xfrm;
        // The box size is the default extent of frame().
        std::array<float, 4> ends;  // start x, y; end x, y in a 100 × 50 box
    } cases[] = {
        {"line", "", {0, 0, 100, 50}},
        {"line", R"(flipV="1")", {0, 50, 100, 0}},
        {"lineInv", "", {0, 0, 100, 50}},
        {"lineInv", R"(flipV="1")", {0, 50, 100, 0}},
        {"lineInv", R"(flipH="1")", {100, 0, 0, 50}},
        {"lineInv", R"(flipH="1" flipV="1")", {100, 50, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prst) + " " + c.xfrm);
        // The flips are written as attributes of a:xfrm, and the arrow is put at the head end in
        // all the cases to show that the start stays the start whichever way the line is turned.
        auto s = read_shape(std::string(R"(<wps:spPr><a:xfrm )") + c.xfrm + R"(/><a:prstGeom prst=")" + c.prst +
                            R"("/><a:ln><a:headEnd type="triangle"/></a:ln></wps:spPr><wps:bodyPr/>)");
        ASSERT_EQ(s.kind, ShapeKind::line);
        EXPECT_TRUE(s.extra.arrowStart);
        // The turn and the flips are made about the centre of the box. For flipV="1" the start (0,
        // 0) goes to (0, 50) and the end (100, 50) to (100, 0).
        const auto m = geom::Spin(s.float_.rot, s.float_.flipH, s.float_.flipV).matrix(s.w / 2, s.h / 2);
        // Applies the six matrix values to a point: the first four turn and flip it, and the last
        // two move it.
        auto at = [&](float x, float y) {
            return std::array<float, 2>{m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
        };
        const auto start = at(0, 0), end = at(s.w, s.h);
        EXPECT_NEAR(start[0], c.ends[0], 1e-3);
        EXPECT_NEAR(start[1], c.ends[1], 1e-3);
        EXPECT_NEAR(end[0], c.ends[2], 1e-3);
        EXPECT_NEAR(end[1], c.ends[3], 1e-3);
    }
}

// Gradient fills: stops with drawing colours and opacity, a linear direction or a path with its
// focus; the shape's plain fill is the first stop's colour.
TEST(ReadShapes, GradientFills) {
    using doc::fill::GradientPath;
    // The stops are deliberately out of order, at 100, 0, 50 and 70 percent, and the one at 70
    // names a colour that does not exist. Each case shares them, so the cases differ in what
    // follows the list and in the attributes of the gradient.
    auto grad = [](const std::string& inner, const std::string& attrs = "") {
        return read_shape(
            R"(<wps:spPr><a:prstGeom prst="rect"/><a:gradFill)" + attrs + "><a:gsLst>" +
            R"(<a:gs pos="100000"><a:srgbClr val="0000FF"><a:alpha val="40000"/></a:srgbClr></a:gs>)"
            R"(<a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="50000"><a:prstClr val="lime"/></a:gs>)"
            R"(<a:gs pos="70000"><a:schemeClr val="nope"/></a:gs></a:gsLst>)" +
            inner + "</a:gradFill></wps:spPr><wps:bodyPr/>");
    };
    struct Case {
        std::string inner, attrs;
        GradientPath path;
        // Unset means that no direction was given, which is kept apart from an angle of 0.
        std::optional<float> angle;
        bool scaled;
        // Left, top, right and bottom distances in percent.
        std::array<float, 4> focus;
        bool rot;
        // The default lets the cases without a tile rectangle leave it out.
        std::optional<std::array<float, 4>> tile = std::nullopt;
    };
    // Angles are divided by 60000 and brought into one turn, so 16200000 and -5400000 both give
    // 270. An a:lin without an angle gives 0, but no a:lin at all gives none. With a:fillToRect
    // present, its missing sides are 0 and 250000 is cut to 100; without it the focus is the
    // centre, 50 on each side.
    const Case cases[] = {
        {"", "", GradientPath::linear, std::nullopt, false, {50, 50, 50, 50}, true},
        {R"(<a:lin ang="16200000" scaled="1"/>)",
         R"( rotWithShape="0")",
         GradientPath::linear,
         270.0f,
         true,
         {50, 50, 50, 50},
         false},
        {R"(<a:lin ang="-5400000"/>)", "", GradientPath::linear, 270.0f, false, {50, 50, 50, 50}, true},
        {R"(<a:lin/>)", "", GradientPath::linear, 0.0f, false, {50, 50, 50, 50}, true},
        {R"(<a:path path="circle"><a:fillToRect l="50000" t="30000" r="50000" b="70000"/></a:path>)",
         "",
         GradientPath::circle,
         std::nullopt,
         false,
         {50, 30, 50, 70},
         true},
        {R"(<a:path path="rect"><a:fillToRect r="250000"/></a:path>)",
         "",
         GradientPath::rect,
         std::nullopt,
         false,
         {0, 0, 100, 0},
         true},
        {R"(<a:path path="shape"/>)", "", GradientPath::shape, std::nullopt, false, {50, 50, 50, 50}, true},
        // The rectangle the gradient spans, here reaching a whole width and height beyond the
        // right and bottom edges; one the size of the box is none.
        {R"(<a:path path="rect"><a:fillToRect l="100000" t="100000"/></a:path><a:tileRect r="-100000" b="-100000"/>)",
         "",
         GradientPath::rect,
         std::nullopt,
         false,
         {100, 100, 0, 0},
         true,
         std::array<float, 4>{0, 0, -100, -100}},
        {R"(<a:lin ang="0"/><a:tileRect l="0" t="0" r="0" b="0"/>)",
         "",
         GradientPath::linear,
         0.0f,
         false,
         {50, 50, 50, 50},
         true},
    };
    for (const auto& c : cases) {
        auto s = grad(c.inner, c.attrs);
        // This has to stop the test before the double dereference below, which goes through the
        // optional and then through what it holds.
        ASSERT_TRUE(s.gradient) << c.inner;
        const auto& g = **s.gradient;
        // The stop without a readable colour is left out; the others come in position order.
        ASSERT_EQ(g.stops.size(), 3u) << c.inner;
        EXPECT_EQ(g.stops[0], (doc::fill::GradientStop{0, Rgb{255, 0, 0}, 1}));
        EXPECT_EQ(g.stops[1], (doc::fill::GradientStop{50, Rgb{0, 255, 0}, 1}));
        // An alpha of 40000 is in thousandths of a percent, so the opacity is 0.4. The stops
        // without an alpha are fully opaque.
        EXPECT_EQ(g.stops[2], (doc::fill::GradientStop{100, Rgb{0, 0, 255}, 0.4f}));
        // The stops are sorted by position but the plain fill is not taken from the sorted list:
        // blue is written first, at 100 percent, and gives the fill, although red is the first
        // stop after sorting.
        EXPECT_EQ(s.fill, (Rgb{0, 0, 255})) << "the first stop as written";
        EXPECT_EQ(g.path, c.path) << c.inner;
        EXPECT_EQ(g.angle, c.angle) << c.inner;
        EXPECT_EQ(g.scaled, c.scaled) << c.inner;
        EXPECT_EQ(g.focus, c.focus) << c.inner;
        EXPECT_EQ(g.rotWithShape, c.rot) << c.inner;
        EXPECT_EQ(g.tile, c.tile) << c.inner;
    }

    // Twelve stops keep the first ten; a gradient without a usable stop, or a solid fill before
    // it, is no gradient.
    std::string many;
    // The positions run from 0 to 11 percent in steps of 1, so the tenth stop, the last one kept,
    // is at 9.
    for (int i = 0; i < 12; ++i)
        many += R"(<a:gs pos=")" + std::to_string(i * 1000) + R"("><a:srgbClr val="010203"/></a:gs>)";
    auto s =
        read_shape(R"(<wps:spPr><a:gradFill><a:gsLst>)" + many + R"(</a:gsLst></a:gradFill></wps:spPr><wps:bodyPr/>)");
    ASSERT_TRUE(s.gradient);
    EXPECT_EQ((*s.gradient)->stops.size(), 10u);
    EXPECT_EQ((*s.gradient)->stops.back().pos, 9.0f);
    // The one stop has a position but no colour, so nothing usable is left.
    EXPECT_FALSE(
        read_shape(R"(<wps:spPr><a:gradFill><a:gsLst><a:gs pos="0"/></a:gsLst></a:gradFill></wps:spPr><wps:bodyPr/>)")
            .gradient);
    // The first fill in the properties decides: a:noFill comes before the gradient and wins.
    EXPECT_FALSE(
        read_shape(
            R"(<wps:spPr><a:noFill/><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="010203"/></a:gs></a:gsLst></a:gradFill></wps:spPr><wps:bodyPr/>)")
            .gradient);
    // A line takes no gradient, just as it takes no solid fill.
    EXPECT_FALSE(
        read_shape(
            R"(<wps:spPr><a:prstGeom prst="line"/><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="010203"/></a:gs></a:gsLst></a:gradFill></wps:spPr><wps:bodyPr/>)")
            .gradient);
}

// The cover panel of a real file: two stops of the first accent lightened by luminance
// modifiers, no direction given.
TEST(ReadShapes, GradientOfARealCoverPanel) {
    auto d = read::read(read_fixture("docx/test_2006ml.docx"));
    ASSERT_TRUE(d);
    // The loop keeps the first shape with a gradient; the test on panel stops later ones from
    // replacing it.
    const obj::Shape* panel = nullptr;
    for (const auto& b : d->body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* s = o.as<obj::Shape>(); s && s->gradient && !panel) panel = s;
    ASSERT_TRUE(panel);
    const auto& g = **panel->gradient;
    ASSERT_EQ(g.stops.size(), 2u);
    EXPECT_EQ(g.path, doc::fill::GradientPath::linear);
    // The missing direction is stored as missing and not filled in by the reader. drawn_angle()
    // supplies the 90 degrees used for drawing, so the two checks belong together.
    EXPECT_FALSE(g.angle);
    EXPECT_EQ(g.drawn_angle(), 90.0f);
    EXPECT_EQ(g.stops[0].pos, 0.0f);
    EXPECT_EQ(g.stops[1].pos, 100.0f);
    // Lighter at the start than at the end, both bluish like the first accent.
    auto light = [](Rgb c) { return c.r + c.g + c.b; };
    EXPECT_GT(light(g.stops[0].color), light(g.stops[1].color));
    EXPECT_GT(g.stops[1].color.b, g.stops[1].color.r);
    // In this file the first stop as written is also the first by position, so the fill matches
    // the sorted list.
    EXPECT_EQ(panel->fill, g.stops[0].color);
}

TEST(ReadShapes, DrawingIdsOfGluedShapes) {
    // Positive ids are read, saturated; those no connector is glued to are dropped at the end.
    std::string connector =
        R"(<wps:cNvCnPr><a:stCxn id="9999999999" idx="1"/><a:endCxn id="6" idx="0"/></wps:cNvCnPr><wps:spPr><a:prstGeom prst="straightConnector1"/></wps:spPr><wps:bodyPr/>)";
    // The connector comes last, after the shapes it refers to, so an id can be dropped only once
    // the whole body has been read. Of these shapes, "a" and "b" are glued; "c" has an id that
    // nothing refers to, "d" has none, and the connector itself is not a target.
    doc::Document d =
        read_body(wsp_frame("<wps:bodyPr/>", R"(id="5000000000" name="a")") +
                  wsp_frame("<wps:bodyPr/>", R"(id="6" name="b")") + wsp_frame("<wps:bodyPr/>", R"(id="7" name="c")") +
                  wsp_frame("<wps:bodyPr/>", R"(id="0" name="d")") + wsp_frame(connector, R"(id="8" name="e")"));
    std::vector<std::uint32_t> ids;
    for (const auto& b : d.body) ids.push_back(b->para()->objects.at(0).as<obj::Shape>()->extra.id);
    // 5000000000 and the connector's 9999999999 both end at 4294967295, the largest 32-bit value,
    // and so still meet.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{4294967295u, 6, 0, 0, 0}));
}

TEST(ReadShapes, TextWarps) {
    auto warp = [](const std::string& prst, const std::string& guides) {
        return read_shape(R"(<wps:bodyPr><a:prstTxWarp prst=")" + prst + R"("><a:avLst>)" + guides +
                          "</a:avLst></a:prstTxWarp></wps:bodyPr>")
            .extra.warp;
    };
    // An unknown preset gives no warp at all, not a warp with a made-up shape.
    EXPECT_FALSE(warp("textBogus", ""));
    // Nine guides with the values 1 to 9 go one past the limit of eight, so "adj9" is left out.
    std::string nine;
    for (int i = 1; i <= 9; ++i)
        nine += R"(<a:gd name="adj)" + std::to_string(i) + R"(" fmla="val )" + std::to_string(i) + R"("/>)";
    // The repeated "adj2" comes when the list is already full. It replaces the earlier value in
    // its place, 2 becoming 77, and adds no entry. The second "adj3" is not a plain "val" formula,
    // so the 3 read before stays.
    auto w = warp("textArchUp", nine + R"(<a:gd name="adj2" fmla="val 77"/><a:gd name="adj3" fmla="pin 0 1 2"/>)");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->preset, "textArchUp");
    ASSERT_EQ(w->adj.size(), 8u);
    EXPECT_EQ(w->adj[1], (std::pair<std::string, std::int64_t>{"adj2", 77}));
    EXPECT_EQ(w->adj[2].second, 3);
}

TEST(ReadShapes, TextBoxBodies) {
    // The body settings are kept on the part of the text and not on the shape, so this reads its
    // own document instead of using read_shape(). The box needs some text, or there would be no
    // story to look them up by.
    auto body = [](const std::string& body_pr) {
        doc::Document d = read_body(wsp_frame(R"(<wps:txbx>)" + box("x") + "</wps:txbx>" + body_pr));
        const auto* s = first_object(d)->as<obj::Shape>();
        EXPECT_TRUE(s && s->story);
        EXPECT_EQ(s->kind, ShapeKind::textBox);
        return d.parts.at(*s->story).body;
    };
    // Margins written out with the default values are treated like margins left out.
    EXPECT_FALSE(body(R"(<wps:bodyPr lIns="91440" tIns="45720" rIns="91440" bIns="45720"/>)").inset);
    // As soon as one margin differs, the four are stored together: the negative left one as 0 and
    // the missing ones with their defaults, 45720, 91440 and 45720.
    EXPECT_EQ(body(R"(<wps:bodyPr lIns="-5"/>)").inset, (std::array<std::uint32_t, 4>{0, 45720, 91440, 45720}));
    // "dist" is read as centred, and the right-to-left word art direction shares the stacked
    // value. The shape grows with its text, which alone does not switch off wrapping.
    auto b = body(R"(<wps:bodyPr anchor="dist" vert="wordArtVertRtl"><a:spAutoFit/></wps:bodyPr>)");
    EXPECT_EQ(b.anchor, doc::props::VAlign::center);
    EXPECT_EQ(b.vert, doc::TextVert::stacked);
    EXPECT_TRUE(b.autoFit);
    EXPECT_FALSE(b.noWrap);
    EXPECT_TRUE(body(R"(<wps:bodyPr wrap="none"><a:spAutoFit/></wps:bodyPr>)").noWrap);
    EXPECT_FALSE(body(R"(<wps:bodyPr wrap="square"/>)").noWrap);
    EXPECT_EQ(body(R"(<wps:bodyPr anchor="b" vert="vert270"/>)").vert, doc::TextVert::vert270);
    // "just" has no counterpart here and falls back to the top, unlike "dist" above.
    EXPECT_EQ(body(R"(<wps:bodyPr anchor="just" vert="eaVert"/>)").anchor, doc::props::VAlign::top);
}

TEST(ReadShapes, LinkedBoxesGetEmptyParts) {
    // Three shapes: the one that holds the text of the chain, a follower that names its place with
    // seq, and a follower without seq, which is also an ellipse to show that its geometry is left
    // alone.
    std::string body =
        wsp_frame(R"(<wps:txbx id="1">)" + box("chain") + "</wps:txbx><wps:bodyPr/>") +
        wsp_frame(R"(<wps:linkedTxbx id="1" seq="1"/><wps:bodyPr anchor="b"/>)") +
        wsp_frame(R"(<wps:spPr><a:prstGeom prst="ellipse"/></wps:spPr><wps:linkedTxbx id="1"/><wps:bodyPr/>)");
    doc::Document d = read_body(body);
    std::vector<const obj::Shape*> s;
    for (const auto& b : d.body) s.push_back(b->para()->objects.at(0).as<obj::Shape>());
    ASSERT_EQ(s.size(), 3u);
    ASSERT_TRUE(s[0]->story && s[1]->story);
    EXPECT_EQ(part_text(d, *s[0]->story), "chain");
    EXPECT_EQ(s[1]->kind, ShapeKind::textBox);
    EXPECT_EQ(d.parts.at(*s[1]->story).kind, doc::PartKind::textBox);
    // The follower gets a part of its own with a single block and does not share the first box's
    // part, so its own anchor can be stored without changing the other box.
    EXPECT_EQ(d.parts.at(*s[1]->story).blocks.size(), 1u);
    EXPECT_EQ(d.parts.at(*s[1]->story).body.anchor, doc::props::VAlign::bottom);
    // Without "seq" the shape stays what its geometry says, with no story.
    EXPECT_EQ(s[2]->kind, ShapeKind::ellipse);
    EXPECT_FALSE(s[2]->story);
}

TEST(ReadShapes, NestedTextBoxesStopAtFourLevels) {
    // Five boxes, each inside the previous one's text.
    std::string inner = "<w:p><w:r><w:t>deepest</w:t></w:r></w:p>";
    // Each turn puts the paragraph built so far inside a new box, so the first box made ends up
    // innermost and is the one that holds "deepest".
    for (int i = 0; i < 5; ++i) {
        std::string f = wsp_frame("<wps:txbx><w:txbxContent>" + inner + "</w:txbxContent></wps:txbx><wps:bodyPr/>");
        inner = f;
    }
    // Read from the outside in, the fifth level is the innermost box, so it is the one that gets
    // no part, and its text must not turn up in another part.
    doc::Document d = read_body(inner);
    std::size_t boxes = 0;
    bool deepest = false;
    for (const auto& [id, part] : d.parts) {
        // The comparison adds 0 or 1, which counts the text box parts; the line after it looks for
        // the text in parts of whatever kind.
        boxes += part.kind == doc::PartKind::textBox;
        deepest |= part_text(d, id) == "deepest";
    }
    EXPECT_EQ(boxes, 4u);
    EXPECT_FALSE(deepest);
}

TEST(ReadShapes, CustomGeometryAndInkNames) {
    // A custom path and a preset stand side by side, and the custom one wins, so the shape is a
    // freeform and not an ellipse. The path has its own space of 100 × 100, which is stretched to
    // the 100 × 50 pt of the frame.
    std::string geom =
        R"(<wps:spPr><a:custGeom><a:pathLst><a:path w="100" h="100"><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="100" y="50"/></a:lnTo><a:lnTo><a:pt x="50" y="100"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom><a:prstGeom prst="ellipse"/><a:ln><a:solidFill><a:srgbClr val="000000"><a:alpha val="40000"/></a:srgbClr></a:solidFill></a:ln></wps:spPr><wps:bodyPr/>)";
    // The name carries the ink data: "pencil" gives the tool and the number after "#" the order,
    // where a plus sign is accepted.
    auto s = read_shape(geom, R"(id="3" name="Ink pencil 12 x #+7")");
    EXPECT_EQ(s.kind, ShapeKind::freeform);
    ASSERT_TRUE(s.freeform);
    const auto& ff = **s.freeform;
    ASSERT_EQ(ff.paths.size(), 1u);
    EXPECT_TRUE(ff.paths[0].closed);
    // Closing the path sets a flag and does not repeat the first point, so there are three points
    // and not four.
    EXPECT_EQ(ff.paths[0].pts.size(), 3u);
    EXPECT_FLOAT_EQ(ff.paths[0].pts[1].x, 100.0f);  // 100 of 100 across a 100 pt wide shape
    EXPECT_FLOAT_EQ(ff.paths[0].pts[1].y, 25.0f);   // 50 of 100 across 50 pt
    // The opacity comes from the alpha of the line colour, the shape having no fill.
    EXPECT_NEAR(ff.alpha, 0.4f, 1e-6);
    EXPECT_EQ(ff.ink, doc::freeform::InkTool::pencil);
    EXPECT_EQ(ff.order, 7u);
    // The geometry is the same and only the name differs, which shows that the ink data does not
    // come from the path.
    auto plain = read_shape(geom, R"(id="3" name="Freeform 2")");
    EXPECT_FALSE((*plain.freeform)->ink);
}

// The non-visual properties go first and can be replaced whole, so a caller can also pass
// connector ends along with the id. Offset and size are in the space of the group or canvas around
// the member.
std::string member(const std::string& off, const std::string& ext, const std::string& nv = R"(<wps:cNvPr id="9"/>)") {
    return "<wps:wsp>" + nv + R"(<wps:spPr><a:xfrm><a:off )" + off + "/><a:ext " + ext +
           R"(/></a:xfrm><a:prstGeom prst="rect"/></wps:spPr><wps:bodyPr/></wps:wsp>)";
}

// off and ext place the group in its parent's space, and choff and chext are the space its members
// use. A member's x therefore becomes off + (x - choff) × ext / chext, and the same goes for y.
std::string grp_pr(const std::string& off, const std::string& ext, const std::string& choff, const std::string& chext) {
    return R"(<wpg:grpSpPr><a:xfrm><a:off )" + off + "/><a:ext " + ext + "/><a:chOff " + choff + "/><a:chExt " + chext +
           "/></a:xfrm></wpg:grpSpPr>";
}

TEST(ReadGroups, MembersMapIntoTheOuterSpace) {
    // Outer group: child space from (127000, 127000) EMU = (10, 10) pt, 100 × 50 pt.
    std::string nested = "<wpg:grpSp>" +
                         grp_pr(R"(x="254000" y="254000")", R"(cx="254000" cy="254000")", R"(x="0" y="0")",
                                R"(cx="127000" cy="127000")") +
                         member(R"(x="127000" y="0")", R"(cx="127000" cy="63500")") + "</wpg:grpSp>";
    // The order of the members matters, since they are checked by index: a plain one, one inside
    // alternate content, the nested group and one far outside. The empty w:p in the choice is not
    // a member and must not add a child.
    std::string group = "<wpg:wgp><wpg:cNvGrpSpPr/>" +
                        grp_pr(R"(x="0" y="0")", R"(cx="1270000" cy="635000")", R"(x="127000" y="127000")",
                               R"(cx="1270000" cy="635000")") +
                        member(R"(x="127000" y="127000")", R"(cx="254000" cy="127000")",
                               R"(<wps:cNvPr id="4" name="a" descr="first" hidden="1"/>)") +
                        "<mc:AlternateContent><mc:Choice Requires=\"wps\">" +
                        member(R"(x="381000" y="127000")", R"(cx="127000" cy="127000")",
                               R"(<wps:cNvPr id="9"/><wps:cNvCnPr><a:stCxn id="4" idx="0"/></wps:cNvCnPr>)") +
                        "<w:p/></mc:Choice></mc:AlternateContent>" + nested +
                        member(R"(x="254000000" y="0")", R"(cx="1" cy="1")") + "</wpg:wgp>";
    doc::Document d = read_body(frame(group, kWpg));
    const auto* o = first_object(d);
    ASSERT_TRUE(o && o->is<obj::Group>());
    const auto& g = *o->as<obj::Group>();
    EXPECT_FLOAT_EQ(g.w, 100.0f);
    EXPECT_FLOAT_EQ(g.ch_w, 100.0f);
    EXPECT_FLOAT_EQ(g.ch_h, 50.0f);
    EXPECT_FALSE(g.canvas);
    // The nested group does not appear as a child. Its single member is lifted into this list at
    // the place where the group stood.
    ASSERT_EQ(g.children.size(), 4u);
    // At the child offset: the origin.
    EXPECT_FLOAT_EQ(g.children[0].x, 0.0f);
    EXPECT_FLOAT_EQ(g.children[0].y, 0.0f);
    const auto* first = g.children[0].obj.as<obj::Shape>();
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->w, 20.0f);
    EXPECT_EQ(first->extra.id, 4u);  // kept: the next member is glued to it
    EXPECT_TRUE(first->float_.hidden);
    EXPECT_EQ(first->float_.alt.text, "first");
    // Members have no wrapping of their own and carry the inline value.
    EXPECT_EQ(first->float_.wrap, doc::para::Wrap::inline_);
    // The member picked from alternate content.
    EXPECT_FLOAT_EQ(g.children[1].x, 20.0f);
    // The nested group doubles: its member at (10, 0) of its space lands at 20 + 20 - 10 = 30.
    EXPECT_FLOAT_EQ(g.children[2].x, 30.0f);
    EXPECT_FLOAT_EQ(g.children[2].y, 10.0f);
    EXPECT_FLOAT_EQ(g.children[2].obj.as<obj::Shape>()->w, 20.0f);
    // The nested group is 20 pt wide for a child space of 10, so sizes double as well: 10 × 5 pt
    // becomes 20 × 10.
    EXPECT_FLOAT_EQ(g.children[2].obj.as<obj::Shape>()->h, 10.0f);
    // Offsets beyond the limit are clamped before the mapping.
    EXPECT_FLOAT_EQ(g.children[3].x, 14390.0f);
}

TEST(ReadGroups, LimitsAndEmptyGroups) {
    // A group without members yields no object.
    EXPECT_EQ(first_object(read_body(frame("<wpg:wgp><wpg:cNvGrpSpPr/></wpg:wgp>", kWpg))), nullptr);

    std::string many = "<wpg:wgp>";
    for (int i = 0; i < 1200; ++i) many += member(R"(x="0" y="0")", R"(cx="12700" cy="12700")");
    many += "</wpg:wgp>";
    auto d = read_body(frame(many, kWpg));
    // Members beyond the thousandth are dropped and the group itself is kept.
    EXPECT_EQ(first_object(d)->as<obj::Group>()->children.size(), 1000u);

    // Wraps one member in the given number of groups and puts a second one directly in the outer
    // group. The second is there as a control: it shows that going too deep costs the nested
    // member and not the whole group. None of these groups has properties of its own.
    auto nested = [](int levels) {
        std::string s = member(R"(x="0" y="0")", R"(cx="12700" cy="12700")");
        for (int i = 0; i < levels; ++i) s = "<wpg:grpSp>" + s + "</wpg:grpSp>";
        return "<wpg:wgp>" + s + member(R"(x="0" y="0")", R"(cx="12700" cy="12700")") + "</wpg:wgp>";
    };
    auto eight = read_body(frame(nested(8), kWpg));
    auto nine = read_body(frame(nested(9), kWpg));
    EXPECT_EQ(first_object(eight)->as<obj::Group>()->children.size(), 2u);
    // At nine levels the deep member is gone and the control member remains.
    EXPECT_EQ(first_object(nine)->as<obj::Group>()->children.size(), 1u);
}

TEST(ReadGroups, CanvasKeepsBackgroundOutlineAndMembers) {
    std::string canvas =
        R"(<wpc:wpc><wpc:bg><a:solidFill><a:srgbClr val="FFEEDD"/></a:solidFill></wpc:bg>)"
        R"(<wpc:whole><a:ln w="25400000"><a:solidFill><a:srgbClr val="010203"/></a:solidFill></a:ln></wpc:whole>)" +
        member(R"(x="12700" y="25400")", R"(cx="12700" cy="12700")") +
        member(R"(x="254000000" y="0")", R"(cx="12700" cy="12700")") + "</wpc:wpc>";
    doc::Document d = read_body(frame(canvas, kWpc));
    const auto* g = first_object(d)->as<obj::Group>();
    ASSERT_TRUE(g && g->canvas);
    EXPECT_EQ(g->canvas->fill, (Rgb{0xFF, 0xEE, 0xDD}));
    EXPECT_EQ(g->canvas->stroke, (Rgb{1, 2, 3}));
    // 25400000 EMU would be a line of 2000 pt; it is cut to 100.
    EXPECT_FLOAT_EQ(g->canvas->strokeWidth, 100.0f);
    EXPECT_FLOAT_EQ(g->ch_w, 100.0f);
    ASSERT_EQ(g->children.size(), 2u);
    // A canvas has no child offset or scale, so the member keeps its place: 12700 EMU is 1 pt and
    // 25400 is 2 pt. The far member therefore stops at the limit of 14400 itself and not a little
    // below it, as in the group test.
    EXPECT_FLOAT_EQ(g->children[0].x, 1.0f);
    EXPECT_FLOAT_EQ(g->children[0].y, 2.0f);
    EXPECT_FLOAT_EQ(g->children[1].x, 14400.0f);
    // An empty canvas is still an object, its child space at least 1 by 1.
    auto e = read_body(frame("<wpc:wpc/>", kWpc, R"(id="1" name="c")", R"(cx="0" cy="0")"));
    const auto* eg = first_object(e)->as<obj::Group>();
    ASSERT_TRUE(eg);
    EXPECT_FLOAT_EQ(eg->ch_w, 1.0f);
    EXPECT_FALSE(eg->canvas->fill);
}

TEST(ReadDrawingFrames, WrapPolygons) {
    // Puts the polygon in an anchored frame with tight wrapping, since the inline frames of
    // frame() have no wrapping to describe.
    auto polygon = [](const std::string& attrs, const std::string& pts) {
        std::string body =
            R"(<w:p><w:r><w:drawing><wp:anchor><wp:extent cx="12700" cy="12700"/><wp:wrapTight><wp:wrapPolygon )" +
            attrs + ">" + pts +
            R"(</wp:wrapPolygon></wp:wrapTight><wp:docPr id="1" name="s"/><a:graphic><a:graphicData uri="x"><wps:wsp><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>)";
        doc::Document d = read_body(body);
        return first_object(d)->as<obj::Shape>()->float_.wrapPolygon;
    };
    // Polygon points use a grid of 21600 units across the shape whatever its size, so this is the
    // outline of the box itself, with the first point repeated at the end.
    std::string square =
        R"(<wp:start x="0" y="0"/><wp:lineTo x="0" y="21600"/><wp:lineTo x="21600" y="21600"/><wp:lineTo x="21600" y="0"/><wp:lineTo x="0" y="0"/>)";
    // An outline equal to the box says nothing beyond the box and is dropped, unless the file
    // marks it as edited.
    EXPECT_FALSE(polygon("", square));
    auto edited = polygon(R"(edited="1")", square);
    ASSERT_TRUE(edited);
    // The repeated closing point is removed, so five written points give four.
    EXPECT_EQ((*edited)->points.size(), 4u);
    EXPECT_TRUE((*edited)->edited);
    // The last point has no y, which leaves no usable polygon.
    EXPECT_FALSE(polygon("", R"(<wp:start x="0" y="0"/><wp:lineTo x="5" y="5"/><wp:lineTo x="9"/>)"));
    // Coordinates are limited to four times the grid in either direction, 4 × 21600 = 86400, and
    // fractions are rounded, so 9.6 becomes 10.
    auto far = polygon("", R"(<wp:start x="0" y="0"/><wp:lineTo x="100000" y="5"/><wp:lineTo x="9.6" y="-99999"/>)");
    ASSERT_TRUE(far);
    EXPECT_EQ((*far)->points[1], (std::array<std::int32_t, 2>{86400, 5}));
    EXPECT_EQ((*far)->points[2], (std::array<std::int32_t, 2>{10, -86400}));
}

TEST(ReadDrawingFrames, DispatchOrder) {
    // A shape filled with a picture reads as the picture.
    std::string pic_wsp =
        R"(<wps:wsp><wps:spPr><a:blipFill><a:blip r:embed="rA"/></a:blipFill></wps:spPr><wps:bodyPr/></wps:wsp>)";
    // The picture's content is the single letter "x", which is enough here because the test asks
    // for the kind of object and not for its pixels.
    Pkg p{frame(pic_wsp, kWps), {{"rA", "image", "media/a.png"}}, {{"word/media/a.png", "x"}}, ""};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    EXPECT_TRUE(first_object(*d)->is<obj::Image>());
    // A text box with a picture in its text stays a text box; the picture stays in the text.
    std::string pic = frame(R"(<pic:pic><pic:blipFill><a:blip r:embed="rA"/></pic:blipFill></pic:pic>)",
                            "http://schemas.openxmlformats.org/drawingml/2006/picture");
    // The picture's frame is a paragraph of its own, so the text of the box has two blocks: the
    // caption and then the picture.
    std::string in_box = "<wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>caption</w:t></w:r></w:p>" + pic +
                         "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>";
    Pkg boxed{frame(in_box, kWps), {{"rA", "image", "media/a.png"}}, {{"word/media/a.png", "x"}}, ""};
    auto bd_ = read::read_opened(boxed.build());
    ASSERT_TRUE(bd_);
    const auto* box_shape = first_object(*bd_)->as<obj::Shape>();
    ASSERT_TRUE(box_shape && box_shape->story);
    EXPECT_EQ(part_text(*bd_, *box_shape->story), "caption");
    const auto& box_blocks = bd_->parts.at(*box_shape->story).blocks;
    // The size is checked before the index below is used, and it shows that the picture was
    // neither moved out of the text nor lost.
    ASSERT_EQ(box_blocks.size(), 2u);
    ASSERT_EQ(box_blocks[1]->para()->objects.size(), 1u);
    EXPECT_TRUE(box_blocks[1]->para()->objects[0].is<obj::Image>());
    // An extended chart frame without anything else yields nothing.
    EXPECT_EQ(
        first_object(read_body(frame("<wps:bodyPr/>", "http://schemas.microsoft.com/office/drawing/2014/chartex"))),
        nullptr);
    // Both frames: the inline one counts.
    std::string both =
        R"(<w:p><w:r><w:drawing><wp:anchor><wp:extent cx="12700" cy="12700"/><wp:docPr id="1" name="a"/><a:graphic><a:graphicData uri="x"><wps:wsp><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor>)"
        R"(<wp:inline><wp:extent cx="25400" cy="12700"/><wp:docPr id="2" name="b"/><a:graphic><a:graphicData uri="x"><wps:wsp><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
    doc::Document bd = read_body(both);
    const auto* s = first_object(bd)->as<obj::Shape>();
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->w, 2.0f);
    EXPECT_EQ(s->float_.wrap, doc::para::Wrap::inline_);
}

}  // namespace read_shapes_test
}  // namespace quirewell::docx::testing
