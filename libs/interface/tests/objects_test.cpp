// The canvas's object tool without a window: what a pointer grabs on a floating shape (its
// body, a handle, the knob), the pointer shapes, the secondary click that selects, the keys on
// a selected object, and entering a linked text box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include <imgui.h>
#include <nlohmann/json.hpp>
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/canvas/object_grabs.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/input.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace objects_test {
namespace {

// USB HID usage numbers, as SDL's scancodes give them.
constexpr int kRight = 79, kReturn = 40, kA = 4;

using objects::Cursor;
using objects::GrabKind;

// Both axes are anchored to the page, so x and y are plain page points and the shape's top left
// corner lies at (200, 300) whatever the text does. Tests that need another place, angle or kind
// change the returned shape before inserting it.
doc::para::obj::Shape floating_shape(float w, float h, doc::para::Wrap wrap = doc::para::Wrap::square) {
    doc::para::obj::Shape sh;
    sh.w = w;
    sh.h = h;
    sh.float_.wrap = wrap;
    sh.float_.hRel = doc::para::Anchor::page;
    sh.float_.vRel = doc::para::Anchor::page;
    sh.float_.x = 200;
    sh.float_.y = 300;
    return sh;
}

// The layout is a snapshot taken once in with_shape and not refreshed. A test may change the
// selection freely, but after changing the document it must not go on using `laid` or `pages` for
// hit tests.
struct Fixture {
    std::unique_ptr<ZuvaApp> app;
    layout::DocLayout laid;
    std::vector<ScreenRect> pages;
    doc::Pos shape;
};

// Anchors the shape at offset 5 of the first paragraph, where it takes up three offsets, so the
// range 5 to 8 selects it. The second paragraph gives the tests a place to put a caret that leaves
// the shape unselected.
Fixture with_shape(doc::para::obj::Shape sh) {
    doc::Document d = doc::Document::from_text("Some text with a shape anchored here.\nMore text.");
    auto p = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so can't
    // stand in a function that returns one.
    EXPECT_TRUE(p && (*p)->insert_object(5, std::move(sh), {}));
    Fixture f;
    f.app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr);
    layout::LayoutCache cache;
    f.laid = layout::layout(f.app->session->doc, cache, {});
    // Each page gets its corner at (10, 20) and its size in points, so at scale 1 the page point
    // (x, y) is the screen point (10 + x, 20 + y). The sums in the tests below spell out this
    // shift.
    for (const auto& page : f.laid.pages) f.pages.push_back(ScreenRect{10, 20, page.w, page.h});
    f.shape = doc::Pos::body(0, 5);
    return f;
}

TEST(CanvasObjects, GrabsFollowTheSelectionAndThePointer) {
    Fixture f = with_shape(floating_shape(100, 60));
    engine::Session& s = *f.app->session;
    s.selection = engine::Selection::caret(doc::Pos::body(1, 0));
    const auto hit = layout::hit::object(f.laid, f.shape, 0);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->rect.x, 200);
    EXPECT_FLOAT_EQ(hit->rect.w, 100);
    // That gives 210 to 310 across and 320 to 380 down.
    const float x0 = 10 + 200, y0 = 20 + 300, x1 = x0 + 100, y1 = y0 + 60;  // on screen at scale 1

    // Unselected: the body is a move grab, the corner too (no handles yet), far away nothing.
    auto g = objects::grab_at(*f.app, f.laid, f.pages, 1.0f, x0 + 50, y0 + 30);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->kind, GrabKind::move);
    EXPECT_EQ(g->hit.pos(), f.shape);
    EXPECT_EQ(objects::cursor(*f.app, f.laid, f.pages, 1.0f, x0 + 50, y0 + 30), Cursor::move);
    // The point (350, 420) is 40 px past both edges, well outside the reach that the body and
    // handles have.
    EXPECT_FALSE(objects::grab_at(*f.app, f.laid, f.pages, 1.0f, x1 + 40, y1 + 40));
    EXPECT_FALSE(objects::selected(*f.app));
    EXPECT_FALSE(objects::active(*f.app, f.laid));

    // A secondary click selects it.
    ASSERT_TRUE(objects::select_at(*f.app, f.laid, f.pages, 1.0f, x0 + 50, y0 + 30));
    EXPECT_EQ(objects::selected(*f.app), f.shape);
    // The selection ends at 8 because the object anchored at 5 spans three offsets.
    EXPECT_EQ(s.selection.ordered().second, doc::Pos::body(0, 8));
    const auto act = objects::active(*f.app, f.laid);
    ASSERT_TRUE(act);
    EXPECT_FALSE(act->caret_box);
    EXPECT_TRUE(objects::movable(*f.app, act->hit));
    EXPECT_FALSE(objects::fixed(*f.app, act->hit));

    // Selected: handles and the knob.
    struct Case {
        const char* what;
        float x, y;
        GrabKind kind;
        Cursor cursor;
    };
    // Most points miss their handle by a few pixels on purpose, so the reach is tested along with
    // the place. The right middle one is at (314, 350), 4 px outside the edge at 310. The body's
    // point (240, 340) keeps clear of all the handles, which would otherwise win over the move.
    const Case cases[] = {
        {"bottom-right corner", x1 + 2, y1 + 1, GrabKind::resize, Cursor::resize_nwse},
        {"top-right corner", x1, y0 - 3, GrabKind::resize, Cursor::resize_nesw},
        {"right middle", x1 + 4, y0 + 30, GrabKind::resize, Cursor::resize_ew},
        {"bottom middle", x0 + 50, y1, GrabKind::resize, Cursor::resize_ns},
        {"the knob, 22 px above the top middle", x0 + 50, y0 - 20, GrabKind::turn, Cursor::crosshair},
        {"the body", x0 + 30, y0 + 20, GrabKind::move, Cursor::move},
    };
    for (const Case& c : cases) {
        const auto got = objects::grab_at(*f.app, f.laid, f.pages, 1.0f, c.x, c.y);
        // Fatal, since the lines below read through `got`.
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->kind, c.kind) << c.what;
        EXPECT_EQ(objects::cursor(*f.app, f.laid, f.pages, 1.0f, c.x, c.y), c.cursor) << c.what;
    }

    // Arrows ask the engine to nudge; a refused nudge leaves the key to the caret.
    const bool used = objects::key(*f.app, kRight, Mods{});
    // The expected value comes from the engine itself: the key must count as used exactly when the
    // nudge command is registered and accepts a shift of nothing. The && keeps an unregistered
    // command from being run. The key was pressed beforehand and may have moved the shape, so
    // nothing after this point consults the layout.
    EXPECT_EQ(used, s.registry->get("arrange.nudge") && s.run("arrange.nudge", {{"dx", 0}, {"dy", 0}}).has_value());
    EXPECT_FALSE(objects::key(*f.app, kA, Mods{}));
    EXPECT_FALSE(objects::enter_text_box(*f.app)) << "not a text box";
    s.selection = engine::Selection::caret(doc::Pos::body(1, 0));
    EXPECT_FALSE(objects::key(*f.app, kRight, Mods{})) << "nothing selected";
}

