// Ink: the Draw tab's tools and their settings, strokes drawn on a page (floating freeform
// shapes carrying their tool and drawing order, placed where they were drawn), the stroke under
// a point and the eraser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/draw/convert.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "ink_fixture.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::draw::detail {
// Whether a page point lies inside a closed loop (even-odd rule); internal to the lasso.
bool inside_loop(const std::vector<geom::Point>& loop, float x, float y);
}  // namespace quirewell::engine::cmd::draw::detail

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace draw = cmd::draw;
namespace obj = doc::para::obj;

class Ink : public testing::InkTest {};

TEST_F(Ink, ToolsAndTheirSettings) {
    json st = run("draw.select");
    EXPECT_EQ(st["mode"], "select");
    EXPECT_EQ(st["pen"]["width"], 1.5);
    EXPECT_EQ(st["pencil"]["color"], json::array({89, 89, 89}));
    EXPECT_EQ(st["pens"], json::array());
    st = run("draw.pen", {{"width", 0}});
    EXPECT_EQ(st["pen"]["width"], 0.25);
    EXPECT_EQ(st["mode"], (json{{"pen", "pen"}}));
    EXPECT_EQ(run("draw.pen", {{"width", 500}})["pen"]["width"], 72);
    EXPECT_EQ(run("draw.pen", {{"width", "3"}})["pen"]["width"], 72) << "a width of another type is left out";
    EXPECT_EQ(run("draw.highlighter", {{"color", "#00ff80"}})["highlighter"]["color"], json::array({0, 255, 128}));
    EXPECT_EQ(fails("draw.pencil", {{"color", "green"}}), "bad parameters: `color` is RRGGBB");
    EXPECT_EQ(s.view.draw.mode, cmd::draw::DrawMode::with(doc::freeform::InkTool::highlighter))
        << "a failure changes nothing";
    EXPECT_EQ(run("draw.eraser")["mode"], "eraser");

    json added = run("draw.addPen", {{"kind", "Highlighter"}});
    EXPECT_EQ(added["pen"], (json{{"color", "FFFF00"}, {"kind", "highlighter"}, {"width", 12}}));
    EXPECT_EQ(added["index"], 0);
    EXPECT_EQ(s.view.draw.mode, cmd::draw::DrawMode::with(doc::freeform::InkTool::highlighter));
    for (int i = 1; i < 24; ++i) run("draw.addPen", json::object());
    EXPECT_EQ(fails("draw.addPen", json::object()), "the pen gallery holds at most 24 pens");
    EXPECT_EQ(run("draw.removePen", {{"index", 1.9}})["pens"], 23);
    EXPECT_EQ(fails("draw.removePen", {{"index", -1}}), "bad parameters: `index` (0-based) is required");
    EXPECT_EQ(fails("draw.removePen", {{"index", 23}}), "bad parameters: no pen 23");
    // An index past the 64-bit range is named as given, its fraction cut off.
    EXPECT_EQ(fails("draw.removePen", {{"index", 1e20}}), "bad parameters: no pen 100000000000000000000");
    EXPECT_EQ(fails("draw.removePen", {{"index", 18446744073709551615.5}}),
              "bad parameters: no pen 18446744073709551616");
    EXPECT_EQ(run("review.hideInk")["value"], true);
    EXPECT_EQ(run("review.hideInk")["value"], false);
}

