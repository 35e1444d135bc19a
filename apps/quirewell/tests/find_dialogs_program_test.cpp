// The real program under a display: Find and Replace on its three pages, Dore Count, Zoom,
// Custom Watermark and About, opened by keys, commands and the status bar, typed into and
// answered through the control channel. The dialogs open centred in the 1440 × 920 window, so
// their controls sit at fixed places.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace find_dialogs_program {

using namespace quirewell::testing;

Json inspect(Program& p) { return p.call("ui.inspect")["result"]; }
Json dialog(Program& p) { return inspect(p)["dialog"]; }
void key(Program& p, const std::string& name, Json mods = Json::object()) {
    mods["key"] = name;
    p.call("ui.key", mods);
    frames(p);
}
void type(Program& p, const std::string& text) {
    p.call("ui.text", {{"text", text}});
    frames(p);
}
void click(Program& p, int x, int y) {
    p.call("ui.click", {{"x", x}, {"y", y}});
    frames(p);
}
std::string text_of(Program& p) { return run(p, "document.text")["result"]["text"].get<std::string>(); }
std::string selected(Program& p) { return run(p, "document.selection")["result"]["text"].get<std::string>(); }
Json undo_list(Program& p) { return run(p, "edit.undoHistory")["result"]["undo"]; }

TEST(FindDialogsProgram, FindNextWithEnterThenReplaceAllFromCtrlH) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("find-dialogs-find");
    ASSERT_EQ(run(p, "document.setText", {{"text", "alpha beta alpha gamma alpha"}})["ok"], true);
    EXPECT_EQ(p.call("ui.dialog", {{"name", "find"}})["result"], (Json{{"dialog", "find"}}));
    frames(p);
    Json d = dialog(p);
    EXPECT_EQ(d["dialog"], "find");
    EXPECT_EQ(d["tab"], "find");
    EXPECT_EQ(d["focus"], false) << "the Find what field took the keyboard";
    type(p, "alpha");
    EXPECT_EQ(dialog(p)["query"], "alpha");
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "Match 1 of 3");
    EXPECT_EQ(selected(p), "alpha");
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "Match 2 of 3");
    ASSERT_TRUE(shots.take(p, "find"));
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);

    // Ctrl+H opens the Replace page with the selected match as the text to find.
    key(p, "H", {{"ctrl", true}});
    d = dialog(p);
    ASSERT_EQ(d["tab"], "replace") << d.dump();
    EXPECT_EQ(d["query"], "alpha");
    click(p, 749, 404);  // Replace with
    EXPECT_EQ(dialog(p)["extra"]["toReplace"], true);
    type(p, "omega");
    EXPECT_EQ(dialog(p)["replace"], "omega");
    ASSERT_TRUE(shots.take(p, "replace"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "Match 3 of 3");
    // Replace changes the selected match and leaves the message as it was.
    click(p, 664, 520);  // Replace, one line lower under the message
    EXPECT_EQ(text_of(p), "alpha beta alpha gamma omega");
    EXPECT_EQ(dialog(p)["message"], "Match 3 of 3");
    click(p, 589, 520);  // Replace All
    EXPECT_EQ(dialog(p)["message"], "All done. We made 2 replacements.");
    EXPECT_EQ(text_of(p), "omega beta omega gamma omega");
    // A search that finds nothing says so and keeps the dialog open with what was typed.
    key(p, "Enter");
    d = dialog(p);
    EXPECT_EQ(d["message"], "no matches");
    EXPECT_EQ(d["query"], "alpha");
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);

    // The options come back at the next opening.
    ASSERT_EQ(run(p, "edit.findNext", {{"text", "omega"}, {"wildcards", true}})["ok"], true);
    ASSERT_EQ(run(p, "edit.advancedFind")["ok"], true);
    frames(p);
    d = dialog(p);
    EXPECT_EQ(d["tab"], "find");
    EXPECT_EQ(d["replace"], "omega");
    EXPECT_EQ(d["extra"]["wildcards"], true);
    EXPECT_EQ(d["extra"]["more"], true);
    ASSERT_TRUE(shots.take(p, "options"));
}

