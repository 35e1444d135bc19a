// The display-list records: rotation groups only where a spin has an effect, path segments
// to drawable paths, the mark-style names and the default display switches, and where gradient
// fills lie in a shape's box.
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "doc/drawing/effects.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/model/inline_object.hpp"
#include "layout/display/draw.hpp"
#include "layout/display/draw_internal.hpp"
#include "layout/display/face_ref.hpp"
#include "layout/display/gradient.hpp"
#include "layout/display/objects.hpp"
#include "layout/display/options.hpp"
#include "layout/para/face.hpp"
#include "layout/tests/support.hpp"

namespace quirewell::layout::display {
namespace {

DrawList two_fills() {
    DrawList l;
    l.push_back(Fill{{0, 0, 1, 1}, 1, {1, 2, 3}, false});
    l.push_back(Fill{{5, 5, 1, 1}, 0.5f, {4, 5, 6}, true});
    return l;
}

// A run's face is the registered face of its handle, and asked again (from what the thread
// remembers) still only for that handle.
TEST(DisplayFaceRef, IsTheRegisteredFaceOfItsOwnHandle) {
    test::RealFonts real;
    const para::FaceRef sans = fontsvc::resolve("DejaVu Sans", false, false).face;
    const para::FaceRef serif = fontsvc::resolve("DejaVu Serif", false, false).face;
    ASSERT_TRUE(sans.handle && serif.handle);
    ASSERT_NE(sans.id, serif.id);
    para::FaceRef crossed = sans;  // the id of one face with the handle of another
    crossed.handle = serif.handle;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(font_ref(sans).get(), sans.handle);
        EXPECT_EQ(font_ref(serif).get(), serif.handle);
        EXPECT_FALSE(font_ref(crossed));
        EXPECT_FALSE(font_ref(para::FaceRef{}));
    }
}

TEST(DisplaySpun, GroupsOnlyWhenTheSpinHasAnEffect) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float deg;
        bool flip_h;
        bool group;
    } cases[] = {{0, false, false}, {360, false, false}, {-720, false, false}, {450, false, true},
                 {90, false, true}, {nan, false, false}, {nan, true, true},    {0, true, true}};
    for (const Case& c : cases) {
        DrawList out;
        out.push_back(MarkText{"before", 0, 0, 1});
        spun(raw_spin(c.deg, c.flip_h), Rect{10, 20, 100, 40}, two_fills(), out);
        if (!c.group) {
            ASSERT_EQ(out.size(), 3u) << c.deg;
            EXPECT_EQ(out[1], Draw(two_fills()[0]));
            continue;
        }
        ASSERT_EQ(out.size(), 2u) << c.deg;
        const auto* s = std::get_if<Spun>(&out[1]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->items, two_fills());
        EXPECT_FLOAT_EQ(s->cx, 60);
        EXPECT_FLOAT_EQ(s->cy, 40);
        if (std::isfinite(c.deg)) {
            EXPECT_EQ(s->spin.deg, c.deg) << "the spin is kept as given";
        }
        EXPECT_EQ(s->spin.flip_h, c.flip_h);
    }
}

TEST(DisplaySpun, EmptyListWithARotationGivesAnEmptyGroup) {
    DrawList out;
    spun(raw_spin(30), Rect{0, 0, 10, 10}, {}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::get<Spun>(out[0]).items.empty());
}

TEST(DisplaySegPath, OneElementPerSegment) {
    using namespace doc::graphic;
    using K = fonts::PathElement::Kind;
    EXPECT_TRUE(seg_path({}).empty());
    auto p = seg_path({PathMove{1, 2}, PathLine{3.5f, 4}, PathCubic{5, 6, 7, 8, 9, 10}, PathClose{}});
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].kind, K::move);
    EXPECT_EQ(p[0].p[0], (fonts::PathPoint{1, 2}));
    EXPECT_EQ(p[1].kind, K::line);
    EXPECT_EQ(p[1].p[0], (fonts::PathPoint{3.5, 4}));
    EXPECT_EQ(p[2].kind, K::cubic);
    EXPECT_EQ(p[2].p[2], (fonts::PathPoint{9, 10}));
    EXPECT_EQ(p[3].kind, K::close);
}

