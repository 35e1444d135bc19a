// The real program under a display: the ribbon's tab row in a window too narrow for its tabs —
// tabs leave from the right end while File, the chosen tab and the contextual tabs stay, the "»"
// menu lists exactly the hidden tabs and switches to the one chosen — and the editing-mode menu
// that switches tracked changes on and off.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace ribbon_tab_row_program_test {

using namespace quirewell::testing;

Json ribbon(Program& p) { return inspect_after_frame(p)["ribbon"]; }

// The tabs drawn in the strip, left to right.
std::vector<std::string> shown_tabs(const Json& r) {
    std::vector<std::pair<float, std::string>> at;
    for (const auto& [name, rect] : r["tabRects"].items()) at.emplace_back(rect[0].get<float>(), name);
    std::sort(at.begin(), at.end());
    std::vector<std::string> out;
    for (auto& [x, name] : at) out.push_back(name);
    return out;
}

// Makes the window about `points` wide by the interface's size (the window keeps its pixels);
// the width it has then, in points.
float width_in_points(Program& p, float points) {
    EXPECT_EQ(p.call("ui.interfaceSize", {{"percent", 100}})["ok"], true);
    frames(p, 3);
    const float pixels = inspect_after_frame(p)["window"][0].get<float>();
    const Json set = p.call("ui.interfaceSize", {{"percent", 100 * pixels / points}});
    EXPECT_EQ(set["ok"], true) << set.dump();
    frames(p, 4);
    return pixels * 100 / set["result"]["percent"].get<float>();
}

void click_at(Program& p, float x, float y) {
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
}

// Opens the "»" menu: its button follows the last tab drawn, 2 points after it.
Json open_overflow(Program& p) {
    const Json r = ribbon(p);
    float right = 0, y = 0;
    for (const auto& [name, rect] : r["tabRects"].items()) {
        right = std::max(right, rect[0].get<float>() + rect[2].get<float>());
        y = rect[1].get<float>() + rect[3].get<float>() / 2;
    }
    click_at(p, right + 2 + 12, y);
    return inspect_after_frame(p)["menu"];
}

std::vector<std::string> item_tabs(const Json& menu) {
    std::vector<std::string> out;
    for (const Json& item : menu["items"]) out.push_back(item["args"]["tab"]);
    return out;
}

TEST(RibbonTabRowProgram, NarrowWindowsHideTabsFromTheRightAndTheOverflowMenuListsThem) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Before"}})["ok"], true);
    width_in_points(p, 600);
    Json r = ribbon(p);
    const std::vector<std::string> all = r["tabs"];
    std::vector<std::string> shown = shown_tabs(r);
    ASSERT_LT(shown.size(), all.size()) << "600 points hold fewer tabs than there are";
    // The tabs that stay are the first ones, in order: those at the right end went first.
    EXPECT_EQ(shown, std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(shown.size())));
    Json menu = open_overflow(p);
    ASSERT_TRUE(menu.is_object()) << "the \u00BB menu opened";
    EXPECT_EQ(menu["id"], "ui.tab");
    EXPECT_EQ(item_tabs(menu), std::vector<std::string>(all.begin() + static_cast<long>(shown.size()), all.end()))
        << "exactly the hidden tabs, in tab order";
    // Choosing one switches to it; the chosen tab then stays in the strip.
    const Json view = *std::find_if(menu["items"].begin(), menu["items"].end(),
                                    [](const Json& item) { return item["args"]["tab"] == "View"; });
    const auto& rc = view["rect"];
    click_at(p, rc[0].get<float>() + rc[2].get<float>() / 2, rc[1].get<float>() + rc[3].get<float>() / 2);
    r = ribbon(p);
    EXPECT_EQ(r["tab"], "View");
    shown = shown_tabs(r);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "View"), shown.end()) << ::testing::PrintToString(shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "File"), shown.end());
    EXPECT_TRUE(inspect_after_frame(p)["menu"].is_null()) << "the menu closed";
    // The contextual tabs of a table stay too, after the built-in tabs that fit.
    ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 2}})["ok"], true);
    frames(p, 2);
    shown = shown_tabs(ribbon(p));
    for (const char* tab : {"File", "View", "Table Design", "Table Layout"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), tab), shown.end())
            << tab << " in " << ::testing::PrintToString(shown);
    menu = open_overflow(p);
    ASSERT_TRUE(menu.is_object());
    for (const std::string& tab : item_tabs(menu))
        EXPECT_EQ(std::find(shown.begin(), shown.end(), tab), shown.end()) << tab << " is listed and shown";
}

TEST(RibbonTabRowProgram, TheModeMenuSwitchesTrackedChanges) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Before"}})["ok"], true);
    const float width = width_in_points(p, 1280);
    // From the right end of the row: 10 points of margin, the 74-point Share button, a gap of 6,
    // then the mode button; it is hit 10 points inside its right edge, in the row's middle.
    float y = 0;
    const Json strip = ribbon(p);
    for (const auto& [name, rect] : strip["tabRects"].items()) y = rect[1].get<float>() + rect[3].get<float>() / 2;
    click_at(p, width - 10 - 74 - 6 - 10, y);
    const Json menu = inspect_after_frame(p)["menu"];
    ASSERT_TRUE(menu.is_object()) << "the mode menu opened";
    EXPECT_EQ(menu["button"], "Editing");
    ASSERT_EQ(menu["items"].size(), 2u);
    EXPECT_EQ(menu["items"][0]["label"], "Editing \u2014 edit the document directly");
    EXPECT_EQ(menu["items"][1]["label"], "Reviewing \u2014 edits become suggestions");
    for (const Json& item : menu["items"]) EXPECT_EQ(item["kind"], "command");
    // The entry of the mode in effect shows selected.
    EXPECT_EQ(menu["items"][0]["checked"], true);
    EXPECT_EQ(menu["items"][1]["checked"], false);
    const auto& rc = menu["items"][1]["rect"];
    click_at(p, rc[0].get<float>() + rc[2].get<float>() / 2, rc[1].get<float>() + rc[3].get<float>() / 2);
    EXPECT_TRUE(until([&] { return run(p, "document.inspect")["result"]["trackChanges"] == true; }))
        << "choosing Reviewing tracks changes";
    frames(p, 2);
    click_at(p, width - 10 - 74 - 6 - 10, y);
    const Json again = inspect_after_frame(p)["menu"];
    ASSERT_TRUE(again.is_object()) << "the mode menu opened again";
    EXPECT_EQ(again["button"], "Reviewing");
    ASSERT_EQ(again["items"].size(), 2u);
    EXPECT_EQ(again["items"][0]["checked"], false);
    EXPECT_EQ(again["items"][1]["checked"], true);
}

}  // namespace ribbon_tab_row_program_test
