// The real program alone on a display of its own (key tips need the window to hold the input
// focus, which other windows on a shared display take): key tips reached with the keyboard through the control
// channel — Alt or F10 shows the tab codes, a tab's code its controls' codes, a control's code runs its
// command — and the badges checked in screenshots.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace keytips_program_test {

using namespace quirewell::testing;

Json keytips(Program& p) { return inspect_after_frame(p)["keytips"]; }

void key(Program& p, const std::string& name) { ASSERT_EQ(p.call("ui.key", {{"key", name}})["ok"], true); }

// The badge with `code`, or null.
Json badge(const Json& k, const std::string& code) {
    for (const Json& b : k["badges"])
        if (b["code"] == code) return b;
    return nullptr;
}

// Whether the badge's fill, just inside its top-left corner past the border, is the accent.
bool accent_badge(const Picture& pic, const Json& b) {
    const int x = static_cast<int>(b["rect"][0].get<float>()) + 2 + 3,
              y = static_cast<int>(b["rect"][1].get<float>()) + 1 + 7;
    return pic.at(x, y) == 0x3B5BDB;
}

TEST(KeyTipsProgram, F10ATabsCodeAndAControlsCodeRunTheCommand) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    Shots shots("keytips");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    pages_hold_keys(p);

    key(p, "F10");
    Json k = keytips_at(p, "tabs");
    ASSERT_EQ(k["phase"], "tabs");
    for (const char* code : {"F", "H", "N", "W", "1", "2", "3", "Q"}) EXPECT_TRUE(badge(k, code).is_object()) << code;
    EXPECT_TRUE(badge(k, "JT").is_null()) << "the table tabs only in a table";
    auto tabs = shots.take(p, "tabs");
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(accent_badge(*tabs, badge(k, "H"))) << "the Home tab's badge is drawn";

    key(p, "H");
    k = keytips_at(p, "controls");
    ASSERT_EQ(k["phase"], "controls");
    EXPECT_EQ(inspect_after_frame(p)["ui"]["tab"], "Home");
    std::string bold;
    for (const Json& t : k["targets"])
        if (t["id"] == "format.bold") bold = t["code"];
    ASSERT_FALSE(bold.empty());
    const Json b = badge(k, bold);
    ASSERT_TRUE(b.is_object()) << "the Bold button drew its badge: " << k.dump();
    auto controls = shots.take(p, "controls");
    ASSERT_TRUE(controls);
    EXPECT_TRUE(accent_badge(*controls, b));

    EXPECT_EQ(run(p, "format.state")["result"]["bold"], false);
    key(p, bold);
    k = keytips_at(p, "off");
    EXPECT_EQ(k["phase"], "off");
    EXPECT_EQ(k["badges"], Json::array());
    EXPECT_TRUE(until([&] { return run(p, "format.state")["result"]["bold"] == true; })) << "Bold ran";
    const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"]["paragraph"];
    EXPECT_NE(para.dump().find("Some words"), std::string::npos) << "the code typed no text: " << para.dump();
    ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
}

// Past the 26 letters the Home tab's controls have pairs, drawn on their badges; a pair's first
// letter is another control's code and runs that control, so the pair itself is never reached.
TEST(KeyTipsProgram, APairIsDrawnAndItsFirstLetterRunsAnotherControl) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    Shots shots("keytips-pairs");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    ASSERT_EQ(p.call("caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 2}}}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Home"}})["ok"], true);
    pages_hold_keys(p);
    key(p, "F10");
    ASSERT_EQ(keytips_at(p, "tabs")["phase"], "tabs");
    key(p, "H");
    Json k = keytips_at(p, "controls");
    ASSERT_EQ(k["phase"], "controls");
    std::string pair;
    for (const Json& t : k["targets"])
        if (t["id"] == "select.all") pair = t["code"];
    ASSERT_EQ(pair.size(), 2u) << k["targets"].dump();
    const std::string first = pair.substr(0, 1);
    std::string first_id;
    for (const Json& t : k["targets"])
        if (t["code"] == first) first_id = t["id"];
    EXPECT_FALSE(first_id.empty()) << "the first letter is a control's code: " << k["targets"].dump();
    EXPECT_TRUE(until([&] { return badge(k = keytips(p), pair).is_object(); })) << "the pair's badge: " << k.dump();
    ASSERT_TRUE(shots.take(p, "pairs"));

    key(p, first);
    k = keytips_at(p, "off");
    EXPECT_EQ(k["phase"], "off") << "one key at the control level ends key tips";
    EXPECT_EQ(k["typed"], "");
    const Json sel = run(p, "document.selection")["result"];
    EXPECT_EQ(sel["anchor"], sel["focus"]) << "Select All did not run";
    ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
}

TEST(KeyTipsProgram, EscapeBacksOutAndF10ShowsTheTabCodesToo) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    ASSERT_EQ(run(p, "document.setText", {{"text", "Text"}})["ok"], true);
    pages_hold_keys(p);
    key(p, "F10");
    ASSERT_EQ(keytips_at(p, "tabs")["phase"], "tabs");
    key(p, "N");
    ASSERT_EQ(keytips_at(p, "controls")["phase"], "controls");
    EXPECT_EQ(inspect_after_frame(p)["ui"]["tab"], "Insert");
    key(p, "Escape");
    EXPECT_EQ(keytips_at(p, "off")["phase"], "off");
    EXPECT_EQ(inspect_after_frame(p)["ui"]["tab"], "Insert") << "the tab chosen stays";
    key(p, "alt");
    ASSERT_EQ(keytips_at(p, "tabs")["phase"], "tabs");
    key(p, "alt");
    EXPECT_EQ(keytips_at(p, "off")["phase"], "off") << "Alt again takes them away";
    ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
}

// In focus mode the title bar's toolbar still shows key tips: an Escape while they show backs out
// of them and leaves focus mode on; the next Escape leaves focus mode.
TEST(KeyTipsProgram, EscapeEndsKeyTipsBeforeItLeavesFocusMode) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    ASSERT_EQ(run(p, "document.setText", {{"text", "Text"}})["ok"], true);
    ASSERT_EQ(run(p, "view.focus", {{"value", true}})["ok"], true);
    pages_hold_keys(p);
    key(p, "F10");
    ASSERT_EQ(keytips_at(p, "tabs")["phase"], "tabs");
    key(p, "Escape");
    EXPECT_EQ(keytips_at(p, "off")["phase"], "off");
    EXPECT_EQ(inspect_after_frame(p)["view"]["focusMode"], true) << "the Escape was the key tips'";
    key(p, "Escape");
    EXPECT_TRUE(until([&] { return inspect_after_frame(p)["view"]["focusMode"] == false; }));
    ASSERT_EQ(p.call("app.quit", {{"force", true}})["ok"], true);
}

}  // namespace keytips_program_test
