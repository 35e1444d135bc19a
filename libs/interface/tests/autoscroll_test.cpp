#include <gtest/gtest.h>

#include <cmath>

#include "interface/canvas/autoscroll.hpp"
#include "interface/canvas/autoscroll_internal.hpp"

#include <memory>

#include <imgui.h>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::canvas {

// The frames' decisions on input the tests make up.
struct AutoScrollSteps {
    static ScrollStep step(AutoScroll& a, const ScrollInput& in, const ScreenRect& area) { return a.step(in, area); }
};

namespace {

const ScreenRect kPages{100, 100, 600, 800};

// A frame with the pointer at (x, y) and the middle button in the given state.
ScrollInput at(float x, float y, bool middle_down = false) {
    ScrollInput in;
    in.hover_x = x;
    in.hover_y = y;
    in.down[2] = middle_down;
    in.frame_time = 0.016;
    in.canvas_on_top = true;
    return in;
}
ScrollInput middle_press(float x, float y) {
    ScrollInput in = at(x, y, true);
    in.press_x = x;
    in.press_y = y;
    return in;
}
ScrollInput middle_release(float x, float y) {
    ScrollInput in = at(x, y);
    in.middle_released = true;
    return in;
}

AutoScroll started(float x = 300, float y = 400) {
    AutoScroll a;
    a.enabled = true;
    (void)AutoScrollSteps::step(a, middle_press(x, y), kPages);
    (void)AutoScrollSteps::step(a, middle_release(x, y), kPages);  // released inside the dead zone: it keeps running
    return a;
}

TEST(AutoScroll, RunsOnlyOnceEnabledAndStartsOnlyOnThePagesThemselves) {
    AutoScroll off;
    EXPECT_EQ(AutoScrollSteps::step(off, middle_press(300, 400), kPages).dy, 0);
    EXPECT_FALSE(off.origin.has_value());
    EXPECT_FALSE(off.taken);

    struct Case {
        const char* what;
        ScrollInput in;
        bool starts;
    };
    ScrollInput popup = middle_press(300, 400);
    popup.canvas_on_top = false;
    ScrollInput cancelled = middle_press(300, 400);
    cancelled.cancel = true;
    const Case cases[] = {
        {"on the pages", middle_press(300, 400), true},     {"on the area's edge", middle_press(100, 900), true},
        {"beside the pages", middle_press(50, 400), false}, {"on a popup over the pages", popup, false},
        {"with a key in the same frame", cancelled, false},
    };
    for (const Case& c : cases) {
        AutoScroll a;
        a.enabled = true;
        (void)AutoScrollSteps::step(a, c.in, kPages);
        EXPECT_EQ(a.origin.has_value(), c.starts) << c.what;
        EXPECT_TRUE(a.taken) << c.what << ": a middle press is auto-scroll's either way";
    }
}

TEST(AutoScroll, SpeedGrowsWithTheVerticalDistanceOutsideTheDeadZone) {
    struct Case {
        float dx, dy;
        double frame_time;
        double want;  // scroll movement, positive towards the start
        bool more_frames;
    };
    const auto speed = [](double d, double t) { return 0.04 * std::pow(d, 2.2) * t; };
    const Case cases[] = {
        {0, 15, 0.016, 0, false},                   // the dead zone's edge
        {-15, -15, 0.016, 0, false},                // the edge above
        {290, 5, 0.016, 0, false},                  // far to the side: only height counts
        {0, 100, 0.016, -speed(100, 0.016), true},  // below: towards the end
        {0, -100, 0.016, speed(100, 0.016), true},  // above: towards the start
        {0, 100, 2.0, -speed(100, 0.05), true},     // a long stall counts as 0.05 s
        {0, 100, -1.0, 0, true},                    // a clock going back moves nothing
        {0, 100, NAN, 0, true},
    };
    for (const Case& c : cases) {
        AutoScroll a = started();
        ScrollInput in = at(300 + c.dx, 400 + c.dy);
        in.frame_time = c.frame_time;
        const ScrollStep s = AutoScrollSteps::step(a, in, kPages);
        EXPECT_NEAR(s.dy, c.want, std::fabs(c.want) * 1e-5 + 1e-6) << c.dy << " at " << c.frame_time;
        EXPECT_EQ(s.more_frames, c.more_frames) << c.dy;
        EXPECT_TRUE(a.origin.has_value());
        EXPECT_TRUE(a.taken);
    }
}

TEST(AutoScroll, HoldingScrollsUntilReleaseWhileAClickLeavesItRunning) {
    AutoScroll hold;
    hold.enabled = true;
    (void)AutoScrollSteps::step(hold, middle_press(300, 400), kPages);
    EXPECT_LT(AutoScrollSteps::step(hold, at(300, 440, true), kPages).dy, 0);
    EXPECT_TRUE(hold.moved);
    (void)AutoScrollSteps::step(hold, at(300, 405, true), kPages);  // back inside the band: still a drag
    EXPECT_EQ(AutoScrollSteps::step(hold, middle_release(300, 405), kPages).dy, 0);
    EXPECT_FALSE(hold.origin.has_value()) << "a dragged press ends on its release";

    AutoScroll click = started();
    EXPECT_TRUE(click.origin.has_value()) << "a press released inside the band leaves it running";
    EXPECT_LT(AutoScrollSteps::step(click, at(300, 480), kPages).dy, 0);
}

TEST(AutoScroll, EndingSwallowsWhatEndedIt) {
    // Escape (a key cancels): ended, the plain Escape presses are taken from the frame.
    AutoScroll a = started();
    ScrollInput key = at(300, 480);
    key.cancel = true;
    ScrollStep s = AutoScrollSteps::step(a, key, kPages);
    EXPECT_FALSE(a.origin.has_value());
    EXPECT_TRUE(s.take_escape);
    EXPECT_EQ(s.dy, 0);

    // A primary click ends it, and neither its press nor its release reaches the pages.
    AutoScroll b = started();
    ScrollInput click = at(300, 480);
    click.other_press = 0;
    click.down[0] = true;
    click.cancel = true;
    (void)AutoScrollSteps::step(b, click, kPages);
    EXPECT_FALSE(b.origin.has_value());
    EXPECT_TRUE(b.taken);
    ScrollInput still = at(300, 480);
    still.down[0] = true;
    (void)AutoScrollSteps::step(b, still, kPages);
    EXPECT_TRUE(b.taken) << "the button is still down";
    (void)AutoScrollSteps::step(b, at(300, 480), kPages);
    EXPECT_TRUE(b.taken) << "the frame of its release is swallowed too";
    (void)AutoScrollSteps::step(b, at(300, 480), kPages);
    EXPECT_FALSE(b.taken);

    // A second middle press ends it; leaving the window ends it.
    AutoScroll c = started();
    (void)AutoScrollSteps::step(c, middle_press(320, 420), kPages);
    EXPECT_FALSE(c.origin.has_value());
    AutoScroll d = started();
    ScrollInput gone;
    gone.frame_time = 0.016;
    (void)AutoScrollSteps::step(d, gone, kPages);
    EXPECT_FALSE(d.origin.has_value());

    // A dialog opening puts everything but the switch back to rest.
    AutoScroll e = started();
    reset(e);
    EXPECT_FALSE(e.origin.has_value());
    EXPECT_FALSE(e.taken);
    EXPECT_TRUE(e.enabled);
}

// The frames read the window's focus from the host as it stands: a marker planted while the window
// has the focus stays through a frame that keeps it and goes in the first frame without it.
TEST(AutoScroll, TheWindowLosingTheFocusEndsIt) {
    ToolkitContext toolkit;
    struct FocusHost : TextureHost {
        bool focused = true;
        bool has_input_focus() const override { return focused; }
    } host;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    app.host = &host;
    AutoScroll& a = app.canvas.auto_scroll;
    a.enabled = true;
    ImGuiIO& io = ImGui::GetIO();
    auto frame = [&](bool middle) {
        io.MousePos = ImVec2(300, 300);
        io.MouseDown[2] = middle;
        frame_in_window("pages", 800, 600, [&] {
            (void)a.update(app.canvas_context(), *ImGui::GetWindowDrawList(), ScreenRect{0, 0, 800, 600});
        });
    };
    frame(false);
    frame(true);
    frame(false);  // released inside the dead zone: it keeps running
    ASSERT_TRUE(a.origin.has_value());
    frame(false);
    EXPECT_TRUE(a.origin.has_value()) << "the focus kept";
    host.focused = false;
    frame(false);
    EXPECT_FALSE(a.origin.has_value()) << "the focus gone";
    app.host = nullptr;
}

}  // namespace
}  // namespace quirewell::interface::canvas