TEST_F(Ink, AStrokeIsAFloatingShapeWhereItWasDrawn) {
    const json r = run("draw.stroke", line(100, 200, 300, 260));
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["page"], 0);
    EXPECT_EQ(r["rect"], json::array({99.25, 199.25, 201.5, 61.5})) << "half a pen width of room on each side";
    const auto placed = strokes();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed[0].x, 99.25, 0.05) << "laid out where it was drawn";
    EXPECT_NEAR(placed[0].y, 199.25, 0.05);
    EXPECT_EQ(placed[0].drawing->ink, doc::freeform::InkTool::pen);
    EXPECT_EQ(placed[0].drawing->order, 1u);
    const auto paths = placed[0].paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(paths[0].front().x, 100, 0.05);
    EXPECT_NEAR(paths[0].back().y, 260, 0.05);

    // A highlighter stroke goes behind the text; the next stroke's number follows.
    run("draw.stroke", line(100, 300, 200, 300, {{"tool", "highlighter"}, {"color", "0000FF"}, {"width", 100}}));
    const auto two = strokes();
    ASSERT_EQ(two.size(), 2u);
    const doc::para::Paragraph* p = s.doc.para(two[0].pos.story, two[0].pos.path);
    ASSERT_TRUE(p);
    bool behind = false;
    for (const auto& st : two) {
        const auto* sh = s.doc.para(st.pos.story, st.pos.path)->object_at(st.pos.off)->as<obj::Shape>();
        if ((*sh->freeform)->ink == doc::freeform::InkTool::highlighter) {
            behind = sh->float_.wrap == doc::para::Wrap::behindText;
            EXPECT_EQ(sh->stroke_width, 72) << "at most 72 pt";
            EXPECT_EQ(sh->stroke, doc::props::Rgb::from_u32(0x0000FF));
            EXPECT_EQ((*sh->freeform)->order, 2u);
        }
    }
    EXPECT_TRUE(behind);
    EXPECT_EQ(s.view.draw.highlighter.color, doc::props::Rgb::from_u32(0xFFFF00)) << "the tool keeps its colour";
    ASSERT_TRUE(s.run("edit.undo", json::object()));
    EXPECT_EQ(strokes().size(), 1u) << "each stroke is one undo step";
}

TEST_F(Ink, StrokeArguments) {
    // One point makes a dot; points off the page are pulled onto it; unusable ones are skipped.
    json dot = run("draw.stroke", {{"page", 0}, {"points", {{50, 60}}}, {"width", 4}});
    EXPECT_EQ(dot["rect"], json::array({48, 58, 4, 4}));
    json edge = run("draw.stroke", {{"page", 0}, {"points", {{-50, 100}, {"a", "b"}, {3}, {1e39, 5}, {20, 120}}}});
    EXPECT_EQ(edge["rect"][0], -0.75) << "the first point was pulled onto the page's edge";
    struct Case {
        json args;
        std::string error;
    };
    const Case cases[] = {
        {{{"points", {{1, 1}}}}, "bad parameters: `page` (0-based) is required"},
        {{{"page", -1}, {"points", {{1, 1}}}}, "bad parameters: `page` (0-based) is required"},
        {{{"page", 9}, {"points", {{1, 1}}}}, "bad parameters: no page 9"},
        {{{"page", 9.7}, {"points", {{1, 1}}}}, "bad parameters: no page 9"},
        {{{"page", 1e30}, {"points", {{1, 1}}}}, "bad parameters: no page 18446744073709551615"},
        {{{"page", 0}, {"points", {{1, 1}}}, {"tool", "brush"}},
         "bad parameters: `tool` is pen, pencil or highlighter"},
        {{{"page", 0}, {"points", {{1, 1}}}, {"color", "red"}}, "bad parameters: `color` is RRGGBB"},
        {{{"page", 0}}, "bad parameters: `points` ([[x, y], …]) is required"},
        {{{"page", 0}, {"points", json::array({json::array({"x", 1}), json::array({3})})}},
         "bad parameters: `points` has no usable point"},
    };
    for (const Case& c : cases) EXPECT_EQ(fails("draw.stroke", c.args), c.error) << c.args.dump();
    EXPECT_EQ(strokes().size(), 2u) << "failures leave no stroke";
}

TEST_F(Ink, TheEraserDeletesTheTopmostStrokeWithinReach) {
    run("draw.stroke", line(100, 200, 300, 200, {{"width", 2}}));
    // Reach: half the width and 3 pt.
    EXPECT_TRUE(draw::ink_at(s, 0, 200, 203.9f));
    EXPECT_FALSE(draw::ink_at(s, 0, 200, 204.1f));
    EXPECT_EQ(fails("draw.erase", {{"page", 0}, {"x", 200}, {"y", 204.1}}), "no ink stroke there");
    run("draw.stroke", line(100, 201, 300, 201, {{"width", 2}}));
    const auto two = strokes();
    ASSERT_EQ(two.size(), 2u);
    const json erased = run("draw.erase", {{"page", 0}, {"x", 200}, {"y", 200}});
    EXPECT_EQ(erased["erased"]["off"], two[1].pos.off) << "the one painted on top, though the other is nearer";
    ASSERT_EQ(strokes().size(), 1u);

    run("review.hideInk", {{"value", true}});
    EXPECT_EQ(fails("draw.erase", {{"page", 0}, {"x", 200}, {"y", 200}}), "no ink stroke there") << "hidden ink";
    run("review.hideInk", {{"value", false}});
    EXPECT_EQ(fails("draw.eraser", {{"x", 200}}), "bad parameters: `page` (0-based) is required");
    EXPECT_TRUE(run("draw.eraser", {{"page", 0}, {"x", 200}, {"y", 200}}).contains("erased"));
    EXPECT_TRUE(strokes().empty());
    EXPECT_EQ(run("draw.eraser")["mode"], "eraser");
}