// In the Russian interface the Find page's match message is put together from its fixed English
// pieces; Replace All's note on the status line comes in Russian, with the form its number takes.
TEST(FindDialogsProgram, CountsAreToldInTheInterfacesLanguage) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_LANGUAGE=ru"});
    ASSERT_TRUE(p.started());
    Shots shots("find-dialogs-ru");
    ASSERT_EQ(run(p, "document.setText", {{"text", "alpha beta alpha gamma alpha"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "find"}})["ok"], true);
    frames(p);
    type(p, "alpha");
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "Match 1 of 3");
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "Match 2 of 3");
    ASSERT_TRUE(shots.take(p, "find"));
    key(p, "Escape");

    ASSERT_EQ(run(p, "edit.replaceAll", {{"text", "alpha"}, {"with", "omega"}})["result"]["replaced"], 3);
    frames(p);
    EXPECT_EQ(inspect(p)["status"], "Готово. Выполнено 3 замены.");
    ASSERT_TRUE(shots.take(p, "replaced"));
    shots.keep("find-ru-", {"find", "replaced"});
    ASSERT_EQ(run(p, "edit.replaceAll", {{"text", "beta"}, {"with", "delta"}})["result"]["replaced"], 1);
    frames(p);
    EXPECT_EQ(inspect(p)["status"], "Готово. Выполнена 1 замена.");
    ASSERT_EQ(run(p, "edit.replaceAll", {{"text", "omega"}, {"with", "x"}, {"matchCase", true}})["result"]["replaced"],
              3);
    ASSERT_EQ(run(p, "edit.replaceAll", {{"text", "zeta"}, {"with", "x"}})["result"]["replaced"], 0);
    frames(p);
    EXPECT_EQ(inspect(p)["status"], "Готово. Выполнено 0 замен.");
    EXPECT_EQ(text_of(p), "x delta x gamma x");
}

TEST(FindDialogsProgram, SearchOptionsSpecialMenuHighlightAndPageStrip) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("find-dialogs-options");
    ASSERT_EQ(run(p, "document.setText", {{"text", "alpha beta alpha gamma alpha"}})["ok"], true);
    p.call("ui.dialog", {{"name", "find"}});
    frames(p);
    type(p, "alpha");
    click(p, 600, 436);  // Search Options
    EXPECT_EQ(dialog(p)["extra"]["more"], true);
    ASSERT_TRUE(shots.take(p, "options"));
    click(p, 599, 528);  // Reading Highlight, on
    EXPECT_EQ(dialog(p)["message"], "3 items highlighted");
    click(p, 599, 528);  // and off
    EXPECT_EQ(dialog(p)["message"], "");
    click(p, 724, 502);  // Special
    ASSERT_TRUE(shots.take(p, "special"));
    click_dialog_item(p, "special.^p");  // Paragraph Mark
    EXPECT_EQ(dialog(p)["query"], "alpha^p");
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "no matches");
    click(p, 558, 368);  // Find, the page shown: the message stays
    EXPECT_EQ(dialog(p)["message"], "no matches");
    click(p, 601, 368);  // Replace: another page empties it
    Json d = dialog(p);
    EXPECT_EQ(d["tab"], "replace");
    EXPECT_EQ(d["message"], "");
    EXPECT_EQ(d["query"], "alpha^p");
    click(p, 647, 368);  // Go To
    EXPECT_EQ(dialog(p)["tab"], "goTo");
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
}

TEST(FindDialogsProgram, GoToPageReadsThePageRule) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("find-dialogs-goto");
    std::string text;
    for (int i = 0; i < 150; ++i) text += "Line " + std::to_string(i) + "\n";
    ASSERT_EQ(run(p, "document.setText", {{"text", text}})["ok"], true);
    frames(p);
    const auto page_of_caret = [&] { return run(p, "document.layout")["result"]["caret"]["page"]; };
    ASSERT_EQ(page_of_caret(), 0);
    key(p, "F5");
    Json d = dialog(p);
    ASSERT_EQ(d["tab"], "goTo") << d.dump();
    EXPECT_EQ(d["goto_what"], "page");
    ASSERT_TRUE(shots.take(p, "goto"));
    // An empty target offers Previous and Next; Enter moves one page on.
    key(p, "Enter");
    EXPECT_EQ(page_of_caret(), 1);
    EXPECT_EQ(dialog(p)["message"], "");
    type(p, "0");
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "Type a page number, or +2 / -1.");
    EXPECT_EQ(page_of_caret(), 1);
    key(p, "Backspace");
    type(p, " 3 ");
    EXPECT_EQ(dialog(p)["goto_target"], " 3 ");
    key(p, "Enter");
    EXPECT_EQ(page_of_caret(), 2);
    EXPECT_EQ(dialog(p)["message"], "");
    for (int i = 0; i < 3; ++i) key(p, "Backspace");
    type(p, "\u22122");
    key(p, "Enter");
    EXPECT_EQ(page_of_caret(), 0);
    // The number after a "+" may carry its own sign but must not be negative: "+-1" shows the
    // hint and moves nothing; "++2" moves two pages on, like "+2".
    for (int i = 0; i < 2; ++i) key(p, "Backspace");
    type(p, "+-1");
    EXPECT_EQ(dialog(p)["goto_target"], "+-1");
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "Type a page number, or +2 / -1.");
    EXPECT_EQ(page_of_caret(), 0);
    for (int i = 0; i < 3; ++i) key(p, "Backspace");
    type(p, "++2");
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "");
    EXPECT_EQ(page_of_caret(), 2);
    for (int i = 0; i < 3; ++i) key(p, "Backspace");
    type(p, "-2");
    key(p, "Enter");
    EXPECT_EQ(page_of_caret(), 0);
    for (int i = 0; i < 2; ++i) key(p, "Backspace");
    type(p, "+2");
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "");
    EXPECT_EQ(page_of_caret(), 2);
    // Bookmark: the switch empties the target; with no bookmark to pick, Enter does nothing.
    click(p, 569, 439);
    d = dialog(p);
    EXPECT_EQ(d["goto_what"], "bookmark");
    EXPECT_EQ(d["goto_target"], "");
    ASSERT_TRUE(shots.take(p, "bookmark"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p)["message"], "");
    EXPECT_EQ(page_of_caret(), 2);
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);

    // The status bar's page button opens the Go To page too.
    click(p, 38, 907);
    EXPECT_EQ(dialog(p)["tab"], "goTo");
}

