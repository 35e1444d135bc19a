// The real program under a display: the View tab's Split divides the page area into two panes
// over the same document. Each pane scrolls on its own under the wheel, a click in a pane makes it
// the one the caret and the typing go to (without moving either pane), Split again ends it, and so
// does the divider dragged to an edge. A screenshot of the two panes for looking at (kept with
// QW_KEEP_SHOTS).
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"

namespace split_view_program_test {

using namespace quirewell::testing;

Json call_ok(Program& p, const std::string& method, const Json& args = Json::object()) {
    const Json r = p.call(method, args);
    EXPECT_EQ(r["ok"], true) << method << " " << r.dump();
    return r["result"];
}

// Clicks the View tab's Split button as a person does.
void click_split(Program& p) {
    call_ok(p, "ui.tab", {{"tab", "View"}});
    frames(p, 3);
    const Json ui = inspect_after_frame(p);
    Json button;
    for (const Json& c : ui["ribbon"]["controls"])
        if (c["id"] == "view.split") button = c;
    ASSERT_TRUE(button.is_object()) << "the Split button";
    const Json& rc = button["rect"];
    call_ok(p, "ui.click",
            {{"x", rc[0].get<float>() + rc[2].get<float>() / 2}, {"y", rc[1].get<float>() + rc[3].get<float>() / 2}});
    frames(p, 3);
}

float mid_x(const Json& r) { return r[0].get<float>() + r[2].get<float>() / 2; }
float mid_y(const Json& r) { return r[1].get<float>() + r[3].get<float>() / 2; }
float scroll_y(const Json& ui) { return ui["scroll"][1].get<float>(); }
float other_y(const Json& ui) { return ui["split"]["otherScroll"][1].get<float>(); }

// The index of the first line of the document's text that holds `mark`, or -1.
int line_with(Program& p, const std::string& mark) {
    const std::string text = call_ok(p, "engine.execute", {{"command", "document.text"}})["text"];
    int line = 0;
    for (std::size_t at = 0; at < text.size(); ++line) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (text.substr(at, end - at).find(mark) != std::string::npos) return line;
        at = end + 1;
    }
    return -1;
}

TEST(SplitViewProgram, TwoPanesScrollOnTheirOwnAndTheLastClickedTakesTheTyping) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    std::string text;
    for (int i = 0; i < 300; ++i) text += "Line " + std::to_string(i) + "\n";
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    frames(p, 3);
    ASSERT_TRUE(inspect_after_frame(p)["split"].is_null());

    click_split(p);
    Json ui = inspect_after_frame(p);
    ASSERT_TRUE(ui["split"].is_object()) << "Split divides the page area";
    const Json top = ui["split"]["top"], bottom = ui["split"]["bottom"], divider = ui["split"]["divider"];
    EXPECT_EQ(ui["split"]["active"], "bottom");
    EXPECT_GT(top[3].get<float>(), 100);
    EXPECT_NEAR(top[3].get<float>(), bottom[3].get<float>(), 1.5f) << "two panes of one height";
    EXPECT_NEAR(top[1].get<float>() + top[3].get<float>(), divider[1].get<float>(), 0.5f);
    EXPECT_NEAR(divider[1].get<float>() + divider[3].get<float>(), bottom[1].get<float>(), 0.5f);

    // The wheel over the top pane scrolls it and leaves the bottom one where it is.
    const float bottom_at = scroll_y(ui);
    call_ok(p, "ui.wheel", {{"x", mid_x(top)}, {"y", mid_y(top)}, {"dy", -60}, {"unit", "line"}});
    EXPECT_TRUE(until([&] { return other_y(inspect_after_frame(p)) > bottom_at + 500; }))
        << inspect_after_frame(p)["split"].dump();
    ui = inspect_after_frame(p);
    EXPECT_EQ(scroll_y(ui), bottom_at) << "the bottom pane stays";
    const float top_at = other_y(ui);

    // A click in the top pane makes it the one typing goes to; neither pane moves.
    call_ok(p, "ui.click", {{"x", mid_x(top)}, {"y", mid_y(top)}});
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["split"]["active"] == "top"; }));
    ui = inspect_after_frame(p);
    EXPECT_EQ(scroll_y(ui), top_at);
    EXPECT_EQ(other_y(ui), bottom_at);
    call_ok(p, "ui.text", {{"text", "Z"}});
    EXPECT_TRUE(until([&] { return line_with(p, "Z") >= 0; }));
    const int z = line_with(p, "Z");

    // The wheel over the bottom pane, now the other one, scrolls only it; a click there takes
    // the typing back to it.
    call_ok(p, "ui.wheel", {{"x", mid_x(bottom)}, {"y", mid_y(bottom)}, {"dy", -3}, {"unit", "line"}});
    EXPECT_TRUE(until([&] { return other_y(inspect_after_frame(p)) > bottom_at; }));
    EXPECT_EQ(scroll_y(inspect_after_frame(p)), top_at) << "the top pane stays";
    const float bottom_now = other_y(inspect_after_frame(p));
    call_ok(p, "ui.click", {{"x", mid_x(bottom)}, {"y", mid_y(bottom)}});
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["split"]["active"] == "bottom"; }));
    call_ok(p, "ui.text", {{"text", "Y"}});
    EXPECT_TRUE(until([&] { return line_with(p, "Y") >= 0; }));
    const int y = line_with(p, "Y");
    EXPECT_GT(z, y + 20) << "Z went in far down where the top pane shows, Y near the start";
    ui = inspect_after_frame(p);
    EXPECT_EQ(scroll_y(ui), bottom_now);
    EXPECT_EQ(other_y(ui), top_at);

    Shots shots("split-view");
    const auto pic = shots.take(p, "panes");
    ASSERT_TRUE(pic);
    shots.keep("split-", {"panes"});
    // Both panes show pages: paper at the middle of each.
    for (const Json& pane : {top, bottom})
        EXPECT_EQ(pic->at(static_cast<int>(mid_x(pane)), static_cast<int>(mid_y(pane))) & 0xF0F0F0, 0xF0F0F0u)
            << pane.dump();

    // Split again ends it: the pane last clicked takes the whole area, where it was.
    click_split(p);
    ui = inspect_after_frame(p);
    EXPECT_TRUE(ui["split"].is_null());
    EXPECT_EQ(scroll_y(ui), bottom_now);

    // The divider dragged to the top edge ends it too.
    click_split(p);
    ui = inspect_after_frame(p);
    ASSERT_TRUE(ui["split"].is_object());
    const Json bar = ui["split"]["divider"];
    call_ok(p, "ui.drag",
            {{"x", mid_x(bar)}, {"y", mid_y(bar)}, {"toX", mid_x(bar)}, {"toY", top[1].get<float>() + 4}});
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["split"].is_null(); }))
        << inspect_after_frame(p)["split"].dump();
}

}  // namespace split_view_program_test