// The hit test and the page's strokes read the layout of the document as it is now, laying it out
// again after an edit, and a page the layout lacks holds none.
TEST_F(Ink, TheStrokesOfAPageAreThoseOfTheDocumentAsItIsNow) {
    run("draw.stroke", line(100, 200, 300, 200, {{"width", 2}}));
    const float top = strokes()[0].y;
    run("text.newParagraph");  // at the start of the text: every paragraph, the stroke's too, moves down
    EXPECT_FALSE(draw::ink_at(s, 0, 200, 200)) << "where the stroke lay before the edit";
    const float shift = strokes()[0].y - top;
    ASSERT_GT(shift, 8.0f);
    EXPECT_TRUE(draw::ink_at(s, 0, 200, 200 + shift));
    EXPECT_EQ(run("draw.erase", {{"page", 0}, {"x", 200}, {"y", 200 + shift}})["erased"]["off"], 0);

    run("draw.stroke", line(100, 200, 300, 200, {{"width", 2}}));
    const std::size_t pages = s.layout()->pages.size();
    EXPECT_EQ(strokes(0).size(), 1u);
    EXPECT_TRUE(strokes(pages).empty());
    EXPECT_FALSE(draw::ink_at(s, pages, 200, 200));
}

// A turned or mirrored stroke is found where it shows on the page, and erasing it moves the
// ends of the selection behind it back to the same characters.
TEST_F(Ink, TheEraserFindsATurnedStrokeWhereItShowsAndKeepsTheCaretOnItsCharacter) {
    // An L: along y = 300 from x = 100 to 200, then down x = 200 to y = 400.
    run("draw.stroke", {{"page", 0}, {"points", {{100, 300}, {200, 300}, {200, 400}}}, {"width", 2}});
    const auto pos = *draw::ink_at(s, 0, 200, 380);
    EXPECT_FALSE(draw::ink_at(s, 0, 100, 380));
    auto select_stroke = [&] { s.selection = Selection{pos, doc::Pos{pos.story, pos.path, pos.off + 3}}; };
    struct Case {
        json turn;
        std::pair<float, float> hit, miss;  // where it shows, where its unturned box has it
    };
    const Case cases[] = {
        {{{"degrees", 0}, {"flipH", true}}, {100, 380}, {200, 380}},
        {{{"degrees", 0}, {"flipV", true}}, {120, 400}, {120, 300}},
        {{{"degrees", 180}}, {100, 320}, {200, 380}},
    };
    for (const Case& c : cases) {
        select_stroke();
        run("arrange.rotation", c.turn);
        EXPECT_EQ(draw::ink_at(s, 0, c.hit.first, c.hit.second), std::optional<doc::Pos>(pos)) << c.turn;
        EXPECT_FALSE(draw::ink_at(s, 0, c.miss.first, c.miss.second)) << c.turn;
        select_stroke();
        run("arrange.rotation", {{"degrees", 0}, {"flipH", false}, {"flipV", false}});
    }
    // Pictures, shapes and text under the point are not ink.
    EXPECT_EQ(fails("draw.erase", {{"page", 0}, {"x", 72}, {"y", 80}}), "no ink stroke there");

    // The caret after the stroke's character in its paragraph, and a selection end before it.
    const doc::Pos after{pos.story, pos.path, pos.off + 5};
    s.selection = Selection{doc::Pos{pos.story, pos.path, 0}, after};
    const std::string behind = s.doc.para(pos.story, pos.path)->text.substr(pos.off + 3, 2);
    EXPECT_EQ(run("draw.erase", {{"page", 0}, {"x", 200}, {"y", 380}})["erased"], cmd::pos_json(pos));
    EXPECT_EQ(s.selection.focus, (doc::Pos{pos.story, pos.path, pos.off + 2}));
    EXPECT_EQ(s.selection.anchor, (doc::Pos{pos.story, pos.path, 0}));
    EXPECT_EQ(s.doc.para(pos.story, pos.path)->text.substr(pos.off, 2), behind) << "the same characters follow";
    EXPECT_TRUE(strokes().empty());
    EXPECT_EQ(fails("draw.erase", {{"page", 0}, {"y", 1}}), "bad parameters: `x` (number) is required");
    EXPECT_EQ(fails("draw.erase", {{"page", 0}, {"x", 1}, {"y", "1"}}), "bad parameters: `y` (number) is required");
}

