// The real program under a display: the pages' scroll bars are controls in strips of their own
// beside the pages. A thumb dragged by the pointer scrolls the pages with it and back, a press on
// a track brings the thumb to the pointer, neither moves the caret or selects text, and at the end
// of the document the last page stands above the bottom bar rather than under it. QW_KEEP_SHOTS
// keeps the pictures.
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

    // A press on the track near its bottom end brings the thumb there: the end of the pages.
    ASSERT_EQ(p.call("ui.click", {{"x", bar_x}, {"y", top + height - 20}})["ok"], true);
    frames(p, 3);
    ui = inspect_now(p);
    EXPECT_GT(scroll_y(ui), height) << "more than a view down";
    EXPECT_NEAR(scroll_y(ui), ui["scrollRange"][1].get<float>(), 1) << "the thumb at the pointer";
    unchanged("a press on the track");

    // Zoomed in, the pages are wider than the view: the bar along the bottom scrolls them
    // sideways. A press on its track's right end reaches the widest offset at once; the thumb,
    // standing there, is then dragged back, the pages moving farther than the thumb.
    ASSERT_EQ(p.call("view.zoom", {{"value", 400}})["ok"], true);
    frames(p, 3);
    const float left = area[0].get<float>(), width = area[2].get<float>();
    const float bar_y = top + height - 7;
    auto scroll_x = [&] { return inspect_now(p)["scroll"][0].get<float>(); };
    const float track_end = left + width - 14 - 4;  // left of the vertical bar's strip
    ASSERT_EQ(p.call("ui.click", {{"x", track_end}, {"y", bar_y}})["ok"], true);
    frames(p, 3);
    ui = inspect_now(p);
    const float most = scroll_x();
    ASSERT_GT(most, width) << "the pages are wider than the view";
    EXPECT_NEAR(most, ui["scrollRange"][0].get<float>(), 1) << "one press on the track's end";
    unchanged("a press on the bottom bar");
    ASSERT_EQ(p.call("ui.drag", {{"x", track_end - 4}, {"y", bar_y}, {"toX", track_end - 54}, {"toY", bar_y}})["ok"],
              true);
    frames(p, 3);
    const float back = most - scroll_x();
    EXPECT_GT(back, 50) << "the pages move farther than the thumb";
    EXPECT_LT(back, most);
    unchanged("dragging the bottom thumb");
    EXPECT_TRUE(shots.take(p, "sideways"));

    // At the end of the document, with both bars shown, the last page and the gap below it stand
    // above the bottom bar's strip, not under it.
    ASSERT_EQ(p.call("ui.click", {{"x", bar_x}, {"y", top + height - 14 - 6}})["ok"], true);
    frames(p, 3);
    ui = inspect_now(p);
    EXPECT_NEAR(scroll_y(ui), ui["scrollRange"][1].get<float>(), 1);
    const Json last = ui["pages"].back();
    EXPECT_NEAR(last[1].get<float>() + last[3].get<float>() + 18, top + height - 14, 1.5)
        << "the gap below the last page ends at the bottom bar";
    unchanged("a press at the end of the track");
    EXPECT_TRUE(shots.take(p, "end"));
}

}  // namespace scroll_bar_program_test