TEST(DisplayRecords, GroupsCompareByContent) {
    Draw a = Clip{two_fills(), {0, 0, 5, 5}};
    Draw b = Clip{two_fills(), {0, 0, 5, 5}};
    EXPECT_EQ(a, b);
    std::get<Clip>(b).items.pop_back();
    EXPECT_NE(a, b);
    Draw t = Turn{{Graphic{"chart", two_fills(), doc::graphic::GraphicKind::diagram}}, 1, 2, 1};
    EXPECT_EQ(t, Draw(Turn{{Graphic{"chart", two_fills(), doc::graphic::GraphicKind::diagram}}, 1, 2, 1}));
}

// A glyph run's byte ranges are word-sized offsets into its text: a run's text is not bounded by
// 32 bits, so neither are its ranges.
TEST(DisplayRecords, GlyphRangesAreWordSizedOffsets) {
    static_assert(std::is_same_v<decltype(Glyphs::ranges), std::vector<std::pair<std::size_t, std::size_t>>>);
    Glyphs g;
    const std::size_t far = std::size_t{1} << 33;
    g.ranges.emplace_back(far, far + 3);
    EXPECT_EQ(g.ranges[0].second - g.ranges[0].first, 3u);
    EXPECT_EQ(g.ranges[0].first, far);
}

TEST(DisplayOptionsTest, Defaults) {
    DisplayOptions o;
    EXPECT_EQ(o.marks, FormattingMarks{});
    EXPECT_FALSE(o.show_all || o.dim_header_footer || o.dim_body || o.markup || o.screen || o.hide_ink);
    const MarkupOptions& m = o.markup_options;
    EXPECT_TRUE(m.comments && m.ink && m.insertionsDeletions && m.formatting && m.trackFormatting);
    EXPECT_EQ(m.balloons, BalloonMode::commentsAndFormatting);
    EXPECT_EQ(m.insertMark, InsertMark::underline);
    EXPECT_EQ(m.deleteMark, DeleteMark::strikethrough);
    EXPECT_EQ(m.changedLines, ChangeBar::outside);
    EXPECT_FALSE(m.insertColor || m.deleteColor || m.changedLinesColor);
}

// Where gradients lie in a shape's box.
TEST(DisplayGradient, LinearEndsReachTheFarthestCorners) {
    doc::fill::Gradient g;
    g.stops = {{0, {0, 0, 0}, 1}, {100, {255, 255, 255}, 1}};
    const Box box{0, 0, 100, 50};
    struct Case {
        std::optional<float> angle;
        bool scaled;
        Point2 p0, p1;
    };
    const double d = (50 + 25) * std::sqrt(0.5);  // half the length at 45 degrees
    const Case cases[] = {
        {std::nullopt, false, {50, 0}, {50, 50}},  // no direction: top to bottom
        {0.0f, false, {0, 25}, {100, 25}},
        {180.0f, false, {100, 25}, {0, 25}},
        {45.0f,
         false,
         {50 - d * std::sqrt(0.5), 25 - d * std::sqrt(0.5)},
         {50 + d * std::sqrt(0.5), 25 + d * std::sqrt(0.5)}},
    };
    for (const auto& c : cases) {
        g.angle = c.angle;
        g.scaled = c.scaled;
        auto [p0, p1] = linear_ends(g, box);
        EXPECT_NEAR(p0[0], c.p0[0], 1e-6);
        EXPECT_NEAR(p0[1], c.p0[1], 1e-6);
        EXPECT_NEAR(p1[0], c.p1[0], 1e-6);
        EXPECT_NEAR(p1[1], c.p1[1], 1e-6);
    }
    // Scaled 45 degrees runs corner to corner: the top-left corner is at offset 0, the
    // bottom-right one at 1, and the other two corners halfway.
    g.angle = 45.0f;
    g.scaled = true;
    auto [p0, p1] = linear_ends(g, box);
    auto offset = [&](double x, double y) {
        const double vx = p1[0] - p0[0], vy = p1[1] - p0[1];
        return ((x - p0[0]) * vx + (y - p0[1]) * vy) / (vx * vx + vy * vy);
    };
    EXPECT_NEAR(offset(0, 0), 0, 1e-9);
    EXPECT_NEAR(offset(100, 50), 1, 1e-9);
    EXPECT_NEAR(offset(100, 0), 0.5, 1e-9);
    EXPECT_NEAR(offset(0, 50), 0.5, 1e-9);
}

