// Display-list commands on the page: link rectangles of linked runs, polylines, shapes and soft
// edges, groups and the geometry that leaves commands out.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing/effects.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/wordart.hpp"
#include "fonts/word.hpp"
#include "pdf/exporter.hpp"

namespace quirewell::pdf {
namespace {

namespace ld = layout::display;

struct DrawPass {
    doc::Document doc;
    PdfOptions options;
    std::set<uint32_t> outlined;
    Exporter ex{doc, nullptr, options, outlined};

    std::string content(const std::vector<ld::Draw>& draws) {
        writer::Document d({.tagged = false, .compress = false});
        writer::Surface& s = d.start_page(612, 792);
        for (const auto& c : draws) ex.draw(s, c);
        d.finish_page();
        auto bytes = d.finish();
        return bytes ? *bytes : std::string();
    }
};

ld::Glyphs linked(float x, float y, std::string target) {
    ld::Glyphs g;
    g.face = fonts::word::resolve("DejaVu Sans", false, false).face;
    g.size = 12;
    g.text = "ab";
    g.glyphs = {{g.face->glyph_for(U'a'), x, y}, {g.face->glyph_for(U'b'), x + 6, y}};
    g.link = std::move(target);
    return g;
}

TEST(PdfDraw, LinkedRunsOnOneLineShareOneRectangle) {
    DrawPass p;
    ld::Glyphs a = linked(100, 100, "https://a");
    const auto& face = *a.face;
    const float end_a = 106 + float(face.advance(a.glyphs[1].id) * 12 / face.units_per_em);
    p.content({a, linked(end_a + 3, 100, "https://a"), linked(end_a + 40, 100, "https://a"),
               linked(100, 114, "https://a"), linked(100, 200, "https://b")});
    ASSERT_EQ(p.ex.links.size(), 4u);
    EXPECT_EQ(p.ex.links[0].x0, 100);
    EXPECT_GT(p.ex.links[0].x1, end_a + 3);  // widened over the second run
    EXPECT_FLOAT_EQ(p.ex.links[0].y0, 100 - 0.85f * 12);
    EXPECT_FLOAT_EQ(p.ex.links[0].y1, 100 + 0.25f * 12);
    EXPECT_EQ(p.ex.links[2].y0, 114 - 0.85f * 12);  // the next line starts anew
    EXPECT_EQ(p.ex.links[3].target, "https://b");
}

TEST(PdfDraw, CommandsWithUnusableGeometryDrawNothing) {
    DrawPass p;
    ld::Fill fill{{0, 0, 10, 10}, 1, {255, 0, 0}, false};
    ld::Turn bad_turn;
    bad_turn.x = std::nanf("");
    bad_turn.items = {fill};
    ld::Spun far;
    far.cx = 1e7f;
    far.items = {fill};
    ld::Clip empty_clip;
    empty_clip.rect = {0, 0, 0, 10};
    empty_clip.items = {fill};
    ld::Polyline off;
    off.points = {{2e6f, 1}, {2e6f, 2}};
    std::string none = p.content({bad_turn, far, empty_clip, off});
    EXPECT_EQ(none.find(" rg"), std::string::npos);
    EXPECT_EQ(none.find(" RG"), std::string::npos);

    ld::Polyline dot;
    dot.points = {{5, 5}};
    dot.width = 0;
    std::string one = p.content({dot});
    EXPECT_NE(one.find("5 5 m\n5 5 l"), std::string::npos);
    EXPECT_NE(one.find("0.25 w 1 J 1 j"), std::string::npos);
}

TEST(PdfDraw, ShapesFillStrokeAndSoftEdges) {
    DrawPass p;
    ld::Shape line;
    line.kind = doc::para::ShapeKind::line;
    line.rect = {10, 10, 100, 0};
    line.fill = doc::props::Rgb{255, 0, 0};
    std::string fill_only = p.content({line});
    EXPECT_EQ(fill_only.find(" rg"), std::string::npos);  // a line is never filled
    line.stroke = doc::props::Rgb{0, 0, 255};
    std::string stroked = p.content({line});
    EXPECT_NE(stroked.find("0 0 1 RG"), std::string::npos);

    ld::Shape soft;
    soft.rect = {100, 100, 20, 10};
    soft.fill = doc::props::Rgb{0, 128, 0};
    soft.stroke = doc::props::Rgb{0, 0, 0};
    soft.effects.softEdge = 8;
    std::string bands = p.content({soft});
    EXPECT_EQ(bands.find(" RG"), std::string::npos);  // no outline under a soft edge
    EXPECT_NE(bands.find("/ca "), std::string::npos);
    // The radius is cut to 5; the innermost of four bands is shrunk by 4.375 (written to a
    // hundredth of a point).
    EXPECT_NE(bands.find("104.38 104.38 11.25 1.25 re"), std::string::npos) << bands;

    ld::Turn turn;
    turn.x = 50, turn.y = 60, turn.turns = 1;
    turn.items = {ld::Fill{{0, 0, 10, 10}, 1, {1, 2, 3}, false}};
    std::string turned = p.content({turn});
    EXPECT_NE(turned.find("q 0 1 -1 0 50 60 cm"), std::string::npos);
}

// A shape's gradient fill becomes a shading pattern over the shape's box: an axial one from top
// to bottom when the fill gives no direction, a radial one about the focus for a path gradient.
TEST(PdfDraw, GradientFillsAreShadings) {
    DrawPass p;
    doc::fill::Gradient g;
    g.stops = {{0, {255, 0, 0}, 1}, {100, {0, 0, 255}, 1}};
    ld::Shape box;
    box.rect = {100, 100, 200, 50};
    box.fill = doc::props::Rgb{255, 0, 0};
    box.gradient = base::Shared<doc::fill::Gradient>(g);
    std::string linear = p.content({box});
    EXPECT_NE(linear.find("/ShadingType 2"), std::string::npos);
    EXPECT_NE(linear.find("/Coords [200 100 200 150]"), std::string::npos) << "down the middle of the box";
    EXPECT_NE(linear.find("/C0 [1 0 0] /C1 [0 0 1]"), std::string::npos);
    EXPECT_EQ(linear.find("1 0 0 rg"), std::string::npos) << "not the plain first colour";

    g.path = doc::fill::GradientPath::circle;
    box.gradient = base::Shared<doc::fill::Gradient>(g);
    std::string radial = p.content({box});
    EXPECT_NE(radial.find("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [0 0 0 0 0 1]"), std::string::npos) << radial;

    // Without stops the plain colour is used.
    box.gradient = base::Shared<doc::fill::Gradient>(doc::fill::Gradient{});
    EXPECT_NE(p.content({box}).find("1 0 0 rg"), std::string::npos);

    // A filled path spreads it over its drawing's box.
    g.path = doc::fill::GradientPath::linear;
    ld::Path tri;
    tri.segs = {doc::graphic::PathMove{200, 120}, doc::graphic::PathLine{300, 150}, doc::graphic::PathLine{100, 150},
                doc::graphic::PathClose{}};
    tri.fill = doc::props::Rgb{255, 0, 0};
    tri.gradient = base::Shared<doc::fill::Gradient>(g);
    tri.box = {100, 100, 200, 50};
    std::string path = p.content({tri});
    EXPECT_NE(path.find("/Coords [200 100 200 150]"), std::string::npos) << path;
    EXPECT_EQ(path.find("1 0 0 rg"), std::string::npos);
}

// A ZuvaArt outline layer is stroked with butt caps and round joins, miter limit 10; a fill layer
// fills its outline.
TEST(PdfDraw, ZuvaArtOutlinesHaveButtCapsAndRoundJoins) {
    DrawPass p;
    ld::ZuvaArt art;
    art.path = {{fonts::PathElement::Kind::move, {{{100, 100}, {}, {}}}},
                {fonts::PathElement::Kind::line, {{{200, 100}, {}, {}}}},
                {fonts::PathElement::Kind::line, {{{200, 150}, {}, {}}}},
                {fonts::PathElement::Kind::close, {}}};
    doc::wordart::TextEffects fx;
    fx.outline = doc::wordart::TextOutline{doc::props::Rgb{0, 0, 255}, 2, 0};
    art.effects = fx;
    art.color = {255, 0, 0};
    const std::string content = p.content({art});
    const auto stroke = content.find("0 0 1 RG");
    ASSERT_NE(stroke, std::string::npos) << content;
    const std::string after = content.substr(stroke, content.find("\nS", stroke) - stroke);
    EXPECT_NE(after.find("0 J"), std::string::npos) << "butt caps: " << after;
    EXPECT_NE(after.find("1 j"), std::string::npos) << "round joins: " << after;
    EXPECT_NE(content.find("1 0 0 rg"), std::string::npos) << "the text's own fill";
}

}  // namespace
}  // namespace quirewell::pdf