TEST_F(Ink, InsideALoopByTheEvenOddRule) {
    const std::vector<geom::Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(draw::detail::inside_loop(square, 5, 5));
    EXPECT_FALSE(draw::detail::inside_loop(square, 15, 5));
    // A bow tie: its middle crossing is outside on both counts of the rule's sides.
    const std::vector<geom::Point> bow{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    EXPECT_TRUE(draw::detail::inside_loop(bow, 2, 5));
    EXPECT_FALSE(draw::detail::inside_loop(bow, 5, 1));
}

TEST_F(Ink, TheLassoSelectsMovesRecoloursAndDeletesStrokes) {
    run("draw.stroke", line(100, 400, 200, 400));
    run("draw.stroke", line(300, 400, 400, 400));
    auto loop = [](float x0, float y0, float x1, float y1) {
        return json{{"page", 0}, {"points", {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}};
    };
    // Half of the first stroke is not enough; two thirds are (60 % of its samples).
    EXPECT_EQ(run("draw.lasso", loop(90, 390, 150, 410))["count"], 0);
    EXPECT_FALSE(draw::lasso_live(s));
    EXPECT_EQ(run("draw.lasso", loop(90, 390, 170, 410))["count"], 1);
    EXPECT_EQ(fails("draw.lasso", json{{"page", 0}, {"points", {{1, 1}, {2, 2}}}}),
              "bad parameters: a lasso loop needs at least three points");
    const json both = run("draw.lasso", loop(50, 350, 450, 450));
    EXPECT_EQ(both["count"], 2);
    const auto bounds = draw::lasso_bounds(s, *s.layout());
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->second.x, 99.25, 0.1);
    EXPECT_NEAR(bounds->second.w, 301.5, 0.1);

    EXPECT_EQ(run("draw.lassoMove", {{"dx", 10}, {"dy", 20}})["moved"], 2);
    auto leftmost = [&] {
        auto all = strokes();
        return *std::min_element(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    };
    EXPECT_NEAR(leftmost().x, 109.25, 0.1) << "moved on the page";
    EXPECT_NEAR(leftmost().y, 419.25, 0.1);
    EXPECT_TRUE(draw::lasso_live(s)) << "the selection survives its own edits";
    const json recoloured = run("draw.lassoColor", {{"color", "ff0000"}});
    EXPECT_EQ(recoloured, (json{{"recolored", 2}, {"color", "FF0000"}}));
    for (const auto& k : strokes()) EXPECT_EQ(k.color, doc::props::Rgb::from_u32(0xFF0000));
    EXPECT_EQ(fails("draw.lassoColor", {{"color", "red"}}), "bad parameters: `color` is RRGGBB");
    EXPECT_EQ(run("draw.lassoDelete")["deleted"], 2) << "two strokes in one paragraph, the later first";
    EXPECT_TRUE(strokes().empty());
    EXPECT_EQ(fails("draw.lassoDelete", json::object()), "nothing is selected with the lasso");

    // Any other edit lets the selection lapse.
    run("draw.stroke", line(100, 400, 200, 400));
    EXPECT_EQ(run("draw.lasso", loop(50, 350, 450, 450))["count"], 1);
    run("text.insert", {{"text", "x"}});
    EXPECT_EQ(fails("draw.lassoMove", {{"dx", 1}, {"dy", 1}}), "nothing is selected with the lasso");
    run("review.hideInk", {{"value", true}});
    EXPECT_EQ(run("draw.lasso", loop(50, 350, 450, 450))["count"], 0) << "hidden ink is not caught";
    EXPECT_EQ(run("draw.lasso", {{"clear", true}, {"points", 3}})["count"], 0);
    EXPECT_EQ(run("draw.lasso", {{"clear", false}})["mode"], "lasso");
}

// Drawing objects that are not ink are caught by the centre of their box alone: a loop around
// the centre takes a shape however little of it lies inside, one around most of it but not its
// centre does not.
TEST_F(Ink, TheLassoCatchesOtherObjectsByTheirCentre) {
    run("insert.shape", {{"kind", "rectangle"}, {"width", 200}, {"height", 100}});
    const layout::placed::Object* frame = nullptr;
    for (const layout::Placed& item : s.layout()->pages[0].items.get())
        if (const auto* o = item.get<layout::placed::Object>()) frame = o;
    ASSERT_NE(frame, nullptr);
    const float cx = frame->rect.x + frame->rect.w / 2, cy = frame->rect.y + frame->rect.h / 2;
    const float x0 = frame->rect.x, y0 = frame->rect.y, x1 = x0 + frame->rect.w, y1 = y0 + frame->rect.h;
    const json around_centre{{"page", 0},
                             {"points", {{cx - 2, cy - 2}, {cx + 2, cy - 2}, {cx + 2, cy + 2}, {cx - 2, cy + 2}}}};
    const json r = run("draw.lasso", around_centre);
    EXPECT_EQ(r["count"], 1);
    EXPECT_EQ(r["selected"][0], cmd::pos_json(doc::Pos{frame->story, frame->path, frame->off}));
    // Everything but a notch around the centre.
    const json notched{{"page", 0},
                       {"points",
                        {{x0 - 5, y0 - 5},
                         {x1 + 5, y0 - 5},
                         {x1 + 5, y1 + 5},
                         {cx + 10, y1 + 5},
                         {cx + 10, cy - 10},
                         {cx - 10, cy - 10},
                         {cx - 10, y1 + 5},
                         {x0 - 5, y1 + 5}}}};
    EXPECT_EQ(run("draw.lasso", notched)["count"], 0);
    EXPECT_FALSE(draw::lasso_live(s));
}

// A lasso move shifts only floating objects, by at most 10,000 points each way; a selection
// of objects in line with the text moves nothing and fails.
TEST_F(Ink, TheLassoMovesFloatingObjectsOnly) {
    run("insert.shape", {{"kind", "rectangle"}, {"width", 200}, {"height", 100}});
    const layout::placed::Object* frame = nullptr;
    for (const layout::Placed& item : s.layout()->pages[0].items.get())
        if (const auto* o = item.get<layout::placed::Object>()) frame = o;
    ASSERT_NE(frame, nullptr);
    const doc::Pos at{frame->story, frame->path, frame->off};
    auto float_of = [&]() -> doc::para::Float& {
        return *s.doc.para_mut(at.story, at.path).value()->object_at_mut(at.off)->float_();
    };
    const float x0 = float_of().x, y0 = float_of().y;
    float_of().wrap = doc::para::Wrap::inline_;
    s.view.draw.lasso = cmd::draw::LassoSelection{{at}, 0, s.edit_generation};
    EXPECT_EQ(fails("draw.lassoMove", {{"dx", 5}, {"dy", 5}}), "nothing selected can be moved");
    EXPECT_EQ(float_of().x, x0) << "an object in line with the text stays";

    float_of().wrap = doc::para::Wrap::inFrontOfText;
    s.view.draw.lasso = cmd::draw::LassoSelection{{at}, 0, s.edit_generation};
    EXPECT_EQ(run("draw.lassoMove", {{"dx", 50000}, {"dy", -20}})["moved"], 1);
    EXPECT_EQ(float_of().x, x0 + 10000);
    EXPECT_EQ(float_of().y, y0 - 20);
}

TEST_F(Ink, ReplayListsTheStrokesInDrawingOrder) {
    EXPECT_EQ(fails("draw.replay", json::object()), "there is no ink to replay");
    EXPECT_FALSE(s.view.draw.replay);
    run("draw.stroke", line(100, 400, 200, 400, {{"tool", "pencil"}}));
    run("draw.stroke", line(100, 100, 200, 100));
    const json on = run("draw.replay");
    EXPECT_EQ(on["replaying"], true);
    ASSERT_EQ(on["strokes"].size(), 2u);
    EXPECT_EQ(on["strokes"][0]["order"], 1);
    EXPECT_EQ(on["strokes"][0]["tool"], "pencil");
    EXPECT_EQ(on["strokes"][1]["order"], 2);
    EXPECT_EQ(on["strokes"][1]["points"], 3);
    EXPECT_TRUE(s.view.draw.replay);
    EXPECT_EQ(run("draw.replay"), (json{{"replaying", false}, {"strokes", json::array()}}));
    run("review.hideInk", {{"value", true}});
    EXPECT_EQ(fails("draw.replay", {{"value", true}}), "there is no ink to replay") << "hidden ink is not replayed";
}

// Replay sorts the page's strokes by their numbers, an unnumbered stroke (ink from a file that
// carries none) counting as 0, and strokes of equal numbers keep their back-to-front order.
TEST_F(Ink, ReplaySortsByNumberWithTiesInLayoutOrder) {
    for (float y : {100.f, 200.f, 300.f, 400.f}) run("draw.stroke", line(100, y, 200, y));
    const auto placed = strokes();
    ASSERT_EQ(placed.size(), 4u);
    // Back to front the strokes get the numbers 5, none, 5, 2.
    const std::optional<uint32_t> numbers[] = {5, std::nullopt, 5, 2};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        auto* p = s.doc.para_mut(placed[i].pos.story, placed[i].pos.path).value();
        auto* shape = p->object_at_mut(placed[i].pos.off)->as<obj::Shape>();
        ASSERT_NE(shape, nullptr);
        shape->freeform->make_mut().order = numbers[i];
        p->touch();
    }
    ++s.edit_generation;
    const auto list = draw::strokes_in_drawing_order(s);
    ASSERT_EQ(list.size(), 4u);
    const std::size_t expected[] = {1, 3, 0, 2};  // back-to-front indices in replay order
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].second.pos, placed[expected[i]].pos) << i;
    const json on = run("draw.replay");
    EXPECT_TRUE(on["strokes"][0]["order"].is_null());
    EXPECT_EQ(on["strokes"][1]["order"], 2);
}