TEST(DisplayGradient, FocusEllipseAndColours) {
    doc::fill::Gradient g;
    g.path = doc::fill::GradientPath::circle;
    g.stops = {{20, {0, 0, 0}, 1}, {60, {200, 100, 0}, 0.5f}};
    const Box box{0, 0, 100, 50};
    EXPECT_EQ(focus_rect(g, box), (Box{50, 25, 50, 25})) << "the default focus is the centre";
    g.focus = {0, 0, 100, 100};
    EXPECT_EQ(focus_rect(g, box), (Box{0, 0, 0, 0})) << "the top-left corner";
    g.focus = {80, 0, 80, 0};
    EXPECT_EQ(focus_rect(g, box), (Box{50, 0, 50, 50})) << "insets that cross meet in the middle";
    g.focus = {50, 50, 50, 50};
    auto e = gradient_ellipse(g, box);
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->rx, 50 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(e->ry, 25 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR((50 / e->rx) * (50 / e->rx) + (25 / e->ry) * (25 / e->ry), 1, 1e-9) << "through the corners";
    EXPECT_EQ(e->r0, 0);
    EXPECT_FALSE(gradient_ellipse(g, Box{5, 5, 5, 5}));

    EXPECT_EQ(colour_at(g, 0).color, (Rgb{0, 0, 0})) << "before the first stop: its colour";
    auto mid = colour_at(g, 0.4);
    EXPECT_EQ(mid.color, (Rgb{100, 50, 0}));
    EXPECT_FLOAT_EQ(mid.alpha, 0.75f);
    EXPECT_EQ(colour_at(g, 1).color, (Rgb{200, 100, 0}));
    EXPECT_EQ(colour_at(g, NAN).color, (Rgb{0, 0, 0}));
}

// A tile rectangle is the box the gradient spans: a linear gradient's ends reach its corners, and
// the focus of a path gradient is taken in it.
TEST(DisplayGradient, TheTileRectangleIsWhereTheGradientSpans) {
    doc::fill::Gradient g;
    g.stops = {{0, {255, 0, 0}, 1}, {100, {0, 0, 255}, 1}};
    g.angle = 0;
    const Box box{10, 20, 110, 70};
    EXPECT_EQ(tile_box(g, box), box);
    g.tile = std::array<float, 4>{-100, 0, 0, -100};  // a width further left, a height further down
    EXPECT_EQ(tile_box(g, box), (Box{-90, 20, 110, 120}));
    auto [p0, p1] = linear_ends(g, box);
    EXPECT_NEAR(p0[0], -90, 1e-9);
    EXPECT_NEAR(p1[0], 110, 1e-9);
    g.path = doc::fill::GradientPath::rect;
    g.focus = {100, 0, 0, 100};  // the tile's top right corner
    EXPECT_EQ(focus_rect(g, box), (Box{110, 20, 110, 20}));
    // A tile without width or height leaves the box.
    g.tile = std::array<float, 4>{60, 0, 40, 0};
    EXPECT_EQ(tile_box(g, box), box);
    EXPECT_FALSE(g.sanitized()->tile);
}

// A preset shape carries its gradient; connectors and shapes without a fill do not.
TEST(DisplayGradient, ShapesCarryTheirGradient) {
    doc::fill::Gradient g;
    g.stops = {{0, {1, 2, 3}, 1}};
    const base::Shared<doc::fill::Gradient> shared(g);
    using K = doc::para::ShapeKind;
    struct Case {
        K kind;
        std::optional<Rgb> fill;
        bool carried;
    };
    for (const auto& c : {Case{K::ellipse, Rgb{1, 2, 3}, true}, Case{K::ellipse, std::nullopt, false},
                          Case{K::straightConnector, Rgb{1, 2, 3}, false}}) {
        DrawList out;
        shape_draws({0, 0, 10, 10}, c.kind, c.fill, Rgb{0, 0, 0}, {}, nullptr, 1, nullptr, false, out, shared);
        ASSERT_FALSE(out.empty());
        const auto* s = std::get_if<Shape>(&out[0]);
        EXPECT_EQ(s && s->gradient.has_value(), c.carried) << int(c.kind);
    }
    // A free-form drawing's filled paths carry it over the drawing's whole box; an open path
    // that is only stroked does not.
    doc::freeform::Freeform ff;
    ff.w = 10, ff.h = 10;
    ff.paths = {{{{5, 0}, {10, 10}, {0, 10}}, true}, {{{0, 0}, {10, 0}}, false}};
    DrawList out;
    shape_draws({20, 30, 40, 20}, K::freeform, Rgb{1, 2, 3}, Rgb{0, 0, 0}, {}, &ff, 1, nullptr, false, out, shared);
    ASSERT_EQ(out.size(), 2u);
    const auto* closed = std::get_if<Path>(&out[0]);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->gradient);
    EXPECT_EQ(closed->box, (Rect{20, 30, 40, 20}));
    EXPECT_FALSE(std::get_if<Path>(&out[1]) && std::get_if<Path>(&out[1])->gradient);
}