TEST(CanvasObjects, ASelectedObjectBehindTheTextIsGrabbedOverItsWholeArea) {
    doc::para::obj::Shape sh = floating_shape(400, 100, doc::para::Wrap::behindText);
    sh.float_.x = 60;  // under the first lines of the body, which start at the 72 pt margins
    sh.float_.y = 60;
    Fixture f = with_shape(std::move(sh));
    engine::Session& s = *f.app->session;
    // The place of the text is asked of the layout and not written down as numbers, so the test
    // holds whichever font sets the line.
    const auto line = layout::hit::caret_on(f.laid, doc::Pos::body(0, 2), 0);
    ASSERT_TRUE(line);
    const float tx = 10 + line->x, ty = 20 + line->y + line->height / 2;  // over the text
    // The shape's bottom right corner is at (470, 180) on screen, which makes this point (467,
    // 177).
    const float ex = 10 + 60 + 400 - 3, ey = 20 + 60 + 100 - 3;           // inside, away from text
    s.selection = engine::Selection::caret(doc::Pos::body(1, 0));
    EXPECT_FALSE(objects::grab_at(*f.app, f.laid, f.pages, 1.0f, tx, ty)) << "text lies over it";
    ASSERT_TRUE(objects::grab_at(*f.app, f.laid, f.pages, 1.0f, ex, ey)) << "no text there";
    // Selects the object by its range. The same point over the text, refused three lines above,
    // now has to give a grab.
    s.selection = engine::Selection{f.shape, doc::Pos::body(0, 8)};
    const auto g = objects::grab_at(*f.app, f.laid, f.pages, 1.0f, tx, ty);
    ASSERT_TRUE(g) << "selected: grabbed over the text too";
    EXPECT_EQ(g->kind, GrabKind::move);
    EXPECT_TRUE(objects::behind_draggable(*f.app, g->hit));
    // The shape's left edge is at 70 on screen and the pointer at 66, so the hit depends on the
    // reach and not on the rectangle.
    EXPECT_TRUE(objects::grab_at(*f.app, f.laid, f.pages, 1.0f, 10 + 60 - 4, ty)) << "within the 5 px reach";
}

