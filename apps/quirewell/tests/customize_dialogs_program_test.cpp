// The real program under a display: the controls of Customize Keyboard and Customize Ribbon,
// found through the rectangles the dialogs report (list rows by their keys, buttons by their
// English labels), their first state, and what each click changes in the key map and the ribbon.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace customize_dialogs_program_test {

using namespace quirewell::testing;

Json items(Program& p) { return inspect_now(p)["dialogItems"]; }
Json form(Program& p) { return dialog_now(p)["form"]; }

// The keys of the reported rows of a list, in drawing order.
std::vector<std::string> rows(const Json& drawn, const std::string& list) {
    std::vector<std::pair<double, std::string>> found;
    for (const auto& [name, item] : drawn.items())
        if (name.starts_with(list + "."))
            found.emplace_back(item["rect"][1].get<double>(), name.substr(list.size() + 1));
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

bool contains(const Json& list, const std::string& value) {
    return std::find(list.begin(), list.end(), Json(value)) != list.end();
}

// The first row of the "Keys for this command:" list, or "" when it has none.
std::string first_key(Program& p) {
    const auto keys = rows(items(p), "kb_current");
    return keys.empty() ? std::string() : keys.front();
}

// Opens Customize Keyboard and lets it draw.
void open_keyboard(Program& p) {
    ASSERT_EQ(p.call("ui.dialog", {{"name", "customizeKeyboard"}})["ok"], true);
    frames(p, 3);
}

TEST(CustomizeDialogsProgram, KeyboardPicksACommandAssignsRemovesAndResetsItsChords) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("customize-keyboard-controls");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "customizeKeyboard"}})["result"], (Json{{"dialog", "customizeKeyboard"}}));
    frames(p, 3);
    Json f = form(p);
    EXPECT_EQ(f["category"], "File") << "the first tab with commands";
    EXPECT_EQ(f["pressed"], "");
    EXPECT_EQ(f["confirmReset"], false);
    Json drawn = items(p);
    for (const char* control :
         {"kb_categories.File", "kb_categories.Mailings", "shortcut", "Assign", "Remove", "Reset All\u2026", "close"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    EXPECT_EQ(drawn["Assign"]["enabled"], false) << "no chord pressed yet";
    EXPECT_EQ(drawn["Reset All\u2026"]["enabled"], false) << "nothing customised yet";
    const std::vector<std::string> listed = rows(drawn, "kb_commands");
    ASSERT_FALSE(listed.empty()) << drawn.dump();
    EXPECT_EQ(listed.front(), f["command"]) << "the category's first command is chosen";

    // Another category chooses its first command; a row of the command list chooses that one.
    click_dialog_item(p, "kb_categories.Mailings");
    f = form(p);
    EXPECT_EQ(f["category"], "Mailings");
    const std::vector<std::string> help = rows(items(p), "kb_commands");
    ASSERT_GE(help.size(), 2u);
    EXPECT_EQ(f["command"], help[0]);
    click_dialog_item(p, "kb_commands." + help[1]);
    EXPECT_EQ(form(p)["command"], help[1]);

    // A chord pressed in the shortcut field, then Assign: the command has it.
    click_dialog_item(p, "shortcut");
    ASSERT_EQ(p.call("ui.key", {{"key", "F9"}, {"ctrl", true}, {"alt", true}})["ok"], true);
    ASSERT_TRUE(until([&] { return form(p)["pressed"] == "Mod+Alt+F9"; })) << form(p).dump();
    EXPECT_EQ(items(p)["Assign"]["enabled"], true);
    ASSERT_TRUE(shots.take(p, "pressed"));
    click_dialog_item(p, "Assign");
    f = form(p);
    EXPECT_EQ(f["current"], "Mod+Alt+F9") << f.dump();
    EXPECT_EQ(f["pressed"], "");
    drawn = items(p);
    EXPECT_TRUE(drawn.contains("kb_current.Mod+Alt+F9")) << drawn.dump();
    EXPECT_EQ(drawn["Reset All\u2026"]["enabled"], true);
    const Json keys = run(p, "tools.customizeKeyboard")["result"];
    EXPECT_NE(keys.dump().find(help[1]), std::string::npos) << keys.dump();

    // Remove takes it away again; Reset All asks first, and Yes restores the built-in keys.
    click_dialog_item(p, "Remove");
    EXPECT_EQ(form(p)["current"], first_key(p));
    EXPECT_FALSE(items(p).contains("kb_current.Mod+Alt+F9"));
    click_dialog_item(p, "shortcut");
    ASSERT_EQ(p.call("ui.key", {{"key", "F9"}, {"ctrl", true}, {"alt", true}})["ok"], true);
    ASSERT_TRUE(until([&] { return form(p)["pressed"] == "Mod+Alt+F9"; }));
    click_dialog_item(p, "Assign");
    click_dialog_item(p, "Reset All\u2026");
    EXPECT_EQ(form(p)["confirmReset"], true);
    drawn = items(p);
    EXPECT_TRUE(drawn.contains("Yes") && drawn.contains("No")) << drawn.dump();
    EXPECT_FALSE(drawn.contains("Assign")) << "the question stands in for the button row";
    click_dialog_item(p, "Yes");
    f = form(p);
    EXPECT_EQ(f["confirmReset"], false);
    EXPECT_EQ(f["current"], first_key(p));
    EXPECT_EQ(items(p)["Reset All\u2026"]["enabled"], false);
    click_dialog_item(p, "close");
    EXPECT_EQ(dialog_now(p), nullptr);
}

// The command's first key is the chosen one until the user picks another: when the command is
// chosen, and again after Remove took the chosen one away while others remain.
TEST(CustomizeDialogsProgram, TheCommandsFirstKeyIsChosenUntilAnotherIsPicked) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    open_keyboard(p);
    // Home's first command, 1.5 Line Spacing, has the built-in key Mod+5.
    click_dialog_item(p, "kb_categories.Home");
    frames(p);
    Json f = form(p);
    EXPECT_EQ(f["command"], "para.oneAndHalf");
    EXPECT_EQ(f["current"], "Mod+5") << f.dump();
    EXPECT_EQ(items(p)["Remove"]["enabled"], true);

    // A second key, assigned and so chosen; Remove takes it and the first key is chosen again.
    click_dialog_item(p, "shortcut");
    ASSERT_EQ(p.call("ui.key", {{"key", "F9"}, {"ctrl", true}, {"alt", true}})["ok"], true);
    ASSERT_TRUE(until([&] { return form(p)["pressed"] == "Mod+Alt+F9"; })) << form(p).dump();
    click_dialog_item(p, "Assign");
    EXPECT_EQ(form(p)["current"], "Mod+Alt+F9");
    click_dialog_item(p, "Remove");
    frames(p);
    f = form(p);
    EXPECT_EQ(f["current"], "Mod+5") << f.dump();
    Json drawn = items(p);
    EXPECT_FALSE(drawn.contains("kb_current.Mod+Alt+F9"));
    EXPECT_EQ(drawn["Remove"]["enabled"], true);

    // Removing the last key leaves none to choose, and Remove has nothing to take.
    click_dialog_item(p, "Remove");
    frames(p);
    EXPECT_EQ(form(p)["current"], "");
    EXPECT_EQ(items(p)["Remove"]["enabled"], false);
}

