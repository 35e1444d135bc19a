// The outline view through Session::run: levels and hidden blocks, collapsed headings kept
// attached through edits, expanding and collapsing level by level, show levels, moving a
// collapsed heading with its hidden content, and promotion carrying hidden sub-headings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/outline/after.hpp"
#include "engine/cmd/outline/outline_internal.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

class Outline : public engine::testing::CommandTest {
protected:
    // One paragraph per entry: "1 text" is a level-1 heading, "- text" body text.
    void load(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l.substr(2) + "\n";
        text.pop_back();
        s.set_document(doc::Document::from_text(text));
        for (uint32_t i = 0; i < lines.size(); ++i)
            if (lines[i][0] != '-') edit_para(i).props.mut().style = "Heading" + std::string(1, lines[i][0]);
        s.view.mode = ViewMode::outline;
        caret(0);
    }
    json state() { return run("outline.state"); }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& b : s.doc.body) out.push_back(b->para()->text);
        return out;
    }
};

TEST_F(Outline, LevelsAndHiddenBlocks) {
    using cmd::outline::hidden;
    const std::vector<uint8_t> lv{1, 2, 10, 1};
    EXPECT_EQ(hidden(lv, {0}, 0), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(hidden(lv, {}, 1), (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(hidden(lv, {1}, 1), (std::vector<bool>{false, true, true, false}));  // a hidden heading collapses nothing
    load({"1 A", "2 B", "- body", "1 C"});
    EXPECT_EQ(state()["levels"], (json{1, 2, 10, 1}));
}

TEST_F(Outline, CollapsedHeadingsFollowTheirText) {
    load({"1 A", "- a", "1 B", "- b"});
    run("outline.collapse", json{{"block", 2}});
    EXPECT_EQ(state()["collapsed"], (json{2}));
    // A paragraph inserted before it: the collapsed heading moves to 3.
    caret(0, 0);
    run("text.newParagraph");
    EXPECT_EQ(state()["collapsed"], (json{3}));
    // Editing its text keeps it collapsed.
    caret(3, 1);
    run("text.insert", json{{"text", "x"}});
    EXPECT_EQ(state()["collapsed"], (json{3}));
    // Turned into body text it is dropped.
    run("outline.demoteToBody");
    EXPECT_EQ(state()["collapsed"], json::array());
}

TEST_F(Outline, ExpandAndCollapseLevelByLevel) {
    load({"1 A", "2 B", "3 C", "- c", "- b"});
    caret(0);
    run("outline.collapse");  // the deepest open level first
    EXPECT_EQ(state()["collapsed"], (json{2}));
    run("outline.collapse");
    EXPECT_EQ(state()["collapsed"], (json{1, 2}));
    run("outline.collapse");
    EXPECT_EQ(state()["collapsed"], (json{0, 1, 2}));
    run("outline.expand");  // the heading itself opens
    EXPECT_EQ(state()["collapsed"], (json{1, 2}));
    run("outline.expand");
    EXPECT_EQ(state()["collapsed"], (json{2}));
    run("outline.collapse");
    run("outline.collapse");
    run("outline.toggle");  // opens everything at once
    EXPECT_EQ(state()["collapsed"], json::array());

    // A show level becomes collapsed headings.
    load({"1 A", "2 B", "- body", "1 C"});
    run("outline.showLevel", json{{"level", 1}});
    EXPECT_EQ(state()["shown"], (json{0, 3}));
    caret(3);
    run("outline.expand");
    EXPECT_EQ(state()["showLevel"], 0);
    EXPECT_EQ(state()["collapsed"], (json{0}));
    EXPECT_EQ(state()["shown"], (json{0, 3}));
    run("outline.showLevel", json{{"level", 3.0000001}});
    EXPECT_EQ(state()["showLevel"], 3);
    run("outline.showLevel", json{{"level", "ALL"}});
    EXPECT_EQ(state()["collapsed"], json::array());
    EXPECT_EQ(fails("outline.showLevel", json{{"level", 10}}), "bad parameters: `level` must be 1\u20139 or \"all\"");
    EXPECT_EQ(fails("outline.showLevel", json::object()), "bad parameters: `level` is required: 1\u20139 or \"all\"");
    // The nine fixed-level commands set their own level and open what was collapsed.
    caret(0);
    for (int n = 1; n <= 9; ++n) {
        run("outline.collapse");
        EXPECT_EQ(run("outline.showLevel" + std::to_string(n)), (json{{"showLevel", n}})) << n;
        EXPECT_EQ(state()["showLevel"], n);
        EXPECT_EQ(state()["collapsed"], json::array());
    }
    run("outline.showLevel1");
    EXPECT_EQ(state()["shown"], (json{0, 3}));
}

TEST_F(Outline, MovingACollapsedHeadingCarriesItsHiddenContent) {
    load({"1 A", "- a1", "- a2", "1 B", "- b1"});
    run("outline.collapse", json{{"block", 0}});
    caret(0, 1);
    run("outline.moveDown");
    // The shown heading B jumps over A with its hidden body; b1 is shown text of its own.
    EXPECT_EQ(texts(), (std::vector<std::string>{"B", "A", "a1", "a2", "b1"}));
    EXPECT_EQ(state()["collapsed"], (json{1}));  // still collapsed, re-attached by its text
    EXPECT_EQ(s.selection.focus.path, doc::Path::top(1));
    // b1 now follows A and is hidden under it: A is the last shown paragraph.
    EXPECT_EQ(fails("outline.moveDown"), "already at the bottom");
    run("outline.moveUp");
    EXPECT_EQ(texts(), (std::vector<std::string>{"A", "a1", "a2", "b1", "B"}));
    EXPECT_EQ(state()["collapsed"], (json{0}));
    // One undo step covers the delegated move.
    EXPECT_EQ(s.undo_stack.back()->name, "Move Up");
}

TEST_F(Outline, DemotingCarriesHiddenSubheadings) {
    load({"1 A", "2 B", "3 C", "- c", "1 D"});
    run("outline.collapse", json{{"block", 0}});
    run("outline.collapse", json{{"block", 0}});
    run("outline.collapse", json{{"block", 0}});
    caret(0);
    run("outline.demote");
    EXPECT_EQ(state()["levels"], (json{2, 3, 4, 10, 1}));
}

TEST_F(Outline, LevelsSelectionAndSwitches) {
    load({"- a", "- b", "1 H", "- under"});
    caret(0);
    run("outline.level", json{{"level", 3}});
    EXPECT_EQ(state()["levels"][0], 3);
    run("outline.level", json{{"level", "BODY"}});
    EXPECT_EQ(state()["levels"][0], 10);
    // A level is read as a 32-bit float: a number that narrows to a whole one is that level.
    run("outline.level", json{{"level", 2.00000001}});
    EXPECT_EQ(state()["levels"][0], 2);
    for (const json& bad : {json(0), json(10), json(2.5), json(1e300), json("body "), json(true)})
        EXPECT_EQ(fails("outline.level", json{{"level", bad}}),
                  "bad parameters: `level` must be 1\u20139 or \"body\": {\"level\": 1-9 | \"body\"}")
            << bad.dump();
    run("outline.selectSubtree", json{{"block", 2}});
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(2, 0));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(3, 5));
    EXPECT_EQ(fails("outline.selectSubtree", json{{"block", 9}}),
              "bad parameters: `block` is past the end of the document");
    EXPECT_EQ(run("outline.showFormatting"), (json{{"value", false}}));
    EXPECT_EQ(run("outline.showFormatting"), (json{{"value", true}}));
    EXPECT_EQ(run("outline.firstLineOnly", json{{"value", true}}), (json{{"value", true}}));
    s.view.mode = ViewMode::print;
    EXPECT_EQ(fails("outline.expand"), "not available: outline.expand: only in Outline view");
}

TEST_F(Outline, PromoteShowAllAndCloseDelegate) {
    // Promote works outside the outline view too, as one step named after the outline command.
    load({"1 A", "3 B", "- b"});
    s.view.mode = ViewMode::print;
    caret(1);
    run("outline.promote");
    EXPECT_EQ(edit_para(1).props->style, "Heading2");
    ASSERT_EQ(s.undo_stack.size(), 1u);
    EXPECT_EQ(s.undo_stack.back()->name, "Promote");
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(edit_para(1).props->style, "Heading3");
    // A level-1 heading stays where it is.
    caret(0);
    run("outline.promote");
    EXPECT_EQ(edit_para(0).props->style, "Heading1");

    // Show All empties the collapsed list and shows every level.
    load({"1 A", "2 B", "- body", "1 C"});
    run("outline.showLevel", json{{"level", 1}});
    run("outline.collapse", json{{"block", 0}});
    EXPECT_EQ(run("outline.showAll"), (json{{"showLevel", 0}}));
    EXPECT_EQ(state()["collapsed"], json::array());
    EXPECT_EQ(state()["shown"], (json{0, 1, 2, 3}));

    // Close leaves for the print layout and answers as that command does.
    EXPECT_EQ(run("outline.close"), (json{{"mode", "print"}, {"readMode", false}}));
    EXPECT_EQ(s.view.mode, ViewMode::print);
    EXPECT_EQ(fails("outline.close"), "not available: outline.close: only in Outline view");
    EXPECT_EQ(fails("outline.showAll"), "not available: outline.showAll: only in Outline view");
}

TEST_F(Outline, TargetsComeFromTheBlockOrTheSelection) {
    // Each case collapses one step from a fresh document and reads what was collapsed.
    struct Case {
        const char* what;
        json args;
        uint32_t b0, o0, b1, o1;  // the selection
        json collapsed;
    };
    const Case cases[] = {
        {"a block naming body text targets nothing, whatever is selected", {{"block", 1}}, 0, 0, 2, 1, json::array()},
        {"a block that is not a whole number leaves it to the selection", {{"block", "2"}}, 2, 0, 2, 0, json{2}},
        {"a block written with a fraction is no integer and leaves it to the selection",
         {{"block", 0.0}},
         2,
         0,
         2,
         0,
         json{2}},
        {"a block past the end targets nothing", {{"block", 9}}, 0, 0, 0, 0, json::array()},
        {"a selection reaching only the start of a heading leaves it out", json::object(), 1, 0, 2, 0, json{0}},
        {"a selection over two headings takes both", json::object(), 0, 1, 2, 1, json{0, 2}},
        {"body text under a heading targets the heading", json::object(), 3, 1, 3, 1, json{2}},
        {"body text before any heading targets nothing", json::object(), 4, 0, 4, 0, json::array()},
    };
    for (const Case& c : cases) {
        load({"1 A", "- a", "1 B", "- b"});
        // A first paragraph of body text ahead of every heading, for the last case.
        if (c.b0 == 4) {
            load({"- lead", "1 A", "- a"});
            caret(0);
        } else {
            select(c.b0, c.o0, c.b1, c.o1);
        }
        run("outline.collapse", c.args);
        EXPECT_EQ(state()["collapsed"], c.collapsed) << c.what;
    }
}

TEST_F(Outline, TheCaretLeavesLinesTheViewDoesNotDraw) {
    // Body text shown with its first line only: the caret at the end of the long paragraph has no
    // place on screen and goes where the view draws one, the way the caret was going.
    std::string words;
    for (int i = 0; i < 60; ++i) words += "several words ";
    Services svc;
    svc.layout = page_layout_service();
    s.set_services(std::move(svc));
    load({"1 A", "- " + words, "- short"});
    run("outline.firstLineOnly", json{{"value", true}});
    const doc::Pos end_of_long = doc::Pos::body(1, s.doc.body[1]->para()->text.size());
    struct Case {
        const char* what;
        doc::Pos before;
        doc::Pos expected;
    };
    const Case cases[] = {
        {"coming back from below: the start of that paragraph", doc::Pos::body(2, 0), doc::Pos::body(1, 0)},
        {"going forward: the start of the next shown paragraph", doc::Pos::body(0, 0), doc::Pos::body(2, 0)},
    };
    for (const Case& c : cases) {
        s.selection = Selection::caret(end_of_long);
        cmd::outline::after_command(s, Selection::caret(c.before));
        EXPECT_EQ(s.selection.focus, c.expected) << c.what;
        EXPECT_TRUE(s.selection.anchor == s.selection.focus) << c.what;
    }
    // A caret on the first line stays where it is.
    s.selection = Selection::caret(doc::Pos::body(1, 3));
    cmd::outline::after_command(s, Selection::caret(doc::Pos::body(2, 0)));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(1, 3));
    // Outside the outline view nothing moves.
    s.view.mode = ViewMode::print;
    s.selection = Selection::caret(end_of_long);
    cmd::outline::after_command(s, Selection::caret(doc::Pos::body(2, 0)));
    EXPECT_EQ(s.selection.focus, end_of_long);
}