TEST(CanvasObjects, AnObjectBehindTheTextIsGrabbedWhereItsTurnedOutlineLies) {
    doc::para::obj::Shape sh = floating_shape(200, 40, doc::para::Wrap::behindText);
    sh.float_.x = 200;  // below the two lines of text: centre (300, 420)
    sh.float_.y = 400;
    sh.float_.rot = 90;  // turned, it covers x 280–320 and y 320–520
    Fixture f = with_shape(std::move(sh));
    f.app->session->selection = engine::Selection::caret(doc::Pos::body(1, 0));
    // Takes page points and adds the page's corner itself, so the numbers below can be compared
    // directly with the turned outline.
    auto grabbed = [&](float x, float y) {
        return objects::behind_drag_at(*f.app, f.laid, f.pages, 1.0f, 10 + x, 20 + y).has_value();
    };
    EXPECT_TRUE(grabbed(300, 340)) << "inside the turned outline, outside the unturned rectangle";
    // Unturned, the shape would cover x 200 to 400 and y 400 to 440, which holds this point, but
    // the turned outline only starts at x 280.
    EXPECT_FALSE(grabbed(210, 420)) << "inside the unturned rectangle only";
    EXPECT_TRUE(grabbed(300, 524)) << "4 px past the turned outline's end";
    // 7 px past the end at 520, where 4 px still counted: the two points bracket the limit of the
    // reach.
    EXPECT_FALSE(grabbed(300, 527));
    EXPECT_TRUE(grabbed(276, 420)) << "4 px beside it";
    // Called directly, so these are screen coordinates: (310, 360) is the page point (300, 340),
    // the first one tried above.
    const auto g = objects::behind_drag_at(*f.app, f.laid, f.pages, 1.0f, 310, 360);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->hit.pos(), f.shape);
    EXPECT_EQ(g->kind, GrabKind::move);
}

// A press over text on an unselected object behind the text starts a text drag and waits; a
// drag that turns into a move of the object, or a release, ends the text drag, a word-by-word
// drag begun by a double click included.
TEST(CanvasObjects, AnObjectBehindTheTextEndsTheTextDragItsPressBegan) {
    // ImGui::GetIO needs a current context, so the toolkit comes before it. It outlives both
    // passes of the loop, which therefore share one input state.
    const ToolkitContext toolkit;
    ImGuiIO& io = ImGui::GetIO();
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "dragged" : "released");
        doc::para::obj::Shape sh = floating_shape(400, 100, doc::para::Wrap::behindText);
        sh.float_.x = 60;
        sh.float_.y = 60;
        Fixture f = with_shape(std::move(sh));
        engine::Session& s = *f.app->session;
        canvas::CanvasState& c = f.app->canvas;
        // objects::pointer is not handed the page rectangles as grab_at is; they have to be in the
        // canvas state before the first call.
        c.page_rects = f.pages;
        s.selection = engine::Selection::caret(doc::Pos::body(1, 0));
        const auto line = layout::hit::caret_on(f.laid, doc::Pos::body(0, 2), 0);
        ASSERT_TRUE(line);
        const float tx = 10 + line->x, ty = 20 + line->y + line->height / 2;
        io.MousePos = ImVec2(tx, ty);
        // ImGui would work out the click from the button in NewFrame. No frame runs here, so the
        // test sets both flags itself and must also clear the click before the next call.
        io.MouseClicked[0] = io.MouseDown[0] = true;
        EXPECT_FALSE(objects::pointer(*f.app, true, f.laid, 1.0f)) << "the press is the text's as well";
        ASSERT_TRUE(c.object_drag);
        // What the canvas's text handling makes of the same press when it is a double click.
        c.text_drag_active = true;
        c.unit_drag = canvas::UnitDrag{doc::Pos::body(0, 0), doc::Pos::body(0, 4), doc::Pos::body(0, 0), "zuva", 2};
        io.MouseClicked[0] = false;
        // The pointer moves 30 px in both passes; only the button tells a drag from a release.
        io.MouseDown[0] = moved;
        io.MousePos = ImVec2(tx + 30, ty + 30);
        (void)objects::pointer(*f.app, true, f.laid, 1.0f);
        EXPECT_FALSE(c.text_drag_active);
        EXPECT_FALSE(c.unit_drag) << "no word-by-word extension once the text drag is over";
        // `moved` is also the expected result: a held button keeps the object's drag alive, a
        // released one ends it.
        EXPECT_EQ(c.object_drag != nullptr, moved) << "a move goes on as the object's";
        // The input state carries over to the next pass, which has to start with the button up.
        io.MouseDown[0] = false;
        c.object_drag.reset();
    }
}

