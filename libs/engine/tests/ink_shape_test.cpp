// Ink to Shape: the recogniser on hand-drawn-like strokes (lines, arrows, rectangles, ellipses
// and polygons with a wobble), and the commands that turn strokes into shapes where they were
// drawn, saved as DOCX and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing/shape_look.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/cmd/draw/ink_args.hpp"
#include "engine/cmd/ink_shape/recognise.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "ink_fixture.hpp"
#include "layout/page/records.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::engine {
namespace ink_shape_test {

using geom::Point;
using nlohmann::json;
namespace ink_shape = cmd::ink_shape;
namespace obj = doc::para::obj;
namespace draw = cmd::draw;

// A small deterministic wobble in [-amp, amp].
struct Wobble {
    // Each call to next() moves this on, so the same seed and the same number of calls give the
    // same strokes on every run.
    std::uint32_t state = 12345;
    float amp = 0;
    float next() {
        // Unsigned arithmetic wraps at 32 bits by definition, so this step has no overflow to
        // guard against.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so the quotient runs from 0 to just under 1 and
        // the result from -amp to just under amp. With amp 0 the offset is zero and the points
        // stay exact, which the tests comparing with == depend on.
        return amp * (static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2 - 1);
    }
};

// Points every `step` along the polyline through `corners`, with a wobble on each.
std::vector<Point> trace(const std::vector<Point>& corners, float step, float amp, std::uint32_t seed = 7) {
    // The braces fill state and then amp, so the seed must come first. `corners` must hold at
    // least one point, because its last one is read at the end.
    Wobble w{seed, amp};
    std::vector<Point> out;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        const Point a = corners[i], b = corners[i + 1];
        const float len = std::hypot(b.x - a.x, b.y - a.y);
        // At least one step, so an edge shorter than `step` still gives its starting corner and
        // the division below never has a zero divisor.
        const int n = std::max(1, static_cast<int>(len / step));
        for (int k = 0; k < n; ++k) {
            // t stays below 1: an edge gives its start but not its end, which the next edge adds
            // as its own start. From (0, 50) to (100, 50) at step 2 that is 50 points, at x = 0,
            // 2, … 98, so no corner is doubled.
            const float t = static_cast<float>(k) / static_cast<float>(n);
            // A braced list is evaluated left to right, so x takes its wobble before y and the
            // stroke comes out the same with any compiler.
            out.push_back({a.x + t * (b.x - a.x) + w.next(), a.y + t * (b.y - a.y) + w.next()});
        }
    }
    // The final corner belongs to no edge as a start, so it is added here, without a wobble. A
    // closed figure therefore ends exactly on its first corner, while its first point may be off
    // by up to amp.
    out.push_back(corners.back());
    return out;
}

// A closed loop round an ellipse, starting at its rightmost point.
std::vector<Point> oval(float cx, float cy, float rx, float ry, float amp, int n = 72) {
    Wobble w{99, amp};
    std::vector<Point> out;
    // i runs up to and including n, so the last point comes back to the angle of the first and the
    // loop is closed but for the wobble. The default 72 gives 73 points, 5° apart.
    for (int i = 0; i <= n; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        out.push_back({cx + rx * std::cos(a) + w.next(), cy + ry * std::sin(a) + w.next()});
    }
    return out;
}

// Repeats the first corner at the end so that trace() also draws the closing side; without it a
// rectangle would have three sides. The list must not be empty.
std::vector<Point> closed(std::vector<Point> corners) {
    corners.push_back(corners.front());
    return corners;
}

// Shaft from (0, 50) to (100, 50), then a barb up and back and a barb down.
std::vector<Point> arrow_right(float barb = 20, float amp = 0.4f) {
    // With barb 20 the barbs end at (80, 38) and (80, 62), each about 23 long. The upper one is
    // gone over twice, since the pen returns to the tip before drawing the lower one.
    return trace({{0, 50}, {100, 50}, {100 - barb, 50 - barb * 0.6f}, {100, 50}, {100 - barb, 50 + barb * 0.6f}}, 2,
                 amp);
}

