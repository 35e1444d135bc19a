// The real program under a display: the bodies of Track Changes Options, Language, Customize
// Ribbon (both pages) and Combine Documents, driven control by control through the marks the
// dialogs leave for scripts. Each test reads what the controls show on opening, changes them and
// checks what the confirming button hands on: the settings, the selected text's properties, the
// ribbon's layout, the combined document.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace dialog_controls {

using namespace quirewell::testing;

Json items(Program& p) { return inspect_now(p)["dialogItems"]; }
Json form(Program& p) { return dialog_now(p)["form"]; }

// Clicks a marked control that is enabled.
void press(Program& p, const std::string& item) {
    const Json all = items(p);
    ASSERT_TRUE(all.contains(item)) << item << " in " << all.dump();
    ASSERT_EQ(all[item]["enabled"], true) << item;
    click_dialog_item(p, item);
}

bool enabled(Program& p, const std::string& item) {
    const Json all = items(p);
    EXPECT_TRUE(all.contains(item)) << item << " in " << all.dump();
    return all.contains(item) && all[item]["enabled"] == true;
}

// The marked items under `prefix` (its direct keys only, none deeper than `depth` more dots),
// top to bottom.
std::vector<std::string> rows_of(const Json& all, const std::string& prefix) {
    std::vector<std::pair<float, std::string>> rows;
    for (const auto& [key, drawn] : all.items())
        if (key.starts_with(prefix) && key.find(".shown.") == std::string::npos && key.size() > prefix.size())
            rows.emplace_back(drawn["rect"][1].get<float>(), key.substr(prefix.size()));
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [y, key] : rows) out.push_back(key);
    return out;
}

bool has_tab(Program& p, const std::string& name) {
    const Json tabs = inspect_now(p)["ribbon"]["tabs"];
    return std::find(tabs.begin(), tabs.end(), Json(name)) != tabs.end();
}

TEST(DialogControlsProgram, TrackChangesOptionsShowsTheSettingsAndOkSendsWhatWasChanged) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("track-options-body");
    const Json set = run(p, "review.trackingOptions",
                         {{"insertColor", "#c00000"}, {"deleteMark", "hash"}, {"changedLines", "left"}});
    ASSERT_EQ(set["ok"], true) << set.dump();
    ASSERT_EQ(p.call("ui.dialog", {{"name", "trackChangesOptions"}})["result"],
              (Json{{"dialog", "trackChangesOptions"}}));
    frames(p, 3);
    ASSERT_EQ(dialog_now(p)["dialog"], "trackOptions");

    // Every control of the four groups, each enabled; the form shows the settings in force.
    for (const char* item :
         {"track.comments", "track.ink", "track.insertionsDeletions", "track.formatting", "track.balloons.revisions",
          "track.balloons.inline", "track.balloons.commentsAndFormatting", "track.commentDisplay.margin",
          "track.commentDisplay.selected", "track.insertMark", "track.insertColor", "track.deleteMark",
          "track.deleteColor", "track.changedLines", "track.changedLinesColor", "track.trackFormatting", "confirm",
          "cancel"})
        EXPECT_TRUE(enabled(p, item)) << item;
    Json f = form(p);
    EXPECT_EQ(f["insertColor"], "C00000");
    EXPECT_EQ(f["deleteColor"], "") << "by author";
    EXPECT_EQ(f["deleteMark"], "hash");
    EXPECT_EQ(f["changedLines"], "left");
    EXPECT_EQ(f["ink"], true);
    EXPECT_EQ(f["trackFormatting"], true);
    // The groups stand top to bottom: Show, Balloons, Comments, Advanced, then Track formatting.
    const Json all = items(p);
    const auto top = [&](const char* item) { return all[item]["rect"][1].get<float>(); };
    EXPECT_LT(top("track.insertionsDeletions"), top("track.balloons.revisions"));
    EXPECT_LT(top("track.balloons.commentsAndFormatting"), top("track.commentDisplay.margin"));
    EXPECT_LT(top("track.commentDisplay.selected"), top("track.insertMark"));
    EXPECT_LT(top("track.changedLines"), top("track.trackFormatting"));
    EXPECT_EQ(top("track.comments"), top("track.ink")) << "two check boxes a row";
    ASSERT_TRUE(shots.take(p, "open"));

    press(p, "track.ink");
    press(p, "track.balloons.inline");
    press(p, "track.commentDisplay.selected");
    press(p, "track.trackFormatting");
    // The insertion mark's list offers its seven marks; picking one changes the form only.
    press(p, "track.insertMark");
    EXPECT_EQ(rows_of(items(p), "track.insertMark."),
              (std::vector<std::string>{"underline", "doubleUnderline", "bold", "italic", "strikethrough", "colorOnly",
                                        "none"}));
    ASSERT_TRUE(shots.take(p, "insertion-marks"));
    press(p, "track.insertMark.bold");
    f = form(p);
    EXPECT_EQ(f["ink"], false);
    EXPECT_EQ(f["balloons"], "inline");
    EXPECT_EQ(f["commentDisplay"], "selected");
    EXPECT_EQ(f["trackFormatting"], false);
    EXPECT_EQ(f["insertMark"], "bold");
    EXPECT_EQ(run(p, "review.trackingOptions")["result"]["ink"], true) << "nothing is sent before OK";

    press(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    const Json options = run(p, "review.trackingOptions")["result"];
    EXPECT_EQ(options["ink"], false) << options.dump();
    EXPECT_EQ(options["balloons"], "inline");
    EXPECT_EQ(options["commentDisplay"], "selected");
    EXPECT_EQ(options["trackFormatting"], false);
    EXPECT_EQ(options["insertMark"], "bold");
    EXPECT_EQ(options["insertColor"], "C00000") << "the untouched settings are sent as they were";
    EXPECT_EQ(options["deleteMark"], "hash");
    EXPECT_EQ(options["changedLines"], "left");

    // A colour field's menu drops down from its button; its first entry, "By author", empties
    // the colour, which the field then shows as the three stripes and its default's caption.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "trackChangesOptions"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(form(p)["insertColor"], "C00000");
    const float closed = items(p)["track.insertColor"]["rect"][2].get<float>();
    press(p, "track.insertColor");
    const Json menu = items(p);
    ASSERT_TRUE(menu.contains("noColor") && menu.contains("moreColors")) << menu.dump();
    EXPECT_GT(menu["noColor"]["rect"][1].get<float>(), menu["track.insertColor"]["rect"][1].get<float>())
        << "the menu drops down below the field";
    ASSERT_TRUE(shots.take(p, "insertion-colours"));
    press(p, "noColor");
    EXPECT_EQ(form(p)["insertColor"], "") << form(p).dump();
    EXPECT_FALSE(items(p).contains("noColor")) << "the menu closed";
    EXPECT_GT(items(p)["track.insertColor"]["rect"][2].get<float>(), closed) << "By author is wider than C00000";
    ASSERT_TRUE(shots.take(p, "insertions-by-author"));
    press(p, "confirm");
    EXPECT_EQ(run(p, "review.trackingOptions")["result"]["insertColor"], "byAuthor");
}