// A press on an object behind the text is the text's too, selected or not: the caret goes into
// the text, and the object is picked only once the pointer moves on.
TEST(CanvasObjects, APressOnASelectedObjectBehindTheTextIsTheTextsUntilItMoves) {
    const ToolkitContext toolkit;
    ImGuiIO& io = ImGui::GetIO();
    doc::para::obj::Shape sh = floating_shape(400, 100, doc::para::Wrap::behindText);
    sh.float_.x = 60;
    sh.float_.y = 60;
    Fixture f = with_shape(std::move(sh));
    engine::Session& s = *f.app->session;
    canvas::CanvasState& c = f.app->canvas;
    c.page_rects = f.pages;
    s.selection = engine::Selection{f.shape, doc::Pos::body(0, 8)};
    // In page points this is (400, 140), inside the shape's 60 to 460 by 60 to 160 and 20 px above
    // its bottom edge.
    const float ex = 10 + 400, ey = 20 + 140;  // inside it, away from the text and the handles
    ASSERT_EQ(objects::grab_at(*f.app, f.laid, f.pages, 1.0f, ex, ey)->kind, GrabKind::move);
    io.MousePos = ImVec2(ex, ey);
    io.MouseClicked[0] = io.MouseDown[0] = true;
    EXPECT_FALSE(objects::pointer(*f.app, true, f.laid, 1.0f)) << "the press places the caret as well";
    ASSERT_TRUE(c.object_drag);
    EXPECT_TRUE(c.object_drag->behind);
    // The position is left as it was, so the second call sees a release without any movement.
    io.MouseClicked[0] = io.MouseDown[0] = false;
    EXPECT_FALSE(objects::pointer(*f.app, true, f.laid, 1.0f)) << "released where it was pressed";
    EXPECT_FALSE(c.object_drag);
}

// The second press of a double click on an object is a press like the first: it selects the object
// and starts a drag, so that a double click held on its second press moves the object.
TEST(CanvasObjects, TheSecondPressOfADoubleClickSelectsAndStartsADrag) {
    const ToolkitContext toolkit;
    ImGuiIO& io = ImGui::GetIO();
    Fixture f = with_shape(floating_shape(100, 60));
    engine::Session& s = *f.app->session;
    canvas::CanvasState& c = f.app->canvas;
    c.page_rects = f.pages;
    s.selection = engine::Selection::caret(doc::Pos::body(1, 0));
    io.MousePos = ImVec2(10 + 200 + 50, 20 + 300 + 30);  // the shape's body
    io.MouseClicked[0] = io.MouseDown[0] = true;
    // A count of 2 is how ImGui marks the second press of a double click. It is set by hand for
    // the same reason as the click flag.
    io.MouseClickedCount[0] = 2;
    EXPECT_TRUE(objects::pointer(*f.app, true, f.laid, 1.0f));
    EXPECT_EQ(objects::selected(*f.app), f.shape) << "the press selected the object";
    ASSERT_TRUE(c.object_drag) << "and started a drag";
    io.MouseClicked[0] = false;
    // The click flag is off and the button still down, so this reads as a held press that
    // travelled 40 px.
    io.MousePos.x += 40;
    EXPECT_TRUE(objects::pointer(*f.app, true, f.laid, 1.0f));
    ASSERT_TRUE(c.object_drag);
    EXPECT_TRUE(c.object_drag->drag.moved) << "the held second press drags it";
    io.MouseDown[0] = false;
    io.MouseClickedCount[0] = 0;
    c.object_drag.reset();
}

// Makes a laid-out object directly, without running a layout, so the tests decide its exact
// rectangle, turn and order on the page. The path is the same for all of them, so `off`, together
// with the story, is what tells them apart. The square wrap makes the object a floating one.
layout::placed::Object placed_object(float x, float y, float w, float h, std::size_t off,
                                     std::optional<std::uint32_t> text_box = std::nullopt, float degrees = 0,
                                     doc::StoryRef story = doc::StoryRef::Body()) {
    layout::placed::Object o;
    o.rect = {x, y, w, h};
    o.spin = geom::Spin(degrees);
    o.story = story;
    o.path = doc::Path::top(0);
    o.off = off;
    o.text_box = text_box;
    o.wrap = doc::para::Wrap::square;
    return o;
}

TEST(CanvasObjects, ALinkClickTakesTheTopmostTextBoxOfTheBodyBeforeTheHeaderAndFooter) {
    // The header's box covers 0 to 500 both ways and so lies under both boxes of the body; it may
    // win only where neither of them is hit.
    layout::Page page;
    page.header_items.push_back(placed_object(0, 0, 500, 500, 9, 30));
    page.items.push_back(placed_object(100, 100, 100, 50, 1, 10));
    page.items.push_back(placed_object(150, 120, 100, 50, 2, 11));  // drawn over the first
    // Last in the list and larger than all the others, it covers every point tried below. If it
    // were not passed over for having no text box, it would hide the boxes under it.
    page.items.push_back(placed_object(0, 0, 600, 600, 3));         // no text box
    layout::DocLayout laid;
    // An empty page comes first, so the page index matters: the same point finds a box on page 1
    // and nothing on page 0.
    laid.pages.push_back(layout::Page{});
    laid.pages.push_back(page);
    // Reduces the answer to the object's offset, with -1 for no box, so that each case is one
    // comparison.
    auto linked = [&](float x, float y) {
        const auto at = objects::link_click(laid, 1, x, y);
        return at ? static_cast<int>(at->off) : -1;
    };
    EXPECT_FALSE(objects::link_click(laid, 0, 160, 130)) << "only the pointer's page";
    // The layout has two pages, so index 2 is the first one past the end and must give nothing
    // instead of reading there.
    EXPECT_FALSE(objects::link_click(laid, 2, 160, 130)) << "a page outside the layout";
    // The first box spans 100 to 200 by 100 to 150 and the second 150 to 250 by 120 to 170. The
    // point (160, 130) is in both, and the one later in the list wins.
    EXPECT_EQ(linked(160, 130), 2) << "the later of two overlapping boxes";
    EXPECT_EQ(linked(120, 110), 1);
    // x is exactly the first box's right edge, and y 110 is above the second box's top at 120, so
    // only the first can answer.
    EXPECT_EQ(linked(200, 110), 1) << "the right edge counts";
    EXPECT_EQ(linked(120, 150), 1) << "and the bottom edge";
    EXPECT_EQ(linked(250, 170), 2);
    EXPECT_EQ(linked(400, 400), 9) << "the header's box where the body has none";
    // Past the header box's 500, so only the object without a text box is left here.
    EXPECT_EQ(linked(550, 550), -1) << "an object without a text box";
}