// The checks in the loop are EXPECTs carrying the case's description, so one wrong figure is
// reported by name and the remaining cases still run.
TEST(InkShapeRecognise, NamesTheFiguresOfATableOfStrokes) {
    struct Case {
        const char* what;
        std::vector<Point> stroke;
        const char* name;  // nullptr: no shape
    };
    // The stroke ends about 2 points from its start, as a closed figure would, yet encloses next
    // to nothing; it must be taken neither for a loop nor for a line.
    std::vector<Point> back_and_forth = trace({{10, 10}, {110, 10}, {12, 11}}, 2, 0.3f);
    std::vector<Point> barbs_first = arrow_right();
    // Reversed, the stroke begins at the end of the lower barb and finishes at the tail of the
    // shaft.
    std::reverse(barbs_first.begin(), barbs_first.end());
    // Several cases sit on either side of a decision. Sides of 100 and 106 still make a square,
    // while 200 by 100 is a rectangle. The diamond has four equal sides but stands on a corner, so
    // it is a polygon. Barb 70 gives barbs about 82 long against a shaft of 100, where barb 20
    // passes. The flat loop is 200 by 16.
    const Case cases[] = {
        {"a straight stroke with a wobble", trace({{10, 10}, {150, 80}}, 5, 1.2f), "line"},
        {"a line drawn back on itself", back_and_forth, nullptr},
        {"shaft, then both barbs", arrow_right(), "arrow"},
        {"barbs first, shaft last", barbs_first, "arrow"},
        {"one barb only", trace({{0, 50}, {100, 50}, {80, 38}}, 2, 0.3f), nullptr},
        {"barbs longer than half the shaft", arrow_right(70, 0.2f), nullptr},
        {"a wobbly rectangle", trace(closed({{20, 20}, {220, 20}, {220, 120}, {20, 120}}), 3, 1.5f), "rectangle"},
        {"a near square", trace(closed({{0, 0}, {100, 0}, {100, 106}, {0, 106}}), 3, 1.0f), "square"},
        {"a diamond", trace(closed({{50, 0}, {100, 50}, {50, 100}, {0, 50}}), 3, 0.8f), "polygon"},
        {"a triangle", trace(closed({{0, 100}, {60, 0}, {120, 100}}), 3, 1.0f), "triangle"},
        {"a pentagon", trace(closed({{50, 0}, {98, 35}, {80, 90}, {20, 90}, {2, 35}}), 3, 0.8f), "polygon"},
        {"an oval", oval(100, 100, 80, 40, 1.0f), "ellipse"},
        {"a near circle", oval(100, 100, 50, 54, 1.0f), "circle"},
        {"an open arc", trace({{0, 100}, {50, 10}, {100, 0}, {150, 10}, {200, 100}}, 3, 0.5f), nullptr},
        {"a very flat loop", oval(100, 100, 100, 8, 0.2f), nullptr},
        {"a scribble inside 5 × 5 points", trace(closed({{0, 0}, {5, 0}, {5, 5}, {0, 5}}), 0.5f, 0), nullptr},
    };
    for (const Case& c : cases) {
        const auto shape = ink_shape::recognise(c.stroke);
        if (!c.name) {
            // The message is built only when the check fails, which is when there is a shape, so
            // `*shape` is never read from an empty result.
            EXPECT_FALSE(shape) << c.what << " gave " << ink_shape::name(*shape);
            continue;
        }
        EXPECT_TRUE(shape) << c.what;
        // EXPECT_TRUE does not end the test, so the name is read only if there is a shape.
        if (shape) {
            EXPECT_EQ(ink_shape::name(*shape), c.name) << c.what;
        }
    }
}