TEST(DialogControlsProgram, LanguageListsTheLanguagesByNameAndMarksTheSelection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("language-body");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Guten Tag"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "language"}})["result"], (Json{{"dialog", "language"}}));
    frames(p, 3);
    Json d = dialog_now(p);
    EXPECT_EQ(d["lang"], "en-US");
    EXPECT_EQ(d["noProof"], false);
    EXPECT_EQ(d["detect"], true);
    for (const char* item : {"language.list", "language.noProof", "language.detect", "language.setDefault"})
        EXPECT_TRUE(enabled(p, item)) << item;

    // The 29 languages, sorted by their names whatever the table's order.
    const std::vector<std::string> rows = rows_of(items(p), "language.row.");
    ASSERT_EQ(rows.size(), 29u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 6),
              (std::vector<std::string>{"ar-SA", "zh-CN", "zh-TW", "cs-CZ", "da-DK", "nl-NL"}));
    EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
              (std::vector<std::string>{"sv-SE", "tr-TR", "uk-UA"}));
    const auto at = [&](const char* tag) { return std::find(rows.begin(), rows.end(), tag) - rows.begin(); };
    EXPECT_LT(at("en-GB"), at("en-US"));
    ASSERT_TRUE(shots.take(p, "open"));

    press(p, "language.row.de-DE");
    press(p, "language.noProof");
    press(p, "language.detect");
    d = dialog_now(p);
    EXPECT_EQ(d["lang"], "de-DE");
    EXPECT_EQ(d["noProof"], true);
    EXPECT_EQ(d["detect"], false);
    EXPECT_EQ(run(p, "format.state")["result"]["lang"], "en-US") << "nothing is marked before OK";
    // Set As Default makes it the document's language at once and keeps the dialog open.
    press(p, "language.setDefault");
    EXPECT_EQ(inspect_now(p)["status"], "German (Germany) is now the document's default language.");
    ASSERT_TRUE(dialog_now(p).is_object());
    ASSERT_TRUE(shots.take(p, "german"));

    press(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    const Json state = run(p, "format.state")["result"];
    EXPECT_EQ(state["lang"], "de-DE") << state.dump();
    EXPECT_EQ(state["noProof"], true);

    // Text in a language the table lacks: the list offers the table's 29 alone, and OK leaves the
    // text in its language.
    ASSERT_EQ(run(p, "review.language", {{"lang", "hr-HR"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "language"}})["ok"], true);
    frames(p, 3);
    EXPECT_EQ(dialog_now(p)["lang"], "hr-HR");
    const std::vector<std::string> again = rows_of(items(p), "language.row.");
    EXPECT_EQ(again, rows) << "no row for the tag";
    ASSERT_TRUE(shots.take(p, "own-tag"));
    press(p, "confirm");
    EXPECT_EQ(run(p, "format.state")["result"]["lang"], "hr-HR");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "language"}})["ok"], true);
    frames(p, 3);
    press(p, "language.row.ar-SA");
    EXPECT_EQ(dialog_now(p)["lang"], "ar-SA");
    EXPECT_EQ(rows_of(items(p), "language.row.").size(), 29u);
    press(p, "cancel");
}