// Of the five objects on the page three must drop out: the dragged one, the inline one and the one
// that sits in the dragged box's text. The two that remain come in page order, the body's before
// the footer's.
TEST(CanvasObjects, SnapTargetsAreTheTurnedBoundsOfTheOtherFloatingObjects) {
    layout::Page page;
    page.items.push_back(placed_object(100, 100, 40, 40, 1, std::nullopt, 45));
    page.items.push_back(placed_object(300, 100, 60, 20, 2, 7));  // the dragged box
    layout::placed::Object inline_one = placed_object(0, 0, 10, 10, 3);
    inline_one.wrap = doc::para::Wrap::inline_;
    page.items.push_back(inline_one);
    // Its story is part 7, the text of the dragged box, so it belongs to the thing being moved and
    // can't serve as a target for it.
    page.items.push_back(placed_object(310, 105, 10, 10, 0, std::nullopt, 0, doc::StoryRef::Part(7)));  // inside it
    page.footer_items.push_back(placed_object(50, 700, 80, 20, 4, std::nullopt, 90));
    layout::hit::ObjectHit dragged;
    dragged.story = doc::StoryRef::Body();
    dragged.path = doc::Path::top(0);
    // Story, path and offset together name the dragged object and match the second item above.
    dragged.off = 2;
    dragged.text_box = 7;
    const auto targets = objects::snap_targets(page, dragged);
    ASSERT_EQ(targets.size(), 2u);
    // A square of side 40 turned by 45 degrees is as wide as its diagonal, about 56.57, while its
    // centre stays at (120, 120).
    const float side = 40 * std::sqrt(2.0f);
    EXPECT_NEAR(targets[0].w, side, 1e-3f) << "a square turned 45 degrees";
    EXPECT_NEAR(targets[0].h, side, 1e-3f);
    EXPECT_NEAR(targets[0].x + targets[0].w / 2, 120, 1e-3f) << "centred where the square is";
    EXPECT_NEAR(targets[0].y + targets[0].h / 2, 120, 1e-3f);
    EXPECT_NEAR(targets[1].x, 80, 1e-3f) << "the footer's object turned upright";
    // The footer's object is 80 by 20 with its centre at (90, 710). Upright it is 20 by 80, so its
    // corner goes to (90 - 10, 710 - 40), which is (80, 670).
    EXPECT_NEAR(targets[1].y, 670, 1e-3f);
    EXPECT_NEAR(targets[1].w, 20, 1e-3f);
    EXPECT_NEAR(targets[1].h, 80, 1e-3f);

    layout::Page odd;
    odd.items.push_back(placed_object(std::numeric_limits<float>::quiet_NaN(), 10, 40, 20, 1));
    odd.items.push_back(placed_object(5, 5, std::numeric_limits<float>::infinity(), 20, 2));
    // A hit in part 99 matches none of the objects, so both odd ones reach the result and the size
    // check below is about them alone.
    layout::hit::ObjectHit none;
    none.story = doc::StoryRef::Part(99);
    const auto odd_targets = objects::snap_targets(odd, none);
    ASSERT_EQ(odd_targets.size(), 2u);
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // several macro arguments.
    EXPECT_EQ(odd_targets[0], (geom::Rect{0, 10, 40, 20})) << "a part that is no number counts as 0";
    // An infinite width costs the object its x as well, 5 becoming 0, while y and the height come
    // through unchanged.
    EXPECT_EQ(odd_targets[1], (geom::Rect{0, 5, 0, 20}));
}

