// The canvas's own wheel handling: notches that glide, trackpad deltas that follow at once, the
// sideways key, what ends a scroll's follow-up, and the zoom's even steps with their rest.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "interface/widgets/scroll.hpp"

namespace quirewell::interface {
namespace canvas_wheel_test {
namespace {

using scroll::CanvasScroll;
using scroll::FrameEvent;
using scroll::FrameInput;
using Kind = FrameEvent::Kind;

// Left at its defaults, so the expected zooms below change if the defaults do. The 40 points a
// line count for zooming alone: scrolling goes by the step passed to frame(), which is why a notch
// scrolls 56 and not 40.
const scroll::InputOptions kOptions;  // zoom: Mod, sideways: Shift; 40 points a line, 1/400 zoom a point

Mods shift() {
    Mods m;
    m.shift = true;
    return m;
}
Mods mod() {
    Mods m;
    m.command = true;
    return m;
}

// The phase is moving for each wheel event here, so no test tells the phases of a gesture apart.
FrameEvent wheel(float dx, float dy, WheelUnit unit, Mods mods = {}) {
    FrameEvent e;
    e.kind = Kind::wheel;
    e.wheel = scroll::WheelEvent{dx, dy, unit, scroll::Phase::moving, mods};
    return e;
}
FrameEvent plain(Kind kind) {
    FrameEvent e;
    e.kind = kind;
    return e;
}
// dt drives the glide and time the life of the zoom's rest. The screen height of 1000 matters
// where a zoom is given in pages.
FrameInput frame_of(std::vector<FrameEvent> events, float dt = 1.0f / 60, double time = 0) {
    FrameInput in;
    in.events = std::move(events);
    in.dt = dt;
    in.time = time;
    in.screen_height = 1000;
    return in;
}

// Each row runs on two fresh scrolls, one per smoothing setting, so nothing pending carries over
// from one row or setting to the other.
TEST(CanvasWheel, WhatEachWheelUnitScrollsNowAndLater) {
    struct Case {
        const char* what;
        std::vector<FrameEvent> events;
        float step, page;
        float now_x, now_y;      // scrolled in this frame with smoothing off
        // Only the vertical rest is held here, so the sideways row expects 0: its notches went to
        // x.
        float pending_y_smooth;  // left for later frames with smoothing on
    };
    // In the row that uses it as a delta, only x is not a number, yet the 5 points of y are
    // dropped with it.
    const float nan = std::nanf("");
    const Case cases[] = {
        {"one notch", {wheel(0, 1, WheelUnit::lines)}, 56, 800, 0, 56, 56 * 0.1f},
        {"a trackpad's fraction of a line, at once", {wheel(0, 0.37f, WheelUnit::lines)}, 56, 800, 0, 0.37f * 56, 0},
        {"points, at once", {wheel(3, -7, WheelUnit::points)}, 56, 800, 3, -7, 0},
        {"a page glides", {wheel(0, -1, WheelUnit::pages)}, 56, 800, 0, -800, -800 * 0.1f},
        {"Shift turns the wheel sideways", {wheel(0, 2, WheelUnit::lines, shift())}, 56, 800, 112, 0, 0},
        {"Mod zooms instead", {wheel(0, 2, WheelUnit::lines, mod())}, 56, 800, 0, 0, 0},
        {"a delta that is not a number", {wheel(nan, 5, WheelUnit::points)}, 56, 800, 0, 0, 0},
        {"a step that is not a number is 56", {wheel(0, 1, WheelUnit::lines)}, nan, 800, 0, 56, 56 * 0.1f},
        {"steps below one are one", {wheel(0, 2, WheelUnit::lines)}, 0.2f, 800, 0, 2, 0.2f},
        {"steps above a thousand are a thousand", {wheel(0, 1, WheelUnit::lines)}, 5000, 800, 0, 1000, 100},
        {"a page that is not a number scrolls nothing", {wheel(0, 1, WheelUnit::pages)}, 56, nan, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CanvasScroll instant;
        // The two flags say whether the wheel belongs to the canvas and whether scrolling is
        // smoothed.
        const auto [x, y] = instant.frame(frame_of(c.events), kOptions, true, false, c.step, c.page);
        EXPECT_FLOAT_EQ(x, c.now_x) << c.what;
        EXPECT_FLOAT_EQ(y, c.now_y) << c.what;
        EXPECT_EQ(instant.pending_y, 0) << c.what << ": nothing is left without smoothing";

        CanvasScroll smooth;
        // A frame of a tenth of a second takes 90 % of what glides.
        (void)smooth.frame(frame_of(c.events, 0.1f), kOptions, true, true, c.step, c.page);
        EXPECT_NEAR(smooth.pending_y, c.pending_y_smooth, 1e-3f) << c.what;
    }
}

TEST(CanvasWheel, ANotchDrainsOverTheNextFramesAndItsTailGoesAtOnce) {
    CanvasScroll s;
    float total = 0;
    total += s.frame(frame_of({wheel(0, -1, WheelUnit::lines)}), kOptions, true, true, 56, 800).second;
    EXPECT_LT(total, 0);
    EXPECT_GT(total, -56);
    int frames = 1;
    // The loop compares with exactly zero, which is reached because the last piece below one point
    // is taken whole. The cap of 1000 frames keeps a glide that never ends from hanging the test.
    while (s.pending_y != 0 && frames < 1000) {
        // Read before the call, since frame() changes it.
        const float before = s.pending_y;
        const float took = s.frame(frame_of({}), kOptions, true, true, 56, 800).second;
        if (std::fabs(before) < 1) {
            EXPECT_FLOAT_EQ(took, before) << "the rest below a point at once";
        }
        total += took;
        ++frames;
    }
    // The pieces must add up to the whole notch: gliding spreads the distance and neither loses
    // nor adds any.
    EXPECT_FLOAT_EQ(total, -56);
    EXPECT_GT(frames, 3) << "it glides";
    EXPECT_LT(frames, 60) << "within a second at 60 frames a second";
}

TEST(CanvasWheel, WhatEndsAScrollsFollowUp) {
    // Starts from a follow-up and a glide that are both under way, runs one frame and hands back
    // the state, so that what was cleared and what was kept both show.
    auto follow_up_after = [](std::vector<FrameEvent> events, bool belongs) {
        CanvasScroll s;
        s.follow_up = {1234.0, true, true};
        s.pending_y = 30;
        (void)s.frame(frame_of(std::move(events)), kOptions, belongs, true, 56, 800);
        return s;
    };
    // These end the follow-up even though the wheel is not the canvas's in this frame.
    for (Kind k : {Kind::key_press, Kind::text, Kind::pointer_press}) {
        const CanvasScroll s = follow_up_after({plain(k)}, false);
        EXPECT_EQ(s.follow_up.value, 0) << static_cast<int>(k);
        EXPECT_FALSE(s.follow_up.first);
        EXPECT_FALSE(s.follow_up.second);
        EXPECT_GT(s.pending_y, 0) << "the glide goes on";
        EXPECT_LT(s.pending_y, 30);
    }
    // Of the wheel events, just a whole notch over the canvas ends the follow-up; a fraction of a
    // line or a delta in points leaves it, however large.
    EXPECT_EQ(follow_up_after({wheel(0, 1, WheelUnit::lines)}, true).follow_up.value, 0) << "a new notch";
    EXPECT_EQ(follow_up_after({wheel(0, 1, WheelUnit::lines)}, false).follow_up.value, 1234)
        << "not the canvas's wheel";
    EXPECT_EQ(follow_up_after({wheel(0, 0.5f, WheelUnit::lines)}, true).follow_up.value, 1234) << "a trackpad";
    EXPECT_EQ(follow_up_after({wheel(0, 9, WheelUnit::points)}, true).follow_up.value, 1234);
    EXPECT_TRUE(follow_up_after({}, true).follow_up.first);
}

TEST(CanvasWheel, TheWheelOfAnotherPlaceScrollsNothingButTheGlideGoesOn) {
    CanvasScroll s;
    s.pending_y = 100;
    // Had the events counted, the points would have added 3 at once and the notch 56 to the glide;
    // 90 of the 100 pending shows that neither did.
    const auto [x, y] = s.frame(frame_of({wheel(0, 3, WheelUnit::points), wheel(0, 1, WheelUnit::lines)}, 0.1f),
                                kOptions, false, true, 56, 800);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_NEAR(y, 90, 1e-3f);
    EXPECT_NEAR(s.pending_y, 10, 1e-3f);
}

TEST(CanvasWheel, ZoomGoesInEvenStepsAndKeepsItsRestForAMoment) {
    // A notch of 40 points at 1/400 is a tenth: one step of e^0.1.
    CanvasScroll s;
    EXPECT_NEAR(s.zoom(frame_of({wheel(0, 1, WheelUnit::lines, mod())}), kOptions, false), std::exp(0.1f), 1e-5f);
    EXPECT_NEAR(s.zoom(frame_of({wheel(0, -2, WheelUnit::lines, mod())}), kOptions, false), std::exp(-0.2f), 1e-5f);
    EXPECT_FLOAT_EQ(s.zoom(frame_of({wheel(0, 2, WheelUnit::lines)}), kOptions, false), 1) << "without Mod it scrolls";

    // Three notches summing to 0.25 within 0.75 s: two steps, 0.05 kept for the next.
    CanvasScroll burst;
    // Each call returns the zoom of its own frame, so the burst's zoom is the product of the
    // three.
    float factor = 1;
    for (double t : {10.0, 10.2, 10.4}) {
        // Turns zoom amounts into points: 0.1 is 40 points and 0.05 is 20. The exact comparison
        // holds because t is a copy of the same literal.
        const float points = (t == 10.4 ? 0.05f : 0.1f) * 400;
        factor *= burst.zoom(frame_of({wheel(0, points, WheelUnit::points, mod())}, 1.0f / 60, t), kOptions, false);
    }
    EXPECT_NEAR(factor, std::exp(0.2f), 1e-4f);
    EXPECT_NEAR(burst.zoom_remainder, 0.05f, 1e-4f);
    // Two copies of one state, so that both waits start from the same rest of 0.05. The last notch
    // came at 10.4, which makes them 0.6 and 1.1 seconds.
    CanvasScroll soon = burst, late = burst;
    EXPECT_NEAR(soon.zoom(frame_of({wheel(0, 20, WheelUnit::points, mod())}, 1.0f / 60, 11.0), kOptions, false),
                std::exp(0.1f), 1e-4f)
        << "0.05 kept and 0.05 more make a step";
    EXPECT_FLOAT_EQ(late.zoom(frame_of({wheel(0, 20, WheelUnit::points, mod())}, 1.0f / 60, 11.5), kOptions, false), 1)
        << "a second later the rest is gone";

    // A sum of 7 is 70 steps, held to 64.
    CanvasScroll big;
    // The tolerance is wider because the factor is large, about 602.
    EXPECT_NEAR(big.zoom(frame_of({wheel(0, 7 * 400, WheelUnit::points, mod())}), kOptions, false), std::exp(6.4f),
                1e-2f);
    // A page of Mod-wheel is the screen's height of points.
    CanvasScroll page;
    // A tenth of a page is 100 of the 1000 points, or 0.25 at 1/400: two whole steps, hence e^0.2.
    EXPECT_NEAR(page.zoom(frame_of({wheel(0, 0.1f, WheelUnit::pages, mod())}), kOptions, false), std::exp(0.2f), 1e-4f);
}

TEST(CanvasWheel, PinchesAndSmoothZoomFollowAsTheyGo) {
    FrameEvent pinch = plain(Kind::zoom);
    pinch.factor = 1.2f;
    CanvasScroll s;
    // A pinch's factor is passed on as it is, not rounded to steps of e^0.1.
    EXPECT_FLOAT_EQ(s.zoom(frame_of({pinch}), kOptions, false), 1.2f);
    // With animations on, the wheel zooms by what it turned, not in steps, and keeps no rest.
    s.zoom_remainder = 0.05f;
    // 10 points are 0.025. The rest of 0.05 is dropped and not added, or the result would be
    // e^0.075.
    EXPECT_NEAR(s.zoom(frame_of({wheel(0, 10, WheelUnit::points, mod())}), kOptions, true), std::exp(0.025f), 1e-5f);
    EXPECT_EQ(s.zoom_remainder, 0);
    // The frame holds a Mod-wheel as well, but the gesture's factor replaces it: the result is 0.8
    // alone, not a product of the two.
    FrameInput gesture = frame_of({wheel(0, 10, WheelUnit::points, mod())});
    gesture.gesture_zoom = 0.8f;
    EXPECT_FLOAT_EQ(s.zoom(gesture, kOptions, false), 0.8f) << "a touch gesture's own zoom";
    // A negative factor is ignored, and the zoom stays at the neutral 1.
    FrameEvent bad = plain(Kind::zoom);
    bad.factor = -1;
    EXPECT_FLOAT_EQ(s.zoom(frame_of({bad}), kOptions, false), 1);
}

}  // namespace
}  // namespace canvas_wheel_test
}  // namespace quirewell::interface
