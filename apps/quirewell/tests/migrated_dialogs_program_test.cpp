// The real program under a display: Track Changes Options, Language and the customisation
// dialogs in the one dialog window, opened by name and by their commands, driven through the
// control channel and checked in screenshots. The dialog window stands at the middle of the
// 1440-point window, so the points clicked below are fixed.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace moved_dialogs {

using namespace quirewell::testing;

Json dialog_of(Program& p) { return p.call("ui.inspect")["result"]["dialog"]; }

void click(Program& p, int x, int y) {
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p);
}

void key(Program& p, Json keys) {
    ASSERT_EQ(p.call("ui.key", std::move(keys))["ok"], true);
    frames(p);
}

const Json kModAltF9 = {{"key", "F9"}, {"cmd", true}, {"alt", true}};

// Runs a command with no arguments, as a button does: binds Mod+Alt+F9 to it and presses the
// chord; then waits for the dialog it opens.
void run_by_shortcut(Program& p, const std::string& command) {
    const Json r = run(p, "tools.customizeKeyboard", {{"assign", {{"command", command}, {"key", "Mod+Alt+F9"}}}});
    ASSERT_EQ(r["ok"], true) << r.dump();
    frames(p, 3);
    key(p, kModAltF9);
    ASSERT_TRUE(until([&] { return dialog_of(p).is_object(); }));
    frames(p);
}

TEST(MigratedDialogsProgram, TrackChangesOptionsEditsAndAppliesItsForm) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("moved-track");
    ASSERT_EQ(run(p, "review.trackingOptions", {{"insertColor", "#c00000"}})["ok"], true);
    // The command without settings opens the dialog on the current options.
    run_by_shortcut(p, "review.trackingOptions");
    Json d = dialog_of(p);
    ASSERT_EQ(d["dialog"], "trackOptions") << d.dump();
    EXPECT_EQ(d["form"]["insertColor"], "C00000");
    EXPECT_EQ(d["form"]["ink"], true);
    ASSERT_TRUE(shots.take(p, "open"));
    // "Ink" clears in the form only; Escape drops it.
    click(p, 723, 272);
    EXPECT_EQ(dialog_of(p)["form"]["ink"], false);
    key(p, {{"key", "Escape"}});
    EXPECT_EQ(dialog_of(p), nullptr);
    EXPECT_EQ(run(p, "review.trackingOptions")["result"]["ink"], true);

    // By name, then Cancel: nothing is sent either.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "trackChangesOptions"}})["result"],
              (Json{{"dialog", "trackChangesOptions"}}));
    frames(p);
    click(p, 723, 272);
    click(p, 864, 610);  // Cancel
    EXPECT_EQ(dialog_of(p), nullptr);
    EXPECT_EQ(run(p, "review.trackingOptions")["result"]["ink"], true);

    // OK sends every setting, the untouched colour included.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "trackChangesOptions"}})["ok"], true);
    frames(p);
    click(p, 723, 272);
    ASSERT_TRUE(shots.take(p, "ink-off"));
    click(p, 818, 610);  // OK
    EXPECT_EQ(dialog_of(p), nullptr);
    const Json options = run(p, "review.trackingOptions")["result"];
    EXPECT_EQ(options["ink"], false) << options.dump();
    EXPECT_EQ(options["insertColor"], "C00000");
}

// Clicks a language's row of the open Language dialog, which must show whole in its list.
void click_language(Program& p, const std::string& tag) {
    const Json items = dialog_items(p);
    const Json row = items.value("language.row." + tag, Json::object()).value("rect", Json());
    const Json list = items.value("language.list", Json::object()).value("rect", Json());
    ASSERT_TRUE(row.is_array() && list.is_array()) << tag << " in " << items.dump();
    ASSERT_GE(row[1].get<float>(), list[1].get<float>()) << tag << " is in view";
    ASSERT_LE(row[1].get<float>() + row[3].get<float>(), list[1].get<float>() + list[3].get<float>()) << tag;
    click_dialog_item(p, "language.row." + tag);
}

TEST(MigratedDialogsProgram, LanguageMarksTheSelectionOnOkOnly) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("moved-language");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Bonjour"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    run_by_shortcut(p, "review.language");
    Json d = dialog_of(p);
    EXPECT_EQ(
        d, (Json{{"dialog", "layout"}, {"form", "language"}, {"lang", "en-US"}, {"noProof", false}, {"detect", true}}));
    ASSERT_TRUE(shots.take(p, "open"));
    // A row and a check box change the form; Cancel leaves the text as it was.
    click_language(p, "nl-NL");
    EXPECT_EQ(dialog_of(p)["lang"], "nl-NL");
    click_dialog_item(p, "cancel");
    EXPECT_EQ(dialog_of(p), nullptr);
    EXPECT_EQ(run(p, "format.state")["result"]["noProof"], false);

    ASSERT_EQ(p.call("ui.dialog", {{"name", "language"}})["result"], (Json{{"dialog", "language"}}));
    frames(p);
    click_language(p, "fr-FR");
    click_dialog_item(p, "language.noProof");  // Do not check spelling or grammar
    d = dialog_of(p);
    EXPECT_EQ(d["lang"], "fr-FR");
    EXPECT_EQ(d["noProof"], true);
    ASSERT_TRUE(shots.take(p, "french"));
    // Enter does not confirm this dialog; its OK does.
    key(p, {{"key", "Return"}});
    EXPECT_EQ(dialog_of(p)["lang"], "fr-FR");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_of(p), nullptr);
    const Json state = run(p, "format.state")["result"];
    EXPECT_EQ(state["lang"], "fr-FR") << state.dump();
    EXPECT_EQ(state["noProof"], true);
}