// Three text parts are chained a to b to c, and the only shape in the document shows c. Return on
// that shape must follow the chain back to its first part and not stop at the selected box.
TEST(CanvasObjects, EnterPutsTheCaretAtTheEndOfTheChainsFirstBox) {
    doc::Document d = doc::Document::from_text("Boxes here.");
    const uint32_t a =
        d.add_part(doc::PartKind::textBox, {doc::para_block(doc::para::Paragraph::with_text("First box text", {}))});
    const uint32_t b = d.add_part(doc::PartKind::textBox, {doc::para_block(doc::para::Paragraph::with_text("", {}))});
    const uint32_t c = d.add_part(doc::PartKind::textBox, {doc::para_block(doc::para::Paragraph::with_text("", {}))});
    // The links set here only point forward, so finding the first box from c means finding which
    // part leads to it.
    d.parts[a].body.next = b;
    d.parts[b].body.next = c;
    // a and b have no shape of their own, so the caret's target is found through the parts and not
    // through objects on the page.
    doc::para::obj::Shape third = floating_shape(80, 40);
    third.story = c;
    auto p = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(p && (*p)->insert_object(0, std::move(third), {}));
    auto app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr);
    engine::Session& s = *app->session;
    // The shape was inserted at offset 0, so this range of three offsets selects exactly it.
    s.selection = engine::Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    ASSERT_TRUE(objects::key(*app, kReturn, Mods{}));
    EXPECT_TRUE(s.selection.is_caret());
    // Offset 14 is the end of "First box text", which has 14 characters.
    EXPECT_EQ(s.selection.focus, (doc::Pos{doc::StoryRef::Part(a), doc::Path::top(0), 14}));
}

TEST(CanvasObjects, LinkModeStartsOnlyForATextBoxThatCanStillBeLinked) {
    doc::Document d = doc::Document::from_text("Boxes here.\nSecond.\nThird.");
    const uint32_t a =
        d.add_part(doc::PartKind::textBox, {doc::para_block(doc::para::Paragraph::with_text("Text", {}))});
    const uint32_t b = d.add_part(doc::PartKind::textBox, {doc::para_block(doc::para::Paragraph::with_text("", {}))});
    doc::para::obj::Shape first = floating_shape(80, 40), second = floating_shape(80, 40);
    // A shape becomes a text box by naming the part that holds its text.
    first.story = a;
    second.story = b;
    ASSERT_TRUE((*d.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->insert_object(0, std::move(first), {}));
    ASSERT_TRUE((*d.para_mut(doc::StoryRef::Body(), doc::Path::top(1)))->insert_object(0, std::move(second), {}));
    auto app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr);
    engine::Session& s = *app->session;

    // A caret in the third paragraph selects no object, so the command has to refuse and must
    // leave no link source behind.
    s.selection = engine::Selection::caret(doc::Pos::body(2, 1));
    const auto refused = app->run("ui.linkTextBox", engine::Json::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "select a text box that isn't linked yet first");
    EXPECT_FALSE(app->canvas.link_source);

    s.selection = engine::Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 3)};
    // The command only starts the mode: it answers that a link is pending and remembers the
    // selected box's position until a second box is chosen.
    const auto r = app->run("ui.linkTextBox", engine::Json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, (engine::Json{{"pending", "link"}}));
    EXPECT_EQ(app->canvas.link_source, doc::Pos::body(0, 0));
    // What the next click on the second box runs.
    app->canvas.link_source.reset();
    // The source is the box still selected from above, and the target is named by its anchor,
    // block 1 at offset 0, where the second shape was inserted.
    ASSERT_TRUE(app->run("shape.link", {{"target", {{"block", 1}, {"off", 0}}}}));
    // The link is kept on the text part and not on the shape, so the part's `next` is what shows
    // it.
    EXPECT_EQ(s.doc.parts.at(a).body.next, b);
    // The same box is still selected, but its part now has a follower, and that alone makes the
    // command refuse.
    EXPECT_FALSE(app->run("ui.linkTextBox", engine::Json::object())) << "already linked";
}