// The limits of one stroke and of one page: the first 5,000 points of a list are read and the
// rest ignored (so a list whose first 5,000 are unusable has no point), and a page holding 2,000
// strokes refuses the next while the next page still takes one.
TEST_F(Ink, StrokesAtTheirLimits) {
    json many = json::array();
    for (int i = 0; i < 6000; ++i) many.push_back({100 + i * 0.05, 200});
    const json long_stroke = run("draw.stroke", {{"page", 0}, {"points", many}});
    ASSERT_EQ(strokes().size(), 1u);
    EXPECT_EQ(strokes()[0].drawing->paths[0].pts.size(), 5000u);
    EXPECT_NEAR(long_stroke["rect"][2].get<double>(), 4999 * 0.05 + 1.5, 0.01) << "the 5,001st point is not read";
    json late = json::array();
    for (int i = 0; i < 5000; ++i) late.push_back({"x", "y"});
    late.push_back({10, 10});
    EXPECT_EQ(fails("draw.stroke", {{"page", 0}, {"points", late}}), "bad parameters: `points` has no usable point");

    // 2,000 strokes on the first page, written straight into the document.
    std::string text;
    for (int i = 0; i < 120; ++i) text += "Line " + std::to_string(i) + " of a text that runs onto a second page.\n";
    s.set_document(doc::Document::from_text(text));
    auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(p);
    for (int i = 0; i < 2000; ++i) {
        const geom::Point pts[] = {{0, 0}, {10, 10}};
        obj::Shape sh;
        sh.kind = doc::para::ShapeKind::freeform;
        sh.w = sh.h = 10;
        sh.stroke_width = 1;
        sh.freeform =
            base::Shared<doc::freeform::Freeform>(doc::freeform::ink(doc::freeform::InkTool::pen, pts, 10, 10));
        sh.float_.wrap = doc::para::Wrap::inFrontOfText;
        sh.float_.x = static_cast<float>(i % 40) * 10;
        sh.float_.y = static_cast<float>(i / 40) * 10;
        ASSERT_TRUE((*p)->insert_object(0, doc::para::InlineObject(std::move(sh)), {}));
    }
    (*p)->touch();
    ++s.edit_generation;
    ASSERT_GE(s.layout()->pages.size(), 2u);
    ASSERT_EQ(strokes(0).size(), 2000u);
    EXPECT_EQ(fails("draw.stroke", line(100, 600, 200, 650)), "page 0 already has 2000 ink strokes");
    EXPECT_EQ(strokes(0).size(), 2000u);
    run("draw.stroke", line(100, 300, 200, 350, {{"page", 1}}));
    EXPECT_EQ(strokes(1).size(), 1u) << "the other page takes the stroke";
}