TEST(CustomizeDialogsProgram, RibbonHidesATabAddsACommandToANewGroupAndToTheToolbar) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("customize-ribbon-controls");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "customizeRibbon"}})["result"], (Json{{"dialog", "customizeRibbon"}}));
    frames(p, 3);
    Json f = form(p);
    EXPECT_EQ(f["page"], "ribbon");
    EXPECT_EQ(f["selected"], (Json{{"tab", "Home"}, {"group", nullptr}, {"command", nullptr}}));
    Json drawn = items(p);
    for (const char* control :
         {"page.ribbon", "page.quickAccess", "rb_categories.File", "tree.Home", "shown.Home", "tree.Insert", "Add >>",
          "<< Remove", "Up", "Down", "New Tab", "New Group", "Rename\u2026", "Reset\u2026", "close"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    EXPECT_EQ(drawn["Add >>"]["enabled"], false) << "a built-in tab takes no commands";
    EXPECT_EQ(drawn["Rename\u2026"]["enabled"], false);

    // The box of a tab hides it at once.
    click_dialog_item(p, "shown.Insert");
    EXPECT_FALSE(contains(inspect_now(p)["ribbon"]["tabs"], "Insert"));
    click_dialog_item(p, "shown.Insert");
    EXPECT_TRUE(contains(inspect_now(p)["ribbon"]["tabs"], "Insert"));

    // A new group on Insert takes the chosen command.
    click_dialog_item(p, "tree.Insert");
    click_dialog_item(p, "New Group");
    f = form(p);
    EXPECT_EQ(f["selected"], (Json{{"tab", "Insert"}, {"group", "New Group"}, {"command", nullptr}})) << f.dump();
    EXPECT_EQ(items(p)["Add >>"]["enabled"], true);
    click_dialog_item(p, "rb_categories.Mailings");
    const std::vector<std::string> help = rows(items(p), "rb_commands");
    ASSERT_FALSE(help.empty());
    click_dialog_item(p, "rb_commands." + help.back());
    EXPECT_EQ(form(p)["command"], help.back());
    click_dialog_item(p, "Add >>");
    f = form(p);
    EXPECT_EQ(f["selected"], (Json{{"tab", "Insert"}, {"group", "New Group"}, {"command", help.back()}})) << f.dump();
    EXPECT_TRUE(items(p).contains("tree.Insert/New Group/" + help.back()));
    ASSERT_TRUE(shots.take(p, "added"));

    // The toolbar page: the same command goes on the Quick Access Toolbar.
    click_dialog_item(p, "page.quickAccess");
    f = form(p);
    EXPECT_EQ(f["page"], "quickAccess");
    EXPECT_EQ(f["qatSelected"], "file.save");
    EXPECT_TRUE(items(p).contains("rb_qat.file.save"));
    EXPECT_FALSE(contains(inspect_now(p)["ribbon"]["qat"], help.back()));
    EXPECT_EQ(items(p)["Add >>"]["enabled"], true);
    click_dialog_item(p, "Add >>");
    EXPECT_EQ(form(p)["qatSelected"], help.back());
    EXPECT_TRUE(contains(inspect_now(p)["ribbon"]["qat"], help.back())) << inspect_now(p)["ribbon"]["qat"].dump();
    // A command already on the toolbar cannot be added again.
    drawn = items(p);
    EXPECT_EQ(drawn["Add >>"]["enabled"], false);
    EXPECT_TRUE(drawn.contains("rb_qat." + help.back()));
    ASSERT_TRUE(shots.take(p, "on-the-toolbar"));
    click_dialog_item(p, "close");
    EXPECT_EQ(dialog_now(p), nullptr);
}

// Up and Down move the chosen tree row on the ribbon page and the chosen command on the toolbar
// page, one place a click; choosing a category always chooses its first command; with nothing on
// the toolbar the toolbar page's Up and Down are disabled.
TEST(CustomizeDialogsProgram, UpAndDownMoveTabsCommandsAndToolbarCommands) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.dialog", {{"name", "customizeRibbon"}})["result"], (Json{{"dialog", "customizeRibbon"}}));
    frames(p, 3);
    Json drawn = items(p);
    EXPECT_EQ(drawn["Up"]["enabled"], true);
    EXPECT_EQ(drawn["Down"]["enabled"], true);
    EXPECT_GE(drawn["Up"]["rect"][2].get<float>(), 56) << "at least 56 points wide";
    EXPECT_LT(drawn["Up"]["rect"][1].get<float>(), drawn["Down"]["rect"][1].get<float>()) << "Down under Up";
    const Json tabs = inspect_now(p)["ribbon"]["tabs"];
    auto place = [&](const std::string& tab) {
        const Json now = inspect_now(p)["ribbon"]["tabs"];
        return std::find(now.begin(), now.end(), Json(tab)) - now.begin();
    };
    const auto insert_at = place("Insert");
    ASSERT_GT(insert_at, 0) << tabs.dump();

    // A tab row: one place up, then down again.
    click_dialog_item(p, "tree.Insert");
    click_dialog_item(p, "Up");
    EXPECT_EQ(place("Insert"), insert_at - 1) << inspect_now(p)["ribbon"]["tabs"].dump();
    EXPECT_EQ(form(p)["selected"], (Json{{"tab", "Insert"}, {"group", nullptr}, {"command", nullptr}}));
    click_dialog_item(p, "Down");
    EXPECT_EQ(inspect_now(p)["ribbon"]["tabs"], tabs);

    // A command row inside a group moves within its group: a new group on Insert with two
    // commands, the second moved up.
    click_dialog_item(p, "tree.Insert");
    click_dialog_item(p, "New Group");
    click_dialog_item(p, "rb_categories.Mailings");
    const std::vector<std::string> offered = rows(items(p), "rb_commands");
    ASSERT_GE(offered.size(), 2u);
    for (const std::string& id : {offered[0], offered[1]}) {
        click_dialog_item(p, "rb_commands." + id);
        click_dialog_item(p, "Add >>");
    }
    auto group_rows = [&] {
        std::vector<std::string> out;
        for (const std::string& row : rows(items(p), "tree"))
            if (row.starts_with("Insert/New Group/")) out.push_back(row.substr(17));
        return out;
    };
    ASSERT_EQ(group_rows(), (std::vector<std::string>{offered[0], offered[1]})) << items(p).dump();
    click_dialog_item(p, "tree.Insert/New Group/" + offered[1]);
    EXPECT_EQ(form(p)["selected"], (Json{{"tab", "Insert"}, {"group", "New Group"}, {"command", offered[1]}}));
    click_dialog_item(p, "Up");
    EXPECT_EQ(group_rows(), (std::vector<std::string>{offered[1], offered[0]})) << "moved up one place";
    click_dialog_item(p, "Down");
    EXPECT_EQ(group_rows(), (std::vector<std::string>{offered[0], offered[1]})) << "and down again";

    // Choosing a category chooses its first command, also after another of its commands.
    click_dialog_item(p, "rb_categories.Mailings");
    std::vector<std::string> mailings = rows(items(p), "rb_commands");
    ASSERT_GE(mailings.size(), 2u);
    EXPECT_EQ(form(p)["command"], mailings.front());
    click_dialog_item(p, "rb_commands." + mailings.back());
    EXPECT_EQ(form(p)["command"], mailings.back());
    click_dialog_item(p, "rb_categories.Mailings");
    EXPECT_EQ(form(p)["command"], mailings.front()) << "back to the category's first command";

    // The toolbar page: the chosen command moves, and an empty toolbar leaves nothing to move.
    click_dialog_item(p, "page.quickAccess");
    std::vector<std::string> qat = rows(items(p), "rb_qat");
    ASSERT_GE(qat.size(), 2u) << items(p).dump();
    click_dialog_item(p, "rb_qat." + qat[1]);
    EXPECT_EQ(form(p)["qatSelected"], qat[1]);
    click_dialog_item(p, "Up");
    const Json shown = inspect_now(p)["ribbon"]["qat"];
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], qat[1]) << shown.dump();
    EXPECT_EQ(shown[1], qat[0]) << shown.dump();
    click_dialog_item(p, "Down");
    EXPECT_EQ(inspect_now(p)["ribbon"]["qat"][1], qat[1]) << "and down again";
    for (std::size_t i = 0; i < qat.size() + 2 && !rows(items(p), "rb_qat").empty(); ++i)
        click_dialog_item(p, "<< Remove");
    ASSERT_TRUE(rows(items(p), "rb_qat").empty());
    drawn = items(p);
    EXPECT_EQ(drawn["Up"]["enabled"], false);
    EXPECT_EQ(drawn["Down"]["enabled"], false);
    click_dialog_item(p, "close");
    EXPECT_EQ(dialog_now(p), nullptr);
}

