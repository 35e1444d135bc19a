// The real program under a display: the Outline view folds headings step by step, lists what it
// shows, and keeps the caret on lines it draws, also with body text shown by its first line only.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace outline_view_program_test {

using namespace quirewell::testing;

Json outline_state(Program& p) { return run(p, "outline.state")["result"]; }

Json focus(Program& p) { return run(p, "document.inspect", {{"text", false}})["result"]["selection"]["focus"]; }

Json at(int block, int off) { return {{"pos", {{"story", "body"}, {"path", {block}}, {"off", off}}}}; }

TEST(OutlineViewProgram, CollapsingFoldsLevelByLevelAndTheCaretStaysOnShownLines) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("outline-view");
    std::string long_text;
    for (int i = 0; i < 40; ++i) long_text += "many words in a row ";
    ASSERT_EQ(run(p, "document.setText", {{"text", "Plan\nGoals\n" + long_text + "\nShort note\nBudget\nCosts"}})["ok"],
              true);
    const std::pair<int, const char*> headings[] = {{0, "Heading1"}, {1, "Heading2"}, {4, "Heading1"}};
    for (const auto& [block, style] : headings) {
        ASSERT_EQ(run(p, "caret.set", at(block, 0))["ok"], true);
        ASSERT_EQ(run(p, "styles.apply", {{"style", style}})["ok"], true);
    }
    ASSERT_EQ(run(p, "view.outline")["ok"], true);
    Json st = outline_state(p);
    EXPECT_EQ(st["levels"], (Json{1, 2, 10, 10, 1, 10}));
    EXPECT_EQ(st["shown"], (Json{0, 1, 2, 3, 4, 5}));

    // From the first heading: the level-2 heading folds first, then the heading itself.
    ASSERT_EQ(run(p, "caret.set", at(0, 0))["ok"], true);
    ASSERT_EQ(run(p, "outline.collapse")["ok"], true);
    st = outline_state(p);
    EXPECT_EQ(st["collapsed"], (Json{1}));
    EXPECT_EQ(st["shown"], (Json{0, 1, 4, 5}));
    ASSERT_TRUE(shots.take(p, "collapsed-goals"));
    ASSERT_EQ(run(p, "outline.collapse")["ok"], true);
    EXPECT_EQ(outline_state(p)["shown"], (Json{0, 4, 5}));
    // Toggling opens everything under it at once.
    ASSERT_EQ(run(p, "outline.toggle")["ok"], true);
    EXPECT_EQ(outline_state(p)["collapsed"], Json::array());

    // A caret put into a hidden paragraph goes on to the next shown one.
    ASSERT_EQ(run(p, "outline.collapse", {{"block", 1}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", at(3, 2))["ok"], true);
    EXPECT_EQ(focus(p)["path"], (Json{4}));
    EXPECT_EQ(focus(p)["off"], 0);
    ASSERT_EQ(run(p, "outline.showAll")["ok"], true);

    // First line only: the end of the long paragraph isn't drawn. A caret put there coming from
    // below goes back to the start of that paragraph; coming from above it goes on to the start
    // of the next paragraph. Either way the window shows it.
    ASSERT_EQ(run(p, "outline.firstLineOnly", {{"value", true}})["ok"], true);
    const int end_of_long = static_cast<int>(long_text.size());
    ASSERT_EQ(run(p, "caret.set", at(5, 0))["ok"], true);
    ASSERT_EQ(run(p, "caret.set", at(2, end_of_long))["ok"], true);
    EXPECT_EQ(focus(p), (Json{{"story", "body"}, {"path", {2}}, {"off", 0}}));
    ASSERT_EQ(run(p, "caret.set", at(0, 0))["ok"], true);
    ASSERT_EQ(run(p, "caret.set", at(2, end_of_long))["ok"], true);
    EXPECT_EQ(focus(p), (Json{{"story", "body"}, {"path", {3}}, {"off", 0}}));
    const Json caret = inspect_now(p)["caret"];
    EXPECT_TRUE(caret.is_object() && caret["h"].get<float>() > 0) << caret.dump();
    // On its first line the caret stays where it was put.
    ASSERT_EQ(run(p, "caret.set", at(2, 5))["ok"], true);
    EXPECT_EQ(focus(p)["path"], (Json{2}));
    EXPECT_EQ(focus(p)["off"], 5);
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        ASSERT_TRUE(shots.take(p, std::string("first-line-only-") + theme));
    }
}

// The symbol before a heading: a press selects the heading with everything under it, a double
// click folds it (and a second one opens it again).
TEST(OutlineViewProgram, DoubleClickOnAHeadingsSymbolFoldsIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Plan\nGoals\nbody text here\nBudget"}})["ok"], true);
    const std::pair<int, const char*> headings[] = {{0, "Heading1"}, {1, "Heading2"}, {3, "Heading1"}};
    for (const auto& [block, style] : headings) {
        ASSERT_EQ(run(p, "caret.set", at(block, 0))["ok"], true);
        ASSERT_EQ(run(p, "styles.apply", {{"style", style}})["ok"], true);
    }
    ASSERT_EQ(run(p, "view.outline")["ok"], true);
    ASSERT_EQ(run(p, "caret.set", at(0, 0))["ok"], true);
    const Json caret = inspect_now(p)["caret"];
    ASSERT_TRUE(caret.is_object()) << caret.dump();
    // 8 px left of the heading's first character, halfway down its line.
    const float x = caret["x"].get<float>() - 8, y = caret["y"].get<float>() + caret["h"].get<float>() / 2;

    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    (void)inspect_now(p);
    const Json sel = run(p, "document.inspect", {{"text", false}})["result"]["selection"];
    EXPECT_EQ(sel["anchor"], (Json{{"story", "body"}, {"path", {0}}, {"off", 0}})) << sel.dump();
    EXPECT_EQ(sel["focus"]["path"], (Json{2})) << "the press selects the heading's part";
    EXPECT_EQ(outline_state(p)["collapsed"], Json::array()) << "a single press folds nothing";

    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", 2}})["ok"], true);
    (void)inspect_now(p);
    EXPECT_EQ(outline_state(p)["collapsed"], (Json{0}));
    EXPECT_EQ(outline_state(p)["shown"], (Json{0, 3}));
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", 2}})["ok"], true);
    (void)inspect_now(p);
    EXPECT_EQ(outline_state(p)["collapsed"], Json::array());
    EXPECT_EQ(outline_state(p)["shown"], (Json{0, 1, 2, 3}));
}

}  // namespace outline_view_program_test