TEST(InkShapeRecognise, WhatEachFigureHolds) {
    const std::vector<Point> straight = trace({{10, 10}, {150, 80}}, 2, 1.0f);
    const auto line = ink_shape::recognise(straight);
    // ASSERT ends the test here on a missing or different figure, before std::get would throw for
    // the wrong alternative.
    ASSERT_TRUE(line && std::holds_alternative<ink_shape::Line>(*line));
    // Exact equality with the wobbled first point, not with (10, 10): the line takes the stroke's
    // own ends and is not fitted through its points.
    EXPECT_EQ(std::get<ink_shape::Line>(*line).from, straight.front()) << "from the first to the last point";
    EXPECT_EQ(std::get<ink_shape::Line>(*line).to, straight.back());

    // Drawn barbs first, the arrow still runs from its tail to its tip.
    std::vector<Point> reversed = arrow_right(20, 0);
    std::reverse(reversed.begin(), reversed.end());
    // Without a wobble the corners come out of trace() exactly, so tail and tip can be compared
    // with ==. The reversed stroke starts at (80, 62) and must still give (0, 50) as its tail.
    for (const auto& stroke : {arrow_right(20, 0), reversed}) {
        const auto a = ink_shape::recognise(stroke);
        ASSERT_TRUE(a && std::holds_alternative<ink_shape::Arrow>(*a));
        const auto& arrow = std::get<ink_shape::Arrow>(*a);
        EXPECT_EQ(arrow.from, (Point{0, 50}));
        EXPECT_EQ(arrow.to, (Point{100, 50}));
        EXPECT_TRUE(arrow.head_end);
        EXPECT_FALSE(arrow.head_start);
        // The box covers the shaft alone; the barbs, which reach from y = 38 to 62, do not count.
        EXPECT_EQ(ink_shape::bounds(*a), (geom::Rect{0, 50, 100, 0})) << "a horizontal arrow has no height";
    }

    // A rectangle takes its corners' box; a circle its stroke's box made square about its centre.
    const auto rect = ink_shape::recognise(closed({{20, 20}, {220, 20}, {220, 120}, {20, 120}}));
    ASSERT_TRUE(rect);
    EXPECT_EQ(ink_shape::bounds(*rect), (geom::Rect{20, 20, 200, 100}));
    // The stroke's own box is 100 by 108, so the circle's side is their mean, 104, about the
    // unchanged centre (100, 100).
    const auto circle = ink_shape::recognise(oval(100, 100, 50, 54, 0));
    ASSERT_TRUE(circle && std::holds_alternative<ink_shape::Ellipse>(*circle));
    const auto& e = std::get<ink_shape::Ellipse>(*circle);
    EXPECT_EQ(e.w, e.h);
    EXPECT_NEAR(e.x + e.w / 2, 100, 0.01);
    EXPECT_NEAR(e.y + e.h / 2, 100, 0.01);
    EXPECT_NEAR(e.w, 104, 0.01) << "the mean of the two sides";
    const auto tri = ink_shape::recognise(closed({{0, 100}, {60, 0}, {120, 100}}));
    ASSERT_TRUE(tri && std::holds_alternative<ink_shape::Polygon>(*tri));
    // closed() passes four points, the last equal to the first, and the polygon keeps three.
    EXPECT_EQ(std::get<ink_shape::Polygon>(*tri).pts.size(), 3u) << "the first corner is not repeated";
}

TEST(InkShapeRecognise, UnusablePointsAreDropped) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(ink_shape::recognise({}));
    const std::vector<Point> one{{3, 4}};
    EXPECT_FALSE(ink_shape::recognise(one));
    // Fifty points, but all in one place: the number of points does not make up for a stroke
    // without any extent.
    const std::vector<Point> same(50, Point{3, 4});
    EXPECT_FALSE(ink_shape::recognise(same));
    // A line with bad points among its good ones is still a line between its good ends.
    std::vector<Point> line{{nan, 5}, {10, 10}, {inf, 3}, {50, 30}, {1e6f, 0}, {90, 50}, {90, 50}, {-1e7f, 2}};
    // Not-a-number, infinite and very far points go, leaving (10, 10), (50, 30) and (90, 50), the
    // last twice, all on one straight line. Bad points stand first and last in the list, so the
    // ends checked below cannot simply be those of the input.
    const auto shape = ink_shape::recognise(line);
    ASSERT_TRUE(shape);
    EXPECT_EQ(ink_shape::name(*shape), "line");
    EXPECT_EQ(std::get<ink_shape::Line>(*shape).from, (Point{10, 10}));
    EXPECT_EQ(std::get<ink_shape::Line>(*shape).to, (Point{90, 50}));
    // Only the first 5,000 input points count, good or bad.
    std::vector<Point> late(5000, Point{nan, nan});
    // The 5,000 unusable points already use up the limit, so these two good ones are not looked
    // at. Were the limit counted after dropping bad points, they would be.
    late.push_back({0, 0});
    late.push_back({100, 0});
    EXPECT_FALSE(ink_shape::recognise(late));
}

