// The real program under a display: Insert Hyperlink, Bookmark, Search Commands, Icons and
// Paste Special opened through the control channel, filled with scripted keys, text and clicks,
// confirmed or dismissed, and checked in the document and in screenshots.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clipboard_turn.hpp"
#include "frame_waits.hpp"
#include "testing/zip_builder.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace link_dialogs_program_test {

using namespace quirewell::testing;

Json inspect(Program& p) { return p.call("ui.inspect")["result"]; }
Json dialog(Program& p) {
    frames(p);
    return inspect(p)["dialog"];
}
void key(Program& p, const char* name, Json mods = Json::object()) {
    mods["key"] = name;
    p.call("ui.key", mods);
}
void type(Program& p, const std::string& text) { p.call("ui.text", {{"text", text}}); }
std::string body_text(Program& p) { return run(p, "document.text")["result"]["text"].get<std::string>(); }

// The middle of a control the open dialog marked for scripts, as a click's arguments.
Json at_item(Program& p, const std::string& item) {
    const Json all = dialog_items(p);
    EXPECT_TRUE(all.contains(item)) << item << " in " << all.dump();
    const Json r = all.value(item, Json::object()).value("rect", Json());
    if (!r.is_array()) return Json{{"x", -1}, {"y", -1}};
    return Json{{"x", r[0].get<float>() + r[2].get<float>() / 2}, {"y", r[1].get<float>() + r[3].get<float>() / 2}};
}
void click(Program& p, const Json& at, int count = 1) {
    Json args = at;
    args["count"] = count;
    p.call("ui.click", args);
}
void click_item(Program& p, const std::string& item, int count = 1) { click(p, at_item(p, item), count); }