// Without a tool of its own a stroke takes the current ink tool, or the pen; its number is one
// above the largest left in the body; and the caret behind its anchor stays on its character.
TEST_F(Ink, StrokesTakeTheCurrentToolTheNextNumberAndKeepTheCaretOnItsCharacter) {
    s.view.draw.inkToShape = true;
    run("draw.highlighter");
    const json marked = run("draw.stroke", line(100, 200, 300, 200));
    EXPECT_TRUE(marked["shape"].is_null()) << "a highlighter stroke is never made a shape";
    run("draw.lasso", {{"clear", false}});
    s.view.draw.inkToShape = false;
    run("draw.stroke", line(100, 300, 300, 300));
    auto tool_and_wrap = [&](const cmd::draw::PlacedInk& k) {
        const auto* sh = s.doc.para(k.pos.story, k.pos.path)->object_at(k.pos.off)->as<obj::Shape>();
        return std::pair{*(*sh->freeform)->ink, sh->float_.wrap};
    };
    auto by_order = [&] {
        auto all = strokes();
        std::sort(all.begin(), all.end(),
                  [](const auto& a, const auto& b) { return a.drawing->order < b.drawing->order; });
        return all;
    };
    auto all = by_order();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(tool_and_wrap(all[0]), std::pair(doc::freeform::InkTool::highlighter, doc::para::Wrap::behindText));
    EXPECT_EQ(tool_and_wrap(all[1]), std::pair(doc::freeform::InkTool::pen, doc::para::Wrap::inFrontOfText))
        << "the lasso is no ink tool: the pen draws";

    run("draw.stroke", line(100, 400, 300, 400));
    all = by_order();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].drawing->order, 3u);
    run("draw.erase", {{"page", 0}, {"x", 200}, {"y", 400}});
    const json again = run("draw.stroke", line(100, 500, 300, 500));
    all = by_order();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].drawing->order, 3u) << "the largest number left, plus one";

    // The caret a few characters into the paragraph the next stroke anchors to.
    const doc::Pos anchor{doc::StoryRef::Body(), cmd::parse_pos(again["pos"])->path, 0};
    s.selection = Selection{doc::Pos{anchor.story, anchor.path, 4}, doc::Pos{anchor.story, anchor.path, 4}};
    const std::string behind = s.doc.para(anchor.story, anchor.path)->text.substr(4, 3);
    const json next = run("draw.stroke", line(100, 500, 300, 510));
    ASSERT_EQ(cmd::parse_pos(next["pos"])->path, anchor.path);
    EXPECT_EQ(s.selection.focus.off, 7u);
    EXPECT_EQ(s.doc.para(anchor.story, anchor.path)->text.substr(s.selection.focus.off, 3), behind);
}

