// The real program under a display: the controls of the Find and Replace dialog on its three
// pages, found through the rectangles the dialog reports, their first values, and what a click or
// typing in each of them makes the commands do to the document and the caret.
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace find_replace_controls_program_test {

using namespace quirewell::testing;

TEST(FindReplaceControlsProgram, FindAndReplacePagesSendWhatTheirControlsHold) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("find-replace-controls");
    ASSERT_EQ(run(p, "document.setText", {{"text", "cat Cat cat. dog"}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "find"), (Json{{"dialog", "find"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["tab"], "find");
    EXPECT_EQ(d["query"], "");
    Json drawn = dialog_items(p);
    expect_dialog_items(drawn, {"page.find", "page.replace", "page.goTo", "query", "match_case", "whole_zuva",
                                "wildcards", "more", "highlight", "findNext", "close"});
    EXPECT_FALSE(drawn.contains("replace")) << "the Find page has no replacement field";
    EXPECT_FALSE(drawn.contains("prefix")) << "Search Options start closed";

    // Match case and the typed text go to Find Next.
    type_into_dialog_item(p, "query", "cat");
    click_dialog_item(p, "match_case");
    click_dialog_item(p, "findNext");
    d = dialog_now(p);
    EXPECT_EQ(d["match_case"], true);
    EXPECT_EQ(d["message"], "Match 1 of 2") << "Cat is left out";
    // Wildcards disable the other options but keep them; the options section opens.
    click_dialog_item(p, "wildcards");
    click_dialog_item(p, "more");
    drawn = dialog_items(p);
    expect_dialog_items(drawn, {"prefix", "suffix", "ignorePunct", "ignoreSpace", "regex", "special"});
    for (const char* box : {"match_case", "whole_zuva", "prefix", "suffix", "ignorePunct", "ignoreSpace"})
        EXPECT_EQ(drawn[box]["enabled"], false) << box;
    EXPECT_EQ(drawn["regex"]["enabled"], true);
    EXPECT_EQ(dialog_now(p)["match_case"], true) << "a disabled box keeps its value";
    // The Special menu appends its code to the end of the search text.
    click_dialog_item(p, "special");
    drawn = dialog_items(p);
    expect_dialog_items(drawn, {"special.?", "special.^13"});
    // Its entries are buttons each as wide as its own caption, not rows as wide as the menu.
    EXPECT_LT(drawn["special.?"]["rect"][2].get<double>(), drawn["special.^13"]["rect"][2].get<double>())
        << "Any Character   ? is narrower than Paragraph Mark   ^13";
    click_dialog_item(p, "special.?");
    EXPECT_EQ(dialog_now(p)["query"], "cat?");
    click_dialog_item(p, "wildcards");
    ASSERT_TRUE(shots.take(p, "find"));

    // The Replace page: its field takes the Special menu's codes once it has had the keyboard.
    click_dialog_item(p, "page.replace");
    d = dialog_now(p);
    EXPECT_EQ(d["tab"], "replace");
    EXPECT_EQ(d["message"], "") << "another page empties the message";
    expect_dialog_items(dialog_items(p), {"replace", "replaceAll", "replaceOne"});
    type_into_dialog_item(p, "query", "cat");
    type_into_dialog_item(p, "replace", "cow");
    EXPECT_EQ(dialog_now(p)["extra"]["toReplace"], true);
    click_dialog_item(p, "special");
    click_dialog_item(p, "special.^t");
    d = dialog_now(p);
    EXPECT_EQ(d["replace"], "cow^t");
    EXPECT_EQ(d["query"], "cat");
    type_into_dialog_item(p, "replace", "cow");
    click_dialog_item(p, "replaceAll");
    EXPECT_EQ(dialog_now(p)["message"], "All done. We made 2 replacements.");
    EXPECT_EQ(run(p, "document.text")["result"]["text"], "cow Cat cow. dog");
    click_dialog_item(p, "close");
    EXPECT_EQ(dialog_now(p), nullptr);
}

TEST(FindReplaceControlsProgram, GoToPageMovesByTheTypedPageAndToTheChosenBookmark) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "One two three"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 0}}},
                   {"focus", {{"story", "body"}, {"path", {0}}, {"off", 3}}}})["ok"],
              true);
    ASSERT_EQ(run(p, "insert.bookmark", {{"name", "Start"}})["ok"], true);
    ASSERT_EQ(run(p, "select.collapse")["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "goto"), (Json{{"dialog", "goto"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["tab"], "goTo");
    EXPECT_EQ(d["goto_what"], "page");
    Json drawn = dialog_items(p);
    expect_dialog_items(drawn, {"goto.page", "goto.bookmark", "target", "previous", "next", "close"});
    EXPECT_FALSE(drawn.contains("go")) << "an empty page field offers Previous and Next";

    // A typed page number turns Previous and Next into Go To; a bad one is explained.
    type_into_dialog_item(p, "target", "0");
    expect_dialog_items(dialog_items(p), {"go"});
    click_dialog_item(p, "go");
    EXPECT_EQ(dialog_now(p)["message"], "Type a page number, or +2 / -1.");
    type_into_dialog_item(p, "target", "1");
    click_dialog_item(p, "go");
    EXPECT_EQ(dialog_now(p)["message"], "") << "a page that is there: the hint goes";

    // The bookmark kind empties the entry and lists the bookmarks.
    click_dialog_item(p, "goto.bookmark");
    d = dialog_now(p);
    EXPECT_EQ(d["goto_what"], "bookmark");
    EXPECT_EQ(d["goto_target"], "");
    EXPECT_EQ(d["message"], "");
    click_dialog_item(p, "target");
    click_dialog_item(p, "target.Start");
    EXPECT_EQ(dialog_now(p)["goto_target"], "Start");
    click_dialog_item(p, "go");
    EXPECT_EQ(dialog_now(p)["message"], "") << "the jump leaves the dialog open";
    EXPECT_EQ(run(p, "document.selection")["result"]["text"], "One");
    click_dialog_item(p, "close");
    EXPECT_EQ(dialog_now(p), nullptr);
}

// Replace All from the main text replaces the word in the main text alone, and the message counts
// that one; the footnote, the header and the comment keep theirs.
TEST(FindReplaceControlsProgram, ReplaceAllStaysInTheMainText) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("find-replace-stories");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Acme makes things."}})["ok"], true);
    const Json end{{"story", "body"}, {"path", {0}}, {"off", 18}};
    ASSERT_EQ(run(p, "caret.set", {{"pos", end}})["ok"], true);
    ASSERT_EQ(run(p, "references.footnote", {{"text", "Acme is a name."}})["ok"], true);
    ASSERT_EQ(run(p, "insert.editHeader")["ok"], true);
    ASSERT_EQ(run(p, "text.insert", {{"text", "Acme report"}})["ok"], true);
    ASSERT_EQ(run(p, "insert.closeHeader")["ok"], true);
    const Json start{{"story", "body"}, {"path", {0}}, {"off", 0}};
    ASSERT_EQ(
        run(p, "select.range", {{"anchor", start}, {"focus", {{"story", "body"}, {"path", {0}}, {"off", 4}}}})["ok"],
        true);
    ASSERT_EQ(run(p, "review.newComment", {{"text", "Is Acme right?"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", start}})["ok"], true);

    ASSERT_EQ(open_dialog_by_name(p, "replace"), (Json{{"dialog", "replace"}}));
    type_into_dialog_item(p, "query", "Acme");
    type_into_dialog_item(p, "replace", "Brio");
    click_dialog_item(p, "replaceAll");
    EXPECT_EQ(dialog_now(p)["message"], "All done. We made 1 replacements.");
    click_dialog_item(p, "close");
    EXPECT_EQ(dialog_now(p), nullptr);

    std::map<std::string, std::string> parts;
    const Json inspected = p.call("document.inspect");
    for (const Json& part : inspected["result"]["parts"])
        parts[part["kind"].get<std::string>()] += part["text"].get<std::string>();
    EXPECT_EQ(parts["footnote"], " Acme is a name.");
    EXPECT_EQ(parts["header"], "Acme report");
    EXPECT_EQ(parts["comment"], "Is Acme right?");
    EXPECT_NE(run(p, "document.text")["result"]["text"].get<std::string>().find("Brio makes things."),
              std::string::npos);
    // A picture of the window after the replacement, kept with QW_KEEP_SHOTS for looking at.
    ASSERT_TRUE(shots.take(p, "replaced"));
    shots.keep("replace-stories-", {"replaced"});
}

}  // namespace find_replace_controls_program_test