TEST(LinkDialogsProgram, InsertHyperlinkSendsTheAddressAndShowsTheRefusal) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("link-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "See the report"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "link"}})["result"], (Json{{"dialog", "link"}}));
    Json d = dialog(p);
    EXPECT_EQ(d, (Json{{"dialog", "link"},
                       {"url", "https://"},
                       {"text", "See the report"},
                       {"place", false},
                       {"targets", nullptr},
                       {"pick", nullptr}}));
    ASSERT_TRUE(shots.take(p, "opened"));

    // Tab goes into "Text to display:", a second Tab into "Address:" (its text selected).
    key(p, "Tab");
    key(p, "A", {{"ctrl", true}});
    type(p, "the report");
    key(p, "Tab");
    frames(p);
    type(p, "https://example.org/r?q=\"x\"&y=1");
    d = dialog(p);
    EXPECT_EQ(d["text"], "the report");
    EXPECT_EQ(d["url"], "https://example.org/r?q=\"x\"&y=1");

    // Enter is OK: the selected text becomes the link (the text to display is for an empty
    // selection) and the dialog closes.
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(body_text(p), "See the report");
    ASSERT_TRUE(shots.take(p, "linked"));

    // A refused address closes the dialog all the same; the status line tells the refusal.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "link"}})["ok"], true);
    EXPECT_EQ(dialog(p)["text"], "See the report");
    key(p, "Tab");
    key(p, "A", {{"ctrl", true}});
    type(p, "the report");
    key(p, "Tab");
    frames(p);
    type(p, "https://example.org/" + std::string(4096, 'p'));
    EXPECT_EQ(dialog(p)["url"].get<std::string>().size(), 4116u);
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(inspect_after_frame(p)["status"], "bad parameters: bad url");
    ASSERT_TRUE(shots.take(p, "refused"));

    // A place in this document: the list holds the top of the document and the places the
    // document has (none here); picking the top and OK link the selection to it.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "link"}})["ok"], true);
    ASSERT_TRUE(shots.take(p, "web"));
    click_item(p, "linkTo.place");
    d = dialog(p);
    EXPECT_EQ(d["place"], true) << d.dump();
    EXPECT_EQ(d["targets"], (Json{{"bookmarks", Json::array()}, {"headings", Json::array()}, {"top", true}}));
    ASSERT_TRUE(shots.take(p, "place"));
    click_item(p, "place.0");
    d = dialog(p);
    EXPECT_EQ(d["pick"], (Json::array({{{"top", true}}, "Top of the Document"})));
    EXPECT_EQ(d["text"], "See the report") << "the selected text stays";
    ASSERT_TRUE(shots.take(p, "picked"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(body_text(p), "See the report");

    // Cancel closes without a change.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "link"}})["ok"], true);
    ASSERT_TRUE(shots.take(p, "again"));
    click_item(p, "linkTo.place");
    EXPECT_EQ(dialog(p)["place"], true);
    ASSERT_TRUE(shots.take(p, "again-place"));
    click_item(p, "cancel");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(body_text(p), "See the report");
}

fs::path bookmarked_file(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path file = dir / "bookmarks.docx";
    std::ofstream(file, std::ios::binary) << bookmarks_package();
    return file;
}

TEST(LinkDialogsProgram, BookmarkListsGoesToAndAdds) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("bookmark-dialog");
    const fs::path file = bookmarked_file(shots.dir / "doc");
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    // The caret in "Two": inside Chapter and apple, the inner one is proposed.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 12}}}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "bookmark"}})["result"], (Json{{"dialog", "bookmark"}}));
    Json d = dialog(p);
    EXPECT_EQ(
        d,
        (Json{
            {"dialog", "bookmark"}, {"name", "apple"}, {"by_location", false}, {"hidden", false}, {"deleted", false}}));
    ASSERT_TRUE(shots.take(p, "opened"));

    // Go To selects the bookmark's text and the dialog stays.
    click_item(p, "goTo");
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(run(p, "document.selection")["result"]["text"], "Two");

    // A click in the list picks a name: sorted by name whatever the letter case, apple is the
    // first row, then Bravo, then Chapter.
    const Json rows = dialog_items(p);
    ASSERT_TRUE(rows.contains("list.apple") && rows.contains("list.Bravo") && rows.contains("list.Chapter"))
        << rows.dump();
    EXPECT_LT(rows["list.apple"]["rect"][1].get<float>(), rows["list.Bravo"]["rect"][1].get<float>());
    EXPECT_LT(rows["list.Bravo"]["rect"][1].get<float>(), rows["list.Chapter"]["rect"][1].get<float>());
    click_item(p, "list.Bravo");
    EXPECT_EQ(dialog(p)["name"], "Bravo");
    // Location sorting and hidden names.
    click_item(p, "sort.location");
    click_item(p, "hidden");
    d = dialog(p);
    EXPECT_EQ(d["by_location"], true);
    EXPECT_EQ(d["hidden"], true);
    ASSERT_TRUE(shots.take(p, "by-location"));

    // A typed name and Enter: the bookmark is added around the selection and the dialog closes.
    key(p, "Tab");
    key(p, "A", {{"ctrl", true}});
    type(p, "  Summary  ");
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    ASSERT_EQ(run(p, "select.collapse")["ok"], true);
    ASSERT_EQ(run(p, "edit.goto", {{"bookmark", "Summary"}})["ok"], true);
    EXPECT_EQ(run(p, "document.selection")["result"]["text"], "Two") << "the names are trimmed";
    ASSERT_EQ(p.call("ui.dialog", {{"name", "bookmark"}})["ok"], true);
    EXPECT_EQ(dialog(p)["name"], "Summary") << "the innermost bookmark at the caret";
    ASSERT_TRUE(shots.take(p, "added"));
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
}

TEST(LinkDialogsProgram, SearchCommandsRunsTheChosenCommand) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    Shots shots("commands-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    frames(p);
    // The title bar's search (key tip Q) opens it.
    key(p, "F10");
    Json search;  // where the title bar's search box is: its key tip's rectangle
    ASSERT_TRUE(until([&] {
        const Json k = inspect_after_frame(p)["keytips"];
        for (const Json& b : k["badges"])
            if (b["code"] == "Q") search = b["rect"];
        return search.is_array();
    }));
    key(p, "Q");
    Json d = dialog(p);
    EXPECT_EQ(d, (Json{{"dialog", "commands"}, {"query", ""}}));
    ASSERT_TRUE(shots.take(p, "suggested"));

    // The first text after it opened (the opening key's) is dropped; later typing is kept.
    type(p, "q");
    frames(p);
    type(p, "select all");
    d = dialog(p);
    EXPECT_EQ(d["query"], "select all");
    ASSERT_TRUE(shots.take(p, "matches"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(run(p, "document.selection")["result"]["text"], "Some words") << "select.all ran";

    // Nothing matches: Enter searches the document in the Navigation pane.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "commands"}})["ok"], true);
    frames(p);
    key(p, "W");
    type(p, "words");
    d = dialog(p);
    EXPECT_EQ(d["query"], "words") << "a key press first: its text is kept";
    type(p, " qqzz");
    frames(p);
    ASSERT_TRUE(shots.take(p, "no-match"));
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(inspect(p)["view"]["navPane"], false) << "Escape searches nothing";

    ASSERT_EQ(p.call("ui.dialog", {{"name", "commands"}})["ok"], true);
    frames(p);
    key(p, "S");
    type(p, "Some words");
    frames(p);
    ASSERT_EQ(dialog(p)["query"], "Some words");
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    const Json ui = inspect(p);
    EXPECT_EQ(ui["view"]["navPane"], true);
    EXPECT_EQ(ui["ui"]["navTab"], "results");
    EXPECT_EQ(run(p, "document.selection")["result"]["text"], "Some words") << "the first match is selected";

    // A click on the title bar's search box opens it too.
    click(p, {{"x", search[0].get<float>() + search[2].get<float>() / 2},
              {"y", search[1].get<float>() + search[3].get<float>() / 2}});
    EXPECT_EQ(dialog(p), (Json{{"dialog", "commands"}, {"query", ""}}));
}

TEST(LinkDialogsProgram, IconsFiltersSelectsAndInsertsTheIcon) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("icons-dialog");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "icons"}})["result"], (Json{{"dialog", "icons"}}));
    Json d = dialog(p);
    EXPECT_EQ(d, (Json{{"dialog", "icons"}, {"query", ""}, {"category", ""}, {"selected", ""}}));
    ASSERT_TRUE(shots.take(p, "all"));

    // Enter with nothing selected inserts nothing and keeps the dialog.
    key(p, "Enter");
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["selected"], "");

    // A chip, then "All" again.
    click_item(p, "category.Arrows");
    EXPECT_EQ(dialog(p)["category"], "Arrows");
    ASSERT_TRUE(shots.take(p, "arrows"));
    click_item(p, "category.");
    EXPECT_EQ(dialog(p)["category"], "");

    // Words that match nothing, then one icon's words; a click selects it.
    type(p, "zzqq");
    frames(p);
    ASSERT_TRUE(shots.take(p, "nothing"));
    key(p, "A", {{"ctrl", true}});
    type(p, "mail");
    frames(p);
    // The first cell of the grid: the icon drawn highest, then leftmost.
    std::string first;
    std::pair<float, float> first_at;
    const Json cells = dialog_items(p);
    for (const auto& [item, drawn] : cells.items()) {
        if (!item.starts_with("icon.")) continue;
        const std::pair<float, float> at{drawn["rect"][1].get<float>(), drawn["rect"][0].get<float>()};
        if (first.empty() || at < first_at) first = item, first_at = at;
    }
    ASSERT_FALSE(first.empty()) << "an icon matches";
    click_item(p, first);
    d = dialog(p);
    EXPECT_EQ(d["query"], "mail");
    EXPECT_EQ("icon." + d["selected"].get<std::string>(), first) << d.dump();
    ASSERT_TRUE(shots.take(p, "selected"));
    // A double click confirms: the dialog closes and the icon stands in the text as a picture.
    click_item(p, first, 2);
    EXPECT_EQ(dialog(p), nullptr);
    const Json blocks = run(p, "document.inspect")["result"]["blocks"];
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0]["objects"].size(), 1u) << blocks[0].dump();
    ASSERT_TRUE(shots.take(p, "inserted"));
}