TEST(FindDialogsProgram, CountZoomAndWatermark) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("find-dialogs-small");
    ASSERT_EQ(run(p, "document.setText", {{"text", "alpha beta alpha gamma alpha"}})["ok"], true);
    frames(p);

    // The status bar's word count opens Dore Count.
    click(p, 100, 907);
    Json d = dialog(p);
    ASSERT_EQ(d["dialog"], "zuvaCount") << d.dump();
    EXPECT_EQ(d["stats"]["words"], 5);
    EXPECT_EQ(d["stats"]["includeTextBoxes"], true);
    ASSERT_TRUE(shots.take(p, "count"));
    click(p, 559, 473);  // Count words in text boxes and notes
    EXPECT_EQ(dialog(p)["stats"]["includeTextBoxes"], false);
    EXPECT_EQ(dialog(p)["stats"]["words"], 5);
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);

    // Zoom: a preset and OK; then a fit button, which closes at once.
    EXPECT_EQ(p.call("ui.dialog", {{"name", "zoom"}})["result"], (Json{{"dialog", "zoom"}}));
    frames(p);
    EXPECT_EQ(dialog(p), (Json{{"dialog", "zoom"}, {"percent", 100.0}}));
    ASSERT_TRUE(shots.take(p, "zoom"));
    // A number typed into the slider stays in its range.
    p.call("ui.click", {{"x", 659}, {"y", 414}, {"ctrl", true}});
    frames(p);
    key(p, "A", {{"ctrl", true}});
    type(p, "900");
    click(p, 840, 437);  // beside the fit buttons, which ends the typing
    EXPECT_EQ(dialog(p)["percent"], 500.0);
    click(p, 682, 390);  // 75%
    EXPECT_EQ(dialog(p)["percent"], 75.0);
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(inspect(p)["view"]["zoom"], 0.75);
    p.call("ui.dialog", {{"name", "zoom"}});
    frames(p);
    EXPECT_EQ(dialog(p)["percent"], 75.0);
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(inspect(p)["view"]["zoom"], 0.75) << "Cancel sends nothing";
    p.call("ui.dialog", {{"name", "zoom"}});
    frames(p);
    click(p, 675, 437);  // Whole page
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(inspect(p)["view"]["fit"], "onePage") << inspect(p)["view"].dump();

    // Custom Watermark: the typed text and Horizontal go to design.watermark.
    ASSERT_EQ(run(p, "view.zoom", {{"value", 100}})["ok"], true);
    p.call("ui.dialog", {{"name", "watermark"}});
    frames(p);
    EXPECT_EQ(dialog(p), (Json{{"dialog", "watermark"}, {"text", "CONFIDENTIAL"}, {"diagonal", true}}));
    click(p, 693, 403);  // Text
    key(p, "A", {{"ctrl", true}});
    type(p, "DRAFT");
    click(p, 638, 426);  // Horizontal
    EXPECT_EQ(dialog(p), (Json{{"dialog", "watermark"}, {"text", "DRAFT"}, {"diagonal", false}}));
    ASSERT_TRUE(shots.take(p, "watermark"));
    const Json before = undo_list(p);
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    const Json after = undo_list(p);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after[0], "Watermark");
}

TEST(FindDialogsProgram, AboutPagesAndClose) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("find-dialogs-about");
    EXPECT_EQ(p.call("ui.dialog", {{"name", "models"}})["result"], (Json{{"dialog", "about"}}));
    frames(p);
    EXPECT_EQ(dialog(p), (Json{{"dialog", "about"}, {"tab", 2}}));
    EXPECT_EQ(p.call("ui.dialog", {{"name", "about"}})["result"], (Json{{"dialog", "about"}}));
    frames(p);
    EXPECT_EQ(dialog(p), (Json{{"dialog", "about"}, {"tab", 0}}));
    ASSERT_TRUE(shots.take(p, "about"));
    click(p, 463, 241);  // Contributors
    EXPECT_EQ(dialog(p)["tab"], 1);
    ASSERT_TRUE(shots.take(p, "contributors"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
}

}  // namespace find_dialogs_program