TEST(InkShapeRecognise, SimplificationAndTheUprightTest) {
    const std::vector<Point> on_chord{{0, 0}, {5, 0}, {10, 0}};
    EXPECT_EQ(ink_shape::rdp(on_chord, 0).size(), 2u) << "a point on the chord goes even at tolerance 0";
    const std::vector<Point> bent{{0, 0}, {5, 2}, {10, 0}};
    // The middle point lies 2 from the chord: farther than 1.9, so it stays, but not farther than
    // 2.0, so it goes below.
    EXPECT_EQ(ink_shape::rdp(bent, 1.9f).size(), 3u);
    EXPECT_EQ(ink_shape::rdp(bent, 2.0f).size(), 2u) << "kept only when strictly farther";

    // The corners of a 100 by 60 rectangle turned by `deg` about its corner at the origin, given
    // without repeating the first one.
    auto turned = [](double deg) {
        const double a = deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        std::vector<Point> q;
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 60.0}, {0.0, 60.0}})
            q.push_back({static_cast<float>(x * c - y * s), static_cast<float>(x * s + y * c)});
        return q;
    };
    EXPECT_TRUE(ink_shape::upright(turned(0)));
    // Together with the next check this places the limit between 14.9° and 16° off the axes.
    EXPECT_TRUE(ink_shape::upright(turned(14.9)));
    EXPECT_FALSE(ink_shape::upright(turned(16)));
    EXPECT_FALSE(ink_shape::upright(turned(45)));
    // Its edges run across, across and down, and the closing one leans about 14° (50 over 200), so
    // each is near enough to an axis on its own. Only the two horizontal edges in a row rule it
    // out.
    const std::vector<Point> two_horizontal{{0, 0}, {100, 0}, {200, 0}, {200, 50}};
    EXPECT_FALSE(ink_shape::upright(two_horizontal)) << "edges must alternate";
}

class InkToShape : public testing::InkTest {
protected:
    // Draws on the first page through draw.stroke and returns the command's reply; the tests use
    // its `pos` to find the object again. Entries of `extra` replace or add to the arguments.
    json stroke(const std::vector<Point>& pts, json extra = json::object()) {
        // Made an array from the start, so that an empty stroke would be sent as [] and not as
        // null.
        json list = json::array();
        for (const Point& q : pts) list.push_back({q.x, q.y});
        json a{{"page", 0}, {"points", list}};
        a.update(extra);
        return run("draw.stroke", a);
    }
    // Turns a reply's `pos` into a document position, taking the stroke to be anchored in the
    // body. Both `path` and `off` must be present.
    static doc::Pos at(const json& pos) {
        return {doc::StoryRef::Body(), doc::Path{pos["path"].get<std::vector<std::uint32_t>>()},
                pos["off"].get<std::size_t>()};
    }
    // Looks the object up in the document as it is now, so after a conversion the same `pos` gives
    // the new shape. The reference points into the document; do not keep it across an edit.
    const obj::Shape& shape_at(const json& pos) {
        const doc::Pos where = at(pos);
        const auto* o = s.doc.para(where.story, where.path)->object_at(where.off);
        EXPECT_TRUE(o && o->as<obj::Shape>());
        return *o->as<obj::Shape>();
    }
    // The box the object at `pos` is laid out in on the first page.
    geom::Rect laid_box(const json& pos) {
        for (const layout::Placed& item : s.layout()->pages[0].items.get())
            if (const auto* o = item.get<layout::placed::Object>())
                if (o->path.ix == pos["path"].get<std::vector<std::uint32_t>>() && o->off == pos["off"])
                    return {o->rect.x, o->rect.y, o->rect.w, o->rect.h};
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the test carries on with a default box.
        ADD_FAILURE() << "not laid out: " << pos.dump();
        return {};
    }
};