// Objects picked together stay picked when one of them is clicked with the secondary button,
// and each of them is framed; a secondary click on an object outside the pick selects it alone.
TEST(CanvasObjects, ASecondaryClickOnAPickedObjectKeepsThePickAndEachPickedObjectIsFramed) {
    doc::Document d = doc::Document::from_text("Some text with two shapes anchored here.\nMore text.");
    auto p = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    doc::para::obj::Shape second = floating_shape(80, 40);
    second.float_.x = 320;
    second.float_.y = 500;
    ASSERT_TRUE(p && (*p)->insert_object(10, std::move(second), {}));
    // Inserted after the one at offset 10, which it pushes along by its three offsets to 13. That
    // is why `other` is looked for at 13.
    ASSERT_TRUE((*p)->insert_object(5, floating_shape(100, 60), {}));
    ToolkitContext toolkit;
    auto app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr);
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(app->session->doc, cache, {});
    std::vector<ScreenRect> pages;
    for (const auto& page : laid.pages) pages.push_back(ScreenRect{10, 20, page.w, page.h});
    const doc::Pos first = doc::Pos::body(0, 5), other = doc::Pos::body(0, 13);
    ASSERT_TRUE(layout::hit::object(laid, other, 0));
    // The page point (250, 330) is the middle of the first shape.
    ASSERT_TRUE(objects::select_at(*app, laid, pages, 1.0f, 10 + 250, 20 + 330));
    ASSERT_EQ(objects::selected(*app), first);
    // Adds the second shape to the pick without giving up the first, which stays the selected
    // object.
    ASSERT_TRUE(app->run("select.addObject", nlohmann::json{{"pos", engine::cmd::pos_json(other)}}));
    ASSERT_EQ(engine::cmd::objects::picked_objects(*app->session).size(), 2u);
    // The frame of the second shape: drawn where it lies, with no handles (it is not the active one).
    auto drawn_near = [&](float x, float y) {
        bool near = false;
        frame_with(false, [&] {
            ImGui::Begin("pages");
            ImDrawList* dl = ImGui::GetWindowDrawList();
            objects::paint(*app, dl, theme::Tokens::get(), laid, pages, 1.0f);
            // The frame is recognised by its geometry: it counts as drawn when some vertex in the
            // window's draw list lies within 3 px of the asked corner on both axes.
            for (const ImDrawVert& v : dl->VtxBuffer)
                near = near || (std::fabs(v.pos.x - x) < 3 && std::fabs(v.pos.y - y) < 3);
            ImGui::End();
        });
        return near;
    };
    EXPECT_TRUE(drawn_near(10 + 320, 20 + 500)) << "the second shape's frame";
    EXPECT_TRUE(drawn_near(10 + 200, 20 + 300)) << "the first shape's frame";
    // The page point (360, 520) is the middle of the second shape, which is in the pick but is not
    // the selected object.
    EXPECT_TRUE(objects::select_at(*app, laid, pages, 1.0f, 10 + 360, 20 + 520));
    EXPECT_EQ(objects::selected(*app), first) << "the pick stays";
    EXPECT_EQ(engine::cmd::objects::picked_objects(*app->session).size(), 2u);
    app->session->selection = engine::Selection::caret(doc::Pos::body(1, 0));
    // The selection and the picks are kept apart, so both have to be cleared. With the pick left
    // standing, the click below would not be one on an object outside it.
    app->session->picks.clear();
    EXPECT_TRUE(objects::select_at(*app, laid, pages, 1.0f, 10 + 360, 20 + 520));
    EXPECT_EQ(objects::selected(*app), other) << "an object outside a pick is selected alone";
}

// A connector is marked by its two ends alone, also while it is dragged as a whole: no frame
// follows the pointer, the discs stay on the ends.
TEST(CanvasObjects, ADraggedConnectorShowsOnlyItsEnds) {
    // The connector runs between opposite corners of its box, from (200, 300) to (300, 360) on the
    // page, and these are the two points where discs are expected.
    doc::para::obj::Shape line = floating_shape(100, 60);
    line.kind = doc::para::ShapeKind::straightConnector;
    Fixture f = with_shape(std::move(line));
    ToolkitContext toolkit;
    ASSERT_TRUE(f.app->run("select.range", nlohmann::json{{"anchor", engine::cmd::pos_json(f.shape)},
                                                          {"focus", engine::cmd::pos_json(doc::Pos::body(0, 8))}}));
    ASSERT_TRUE(objects::connector_ends(*f.app, f.laid));
    const auto hit = layout::hit::object(f.laid, f.shape, 0);
    ASSERT_TRUE(hit);
    // The drag is put together by hand in mid-move, without pointer input. The document and the
    // layout still have the connector at its start, so anything drawn near (350, 450) could only
    // come from the drag's own rectangle.
    auto drag = std::make_shared<objects::ObjectDrag>();
    drag->hit = *hit;
    drag->drag.start = frame::Box{200, 300, 100, 60};
    drag->drag.rect = frame::Box{350, 450, 100, 60};  // moved 150 pt right and down
    drag->drag.mode = frame::Mode::move;
    drag->drag.moved = true;
    f.app->canvas.object_drag = drag;
    auto drawn_near = [&](float x, float y) {
        bool near = false;
        frame_with(false, [&] {
            ImGui::Begin("pages");
            ImDrawList* dl = ImGui::GetWindowDrawList();
            objects::paint(*f.app, dl, theme::Tokens::get(), f.laid, f.pages, 1.0f);
            // The distance is 6 px here, wider than for a frame's corner, because a disc's
            // vertices lie around its rim and not at its centre.
            for (const ImDrawVert& v : dl->VtxBuffer)
                near = near || (std::fabs(v.pos.x - x) < 6 && std::fabs(v.pos.y - y) < 6);
            ImGui::End();
        });
        return near;
    };
    EXPECT_TRUE(drawn_near(10 + 200, 20 + 300)) << "the start's disc";
    EXPECT_TRUE(drawn_near(10 + 300, 20 + 360)) << "the end's disc";
    EXPECT_FALSE(drawn_near(10 + 350, 20 + 450)) << "a frame where the drag has gone";
    // The opposite corner of the dragged rectangle, 350 + 100 and 450 + 60, so a frame is looked
    // for at both ends of its diagonal.
    EXPECT_FALSE(drawn_near(10 + 450, 20 + 510)) << "a frame where the drag has gone";
    f.app->canvas.object_drag.reset();
}

