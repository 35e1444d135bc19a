// The real program under a display: the Options page's General and Accessibility panes, driven
// by clicks and typing. The size box offers the automatic entry and the twelve sizes, the mini
// toolbar's box changes the setting without a command or a message, the initials take at most
// nine characters and show the derived ones while empty; the animation box shows the system's
// report only while it follows the system, and the Read Aloud speed stops at its ends.
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace options_general_pane_program_test {

using namespace quirewell::testing;

void open_pane(Program& p, const std::string& pane) {
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "options"}, {"pane", pane}})["ok"], true);
    frames(p, 3);
}

Json settings(Program& p) { return inspect_after_frame(p)["ui"]; }

// Opens a combo box and picks one of its entries.
void pick(Program& p, const std::string& combo, const std::string& entry) {
    click_dialog_item(p, combo);
    click_dialog_item(p, combo + "/" + entry);
}

// In the narrowest window the pane column is narrower than its usual 640 points: nothing of the
// pane (its notes wrapped to the column, its boxes) runs on to the window's right edge, where the
// notes would be cut off unread.
TEST(OptionsGeneralPaneProgram, TheNarrowestWindowKeepsThePaneInsideIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("options-narrow");
    ASSERT_EQ(p.call("ui.resize", {{"width", 760}, {"height", 560}})["ok"], true);
    frames(p, 2);
    open_pane(p, "general");
    const Json drawn = inspect_now(p)["dialogItems"];
    ASSERT_TRUE(drawn.contains("interface_theme") && drawn.contains("initials")) << drawn.dump();
    const auto shot = shots.take(p, "general");
    ASSERT_TRUE(shot);
    const double scale = shot->width / 760.0;
    const int top = static_cast<int>(drawn["interface_theme"]["rect"][1].get<double>() * scale);
    const int bottom = static_cast<int>((drawn["initials"]["rect"][1].get<double>() + 20) * scale);
    // The band from 32 to 22 points before the window's right edge, beside the pane's rows: the
    // page's own margin lies to its right, the pane column ends to its left.
    const uint32_t ground = shot->at(shot->width - static_cast<int>(30 * scale), top);
    int marked = 0;
    for (int y = top; y < bottom && y < shot->height; ++y)
        for (int x = shot->width - static_cast<int>(32 * scale); x < shot->width - static_cast<int>(22 * scale); ++x)
            if (shot->at(x, y) != ground) ++marked;
    EXPECT_EQ(marked, 0) << "the pane runs on to the window's edge";
}