TEST(MigratedDialogsProgram, CustomizeRibbonChangesTheLayoutAtOnce) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("moved-ribbon");
    // The command without a change opens the dialog on the ribbon page.
    ASSERT_EQ(p.call("tools.customizeRibbon")["ok"], true);
    frames(p);
    Json d = dialog_of(p);
    ASSERT_EQ(d["dialog"], "customizeRibbon") << d.dump();
    EXPECT_EQ(d["form"]["page"], "ribbon");
    EXPECT_EQ(d["form"]["selected"], (Json{{"tab", "Home"}, {"group", nullptr}, {"command", nullptr}}));
    ASSERT_TRUE(shots.take(p, "ribbon"));
    // Clearing Home's box hides it at once and keeps the selection.
    click(p, 822, 273);
    EXPECT_EQ(dialog_of(p)["form"]["selected"]["tab"], "Home");
    const Json tabs = p.call("ui.inspect")["result"]["ribbon"]["tabs"];
    EXPECT_EQ(std::find(tabs.begin(), tabs.end(), Json("Home")), tabs.end()) << tabs.dump();
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), Json("Insert")), tabs.end()) << tabs.dump();
    // New Tab selects the new tab's group.
    click(p, 843, 578);
    d = dialog_of(p)["form"];
    EXPECT_EQ(d["selected"], (Json{{"tab", "New Tab"}, {"group", "New Group"}, {"command", nullptr}})) << d.dump();
    EXPECT_EQ(d["message"], "");
    ASSERT_TRUE(shots.take(p, "new-tab"));
    // Rename… takes the group's name into the field; Enter renames the group and keeps it selected.
    click(p, 1003, 578);
    EXPECT_EQ(dialog_of(p)["form"]["renaming"], "New Group");
    // Nothing holds the keyboard until the field is clicked: what is typed before goes nowhere.
    ASSERT_EQ(p.call("ui.text", {{"text", "zz"}})["ok"], true);
    frames(p);
    EXPECT_EQ(dialog_of(p)["form"]["renaming"], "New Group");
    click_dialog_item(p, "renaming");
    key(p, {{"key", "A"}, {"ctrl", true}});
    ASSERT_EQ(p.call("ui.text", {{"text", "Mine"}})["ok"], true);
    frames(p);
    EXPECT_EQ(dialog_of(p)["form"]["renaming"], "Mine");
    ASSERT_TRUE(shots.take(p, "renaming"));
    key(p, {{"key", "Return"}});
    d = dialog_of(p)["form"];
    EXPECT_EQ(d["renaming"], nullptr) << d.dump();
    EXPECT_EQ(d["selected"], (Json{{"tab", "New Tab"}, {"group", "Mine"}, {"command", nullptr}}));
    // The toolbar page selects its first command.
    click(p, 417, 222);
    d = dialog_of(p)["form"];
    EXPECT_EQ(d["page"], "quickAccess");
    EXPECT_EQ(d["qatSelected"], "file.save");
    ASSERT_TRUE(shots.take(p, "toolbar"));
    // Close, and Escape on a dialog opened on the toolbar page.
    click(p, 1102, 611);
    EXPECT_EQ(dialog_of(p), nullptr);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "customizeQuickAccess"}})["result"], (Json{{"dialog", "customizeRibbon"}}));
    frames(p);
    EXPECT_EQ(dialog_of(p)["form"]["page"], "quickAccess");
    key(p, {{"key", "Escape"}});
    EXPECT_EQ(dialog_of(p), nullptr);
}

TEST(MigratedDialogsProgram, CustomizeKeyboardAssignsTheCapturedChord) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("moved-keyboard");
    ASSERT_EQ(p.call("tools.customizeKeyboard")["ok"], true);
    frames(p);
    Json d = dialog_of(p);
    ASSERT_EQ(d["dialog"], "customizeKeyboard") << d.dump();
    const std::string command = d["form"]["command"];
    key(p, kModAltF9);
    EXPECT_TRUE(until([&] { return dialog_of(p)["form"]["pressed"] == "Mod+Alt+F9"; })) << dialog_of(p).dump();
    ASSERT_TRUE(shots.take(p, "pressed"));
    click(p, 504, 618);  // Assign
    d = dialog_of(p)["form"];
    EXPECT_EQ(d["current"], "Mod+Alt+F9") << d.dump();
    EXPECT_EQ(d["pressed"], "");
    const Json keys = run(p, "tools.customizeKeyboard")["result"];
    EXPECT_NE(keys.dump().find(command), std::string::npos) << keys.dump();
    // Escape in the chord field closes the dialog.
    key(p, {{"key", "Escape"}});
    EXPECT_EQ(dialog_of(p), nullptr);
}

}  // namespace moved_dialogs