// Follows one session from drawing to a saved file: a circle, a line and an arrow are converted as
// they are drawn, two strokes are left as ink, and the three shapes are then compared with what is
// read back.
TEST_F(InkToShape, StrokesBecomeShapesWhereTheyWereDrawn) {
    run("draw.inkToShape", {{"value", true}});
    // Set before drawing, so that the checks below show the shape taking over the pen's colour and
    // width.
    run("draw.pen", {{"color", "C00000"}, {"width", 2}});
    const json circle = stroke(oval(200, 300, 40, 42, 0.5f));
    EXPECT_EQ(circle["shape"], "circle");
    const obj::Shape& e = shape_at(circle["pos"]);
    EXPECT_EQ(e.kind, doc::para::ShapeKind::ellipse);
    EXPECT_EQ(e.w, e.h);
    EXPECT_FALSE(e.freeform) << "a preset shape has no drawing";
    EXPECT_FALSE(e.fill);
    EXPECT_EQ(e.stroke, doc::props::Rgb::from_u32(0xC00000));
    EXPECT_EQ(e.stroke_width, 2);
    const geom::Rect box = laid_box(circle["pos"]);
    EXPECT_NEAR(box.x + box.w / 2, 200, 1) << "centred where the loop was drawn";
    EXPECT_NEAR(box.y + box.h / 2, 300, 1);
    // 82 is the mean of the loop's 80 and 84; the tolerance leaves room for the wobble.
    EXPECT_NEAR(box.w, 82, 2);

    const json flat = stroke({{100, 500}, {180, 500}, {260, 500}});
    EXPECT_EQ(flat["shape"], "line");
    const obj::Shape& line = shape_at(flat["pos"]);
    EXPECT_EQ(line.kind, doc::para::ShapeKind::freeform);
    ASSERT_TRUE(line.freeform);
    EXPECT_FALSE((*line.freeform)->ink) << "no longer ink";
    ASSERT_EQ((*line.freeform)->paths.size(), 1u);
    EXPECT_EQ((*line.freeform)->paths[0].pts.size(), 2u);
    EXPECT_FALSE((*line.freeform)->paths[0].closed);
    EXPECT_EQ(line.h, 1) << "a horizontal line is 1 pt high";
    EXPECT_EQ(line.w, 160);

    // An arrow drawn right to left: a straight connector mirrored, its head at the tip only.
    std::vector<Point> leftward = arrow_right(20, 0);
    // Mirrors the arrow and moves it down: the tail (0, 50) lands on (400, 650) and the tip (100,
    // 50) on (300, 650). Both new values are worked out before q is assigned.
    for (Point& q : leftward) q = {400 - q.x, 600 + q.y};
    const json arrow = stroke(leftward);
    EXPECT_EQ(arrow["shape"], "arrow");
    const obj::Shape& conn = shape_at(arrow["pos"]);
    EXPECT_EQ(conn.kind, doc::para::ShapeKind::straightConnector);
    // The connector's box runs from x = 300 to 400 whichever way it was drawn; the mirroring is
    // what puts the tip at the left.
    EXPECT_TRUE(conn.float_.flipH);
    EXPECT_FALSE(conn.float_.flipV);
    EXPECT_EQ(conn.h, 0) << "a horizontal arrow has no height";
    EXPECT_TRUE(conn.extra.arrowEnd);
    EXPECT_FALSE(conn.extra.arrowStart);
    const geom::Rect shaft = laid_box(arrow["pos"]);
    EXPECT_NEAR(shaft.x, 300, 1);
    EXPECT_NEAR(shaft.w, 100, 0.5);

    // The highlighter's strokes stay ink; so does a scribble that looks like nothing.
    EXPECT_EQ(stroke(oval(300, 200, 30, 30, 0), {{"tool", "highlighter"}})["shape"], nullptr);
    EXPECT_EQ(stroke(trace({{50, 50}, {90, 80}, {60, 20}, {120, 60}}, 2, 0))["shape"], nullptr);
    // Only ink is listed, so the highlighter's loop and the scribble count and the three converted
    // strokes do not.
    EXPECT_EQ(strokes().size(), 2u);

    // Saved as DOCX and read back, the shapes are the same.
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    Session t{std::move(*back)};
    // The positions are those returned at drawing time. They still hold because no later stroke
    // was put in front of an earlier one in its paragraph; keep that in mind when adding strokes
    // or moving them closer together.
    for (const json& made : {circle, flat, arrow}) {
        const doc::Pos where = at(made["pos"]);
        const auto* o = t.doc.para(where.story, where.path)->object_at(where.off);
        ASSERT_TRUE(o && o->as<obj::Shape>()) << made.dump();
        // The file holds lengths in EMU and a stacking order of its own; the rest is equal.
        obj::Shape read = *o->as<obj::Shape>();
        const obj::Shape& made_shape = shape_at(made["pos"]);
        read.source.reset();
        read.float_.relativeHeight.reset();
        // Each length is checked within a tolerance and then overwritten with the wanted value, so
        // that rounding to whole EMU (12,700 to the point) does not show up in the exact
        // comparison below.
        for (auto [got, want] : {std::pair{&read.w, made_shape.w},
                                 {&read.h, made_shape.h},
                                 {&read.float_.x, made_shape.float_.x},
                                 {&read.float_.y, made_shape.float_.y}}) {
            EXPECT_NEAR(*got, want, 0.001);
            *got = want;
        }
        // Comparing the JSON text covers every property written there at once, and a failure shows
        // which one differs.
        EXPECT_EQ(docjson::to_value(doc::para::InlineObject(read)).dump(),
                  docjson::to_value(doc::para::InlineObject(made_shape)).dump());
    }
}