// The chord field keeps the keys that would move the focus: a bare Tab or arrow neither leaves
// the field nor becomes a chord, a letter needs Control or Alt, a function key is a chord by
// itself, and Escape there closes the dialog.
TEST(CustomizeDialogsProgram, TheShortcutFieldKeepsTheKeysAndEscapeCloses) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.dialog", {{"name", "customizeKeyboard"}})["result"], (Json{{"dialog", "customizeKeyboard"}}));
    frames(p, 3);
    click_dialog_item(p, "shortcut");
    const auto press = [&](const Json& key) {
        ASSERT_EQ(p.call("ui.key", key)["ok"], true) << key.dump();
        frames(p, 3);
    };
    struct Step {
        Json key;
        const char* pressed;  // the field's chord afterwards
    };
    const Step steps[] = {
        {{{"key", "Tab"}}, ""},         {{{"key", "Down"}}, ""},
        {{{"key", "A"}}, ""},           {{{"key", "A"}, {"shift", true}}, ""},
        {{{"key", "F5"}}, "F5"},        {{{"key", "Tab"}, {"ctrl", true}}, "Mod+Tab"},
        {{{"key", "Left"}}, "Mod+Tab"}, {{{"key", "K"}, {"alt", true}}, "Alt+K"},
    };
    for (const Step& s : steps) {
        press(s.key);
        EXPECT_EQ(form(p)["pressed"], s.pressed) << s.key.dump();
    }
    ASSERT_NE(dialog_now(p), nullptr);
    EXPECT_EQ(items(p)["Assign"]["enabled"], true);
    press(Json{{"key", "Escape"}});
    EXPECT_TRUE(until([&] { return dialog_now(p) == nullptr; })) << "Escape in the field closes the dialog";
}

