// The selection frame of floating objects: handles offered and hit, resizing with and without
// aspect, turned resizing, and the drags' dead zone, moves across pages and turning steps.
#include <gtest/gtest.h>

#include <cmath>

#include "interface/canvas/frame.hpp"
#include "interface/canvas/frame_internal.hpp"

namespace quirewell::interface::frame {
namespace {

// Keeps the order of kHandles. The tests below look only at how many handles are left: four
// corners, plus two for each pair of middles that has room.
std::vector<Handle> offered(const ScreenRect& r) {
    std::vector<Handle> out;
    for (Handle h : kHandles)
        if (shown(h, r)) out.push_back(h);
    return out;
}

// A handle is a pair of directions: -1 is left or top, 0 the middle, 1 right or bottom. A side of
// 30 is too short for its middle handle and 80 is long enough, so a 30 by 80 frame offers four
// corners and the left and right middles, six in all.
TEST(FrameHandles, MiddleHandlesNeedRoomAndTheNearestWins) {
    EXPECT_EQ(offered({0, 0, 100, 100}).size(), 8u);
    EXPECT_EQ(offered({0, 0, 30, 80}).size(), 6u) << "no top or bottom middle";
    EXPECT_EQ(offered({0, 0, 80, 30}).size(), 6u);
    EXPECT_EQ(offered({0, 0, 30, 30}).size(), 4u) << "corners only";

    struct Case {
        const char* what;
        ScreenRect r;
        float angle, x, y;
        std::optional<Handle> expected;
    };
    // The right middle of the first frame stands at (300, 150), so x = 308 is just within reach
    // and 309 is not. In the 6 px frame, (103, 103) is equally far from all four corners, and the
    // top-left wins by order. On the narrow frame, (115, 100) is 15 px from both top corners, so
    // nothing is hit once the top middle is gone.
    const Case cases[] = {
        {"on the top-left corner", {100, 100, 200, 100}, 0, 101, 99, Handle{-1, -1}},
        {"8 px from the right middle", {100, 100, 200, 100}, 0, 308, 150, Handle{1, 0}},
        {"9 px away: none", {100, 100, 200, 100}, 0, 309, 150, std::nullopt},
        {"a tiny frame: the nearer corner", {100, 100, 6, 6}, 0, 105, 105, Handle{1, 1}},
        {"equal distances: the earlier in order", {100, 100, 6, 6}, 0, 103, 103, Handle{-1, -1}},
        {"no top middle on a narrow frame", {100, 100, 30, 80}, 0, 115, 100, std::nullopt},
        // A square turned by 90: the top-left handle stands at the unturned top-right corner.
        {"turned by 90", {100, 100, 100, 100}, 90, 200, 100, Handle{-1, -1}},
        {"360 is unturned", {100, 100, 100, 100}, 360, 100, 100, Handle{-1, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(handle_at(c.r, c.angle, c.x, c.y), c.expected) << c.what;
}

TEST(FrameAngles, Normalised) {
    // Results lie from 0 up to but not including 360: -10 + 360 = 350 and 725 - 720 = 5. Angles
    // that are not finite become 0, and fractions are kept.
    const std::pair<float, float> cases[] = {{360, 0}, {-360, 0},     {-10, 350},      {725, 5},
                                             {NAN, 0}, {INFINITY, 0}, {359.5f, 359.5f}};
    for (auto [in, out] : cases) EXPECT_FLOAT_EQ(normalized(in), out) << in;
}

TEST(FrameResize, SidesCornersAspectAndLimits) {
    // The edges are at 100 and 300 across, 100 and 200 down, and the aspect is 2:1.
    const Box start{100, 100, 200, 100};
    struct Case {
        const char* what;
        Handle h;
        bool keep;
        float dx, dy, min;
        Box expected;
    };
    // The side that is not dragged is the anchor. Dragging the left side 400 to the right leaves
    // the minimum width of 18 against the right edge: x = 300 - 18 = 282. With aspect kept, the
    // minimum holds for the shorter side: the height stops at 20, a scale of 0.2, so the width is
    // 40.
    const Case cases[] = {
        {"right side grows", {1, 0}, false, 50, 30, 4, {100, 100, 250, 100}},
        {"right past the left side stops at the minimum", {1, 0}, false, -400, 0, 4, {100, 100, 4, 100}},
        {"left past the right side", {-1, 0}, false, 400, 0, 18, {282, 100, 18, 100}},
        {"top moves up", {0, -1}, false, 0, -20, 4, {100, 80, 200, 120}},
        {"keep aspect on a side does nothing", {1, 0}, true, 50, 0, 4, {100, 100, 250, 100}},
        {"a corner free", {1, 1}, false, 100, 10, 4, {100, 100, 300, 110}},
        // sx = 1.5, sy = 1.1: the larger change wins; the top-left corner stays.
        {"a corner with aspect", {1, 1}, true, 100, 10, 4, {100, 100, 300, 150}},
        // The bottom-right stays when the top-left corner is dragged.
        {"the opposite corner stays", {-1, -1}, true, 100, 0, 4, {200, 150, 100, 50}},
        {"aspect raised to the minimum", {1, 1}, true, -300, -300, 20, {100, 100, 40, 20}},
    };
    for (const Case& c : cases) EXPECT_EQ(resized(start, c.h, c.keep, c.dx, c.dy, c.min), c.expected) << c.what;
    // A zero box has no ratio to keep, so both sides follow the drag freely even though aspect is
    // asked for.
    EXPECT_EQ(resized({0, 0, 0, 0}, {1, 1}, true, 10, 20, 4), (Box{0, 0, 10, 20})) << "no aspect from a zero box";
    const Box odd = resized(start, {1, 1}, false, NAN, INFINITY, 4);
    EXPECT_TRUE(std::isfinite(odd.x) && std::isfinite(odd.w) && std::isfinite(odd.h));
}

// The object turns about its own centre, and resizing moves that centre. Without a correction to
// the position, the corner that should stay put would drift on the page.
TEST(FrameResize, ATurnedObjectKeepsItsOppositeHandle) {
    const Box start{100, 100, 200, 100};
    for (float angle : {30.0f, 90.0f, 200.0f}) {
        const Box r = resized_turned(start, {1, 1}, false, angle, 40, -25, 4);
        // The top-left corner (opposite the bottom-right handle) stays where it was on the page.
        const Point before = turned({start.x, start.y}, {start.x + start.w / 2, start.y + start.h / 2}, angle);
        // The new box is turned about its new centre, not the old one, as that is where the object
        // will be drawn.
        const Point after = turned({r.x, r.y}, {r.x + r.w / 2, r.y + r.h / 2}, angle);
        EXPECT_NEAR(after.x, before.x, 1e-3) << angle;
        EXPECT_NEAR(after.y, before.y, 1e-3) << angle;
        EXPECT_GT(r.w * r.h, 0) << angle;
    }
    // A full turn must give exactly the unturned result, with no rounding left over from sines and
    // cosines.
    EXPECT_EQ(resized_turned(start, {1, 0}, false, 360, 50, 0, 4), resized(start, {1, 0}, false, 50, 0, 4));
}

TEST(FrameDrag, DeadZoneMovesAcrossPagesAndResizes) {
    const std::vector<ScreenRect> pages = {{0, 0, 200, 300}, {0, 320, 200, 300}};
    Drag d;
    d.start = d.rect = Box{10, 20, 30, 40};
    d.grab = {20, 30};  // 10 px right of and 10 below the object's corner at scale 1
    // The pointer has moved 2 px across and 1 px down, about 2.2 px.
    d.update(pages, false, {22, 31}, 1.0f, 4);
    EXPECT_FALSE(d.moved) << "within 3 px nothing happens";
    EXPECT_EQ(d.rect, d.start);
    // The second page begins at y = 320, so the pointer is at (60, 80) on it. Less the grab offset
    // of (10, 10), the object's corner lands at (50, 70).
    d.update(pages, false, {60, 400}, 1.0f, 4);
    EXPECT_TRUE(d.moved);
    EXPECT_EQ(d.page, 1u);
    EXPECT_EQ(d.rect, (Box{50, 70, 30, 40})) << "the grab point keeps its place in the object";

    Drag r;
    r.mode = Mode::resize;
    r.handle = {1, 1};
    r.start = r.rect = Box{10, 20, 30, 40};
    r.grab = {40, 60};
    // At scale 2 the 20 and 10 px of movement are 10 and 5 units on the page, so 30 by 40 becomes
    // 40 by 45.
    r.update(pages, false, {60, 70}, 2.0f, 4);
    EXPECT_EQ(r.rect, (Box{10, 20, 40, 45}));
}

TEST(FrameDrag, TurningStepsAndTheCentre) {
    const std::vector<ScreenRect> pages = {{0, 0, 400, 400}};
    // Each call begins a new drag at 7 degrees, so a result of 7 means the angle was left alone.
    auto turn = [&](float px, float py, bool snap) {
        Drag d;
        d.mode = Mode::turn;
        d.start = d.rect = Box{100, 100, 100, 100};  // centre (150, 150) at scale 1
        d.angle = 7;
        d.grab = {150, 28};
        d.turn_to(pages, snap, {px, py}, 1.0f);
        return d.angle;
    };
    // The angle is the pointer's direction from the centre, clockwise from straight up. It
    // replaces the 7 and is not added to it.
    EXPECT_FLOAT_EQ(turn(250, 150, false), 90);
    EXPECT_FLOAT_EQ(turn(150, 50, false), 0);
    EXPECT_FLOAT_EQ(turn(50, 150, false), 270);
    // The pointer is about 0.4 px from the centre, too near to give a useful direction.
    EXPECT_FLOAT_EQ(turn(150.3f, 150.3f, false), 7) << "at the centre the angle stays";
    // 52° and 53° clockwise from straight up.
    auto at = [](float deg) {
        // Cosine and sine count from the right, hence the 90 taken off. As y grows downwards,
        // growing angles run clockwise.
        const float a = (deg - 90) * 3.14159265f / 180;
        return std::make_pair(150 + 100 * std::cos(a), 150 + 100 * std::sin(a));
    };
    // The steps are 15 degrees apart and 52.5 is halfway between 45 and 60, so these two angles
    // fall on either side of it.
    EXPECT_FLOAT_EQ(turn(at(52).first, at(52).second, true), 45);
    EXPECT_FLOAT_EQ(turn(at(53).first, at(53).second, true), 60);
    EXPECT_FLOAT_EQ(turn(at(-10).first, at(-10).second, false), 350);
}

}  // namespace
}  // namespace quirewell::interface::frame
