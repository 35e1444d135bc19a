/*
 * Checks how reported window geometry is fitted to a monitor and remembered, what a title bar
 * double click leads to, and how the full screen setting and the window are kept in step. The
 * geometry tests build ViewportReport values and compare what static functions return for them, so
 * their cases are independent. The full screen test runs one ZuvaApp on a TextureHost: it writes
 * the host's report and the session's setting, calls `sync_full_screen`, then reads the host's
 * list of requests. Its frames share that app and so depend on their order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/window_geometry.hpp"
#include "interface/chrome/window_geometry_internal.hpp"
#include "interface/tests/texture_host.hpp"

namespace quirewell::interface {
namespace {

using namespace window_geometry;

// Sets only the content rectangle and the monitor size; a test that needs an outer frame or a
// state flag sets it on the result.
ViewportReport report(Rect content, std::array<float, 2> monitor) {
    ViewportReport r;
    r.content = content;
    r.monitor = monitor;
    return r;
}

// The wanted sizes leave 48 points on each side: 1280 - 96 = 1184 wide, 800 - 96 = 704 high. On
// the 800 point wide monitor that would leave 704, so the 760 minimum wins and centring gives x =
// (800 - 760) / 2 = 20. Where the outer rectangle is 30 points taller than the content, the height
// loses those too: 704 - 30 = 674.
TEST(WindowGeometry, FitsOntoSmallMonitors) {
    struct Case {
        const char* what;
        Rect content;
        std::optional<Rect> outer;
        std::array<float, 2> monitor;
        bool saved_position;
        std::optional<Fit> want;
    };
    // An empty `want` means the window stays as it is. Without a saved position the window is
    // centred at its own size: (1920 - 1000) / 2 = 460 and (1080 - 600) / 2 = 240.
    const Case cases[] = {
        {"too large", {0, 0, 1440, 920}, std::nullopt, {1280, 800}, true, Fit{{48, 48}, {1184, 704}}},
        {"never narrower than 760", {0, 0, 1440, 920}, std::nullopt, {800, 600}, true, Fit{{20, 48}, {760, 504}}},
        {"fits", {100, 100, 1000, 600}, std::nullopt, {1920, 1080}, true, std::nullopt},
        {"near the right edge without a saved position",
         {900, 100, 1000, 600},
         std::nullopt,
         {1920, 1080},
         false,
         Fit{{460, 240}, {1000, 600}}},
        {"near the right edge with a saved position",
         {900, 100, 1000, 600},
         std::nullopt,
         {1920, 1080},
         true,
         std::nullopt},
        {"the frame counts", {0, 30, 1200, 720}, Rect{0, 0, 1200, 750}, {1280, 800}, true, Fit{{48, 48}, {1184, 674}}},
    };
    for (const auto& c : cases) {
        WindowGeometry saved;
        // The saved position is the reported one, so the two right edge cases differ only in
        // whether a position was saved.
        if (c.saved_position) saved.position = std::array<float, 2>{c.content.x, c.content.y};
        ViewportReport r = report(c.content, c.monitor);
        r.outer = c.outer;
        EXPECT_EQ(WindowGeometry::fit_on_monitor(saved, r), c.want) << c.what;
    }
    // The same size and monitor are shrunk in the first case above; a saved maximised state alone
    // turns the fitting off.
    WindowGeometry maximized;
    maximized.maximized = true;
    EXPECT_EQ(WindowGeometry::fit_on_monitor(maximized, report({0, 0, 1440, 920}, {1280, 800})), std::nullopt);
    ViewportReport no_monitor;
    no_monitor.content = Rect{0, 0, 1440, 920};
    EXPECT_EQ(WindowGeometry::fit_on_monitor(WindowGeometry{}, no_monitor), std::nullopt);
}

TEST(WindowGeometry, RecordsWhatTheWindowReports) {
    // The width is cut to the upper limit of 16384, while 500 lies within the limits and is kept.
    auto g = WindowGeometry::track(std::nullopt, report({10, 20, 20000, 500}, {20000, 1080}), {0, 0});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 16384);
    EXPECT_EQ(g->height, 500);
    EXPECT_EQ(g->position, (std::array<float, 2>{10, 20}));
    EXPECT_FALSE(g->monitor) << "a monitor 20000 points wide is not recorded";
    // Sizes below the minimum are raised to 760 by 480, but a position too far out, here x =
    // 40000, is dropped whole and not clamped.
    auto small = WindowGeometry::track(std::nullopt, report({40000, 0, 500, 300}, {1920, 1080}), {0, 0});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 760);
    EXPECT_EQ(small->height, 480);
    EXPECT_FALSE(small->position);

    // A window being created, minimised or full screen leaves the remembered geometry alone.
    WindowGeometry prev{std::array<float, 2>{5, 6}, 1000, 700, false, std::nullopt};
    EXPECT_EQ(WindowGeometry::track(prev, report({0, 0, 0, 0}, {1920, 1080}), {0, 0}), prev);
    // Each flag is set alone on a fresh report, which shows that either one is enough to keep the
    // previous geometry.
    for (auto flag : {&ViewportReport::minimized, &ViewportReport::fullscreen}) {
        ViewportReport r = report({1, 2, 1200, 800}, {1920, 1080});
        r.*flag = true;
        EXPECT_EQ(WindowGeometry::track(prev, r, {0, 0}), prev);
    }
    // Maximised: what the window shows is recorded like any other size, never as maximised.
    ViewportReport m = report({0, 0, 1920, 1080}, {1920, 1080});
    m.maximized = true;
    auto max = WindowGeometry::track(prev, m, {0, 0});
    ASSERT_TRUE(max);
    EXPECT_FALSE(max->maximized);
    EXPECT_EQ(max->width, 1920);
    EXPECT_EQ(max->height, 1080);
    EXPECT_EQ(max->position, (std::array<float, 2>{0, 0}));
    // No content rectangle: the fallback size, no position.
    ViewportReport none;
    auto fb = WindowGeometry::track(std::nullopt, none, {900, 600});
    EXPECT_EQ(fb->width, 900);
    EXPECT_FALSE(fb->position);
}

TEST(WindowGeometry, ADoubleClickOnTheTitleBarMaximisesUnlessMaximised) {
    struct Case {
        std::optional<bool> reported;
        bool want;
    };
    // An unknown state counts as not maximised, so the double click maximises.
    for (const Case& c : {Case{std::nullopt, true}, Case{false, true}, Case{true, false}})
        EXPECT_EQ(maximized_after_double_click(c.reported), c.want) << c.reported.value_or(false);
}

// Frame by frame: what the window reports, the setting before the frame, and then the setting
// after it and the state the window is asked for.
TEST(WindowGeometry, FullScreenFollowsTheWindowAndTheSetting) {
    struct Frame {
        const char* what;
        std::optional<bool> report;
        bool setting;
        bool setting_after;
        std::optional<bool> ask;
    };
    // The rows are one continuous run: a `setting` that differs from the `setting_after` of the
    // row before is a change made by the user or a command. The side that changed wins. With the
    // report still false, a setting turned on is sent to the window; with the report going from
    // true to false under an unchanged setting, the setting gives way.
    const Frame frames[] = {
        {"a window that says nothing at first is asked for nothing", std::nullopt, false, false, std::nullopt},
        {"the first report takes the place of the unknown state", false, false, false, std::nullopt},
        {"nothing changes", false, false, false, std::nullopt},
        {"the user turns full screen on", false, true, true, true},
        {"asked once only", false, true, true, std::nullopt},
        {"the window has it", true, true, true, std::nullopt},
        {"the user leaves through the window manager: the setting follows, nothing is sent back", false, true, false,
         std::nullopt},
        {"a window that says nothing", std::nullopt, false, false, std::nullopt},
        {"turned on while the window says nothing", std::nullopt, true, true, true},
        {"the report comes back and is the setting", true, true, true, std::nullopt},
        {"the interface leaves full screen", true, false, false, false},
        {"the window reports it left", false, false, false, std::nullopt},
        {"the user enters through the window manager: the setting follows", true, false, true, std::nullopt},
        {"the window leaves it as a command turns it off: the setting stays off", false, false, false, false},
    };
    // Declared before the app, which holds a pointer to it, so that it is destroyed after the app.
    TextureHost host;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, &host};
    for (const Frame& f : frames) {
        host.full_screen_report = f.report;
        // Cleared for each frame, so the list holds only what this frame's sync asked for.
        host.full_screen_asked.clear();
        app.session->view.fullScreen = f.setting;
        app.sync_full_screen();
        const std::vector<bool>& asked = host.full_screen_asked;
        EXPECT_EQ(asked.empty() ? std::nullopt : std::optional<bool>(asked.back()), f.ask) << f.what;
        EXPECT_LE(asked.size(), 1u) << f.what;
        EXPECT_EQ(app.session->view.fullScreen, f.setting_after) << f.what;
    }
}

}  // namespace
}  // namespace quirewell::interface