TEST(LinkDialogsProgram, PasteSpecialPastesTheChosenForm) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("paste-dialog");
    ClipboardTurn turn;  // the copy stays on the display's clipboard until it is pasted
    ASSERT_EQ(run(p, "document.setText", {{"text", "Copied words\n"}})["ok"], true);
    ASSERT_EQ(run(p, "select.text", {{"text", "Copied words"}})["ok"], true);
    ASSERT_EQ(run(p, "format.bold")["ok"], true);
    ASSERT_EQ(run(p, "edit.copy")["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);

    // The command without a form asks the interface, which opens the dialog by name.
    ASSERT_EQ(run(p, "edit.pasteSpecial")["ok"], true);
    Json d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["dialog"], "pasteSpecial");
    EXPECT_EQ(d["choice"], 0);
    ASSERT_FALSE(d["formats"].empty()) << d.dump();
    EXPECT_EQ(d["formats"].back(), "text");
    ASSERT_TRUE(shots.take(p, "opened"));
    // Escape pastes nothing.
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(body_text(p), "Copied words\n");

    // Unformatted Text (the last radio button), then OK.
    ASSERT_EQ(run(p, "edit.pasteSpecial")["ok"], true);
    frames(p);
    const int last = static_cast<int>(d["formats"].size()) - 1;
    click_item(p, "format." + d["formats"].back().get<std::string>());
    d = dialog(p);
    EXPECT_EQ(d["choice"], last);
    ASSERT_TRUE(shots.take(p, "unformatted"));
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(body_text(p), "Copied words\nCopied words");
    EXPECT_EQ(run(p, "document.selection")["result"]["format"]["bold"], false) << "pasted without formatting";
}

}  // namespace link_dialogs_program_test
