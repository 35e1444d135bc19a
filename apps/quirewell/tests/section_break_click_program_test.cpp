// The real program under a display, clicked through the X server (xdotool): an empty paragraph
// that ends a section before a continuous one takes no room on the page, and a click on the line
// that stands over it lands in that line, so that a section setting goes to the section clicked.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace section_break_click_program_test {

using namespace quirewell::testing;

Json body_pos(int para, int off) { return {{"story", "body"}, {"path", {para}}, {"off", off}}; }

// The columns of the section that the paragraph at `path` ends.
int columns_of(Program& p, int path) {
    return run(p, "document.paragraph", {{"path", {path}}})["result"]["paragraph"]["section"]["columns"]["count"];
}

TEST(SectionBreakClickProgram, AClickAfterAContinuousBreakLandsInTheLineShown) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    XWindow& window = *x.window;
    // "First", an empty paragraph that ends the first section, "Second" in a continuous one.
    ASSERT_EQ(run(p, "document.setText", {{"text", "First paragraph here\n\nSecond paragraph text"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(1, 0)}})["ok"], true);
    ASSERT_EQ(run(p, "layout.break", {{"kind", "continuous"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(2, 0)}})["ok"], true);
    ASSERT_EQ(run(p, "text.delete")["ok"], true);
    ASSERT_EQ(run(p, "document.paragraph", {{"path", {2}}})["result"]["paragraph"]["text"], "Second paragraph text");
    const Json second = inspect_after_frame(p)["caret"];
    ASSERT_TRUE(second.is_object());
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(0, 0)}})["ok"], true);

    window.click(second["x"].get<float>() + 40, second["y"].get<float>() + second["h"].get<float>() / 2);
    Json sel;
    EXPECT_TRUE(until([&] { return (sel = run(p, "document.selection")["result"])["focus"]["path"] == Json{2}; }))
        << sel.dump();
    Shots shots("section-break-click");
    ASSERT_TRUE(shots.take(p, "clicked"));
    // Columns go to the section the click is in: the last one; the first keeps one column.
    ASSERT_EQ(run(p, "layout.columns", {{"count", 2}})["ok"], true);
    EXPECT_EQ(columns_of(p, 1), 1) << "the first section";
    shots.keep("section-break-click-", {"clicked"});
}

}  // namespace section_break_click_program_test
