// The real program under a display: the Tabs dialog opened through the control channel, its
// fields typed into and its buttons clicked, confirmed into the paragraph's tab stops and checked
// in the document, in the saved file and in screenshots; a refused change keeps it open.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "saved_docx.hpp"
#include "window_shots.hpp"

namespace tabs_dialog_program_test {

using namespace quirewell::testing;

// Tabs into the first field of the dialog and types over its value.
void type_position(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.key", {{"key", "Tab"}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}

Json tab_stops(Program& p) {
    const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"];
    return para["props"].value("tabs", Json::array());
}

TEST(TabsDialogProgram, SetsAStopClearsThemAllAndClosesOnARefusal) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("tabs-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Name\tPrice"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);

    EXPECT_EQ(p.call("ui.dialog", {{"name", "tabs"}})["result"], (Json{{"dialog", "tabs"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["form"]["stops"], Json::array());
    EXPECT_EQ(d["form"]["selected"], nullptr);
    EXPECT_EQ(d["form"]["defaultTab"], 0.5);
    EXPECT_EQ(inspect_now(p)["dialogItems"]["tabs.clearAll"]["enabled"], false);

    // 2 inches, right-aligned with dots, set and confirmed.
    type_position(p, "2");
    EXPECT_EQ(dialog_now(p)["form"]["pos"], 2.0);
    click_dialog_item(p, "tabs.align.right");
    click_dialog_item(p, "tabs.leader.dot");
    click_dialog_item(p, "tabs.set");
    d = dialog_now(p);
    EXPECT_EQ(d["form"]["stops"], (Json::array({{{"pos", 144.0}, {"align", "right"}, {"leader", "dot"}}})));
    EXPECT_EQ(d["form"]["selected"], 0);
    ASSERT_TRUE(shots.take(p, "set"));
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());
    Json stops = tab_stops(p);
    ASSERT_EQ(stops.size(), 1u) << stops.dump();
    EXPECT_EQ(stops[0]["pos"], 144.0);
    EXPECT_EQ(stops[0]["align"], "right");
    EXPECT_EQ(stops[0]["leader"], "dot");

    const Json saved = saved_and_read(p, shots.dir, R"(
t = d.paragraphs[0].paragraph_format.tab_stops
print(json.dumps([{"pt": s.position.pt, "align": str(s.alignment), "leader": str(s.leader)} for s in t]))
)");
    ASSERT_EQ(saved.size(), 1u) << saved.dump();
    EXPECT_EQ(saved[0]["pt"], 144.0);
    EXPECT_NE(saved[0]["align"].get<std::string>().find("RIGHT"), std::string::npos) << saved.dump();
    EXPECT_NE(saved[0]["leader"].get<std::string>().find("DOTS"), std::string::npos) << saved.dump();

    // A protected document refuses the change: OK closes the dialog all the same, the status line
    // tells the refusal, and the stop stays.
    ASSERT_EQ(run(p, "review.restrict", {{"mode", "readOnly"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "tabs"}})["ok"], true);
    EXPECT_EQ(dialog_now(p)["form"]["stops"][0]["pos"], 144.0);
    EXPECT_FALSE(dialog_now(p)["form"].contains("message"));
    click_dialog_item(p, "tabs.clearAll");
    d = dialog_now(p);
    EXPECT_EQ(d["form"]["clearAll"], true);
    EXPECT_EQ(d["form"]["cleared"], (Json::array({144.0})));
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null()) << "a refused change closes the dialog";
    const Json status = inspect_now(p)["status"];
    ASSERT_TRUE(status.is_string()) << status.dump();
    EXPECT_NE(status.get<std::string>().find("protected"), std::string::npos) << status.dump();
    ASSERT_TRUE(shots.take(p, "refused"));
    EXPECT_EQ(tab_stops(p).size(), 1u);

    // Unprotected, Clear All and OK clear every stop.
    ASSERT_EQ(run(p, "review.restrict", {{"stop", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "tabs"}})["ok"], true);
    frames(p, 3);
    click_dialog_item(p, "tabs.clearAll");
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());
    EXPECT_EQ(tab_stops(p), Json::array());

    // The stop list's frame is outlined in the field border colour of each theme, with rounded corners.
    const std::pair<const char*, uint32_t> outlines[] = {{"light", 0x8A8A8A}, {"dark", 0x7A7A7A}};
    for (const auto& [theme, outline] : outlines) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        ASSERT_EQ(p.call("ui.dialog", {{"name", "tabs"}})["ok"], true);
        frames(p, 3);
        const Json box = dialog_items(p)["tabs.stops"]["rect"];
        ASSERT_TRUE(box.is_array()) << dialog_items(p).dump();
        const auto shot = shots.take(p, std::string("empty-") + theme);
        ASSERT_TRUE(shot);
        const int x = static_cast<int>(box[0].get<float>());
        const int y = static_cast<int>(box[1].get<float>() + box[3].get<float>() / 2);
        EXPECT_EQ(shot->at(x, y), outline) << theme << " at " << x << "," << y;
        // Rounded corners: the top edge is on the line, its very corner pixel is not.
        const int top = static_cast<int>(box[1].get<float>());
        EXPECT_EQ(shot->at(x + 10, top), outline) << theme << " top edge at " << x + 10 << "," << top;
        EXPECT_NE(shot->at(x, top), outline) << theme << " corner at " << x << "," << top;
        // No fill: inside the empty list is the dialog's own background.
        EXPECT_EQ(shot->at(x + 20, top + 20), shot->at(x - 4, top + 20)) << theme;
        EXPECT_NEAR(box[2].get<float>(), 158, 0.5f);
        EXPECT_NEAR(box[3].get<float>(), 104, 0.5f);
        click_dialog_item(p, "cancel");
        EXPECT_TRUE(dialog_now(p).is_null());
    }
}

}  // namespace tabs_dialog_program_test