TEST(DialogControlsProgram, CustomizeRibbonEditsTheTabsAndTheToolbarThroughItsControls) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("customize-ribbon-body");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "customizeRibbon"}})["result"], (Json{{"dialog", "customizeRibbon"}}));
    frames(p, 3);
    Json f = form(p);
    ASSERT_EQ(f["page"], "ribbon") << f.dump();
    const std::string command = f["command"];
    ASSERT_FALSE(command.empty());

    // The built-in tabs in order, all shown, File not among them; a built-in tab takes neither a
    // command, nor Remove, nor Rename, and nothing needs resetting yet.
    EXPECT_EQ(rows_of(items(p), "tree."),
              (std::vector<std::string>{"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings",
                                        "Review", "View", "Developer", "Zotero", "Help"}));
    for (const char* item : {"page.ribbon", "page.quickAccess", "Up", "Down", "New Tab", "New Group", "close"})
        EXPECT_TRUE(enabled(p, item)) << item;
    for (const char* item : {"Add >>", "<< Remove", "Rename\u2026", "Reset\u2026"})
        EXPECT_FALSE(enabled(p, item)) << item;
    EXPECT_TRUE(items(p).contains("rb_commands." + command)) << "the chosen command is in view";
    ASSERT_TRUE(shots.take(p, "ribbon"));

    // New Tab makes a custom tab with a group; the chosen command goes into it.
    press(p, "New Tab");
    EXPECT_EQ(form(p)["selected"], (Json{{"tab", "New Tab"}, {"group", "New Group"}, {"command", nullptr}}));
    EXPECT_TRUE(has_tab(p, "New Tab"));
    EXPECT_TRUE(enabled(p, "Reset\u2026"));
    press(p, "Add >>");
    EXPECT_EQ(form(p)["selected"], (Json{{"tab", "New Tab"}, {"group", "New Group"}, {"command", command}}));
    EXPECT_TRUE(items(p).contains("tree.New Tab/New Group/" + command)) << items(p).dump();
    // A tab's check box hides it at once and leaves the selection alone.
    press(p, "shown.Home");
    EXPECT_FALSE(has_tab(p, "Home"));
    EXPECT_EQ(form(p)["selected"]["command"], command);
    // << Remove takes the command out again and selects its group.
    press(p, "<< Remove");
    EXPECT_FALSE(items(p).contains("tree.New Tab/New Group/" + command));
    EXPECT_EQ(form(p)["selected"], (Json{{"tab", "New Tab"}, {"group", "New Group"}, {"command", nullptr}}));
    // Reset… asks first; Yes puts the built-in tabs back.
    press(p, "Reset\u2026");
    EXPECT_EQ(form(p)["confirmReset"], true);
    ASSERT_TRUE(shots.take(p, "reset-question"));
    press(p, "Yes");
    EXPECT_EQ(form(p)["confirmReset"], false);
    EXPECT_TRUE(has_tab(p, "Home"));
    EXPECT_FALSE(has_tab(p, "New Tab"));
    EXPECT_EQ(form(p)["selected"], (Json{{"tab", "Home"}, {"group", nullptr}, {"command", nullptr}}));

    // The toolbar page: Save, Undo, Redo; Add >> puts the chosen command last, Up moves it.
    press(p, "page.quickAccess");
    EXPECT_EQ(form(p)["page"], "quickAccess");
    EXPECT_EQ(rows_of(items(p), "rb_qat."), (std::vector<std::string>{"file.save", "edit.undo", "edit.redo"}));
    EXPECT_FALSE(enabled(p, "Reset\u2026"));
    press(p, "Add >>");
    EXPECT_EQ(form(p)["qatSelected"], command);
    EXPECT_EQ(rows_of(items(p), "rb_qat."), (std::vector<std::string>{"file.save", "edit.undo", "edit.redo", command}));
    press(p, "Up");
    EXPECT_EQ(rows_of(items(p), "rb_qat."), (std::vector<std::string>{"file.save", "edit.undo", command, "edit.redo"}));
    ASSERT_TRUE(shots.take(p, "toolbar"));
    press(p, "<< Remove");
    EXPECT_EQ(rows_of(items(p), "rb_qat."), (std::vector<std::string>{"file.save", "edit.undo", "edit.redo"}));
    press(p, "close");
    EXPECT_EQ(dialog_now(p), nullptr);
}

