// The real program under a display, clicked through the X server (xdotool): the mini toolbar
// over a selection leaves the selected line free, so that a triple click there selects the
// paragraph.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace mini_toolbar_program_test {

using namespace quirewell::testing;

Json body_pos(int para, int off) { return {{"story", "body"}, {"path", {para}}, {"off", off}}; }

// With the line near the top of the view (no room for the bar above it), a triple click on a
// word: the double click's word shows the bar below the line, and the third click selects the
// whole paragraph.
TEST(MiniToolbarProgram, ATripleClickOnALineAtTheTopOfTheViewSelectsItsParagraph) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    XWindow& window = *x.window;
    std::string text;
    for (int i = 0; i < 80; ++i) text += "Paragraph " + std::to_string(i) + " with a few words in it\n";
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(40, 0)}})["ok"], true);
    Shots shots("mini-toolbar-top");

    // The first paragraph whose line lies wholly in the view, less than the bar's height and
    // its gap below the view's top.
    const Json area = inspect_after_frame(p)["canvasRect"];
    const float top = area[1].get<float>();
    int chosen = -1;
    Json caret;
    for (int i = 40; i >= 0; --i) {
        ASSERT_EQ(run(p, "caret.set", {{"pos", body_pos(i, 0)}})["ok"], true);
        const Json c = inspect_after_frame(p)["caret"];
        if (!c.is_object() || c["y"].get<float>() < top) break;
        chosen = i;
        caret = c;
    }
    ASSERT_GE(chosen, 0);
    ASSERT_LT(caret["y"].get<float>() - top, 56 + 8) << "no room above the line for the bar";

    const float line_y = caret["y"].get<float>() + caret["h"].get<float>() / 2;
    window.click(caret["x"].get<float>() + 60, line_y, 3);
    Json sel;
    EXPECT_TRUE(until([&] {
        sel = run(p, "document.selection")["result"];
        return sel["text"].is_string() &&
               sel["text"].get<std::string>().starts_with("Paragraph " + std::to_string(chosen) + " with");
    })) << "the paragraph is selected: "
        << sel.dump();
    const Json ui = inspect_after_frame(p);
    ASSERT_TRUE(ui["miniToolbar"].is_array()) << "the bar shows over the paragraph";
    EXPECT_GE(ui["miniToolbar"][1].get<float>(), caret["y"].get<float>() + caret["h"].get<float>()) << "below the line";
    ASSERT_TRUE(shots.take(p, "paragraph"));
    shots.keep("mini-toolbar-top-", {"paragraph"});
}

}  // namespace mini_toolbar_program_test