// A free-form drawing's paths: stroked ones as paths when closed or filled, else as lines at the
// drawing's opacity; an open path is filled only when the drawing has no outline (else it would
// paint nothing); ink is left out when ink is hidden.
TEST(DisplayFreeform, PathsByFillStrokeAndInk) {
    using K = doc::para::ShapeKind;
    struct Case {
        bool closed;
        std::optional<Rgb> fill, stroke;
        bool ink, hide_ink;
        const char* want;  // "" nothing, "line", "path", "filled path"
    };
    const Rgb red{200, 0, 0}, black{0, 0, 0};
    const Case cases[] = {
        {false, std::nullopt, black, false, false, "line"},
        {true, red, black, false, false, "filled path"},
        {false, red, black, false, false, "path"},
        {false, red, std::nullopt, false, false, "filled path"},
        {true, std::nullopt, std::nullopt, false, false, "path"},
        {false, std::nullopt, std::nullopt, false, false, ""},
        {false, std::nullopt, black, true, false, "line"},
        {true, red, black, true, false, "line"},
        {false, std::nullopt, black, true, true, ""},
    };
    for (const Case& c : cases) {
        doc::freeform::Freeform ff;
        ff.w = 10, ff.h = 10, ff.alpha = 0.5f;
        ff.paths = {{{{0, 0}, {10, 0}, {10, 10}}, c.closed}};
        if (c.ink) ff.ink = doc::freeform::InkTool{};
        DrawList out;
        shape_draws({0, 0, 10, 10}, K::freeform, c.fill, c.stroke, {}, &ff, 0.1f, nullptr, c.hide_ink, out);
        const std::string what = std::string(c.want) + (c.closed ? " closed" : " open");
        if (*c.want == 0) {
            EXPECT_TRUE(out.empty()) << what;
            continue;
        }
        ASSERT_EQ(out.size(), 1u) << what;
        if (std::string_view(c.want) == "line") {
            const auto* l = std::get_if<Polyline>(&out[0]);
            ASSERT_TRUE(l) << what;
            EXPECT_FLOAT_EQ(l->opacity, 0.5f) << what;
            EXPECT_FLOAT_EQ(l->width, 0.25f) << what;
            EXPECT_EQ(l->points.size(), c.closed ? 4u : 3u) << what;
            continue;
        }
        const auto* p = std::get_if<Path>(&out[0]);
        ASSERT_TRUE(p) << what;
        EXPECT_EQ(p->fill.has_value(), std::string_view(c.want) == "filled path") << what;
        EXPECT_EQ(p->stroke, c.stroke) << what;
        EXPECT_EQ(std::holds_alternative<doc::graphic::PathClose>(p->segs.back()), c.closed) << what;
    }
}