TEST(DialogControlsProgram, CombineShowsItsColumnsAndMarksTheRevisedChangesInTheOriginal) {
    REQUIRE_DISPLAY();
    Shots shots("combine-body");
    const fs::path revised = shots.dir / "revised.txt";
    std::ofstream(revised) << "The quick red fox";
    Program p({"TMPDIR=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "The quick brown fox"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "combine"}})["result"], (Json{{"dialog", "combine"}}));
    frames(p, 3);
    Json d = dialog_now(p);
    ASSERT_EQ(d["combine"], true) << d.dump();
    EXPECT_EQ(d["originalCurrent"], true);
    EXPECT_EQ(d["characterLevel"], false);
    EXPECT_EQ(d["showIn"], "new");
    for (const char* item :
         {"compare.thisDocument", "compare.anotherFile", "compare.original", "compare.originalBrowse",
          "compare.revised", "compare.revisedBrowse", "compare.author", "compare.more", "cancel"})
        EXPECT_TRUE(enabled(p, item)) << item;
    EXPECT_FALSE(enabled(p, "confirm")) << "no revised document yet";

    // The unlabelled radio button makes another file the original; "This document" takes it back.
    press(p, "compare.anotherFile");
    EXPECT_EQ(dialog_now(p)["originalCurrent"], false);
    press(p, "compare.thisDocument");
    EXPECT_EQ(dialog_now(p)["originalCurrent"], true);
    // A path typed for the original leaves "This document" the original.
    press(p, "compare.original");
    ASSERT_EQ(p.call("ui.text", {{"text", "/nowhere/other.docx"}})["ok"], true);
    frames(p, 3);
    d = dialog_now(p);
    EXPECT_EQ(d["original"], "/nowhere/other.docx");
    EXPECT_EQ(d["originalCurrent"], true) << "typing does not switch the radio buttons";
    press(p, "compare.revised");
    ASSERT_EQ(p.call("ui.text", {{"text", revised.string()}})["ok"], true);
    frames(p, 3);
    press(p, "compare.more");
    for (const char* item : {"compare.zuvaLevel", "compare.characterLevel", "compare.showIn.original",
                             "compare.showIn.revised", "compare.showIn.new"})
        EXPECT_TRUE(enabled(p, item)) << item;
    press(p, "compare.showIn.original");
    d = dialog_now(p);
    EXPECT_EQ(d["revised"], revised.string());
    EXPECT_EQ(d["showIn"], "original");
    EXPECT_TRUE(enabled(p, "confirm"));
    ASSERT_TRUE(shots.take(p, "ready"));

    press(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr) << dialog_now(p).dump();
    // Into this document: "red" came in, "brown" went out, as tracked changes.
    const Json changes = run(p, "review.changes")["result"];
    const std::string listed = changes.dump();
    EXPECT_NE(listed.find("red"), std::string::npos) << listed;
    EXPECT_NE(listed.find("brown"), std::string::npos) << listed;
}

// The references dialogs' drop-down lists are 150 points wide, Mark Index Entry's bookmark box 140.
TEST(DialogControlsProgram, TheReferencesChoicesHaveTheirOwnWidths) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    struct Case {
        const char* dialog;
        std::vector<const char*> boxes;
        float width;
    };
    const Case cases[] = {
        {"caption", {"caption.label", "caption.position"}, 150},
        {"crossReference", {"xref_type", "xref_show"}, 150},
        {"toc", {"toc.leader"}, 150},
        {"index", {"index.leader"}, 150},
        {"markEntry", {"mark.bookmark"}, 140},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(p.call("ui.dialog", {{"name", c.dialog}})["ok"], true) << c.dialog;
        frames(p, 3);
        const Json all = items(p);
        for (const char* box : c.boxes) {
            ASSERT_TRUE(all.contains(box)) << c.dialog << ": " << box << " in " << all.dump();
            EXPECT_NEAR(all[box]["rect"][2].get<float>(), c.width, 0.5f) << box;
        }
    }
    // The numbering page's format and chapter boxes.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "caption"}})["ok"], true);
    frames(p, 3);
    press(p, "caption.numbering");
    const Json numbering = items(p);
    for (const char* box : {"caption.format", "caption.chapterLevel", "caption.separator"}) {
        ASSERT_TRUE(numbering.contains(box)) << box << " in " << numbering.dump();
        EXPECT_NEAR(numbering[box]["rect"][2].get<float>(), 150, 0.5f) << box;
    }
}

}  // namespace dialog_controls
