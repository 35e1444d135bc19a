// The real program under a display: the pages' scroll bar is a control. Its thumb dragged by the
// pointer scrolls the pages with it and back, a press on its track scrolls a view towards the
// pointer, and neither moves the caret or selects text. QW_KEEP_SHOTS keeps the pictures.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"

namespace scroll_bar_program_test {

using namespace quirewell::testing;

float scroll_y(const Json& ui) { return ui["scroll"][1].get<float>(); }

TEST(ScrollBarProgram, TheThumbDragsThePagesAndTheTrackScrollsAView) {
    REQUIRE_DISPLAY();
    Shots shots("scroll-bar");
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "Paragraph " + std::to_string(i) + " of the text" + (i < 200 ? "\n" : "");
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    Json ui = inspect_now(p);
    ASSERT_GT(ui["pages"].size(), 4u);
    const Json area = ui["canvasRect"];
    const float right = area[0].get<float>() + area[2].get<float>(), top = area[1].get<float>();
    const float height = area[3].get<float>();
    const float bar_x = right - 7;  // the middle of the thumb's strip
    const Json selection = run(p, "document.selection")["result"];
    ASSERT_EQ(scroll_y(ui), 0);
    auto drag = [&](float from_y, float to_y) {
        ASSERT_EQ(p.call("ui.drag", {{"x", bar_x}, {"y", from_y}, {"toX", bar_x}, {"toY", to_y}, {"steps", 10}})["ok"],
                  true);
        frames(p, 3);
    };
    auto unchanged = [&](const char* after) {
        const Json now = run(p, "document.selection")["result"];
        EXPECT_EQ(now["anchor"], selection["anchor"]) << after;
        EXPECT_EQ(now["focus"], selection["focus"]) << after;
        EXPECT_EQ(run(p, "document.text")["result"]["text"], text) << after;
    };

    // The thumb starts at the top of the track: grabbed 10 points in and dragged down.
    drag(top + 12, top + 212);
    ui = inspect_now(p);
    const float dragged = scroll_y(ui);
    EXPECT_GT(dragged, 1000) << "two hundred points of a tall document's track";
    unchanged("dragging the thumb down");
    EXPECT_TRUE(shots.take(p, "dragged"));
    // Grabbed where it now is and dragged half way back: the pages come half way back.
    drag(top + 212, top + 112);
    EXPECT_NEAR(scroll_y(inspect_now(p)), dragged / 2, 2);
    drag(top + 112, top + 12);
    EXPECT_NEAR(scroll_y(inspect_now(p)), 0, 1);
    unchanged("dragging the thumb back");

    // A press on the track below the thumb scrolls one view down.
    ASSERT_EQ(p.call("ui.click", {{"x", bar_x}, {"y", top + height - 20}})["ok"], true);
    frames(p, 3);
    EXPECT_NEAR(scroll_y(inspect_now(p)), height, 1);
    unchanged("a press on the track");

    // Zoomed in, the pages are wider than the view: the bar along the bottom scrolls them
    // sideways. Presses on its track's right end scroll a view at a time up to the end, which
    // gives the widest offset; then the thumb, found from it, is dragged back.
    ASSERT_EQ(p.call("view.zoom", {{"value", 400}})["ok"], true);
    frames(p, 3);
    const float left = area[0].get<float>(), width = area[2].get<float>();
    const float bar_y = top + height - 7;
    auto scroll_x = [&] { return inspect_now(p)["scroll"][0].get<float>(); };
    float most = scroll_x();
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(p.call("ui.click", {{"x", left + width - 14 - 3}, {"y", bar_y}})["ok"], true);
        frames(p, 2);
        const float now = scroll_x();
        if (now == most) break;
        EXPECT_LE(now - most, width + 1) << "a view at a time";
        most = now;
    }
    ASSERT_GT(most, 0) << "the pages are wider than the view";
    unchanged("presses on the bottom bar");
    const float track = width - 14 - 4, content = most + width;
    const float thumb = std::max(24.0f, track * width / content);
    const float thumb_mid = left + 2 + (track - thumb) + thumb / 2;
    ASSERT_EQ(p.call("ui.drag", {{"x", thumb_mid}, {"y", bar_y}, {"toX", thumb_mid - 50}, {"toY", bar_y}})["ok"], true);
    frames(p, 3);
    EXPECT_NEAR(scroll_x(), most - 50 * most / (track - thumb), 2);
    unchanged("dragging the bottom thumb");
    EXPECT_TRUE(shots.take(p, "sideways"));
}

}  // namespace scroll_bar_program_test
