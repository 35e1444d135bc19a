// The real program under a display: the Home tab's Paragraph group shows the caret paragraph as it
// looks on the page (alignment through the paragraph's direction, its list, the formatting marks)
// and its Shading and Borders buttons apply what their faces promise.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"

namespace home_paragraph_group_program_test {

using namespace quirewell::testing;

Json control(const Json& ribbon, const std::string& id) {
    for (const Json& c : ribbon["controls"])
        if (c["id"] == id) return c;
    return nullptr;
}

// The checked Paragraph-group buttons among those that show a state, in drawing order.
std::vector<std::string> checked(Program& p) {
    static const char* const kStates[] = {"para.bullets",   "para.numbering",   "para.multilevel", "view.marks",
                                          "para.alignLeft", "para.alignCenter", "para.alignRight", "para.justify",
                                          "para.ltr",       "para.rtl"};
    const Json ribbon = inspect_now(p)["ribbon"];
    std::vector<std::string> out;
    for (const char* id : kStates) {
        const Json c = control(ribbon, id);
        EXPECT_TRUE(c.is_object()) << id << " is drawn";
        if (c.is_object() && c["checked"] == true) out.push_back(id);
    }
    return out;
}

Json para_props(Program& p) { return run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"]["props"]; }

void ok(Program& p, const std::string& command, const Json& args = Json::object()) {
    ASSERT_EQ(run(p, command, args)["ok"], true) << command << " " << args.dump();
}

using Ids = std::vector<std::string>;

TEST(HomeParagraphGroupProgram, ButtonsShowTheAlignmentAsSeenOnThePageAndTheList) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("home-paragraph");
    ok(p, "document.setText", {{"text", "Words"}});
    ok(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 2}}}});
    EXPECT_EQ(checked(p), (Ids{"para.alignLeft", "para.ltr"})) << "a plain paragraph";

    // A right-to-left paragraph aligned to its start stands at the right edge of the page.
    ok(p, "para.rtl");
    ok(p, "para.align", {{"value", "start"}});
    EXPECT_EQ(checked(p), (Ids{"para.alignRight", "para.rtl"}));
    ASSERT_TRUE(shots.take(p, "rtl-start"));
    // Aligned to its end, it stands at the left.
    ok(p, "para.align", {{"value", "end"}});
    EXPECT_EQ(checked(p), (Ids{"para.alignLeft", "para.rtl"}));
    ok(p, "para.alignCenter");
    EXPECT_EQ(checked(p), (Ids{"para.alignCenter", "para.rtl"}));
    ok(p, "para.justify");
    EXPECT_EQ(checked(p), (Ids{"para.justify", "para.rtl"}));
    // Distributed is none of the four.
    ok(p, "para.distribute");
    EXPECT_EQ(checked(p), (Ids{"para.rtl"}));
    ok(p, "para.ltr");
    ok(p, "para.alignRight");
    EXPECT_EQ(checked(p), (Ids{"para.alignRight", "para.ltr"}));

    // A bulleted paragraph shows Bullets only; a numbered one Numbering only.
    ok(p, "para.bullets");
    EXPECT_EQ(checked(p), (Ids{"para.bullets", "para.alignRight", "para.ltr"}));
    ok(p, "para.numbering");
    EXPECT_EQ(checked(p), (Ids{"para.numbering", "para.alignRight", "para.ltr"}));
    ok(p, "view.marks", {{"value", true}});
    EXPECT_EQ(checked(p), (Ids{"para.numbering", "view.marks", "para.alignRight", "para.ltr"}));
    ASSERT_TRUE(shots.take(p, "numbered-marks"));
}

// Clicks the main (icon) part of a small split button of the Home tab.
void click_main_part(Program& p, const std::string& id) {
    const Json c = control(inspect_now(p)["ribbon"], id);
    ASSERT_TRUE(c.is_object()) << id;
    const Json& r = c["rect"];
    ASSERT_EQ(
        p.call("ui.click", {{"x", r[0].get<float>() + 8}, {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"],
        true);
    frames(p, 3);
}

TEST(HomeParagraphGroupProgram, ShadingAndBordersFacesApplyTheirDefaults) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ok(p, "document.setText", {{"text", "Words"}});
    ok(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 1}}}});
    frames(p);
    Json props = para_props(p);
    ASSERT_FALSE(props.contains("shading") && !props["shading"].is_null()) << props.dump();

    // In a fresh session the shading face gives the pale yellow it starts with.
    click_main_part(p, "para.shading");
    EXPECT_TRUE(until([&] { return (props = para_props(p)).contains("shading") && !props["shading"].is_null(); }))
        << props.dump();
    EXPECT_EQ(props["shading"], Json::array({0xFF, 0xF2, 0xCC})) << props.dump();
    EXPECT_TRUE(inspect_now(p)["menu"].is_null()) << "the face opens no menu";

    // The borders face puts a line under the paragraph and nowhere else.
    click_main_part(p, "para.borders");
    EXPECT_TRUE(until([&] { return (props = para_props(p)).contains("borders") && props["borders"].is_object(); }))
        << props.dump();
    const Json borders = props["borders"];
    EXPECT_TRUE(borders.contains("bottom") && borders["bottom"].is_object()) << borders.dump();
    for (const char* side : {"top", "left", "right"})
        EXPECT_TRUE(!borders.contains(side) || borders[side].is_null()) << side << " " << borders.dump();
    EXPECT_TRUE(inspect_now(p)["menu"].is_null());
}

}  // namespace home_paragraph_group_program_test