// A stroke's shown paths turn clockwise about its box's centre; a whole turn either way is none.
TEST_F(Ink, ShownPathsTurnAboutTheBoxCentre) {
    run("draw.stroke", line(100, 200, 300, 200));
    const cmd::draw::PlacedInk flat = strokes().at(0);
    const auto plain = flat.paths();
    ASSERT_EQ(plain.size(), 1u);
    const float cx = flat.x + flat.w / 2, cy = flat.y + flat.h / 2;
    cmd::draw::PlacedInk turned = flat;
    turned.spin.deg = 90;
    const auto quarter = turned.paths();
    ASSERT_EQ(quarter.size(), 1u);
    ASSERT_EQ(quarter[0].size(), plain[0].size());
    for (std::size_t i = 0; i < plain[0].size(); ++i) {
        EXPECT_NEAR(quarter[0][i].x, cx - (plain[0][i].y - cy), 0.01);
        EXPECT_NEAR(quarter[0][i].y, cy + (plain[0][i].x - cx), 0.01);
    }
    EXPECT_LT(quarter[0].front().y, quarter[0].back().y) << "the line's start turned to the top";
    for (float whole : {360.0f, -360.0f}) {
        turned.spin.deg = whole;
        const auto same = turned.paths();
        ASSERT_EQ(same.size(), 1u);
        for (std::size_t i = 0; i < plain[0].size(); ++i) {
            EXPECT_NEAR(same[0][i].x, plain[0][i].x, 0.01) << whole;
            EXPECT_NEAR(same[0][i].y, plain[0][i].y, 0.01) << whole;
        }
    }
}