// A chord another command holds moves to the chosen command when it is assigned: it becomes the
// chosen key of this command and leaves the other's keys.
TEST(CustomizeDialogsProgram, AssigningAChordInUseMovesIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const auto bold_keys = [&] {
        return run(p, "tools.customizeKeyboard", {{"command", "format.bold"}})["result"]["keys"];
    };
    ASSERT_TRUE(contains(bold_keys(), "Mod+B")) << bold_keys().dump();
    ASSERT_EQ(p.call("ui.dialog", {{"name", "customizeKeyboard"}})["result"], (Json{{"dialog", "customizeKeyboard"}}));
    frames(p, 3);
    click_dialog_item(p, "kb_categories.Home");
    const std::string chosen = form(p)["command"];
    ASSERT_FALSE(chosen.empty());
    ASSERT_NE(chosen, "format.bold");
    click_dialog_item(p, "shortcut");
    ASSERT_EQ(p.call("ui.key", {{"key", "B"}, {"ctrl", true}})["ok"], true);
    ASSERT_TRUE(until([&] { return form(p)["pressed"] == "Mod+B"; })) << form(p).dump();
    EXPECT_EQ(items(p)["Assign"]["enabled"], true);
    click_dialog_item(p, "Assign");
    const Json f = form(p);
    EXPECT_EQ(f["current"], "Mod+B") << f.dump();
    EXPECT_EQ(f["pressed"], "");
    EXPECT_TRUE(items(p).contains("kb_current.Mod+B"));
    EXPECT_FALSE(contains(bold_keys(), "Mod+B")) << bold_keys().dump();
    EXPECT_EQ(run(p, "tools.customizeKeyboard", {{"key", "Mod+B"}})["result"]["assignedTo"], chosen);
    EXPECT_EQ(items(p)["Reset All\u2026"]["enabled"], true);
}