TEST(OptionsGeneralPaneProgram, SizeMiniToolbarAndInitials) {
    REQUIRE_DISPLAY();
    Shots shots("options-general");
    Program p;
    ASSERT_TRUE(p.started());
    open_pane(p, "general");
    expect_dialog_items(dialog_items(p), {"interface_theme", "interface_size", "miniToolbar", "darkPage", "showDiscord",
                                          "startScreen", "userName", "initials"});

    // The size box lists the automatic entry and the twelve sizes, in order.
    click_dialog_item(p, "interface_size");
    expect_entries_in_order(dialog_items(p), "interface_size",
                            {"auto", "75", "80", "85", "90", "95", "100", "125", "150", "175", "200", "250", "300"});
    ASSERT_TRUE(shots.take(p, "sizes"));
    click_dialog_item(p, "interface_size/125");
    EXPECT_EQ(settings(p)["uiScale"], 125);
    pick(p, "interface_size", "auto");
    EXPECT_EQ(settings(p)["uiScale"], "auto");
    pick(p, "interface_theme", "dark");
    EXPECT_EQ(settings(p)["theme"], "dark");
    pick(p, "interface_theme", "light");

    // The mini toolbar's box changes the setting itself, quietly.
    ASSERT_EQ(settings(p)["miniToolbar"], true);
    click_dialog_item(p, "miniToolbar");
    Json ui = inspect_after_frame(p);
    EXPECT_EQ(ui["ui"]["miniToolbar"], false);
    EXPECT_EQ(ui["status"], nullptr);
    click_dialog_item(p, "miniToolbar");
    EXPECT_EQ(settings(p)["miniToolbar"], true);

    // A tenth character of the initials is refused; emptied, the field runs the command with "".
    click_dialog_item(p, "initials");
    ASSERT_EQ(p.call("ui.text", {{"text", "ABCDEFGHIJ"}})["ok"], true);
    EXPECT_TRUE(until([&] { return settings(p)["initials"] == "ABCDEFGHI"; })) << settings(p)["initials"];
    // Refused at the start of the full field too: the nine stay as they were.
    ASSERT_EQ(p.call("ui.key", {{"key", "Home"}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "X"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(settings(p)["initials"], "ABCDEFGHI");
    ASSERT_EQ(p.call("ui.key", {{"key", "End"}})["ok"], true);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(p.call("ui.key", {{"key", "Backspace"}})["ok"], true);
    EXPECT_TRUE(until([&] { return settings(p)["initials"] == ""; })) << settings(p)["initials"];
    ASSERT_TRUE(shots.take(p, "initials-hint"));
    shots.keep("options-general-", {"sizes", "initials-hint"});
}

TEST(OptionsGeneralPaneProgram, AccessibilityAnimationsAndSpeed) {
    REQUIRE_DISPLAY();
    Shots shots("options-accessibility");
    Program p;
    ASSERT_TRUE(p.started());
    open_pane(p, "accessibility");
    expect_dialog_items(dialog_items(p), {"animation_effects", "readAloudSpeed", "skipCitations"});

    // The system's report shows only while the setting follows the system.
    ASSERT_EQ(settings(p)["animations"], "system");
    EXPECT_TRUE(dialog_items(p).contains("systemAnimationsNote"));
    for (const char* value : {"on", "off"}) {
        SCOPED_TRACE(value);
        pick(p, "animation_effects", value);
        EXPECT_EQ(settings(p)["animations"], value);
        EXPECT_FALSE(dialog_items(p).contains("systemAnimationsNote"));
    }
    pick(p, "animation_effects", "system");
    EXPECT_EQ(settings(p)["animations"], "system");
    EXPECT_TRUE(dialog_items(p).contains("systemAnimationsNote"));

    // The speed slider stops at 0.5 and 3.0 however far it is dragged, in steps of 0.05.
    const Json r = dialog_items(p)["readAloudSpeed"]["rect"];
    const float left = r[0].get<float>(), width = r[2].get<float>(), y = r[1].get<float>() + r[3].get<float>() / 2;
    struct Drag {
        float to;
        double want;
    } drags[] = {{left + width + 400, 3.0}, {left - 400, 0.5}};
    for (const Drag& d : drags) {
        ASSERT_EQ(p.call("ui.drag", {{"x", left + width / 2}, {"y", y}, {"toX", d.to}, {"toY", y}})["ok"], true);
        EXPECT_TRUE(until([&] { return std::abs(settings(p)["readAloudRate"].get<double>() - d.want) < 1e-4; }))
            << settings(p)["readAloudRate"];
    }
    ASSERT_EQ(p.call("ui.drag", {{"x", left + 2}, {"y", y}, {"toX", left + width * 0.37f}, {"toY", y}})["ok"], true);
    frames(p, 3);
    const double rate = settings(p)["readAloudRate"].get<double>();
    EXPECT_GT(rate, 0.5);
    EXPECT_LT(rate, 3.0);
    EXPECT_NEAR(rate * 20, std::round(rate * 20), 1e-3) << rate << " is a step of 0.05";

    const bool skip = settings(p)["readAloudSkipCitations"].get<bool>();
    click_dialog_item(p, "skipCitations");
    EXPECT_EQ(settings(p)["readAloudSkipCitations"], !skip);
    ASSERT_TRUE(shots.take(p, "accessibility"));
    shots.keep("options-accessibility-", {"accessibility"});
}

// The Read Aloud rows show the player as it is now: a script that changed its skip switch finds
// the box showing the change, so a click turns skipping back on.
TEST(OptionsGeneralPaneProgram, TheReadAloudRowsShowThePlayersOwnValues) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "readAloud.skipCitations", {{"value", false}})["ok"], true);
    ASSERT_EQ(run(p, "readAloud.speed", {{"value", 2.0}})["ok"], true);
    open_pane(p, "accessibility");
    click_dialog_item(p, "skipCitations");
    const Json status = run(p, "readAloud.status");
    EXPECT_EQ(status["result"]["skipCitations"], true) << status;
    EXPECT_EQ(status["result"]["rate"], 2.0) << status;
}

// The Language pane on a German system: the box offers the automatic entry and then the twenty
// interface languages in their table's order, each a pick that sets the interface language.
TEST(OptionsGeneralPaneProgram, LanguagePaneListsAndPicksTheInterfaceLanguage) {
    REQUIRE_DISPLAY();
    Shots shots("options-language");
    Program p({"QUIREWELL_LANGUAGE=de"});
    ASSERT_TRUE(p.started());
    open_pane(p, "language");
    expect_dialog_items(dialog_items(p), {"interface_language"});
    ASSERT_EQ(settings(p)["language"], "auto");

    click_dialog_item(p, "interface_language");
    expect_entries_in_order(dialog_items(p), "interface_language",
                            {"auto", "en", "zh-hans", "zh-hant", "ja", "uk", "es", "pt-br", "sr", "sr-latn", "pl",
                             "cs",   "et", "de",      "ru",      "tr", "it", "hu", "fr",    "bg", "vi"});
    ASSERT_TRUE(shots.take(p, "languages"));
    click_dialog_item(p, "interface_language/ja");
    EXPECT_EQ(settings(p)["language"], "ja");
    frames(p, 3);
    ASSERT_TRUE(shots.take(p, "japanese"));
    pick(p, "interface_language", "auto");
    EXPECT_EQ(settings(p)["language"], "auto");
    shots.keep("options-language-", {"languages", "japanese"});
}

}  // namespace options_general_pane_program_test