// Presses the pointer on the middle of the fixture's floating shape (200, 300, 100 by 60 points on
// the page at 10, 20), with `host` taking the textures the drag makes.
canvas::CanvasState& press_on_the_shape(Fixture& f, TextureHost& host) {
    // Returns with the button still down and the click flag still set. The caller must clear the
    // flag before its next pointer call, or that call would see a new press. The returned canvas
    // state belongs to the fixture's app and lives as long as it does.
    ImGuiIO& io = ImGui::GetIO();
    // The app keeps a bare pointer to a host that the test owns. The host is declared after the
    // fixture and so goes first, which is why the tests set the pointer back to null at their end.
    f.app->host = &host;
    canvas::CanvasState& c = f.app->canvas;
    c.page_rects = f.pages;
    io.MousePos = ImVec2(10 + 200 + 50, 20 + 300 + 30);
    io.MouseClicked[0] = io.MouseDown[0] = true;
    EXPECT_TRUE(objects::pointer(*f.app, true, f.laid, 1.0f));
    return c;
}

TEST(CanvasObjects, AMovedObjectsPreviewIsOneTextureNamedForTheDrag) {
    const ToolkitContext toolkit;
    ImGuiIO& io = ImGui::GetIO();
    Fixture f = with_shape(floating_shape(100, 60));
    TextureHost host;
    canvas::CanvasState& c = press_on_the_shape(f, host);
    ASSERT_TRUE(c.object_drag);
    EXPECT_TRUE(host.textures.empty()) << "no preview before the drag has moved";
    io.MouseClicked[0] = false;
    // Three moves and not one, because a preview rendered anew at each step would only show up as
    // extra textures after several.
    for (int step = 1; step <= 3; ++step) {
        io.MousePos.x += 20;
        EXPECT_TRUE(objects::pointer(*f.app, true, f.laid, 1.0f));
    }
    ASSERT_TRUE(c.object_drag && c.object_drag->drag.moved && c.object_drag->preview);
    EXPECT_EQ(host.textures.size(), 1u) << "rendered once per drag";
    EXPECT_EQ(host.names[*c.object_drag->preview], "object-drag");
    io.MouseDown[0] = false;
    // The release has to go through objects::pointer while the host is still attached, since that
    // call ends the drag and with it gives the texture back.
    EXPECT_TRUE(objects::pointer(*f.app, true, f.laid, 1.0f));
    EXPECT_FALSE(c.object_drag);
    EXPECT_TRUE(host.textures.empty()) << "released with the drag";
    f.app->host = nullptr;
}

// The window blends its textures with straight alpha: the rendered preview's premultiplied
// pixels are turned straight, so a red ellipse's soft edge stays red instead of darkening.
TEST(CanvasObjects, TheDragPreviewHoldsStraightAlpha) {
    const ToolkitContext toolkit;
    ImGuiIO& io = ImGui::GetIO();
    doc::para::obj::Shape sh = floating_shape(100, 60);
    sh.kind = doc::para::ShapeKind::ellipse;
    sh.fill = doc::props::Rgb{255, 0, 0};
    // Without an outline the soft edge pixels come from the red fill alone, so any other colour in
    // them is an error of the conversion.
    sh.stroke.reset();
    Fixture f = with_shape(std::move(sh));
    TextureHost host;
    canvas::CanvasState& c = press_on_the_shape(f, host);
    io.MouseClicked[0] = false;
    io.MousePos.x += 30;
    EXPECT_TRUE(objects::pointer(*f.app, true, f.laid, 1.0f));
    ASSERT_TRUE(c.object_drag && c.object_drag->preview);
    const auto& pixels = host.textures.at(*c.object_drag->preview).rgba;
    std::size_t soft = 0;
    // Four bytes make a pixel, in the order red, green, blue, alpha.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        // Only partly covered pixels can show the difference: at alpha 255 both forms are equal,
        // and at 0 there is no colour to compare.
        if (a == 0 || a == 255) continue;
        ++soft;
        // A half covered red pixel with alpha 128 is stored premultiplied as red 128; divided by
        // its alpha it is 128 * 255 / 128 = 255. The bound of 253 leaves room for rounding but
        // rejects the premultiplied value.
        EXPECT_GE(pixels[i], 253u) << "alpha " << a;
        EXPECT_LE(pixels[i + 1], 2u);
    }
    // Without this count the loop would also pass on an image that has no soft pixels at all.
    EXPECT_GT(soft, 20u) << "the edge is drawn soft";
    io.MouseDown[0] = false;
    EXPECT_TRUE(objects::pointer(*f.app, true, f.laid, 1.0f));
    f.app->host = nullptr;
}
}  // namespace
}  // namespace objects_test
}  // namespace quirewell::interface