// The first shape command of a list, inside groups too.
const Shape* first_shape(const DrawList& list) {
    for (const auto& d : list) {
        if (const auto* s = std::get_if<Shape>(&d)) return s;
        if (const auto* g = std::get_if<Spun>(&d))
            if (const auto* s = first_shape(g->items)) return s;
    }
    return nullptr;
}

// A gradient that does not turn with its shape is drawn inside the shape's spin so that it
// looks the same on the page as on the unturned shape; one that turns with it is left alone.
TEST(DisplayGradient, AGradientThatDoesNotTurnWithItsShapeKeepsItsLookOnThePage) {
    using Path = doc::fill::GradientPath;
    struct Case {
        float rot;
        bool flip_h, flip_v, turns;
        Path path;
        float angle;                 // of a linear gradient
        float drawn;                 // its direction inside the shape's spin
        std::array<float, 4> focus;  // of a path gradient inside the spin
    };
    const std::array<float, 4> corner{0, 0, 100, 100};  // the focus at the top left corner
    const Case cases[] = {
        {90, false, false, false, Path::linear, 0, 270, corner},
        {90, false, false, true, Path::linear, 0, 0, corner},
        {30, false, false, false, Path::linear, 90, 60, corner},
        {0, true, false, false, Path::linear, 30, 150, corner},
        {0, false, true, false, Path::linear, 30, 330, corner},
        {0, false, false, false, Path::linear, 30, 30, corner},
        {0, true, false, false, Path::circle, 0, 0, {100, 0, 0, 100}},
        {0, true, true, false, Path::rect, 0, 0, {100, 100, 0, 0}},
        {0, true, true, true, Path::rect, 0, 0, corner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rot " << c.rot << " flips " << c.flip_h << c.flip_v << " turns "
                                          << c.turns << " path " << int(c.path));
        doc::fill::Gradient g;
        g.stops = {{0, {255, 0, 0}, 1}, {100, {0, 0, 255}, 1}};
        g.path = c.path;
        g.angle = c.angle;
        g.focus = corner;
        g.rotWithShape = c.turns;
        doc::para::obj::Shape sh;
        sh.kind = doc::para::ShapeKind::rectangle;
        sh.w = 40, sh.h = 20;
        sh.fill = Rgb{255, 0, 0};
        sh.float_.rot = c.rot;
        sh.float_.flipH = c.flip_h;
        sh.float_.flipV = c.flip_v;
        sh.gradient = base::Shared<doc::fill::Gradient>(g);
        DrawList out;
        object_draws(doc::para::InlineObject(std::move(sh)), {10, 10, 40, 20}, geom::Spin{}, false, out, 1);
        const Shape* s = first_shape(out);
        ASSERT_TRUE(s && s->gradient);
        const auto& drawn = **s->gradient;
        if (c.path == Path::linear)
            EXPECT_NEAR(drawn.drawn_angle(), c.drawn, 1e-3);
        else
            EXPECT_EQ(drawn.focus, c.focus);
    }
}

}  // namespace
}  // namespace quirewell::layout::display