TEST_F(InkToShape, ConvertingTheLassoSelection) {
    EXPECT_EQ(fails("draw.convertInk"), "nothing is selected with the lasso");
    // Drawn with the switch still off, so these strokes stay ink until they are converted through
    // the lasso.
    const json square = stroke(trace(closed({{100, 100}, {200, 100}, {200, 200}, {100, 200}}), 3, 0.8f));
    const json tri = stroke(trace(closed({{300, 200}, {350, 100}, {400, 200}}), 3, 0.5f));
    const json mark = stroke(oval(250, 400, 40, 40, 0), {{"tool", "highlighter"}});
    EXPECT_EQ(square["shape"], nullptr) << "the switch is off";
    // The loop is wide enough for all three strokes, the highlighter's included, so the count of 2
    // below comes from the conversion and not from the lasso.
    run("draw.lasso", {{"page", 0}, {"points", {{50, 50}, {450, 50}, {450, 500}, {50, 500}}}});
    ASSERT_EQ(s.view.draw.lasso->positions.size(), 3u);

    // Without a value and with ink in the lasso, the switch converts it and stays off.
    const json r = run("draw.inkToShape");
    EXPECT_EQ(r["count"], 2);
    EXPECT_EQ(r["converted"][0]["shape"], "square");
    EXPECT_EQ(r["converted"][1]["shape"], "triangle");
    EXPECT_FALSE(s.view.draw.inkToShape);
    // The shape takes the stroke's place in the text, so the position returned when it was drawn
    // still finds it. A square is stored as a rectangle.
    EXPECT_EQ(shape_at(square["pos"]).kind, doc::para::ShapeKind::rectangle);
    const obj::Shape& t = shape_at(tri["pos"]);
    ASSERT_TRUE(t.freeform);
    EXPECT_TRUE((*t.freeform)->paths[0].closed);
    EXPECT_EQ((*t.freeform)->paths[0].pts.size(), 3u);
    const doc::Pos marked = at(mark["pos"]);
    EXPECT_TRUE(draw::is_ink(*s.doc.para(marked.story, marked.path)->object_at(marked.off)));

    // The selection stays live; what is left in it is no longer convertible.
    EXPECT_EQ(fails("draw.convertInk"), "none of the selected strokes looks like a shape");
    EXPECT_EQ(fails("draw.inkToShape"), "none of the selected strokes looks like a shape")
        << "the highlighter's ink is still selected";
    // A failed conversion must not fall back to turning the switch over.
    EXPECT_FALSE(s.view.draw.inkToShape);
    run("draw.lasso", {{"clear", true}});
    EXPECT_EQ(run("draw.inkToShape")["value"], true) << "without a lasso selection the switch turns over";
    // Neither clearing the lasso nor turning the switch is an undo step, so this undo reaches the
    // conversion and brings back both strokes together, making three with the highlighter's.
    ASSERT_TRUE(s.run("edit.undo", json::object()));
    EXPECT_EQ(strokes().size(), 3u) << "the conversion is one undo step";
}