// Neither dialog has anything to confirm: their "Close" is a plain button, not the accent-filled
// one of a confirming button, and it stands at the right end of its row. The tree of the ribbon's
// tabs stands in a frame with corners rounded by 2 points: its very corners are not drawn in the
// outline's colour that runs along its edges.
TEST(CustomizeDialogsProgram, CloseIsAPlainButtonAtTheRightOfItsRowAndTheTreeFrameIsRounded) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("customize-close");
    const char* const kinds[] = {"customizeKeyboard", "customizeRibbon", "customizeQuickAccess"};
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        for (const char* kind : kinds) {
            ASSERT_EQ(p.call("ui.dialog", {{"name", kind}})["ok"], true) << kind;
            frames(p, 3);
            const Json drawn = items(p);
            ASSERT_TRUE(drawn.contains("close")) << kind << " " << drawn.dump();
            const Json& r = drawn["close"]["rect"];
            const auto pic = shots.take(p, std::string(kind) + "-" + theme);
            ASSERT_TRUE(pic);
            const uint32_t fill = pic->at(static_cast<int>(r[0].get<double>()) + 3,
                                          static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2));
            for (uint32_t accent : {0x3B5BDBu, 0x2B47B5u, 0x7A93F0u, 0x9CB0F5u})
                EXPECT_NE(fill, accent) << std::hex << fill << " behind Close of " << kind << " in the " << theme
                                        << " look";
            // Nothing of the row under the lists stands right of Close.
            for (const auto& [name, item] : drawn.items()) {
                if (name == "close" || !item.contains("rect") || !item["rect"].is_array()) continue;
                const Json& other = item["rect"];
                const bool same_row = other[1].get<double>() < r[1].get<double>() + r[3].get<double>() &&
                                      other[1].get<double>() + other[3].get<double>() > r[1].get<double>();
                if (same_row) {
                    EXPECT_LE(other[0].get<double>(), r[0].get<double>()) << name << " right of Close";
                }
            }
            if (drawn.contains("rb_tree")) {
                const Json& t = drawn["rb_tree"]["rect"];
                const int x0 = static_cast<int>(std::lround(t[0].get<double>()));
                const int y0 = static_cast<int>(std::lround(t[1].get<double>()));
                const int x1 = static_cast<int>(std::lround(t[0].get<double>() + t[2].get<double>())) - 1;
                const uint32_t edge = pic->at(x0 + 20, y0);
                EXPECT_NE(pic->at(x0, y0), edge) << std::hex << edge << " along the top and at the corner, " << theme;
                EXPECT_NE(pic->at(x1, y0), edge) << std::hex << edge << " also at the right corner, " << theme;
            } else {
                EXPECT_NE(std::string(kind), "customizeRibbon") << "the ribbon page shows its tree";
            }
            click_dialog_item(p, "close");
            EXPECT_TRUE(until([&] { return dialog_now(p) == nullptr; })) << kind;
        }
    }
}