// A stroke neither turned nor mirrored shows its points exactly where its box places them: a
// turn of none (a whole number of turns, or an angle that is not a number) leaves them as they
// are, with no rounding from going round the centre and back.
TEST(InkPaths, AnUnturnedStrokeKeepsItsPlacedPoints) {
    doc::freeform::Freeform drawing;
    drawing.w = 200.8f;
    drawing.h = 50.6f;
    drawing.paths.push_back({{{0, 0}, {0.1f, 49.9f}, {200.8f, 0.7f}, {123.4f, 25.3f}}, false});
    cmd::draw::PlacedInk ink;
    ink.x = 0.3f, ink.y = 0.7f, ink.w = 200.8f, ink.h = 50.6f;
    ink.drawing = drawing;
    const auto placed = drawing.placed(ink.x, ink.y, ink.w, ink.h);
    for (float deg : {0.0f, 360.0f, -720.0f, NAN}) {
        ink.spin = geom::Spin{};
        ink.spin.deg = deg;
        const auto shown = ink.paths();
        ASSERT_EQ(shown.size(), 1u) << deg;
        EXPECT_EQ(shown[0], placed[0].pts) << deg;
    }
    // Mirrored, the same points do go round the centre.
    ink.spin = geom::Spin{0, true, false};
    const auto mirrored = ink.paths();
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_NEAR(mirrored[0][0].x, ink.x + ink.w, 0.001);
    EXPECT_NEAR(mirrored[0][0].y, placed[0].pts[0].y, 0.001);
}

// A stroke made a shape in place moves by where the figure lies in its box, however far that
// takes the placement: the offsets are not limited on the way.
TEST_F(Ink, AConvertedStrokeMovesByTheFiguresPlaceInItsBox) {
    struct Case {
        float x, y;
    };
    for (const Case c : {Case{100, 50}, Case{3990, -3995}}) {
        auto p = s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE(p);
        std::vector<geom::Point> pts;
        for (int i = 0; i <= 20; ++i) pts.push_back({20 + 9.0f * static_cast<float>(i), 30});
        obj::Shape sh;
        sh.kind = doc::para::ShapeKind::freeform;
        sh.w = 220;
        sh.h = 40;
        sh.stroke_width = 1;
        sh.freeform =
            base::Shared<doc::freeform::Freeform>(doc::freeform::ink(doc::freeform::InkTool::pen, pts, 220, 40));
        sh.float_.wrap = doc::para::Wrap::inFrontOfText;
        sh.float_.x = c.x;
        sh.float_.y = c.y;
        ASSERT_TRUE((*p)->insert_object(0, doc::para::InlineObject(std::move(sh)), {}));
        (*p)->touch();
        const doc::Pos at{doc::StoryRef::Body(), doc::Path::top(0), 0};
        const auto name = draw::convert_at(s, at);
        ASSERT_TRUE(name);
        ASSERT_EQ(*name, std::optional<std::string_view>("line"));
        const auto* made = s.doc.para(at.story, at.path)->object_at(0)->as<obj::Shape>();
        ASSERT_TRUE(made);
        EXPECT_FLOAT_EQ(made->float_.x, c.x + 20) << "moved by the line's left end";
        EXPECT_FLOAT_EQ(made->float_.y, c.y + 30) << "moved by the line's height in its box";
        ASSERT_TRUE(s.doc.delete_range(at, doc::Pos{at.story, at.path, 3}));
    }
}

}  // namespace
}  // namespace quirewell::engine