TEST_F(InkToShape, TurnedStrokesAndStrokesOfTwoPathsStayInk) {
    const json a = stroke(oval(150, 150, 40, 40, 0));
    const json b = stroke(oval(300, 400, 40, 40, 0));
    // Turn the first; give the second a second path.
    doc::Pos end = at(a["pos"]);
    // An object takes up three offsets in its paragraph's text, so this selection covers exactly
    // the stroke, which is what the rotation then acts on.
    end.off += 3;
    s.selection = Selection{at(a["pos"]), end};
    run("arrange.rotation", {{"degrees", 30}});
    {
        const doc::Pos second = at(b["pos"]);
        auto p = s.doc.para_mut(second.story, second.path);
        ASSERT_TRUE(p);
        auto* sh = (*p)->object_at_mut(second.off)->as<obj::Shape>();
        // The drawing is held through a Shared, so a copy is changed and put back as a new one
        // instead of altering the held one.
        doc::freeform::Freeform f = **sh->freeform;
        f.paths.push_back(f.paths[0]);
        sh->freeform = base::Shared<doc::freeform::Freeform>(std::move(f));
        (*p)->touch();
        // This edit goes round the commands, so the test raises the count itself. It has to happen
        // before the lasso below, because a lasso selection records the count and lapses when it
        // moves on.
        ++s.edit_generation;
    }
    run("draw.lasso", {{"page", 0}, {"points", {{50, 50}, {450, 50}, {450, 500}, {50, 500}}}});
    // Both strokes are caught, so the failure that follows is about their form: a turned stroke
    // and a drawing of two paths are not converted.
    ASSERT_EQ(s.view.draw.lasso->positions.size(), 2u);
    EXPECT_EQ(fails("draw.convertInk"), "none of the selected strokes looks like a shape");
}

// On a document another program wrote: a circle drawn over its drawing objects becomes an
// ellipse, the lasso round the page catches that and the document's own shapes, which Convert
// to Shapes leaves alone, and the document saved and read back holds the new shape.
TEST_F(InkToShape, OnADocumentWithDrawingsOfItsOwn) {
    auto d = docx::read::read(quirewell::testing::file_bytes(std::filesystem::path(quirewell::testing::testdata_dir()) /
                                                             "docx" / "drawing.docx"));
    ASSERT_TRUE(d) << d.error().message();
    s.set_document(std::move(*d));
    // The caret is put at the start of the new text, since the old selection belonged to the
    // document just replaced.
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    const auto own = cmd::objects::all_objects(s).size();
    // Without objects of its own the document would leave nothing for Convert to Shapes to pass
    // over, and the checks below would prove little.
    ASSERT_GT(own, 0u);

    run("draw.inkToShape", {{"value", true}});
    const json circle = stroke(oval(300, 300, 50, 50, 0.5f));
    EXPECT_EQ(circle["shape"], "circle");
    const auto laid = s.layout();
    const layout::Page& page = laid->pages[0];
    run("draw.lasso", {{"page", 0}, {"points", {{0, 0}, {page.w, 0}, {page.w, page.h}, {0, page.h}}}});
    // More than one means that the lasso holds at least one object besides the new circle, which
    // is already a shape and no longer ink.
    EXPECT_GT(s.view.draw.lasso->positions.size(), 1u);
    EXPECT_EQ(fails("draw.convertInk"), "none of the selected strokes looks like a shape");

    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    Session t{std::move(*back)};
    const auto objects = cmd::objects::all_objects(t);
    EXPECT_EQ(objects.size(), own + 1);
    std::size_t ellipses = 0;
    // Looks for an unfilled ellipse with a black outline, as the pen draws when no colour is
    // given. The document may have such ellipses itself, hence at least one; the count of own + 1
    // above shows that exactly one object was added.
    for (const auto& [pos, o] : objects)
        if (const auto* sh = o.as<obj::Shape>(); sh && sh->kind == doc::para::ShapeKind::ellipse && !sh->fill &&
                                                 sh->stroke == doc::props::Rgb::from_u32(0x000000))
            ++ellipses;
    EXPECT_GE(ellipses, 1u);
}

}  // namespace ink_shape_test
}  // namespace quirewell::engine