// The command chooser of Customize Ribbon is its heading and the two lists, with no captions of
// their own: the lists start under "Choose a command" as the tree and the toolbar list start
// under their headings, row level with row.
TEST(CustomizeDialogsProgram, TheRibbonChoosersListsStartLevelWithTheListBesideThem) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const auto top = [](const Json& drawn, const std::string& list) {
        double least = 1e9;
        for (const auto& [name, item] : drawn.items())
            if (name.starts_with(list + ".")) least = std::min(least, item["rect"][1].get<double>());
        return least;
    };
    for (const auto& [kind, beside] :
         {std::pair{"customizeRibbon", "tree"}, std::pair{"customizeQuickAccess", "rb_qat"}}) {
        ASSERT_EQ(p.call("ui.dialog", {{"name", kind}})["ok"], true) << kind;
        frames(p, 3);
        const Json drawn = items(p);
        const double chooser = top(drawn, "rb_categories"), other = top(drawn, beside);
        ASSERT_LT(chooser, 1e9) << drawn.dump();
        ASSERT_LT(other, 1e9) << drawn.dump();
        EXPECT_NEAR(chooser, top(drawn, "rb_commands"), 0.5) << kind;
        // A tree row's label stands a little lower, beside its tab's check box; a caption line
        // above the chooser's lists would put them a whole line lower.
        EXPECT_NEAR(chooser, other, std::string(beside) == "tree" ? 4 : 0.5)
            << kind << ": the chooser's first row against the " << beside << "'s";
        click_dialog_item(p, "close");
        EXPECT_TRUE(until([&] { return dialog_now(p) == nullptr; })) << kind;
    }
}

// The headings of Customize Ribbon stand at the top of the row of columns, where the middle
// column starts: its "Add >>" comes after a gap of half the list height (300) less 10 and the
// toolkit's item spacing (4). Each list comes after its heading's line (12.5) and the spacing.
TEST(CustomizeDialogsProgram, TheRibbonDialogsHeadingsStandAtTheTopOfTheirColumns) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    for (const auto& [kind, beside] :
         {std::pair{"customizeRibbon", "rb_tree"}, std::pair{"customizeQuickAccess", "rb_qat"}}) {
        ASSERT_EQ(p.call("ui.dialog", {{"name", kind}})["ok"], true) << kind;
        frames(p, 3);
        const Json drawn = items(p);
        for (const char* item : {"Add >>", "rb_categories", beside})
            ASSERT_TRUE(drawn.contains(item)) << item << " in " << drawn.dump();
        const auto top = [&](const char* item) { return drawn[item]["rect"][1].get<double>(); };
        const double row_top = top("Add >>") - (300.0 / 2 - 10) - 4;
        for (const char* list : {"rb_categories", beside})
            EXPECT_NEAR(top(list) - row_top, 12.5 + 4, 1) << kind << ": " << list << " under its heading";
        click_dialog_item(p, "close");
        EXPECT_TRUE(until([&] { return dialog_now(p) == nullptr; })) << kind;
    }
}

// Under the shortcut row of Customize Keyboard, the chosen command's place and id stand after 4
// points of space, and the buttons after 8 more: the gap above the line is 4 points less than
// the gap below it. A command of no category has no such line.
TEST(CustomizeDialogsProgram, TheKeyboardDialogsPlaceLineStandsAfterFourPointsOfSpace) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    open_keyboard(p);
    const Json drawn = items(p);
    for (const char* item : {"kb_current", "location", "Assign"})
        ASSERT_TRUE(drawn.contains(item)) << item << " in " << drawn.dump();
    const auto top = [&](const char* item) { return drawn[item]["rect"][1].get<double>(); };
    const auto bottom = [&](const char* item) { return top(item) + drawn[item]["rect"][3].get<double>(); };
    const double above = top("location") - bottom("kb_current"), below = top("Assign") - bottom("location");
    EXPECT_GT(above, 4) << "the row's own spacing and the 4 points";
    EXPECT_NEAR(below - above, 4, 0.5) << "8 points below the line, 4 above it";
}

}  // namespace customize_dialogs_program_test
