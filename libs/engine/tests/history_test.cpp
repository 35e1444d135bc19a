// The undo family, Go Back and the Find and Replace dialog request through Session::run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// Drives undo, redo, Go Back and the Find and Replace request through Session::run, the way
// commands reach the session by their ids. One session starts with an empty document and collects
// undo steps as the tests insert text and paragraphs. The tests then compare the JSON results, the
// exact error messages and the session's own state, such as its undo stack, selection and queued
// dialog requests.
class History : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};
    void type(const char* id, const json& args = json::object()) {
        // Running by id with the error text in the failure message shows which command failed. The
        // assertion leaves just this helper, so the calling test goes on.
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
    }
    std::string text() const { return s.doc.para(doc::StoryRef::Body(), doc::Path::top(0))->text; }
};

TEST_F(History, UndoAndRedo) {
    auto r = s.run("edit.undo", json::object());
    ASSERT_TRUE(r);  // nothing to undo is no failure
    type("text.insert", {{"text", "a"}});
    type("text.newParagraph");
    type("text.insert", {{"text", "b"}});
    EXPECT_EQ(s.doc.body.size(), 2u);
    type("edit.undo");
    type("edit.undo");
    EXPECT_EQ(s.doc.body.size(), 1u);
    type("edit.redo");
    EXPECT_EQ(s.doc.body.size(), 2u);
    r = s.run("edit.undoHistory", json::object());
    // Three steps were made and two undone, then one redone. That leaves the first typing and the
    // new paragraph to undo, newest first, and the typing of "b" as the next redo.
    EXPECT_EQ(r->dump(), R"({"depth":2,"redo":"Typing","undo":["New Paragraph","Typing"]})");
}

TEST_F(History, UndoToCounts) {
    for (const char* t : {"a", "b", "c"}) {
        type("text.insert", {{"text", t}});
        type("text.newParagraph");
    }
    // Three rounds of one insertion and one new paragraph give six separate steps; the new
    // paragraph in between keeps the insertions from counting as one.
    ASSERT_EQ(s.undo_stack.size(), 6u);
    // A fraction below 1 and a negative number fail with different messages: 0.5 is a number that
    // is too small, while -2 gets the same answer as a missing count.
    EXPECT_EQ(s.run("edit.undoTo", {{"count", 0.5}}).error().message(), "bad parameters: `count` must be 1 or more");
    EXPECT_EQ(s.run("edit.undoTo", {{"count", -2}}).error().message(),
              "bad parameters: `count` (whole number, 1 or more) is required");
    EXPECT_EQ(s.run("edit.undoTo", json::object()).error().message(),
              "bad parameters: `count` (whole number, 1 or more) is required");
    // The fraction is cut, not rounded: 2.9 undoes 2 of the 6 steps and leaves 4.
    auto r = s.run("edit.undoTo", {{"count", 2.9}});
    EXPECT_EQ((*r)["undone"], 2);
    EXPECT_EQ((*r)["depth"], 4);
    // A count beyond the stack undoes what there is, here 4. With the stack then empty, even a
    // count of 1 is an error, unlike plain edit.undo, which succeeds with nothing to undo.
    r = s.run("edit.undoTo", {{"count", 1000}});
    EXPECT_EQ((*r)["undone"], 4);
    EXPECT_EQ((*r)["depth"], 0);
    EXPECT_EQ(s.run("edit.undoTo", {{"count", 1}}).error().message(),
              "not available: edit.undoTo: there is nothing to undo");
}

TEST_F(History, ProtectionStopsUndo) {
    type("text.insert", {{"text", "a"}});
    type("text.newParagraph");
    type("text.insert", {{"text", "b"}});
    // Protection switched on after these steps: every step predates it.
    s.doc.settings.protection = "comments";
    auto r = s.run("edit.undo", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: edit.undo: use Stop Protection to lift the document's protection");
    r = s.run("edit.undoTo", {{"count", 3}});
    EXPECT_EQ(r.error().message(), "not available: edit.undoTo: use Stop Protection to lift the document's protection");
    // The refused commands must leave the stack as it was, so the three steps are still there to
    // undo.
    EXPECT_EQ(s.undo_stack.size(), 3u);
}

TEST_F(History, UndoHistoryListsAHundredNames) {
    for (int i = 0; i < 150; ++i) type("text.newParagraph");
    auto r = s.run("edit.undoHistory", json::object());
    // The depth counts every step, while the list of names stops at 100. With nothing undone, redo
    // is null and not an empty string.
    EXPECT_EQ((*r)["depth"], 150);
    EXPECT_EQ((*r)["undo"].size(), 100u);
    EXPECT_EQ((*r)["redo"], nullptr);
}

// The session's own list of undo-step names, which the undo list of the toolbar shows: newest
// first, at most as many as asked for.
TEST_F(History, TheUndoHistoryIsNewestFirstAndCut) {
    EXPECT_TRUE(s.undo_history(100).empty());
    type("text.insert", {{"text", "a"}});
    type("text.newParagraph");
    type("para.alignCenter");
    EXPECT_EQ(s.undo_history(100), (std::vector<std::string>{"Center", "New Paragraph", "Typing"}));
    EXPECT_EQ(s.undo_history(2), (std::vector<std::string>{"Center", "New Paragraph"}));
    EXPECT_TRUE(s.undo_history(0).empty());
}

TEST_F(History, GoBack) {
    EXPECT_EQ(s.run("edit.goBack", json::object()).error().message(), "no edits to go back to yet");
    type("text.insert", {{"text", "abc"}});
    // Moves the caret away from the edit and sets a goal column, so that the test can see both
    // changed: Go Back returns to offset 3, behind "abc", and clears the goal.
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    s.goal_x = 5;
    type("edit.goBack");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 3)));
    EXPECT_FALSE(s.goal_x);
}

TEST_F(History, FindReplaceDialog) {
    auto r = s.run("edit.findReplace", {{"tab", "goto"}});
    EXPECT_EQ(r->dump(), R"({"open":"goto"})");
    EXPECT_EQ(s.ui_requests.back()->dump(), R"({"open":"goto"})");
    // A tab that is not a string falls back to replace, but an unknown string is an error. The
    // names are matched with their case, so "Find" is refused.
    r = s.run("edit.findReplace", {{"tab", 3}});
    EXPECT_EQ(r->dump(), R"({"open":"replace"})");
    EXPECT_EQ(s.run("edit.findReplace", {{"tab", "Find"}}).error().message(),
              "bad parameters: `tab` is find, replace or goto, not `Find`");
}

}  // namespace