TEST_F(Outline, ACaretHiddenUnderACollapsedHeadingMovesToAShownParagraph) {
    load({"1 A", "- a1", "- a2", "1 B", "- b"});
    run("outline.collapse", json{{"block", 0}});
    struct Case {
        const char* what;
        doc::Pos before;
        doc::Pos expected;
    };
    const Case cases[] = {
        {"moving forward: the next shown paragraph", doc::Pos::body(0, 0), doc::Pos::body(3, 0)},
        {"moving back: the end of the shown heading before it", doc::Pos::body(4, 0), doc::Pos::body(0, 1)},
    };
    for (const Case& c : cases) {
        s.selection = Selection::caret(doc::Pos::body(2, 1));
        cmd::outline::after_command(s, Selection::caret(c.before));
        EXPECT_EQ(s.selection.focus, c.expected) << c.what;
    }
}

TEST_F(Outline, ACollapsedHeadingThatGoesAwayPassesToTheHeadingInItsPlace) {
    // Removes `count` blocks from `i` as one edit, then lets the outline catch up.
    auto remove_block = [&](std::size_t i, std::size_t count = 1) {
        auto list = s.doc.container_mut(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE(list);
        const auto at = (*list)->begin() + static_cast<std::ptrdiff_t>(i);
        (*list)->erase(at, at + static_cast<std::ptrdiff_t>(count));
        caret(0);
        cmd::outline::after_command(s, s.selection);
    };
    // Equal texts at 5 and 7, the one at 5 collapsed: with paragraph 2 gone both are one away,
    // and the lower one takes it.
    load({"1 A", "- a", "- x", "- y", "- z", "1 Same", "- s", "1 Same", "- t"});
    run("outline.collapse", json{{"block", 5}});
    remove_block(2);
    EXPECT_EQ(state()["collapsed"], (json{4}));

    // No other heading has its text: the heading now at its index is collapsed, with its own text.
    load({"1 A", "- a", "1 B", "- b", "1 C", "- c"});
    run("outline.collapse", json{{"block", 2}});
    remove_block(2, 2);
    EXPECT_EQ(state()["collapsed"], (json{2}));
    ASSERT_EQ(s.view.outline.collapsed.size(), 1u);
    EXPECT_EQ(s.view.outline.collapsed[0].second, *cmd::outline::text_hash(s.doc.body, 2));
    // Body text in its place: the collapsed heading is dropped.
    load({"1 A", "- a", "1 B", "- b"});
    run("outline.collapse", json{{"block", 2}});
    remove_block(2);
    EXPECT_EQ(state()["collapsed"], json::array());

    // A new document empties the list.
    load({"1 A", "- a"});
    run("outline.collapse", json{{"block", 0}});
    s.set_document(doc::Document::from_text("x"));
    EXPECT_TRUE(s.view.outline.collapsed.empty());
}

TEST_F(Outline, OutsideTheViewMovesAndSubheadingsAreLeftToTheParagraphCommands) {
    load({"1 A", "2 B", "- b", "1 C"});
    run("outline.collapse", json{{"block", 0}});
    run("outline.collapse", json{{"block", 0}});
    caret(0);
    EXPECT_EQ(cmd::outline::hidden_subheadings(s), (std::vector<std::pair<std::size_t, std::uint8_t>>{{1, 2}}));
    EXPECT_TRUE(cmd::outline::move_shown(s, false).has_value());
    s.view.mode = ViewMode::print;
    caret(0);
    EXPECT_TRUE(cmd::outline::hidden_subheadings(s).empty());
    EXPECT_FALSE(cmd::outline::move_shown(s, false).has_value());
}

}  // namespace
