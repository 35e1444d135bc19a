// The shared editing helpers of commands: typed text, deletion, paragraph breaks, revisions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/cmd/clock_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"

using namespace quirewell;
using namespace quirewell::engine;

namespace {

// Collects paragraphs in the order para_paths gives, so comparing the whole vector checks the
// paragraph count as well as the texts.
std::vector<std::string> texts(const Session& s) {
    std::vector<std::string> out;
    for (const auto& path : s.doc.para_paths(doc::StoryRef::Body()))
        out.push_back(s.doc.para(doc::StoryRef::Body(), path)->text);
    return out;
}

// Reaches top-level body paragraphs only, and dereferences without a check: the index must exist.
const doc::para::Paragraph& para(const Session& s, uint32_t i) {
    return *s.doc.para(doc::StoryRef::Body(), doc::Path{i});
}
// The inner star unwraps the lookup's result and the outer one follows the pointer it holds. A
// missing paragraph is not caught here.
doc::para::Paragraph& para_mut(Session& s, uint32_t i) { return **s.doc.para_mut(doc::StoryRef::Body(), doc::Path{i}); }

TEST(InsertText, ParagraphBreaksAndLineBreaks) {
    struct Case {
        std::string text;
        std::vector<std::string> paras;
        doc::Pos caret;
    };
    // A carriage return and U+2029 start a new paragraph, while a newline and a vertical tab both
    // end up as a newline inside the same paragraph. Two returns in an empty document give three
    // empty paragraphs. The U+2029 literal is split in two because a hex escape takes every hex
    // digit that follows, and "b" is one.
    const Case cases[] = {
        {"a\rb", {"a", "b"}, doc::Pos::body(1, 1)},
        {"a\xE2\x80\xA9"
         "b",
         {"a", "b"},
         doc::Pos::body(1, 1)},
        {"a\nb", {"a\nb"}, doc::Pos::body(0, 3)},
        {"a\vb", {"a\nb"}, doc::Pos::body(0, 3)},
        {"\r\r", {"", "", ""}, doc::Pos::body(2, 0)},
    };
    for (const auto& c : cases) {
        // An empty registry is enough, since the helpers are called directly and no command is
        // looked up by name.
        Session s(doc::Document{}, Registry{});
        ASSERT_TRUE(cmd::insert_text(s, c.text, true)) << c.text;
        EXPECT_EQ(texts(s), c.paras);
        EXPECT_EQ(s.selection, Selection::caret(c.caret));
    }
}

TEST(InsertText, ReplacesTheSelectionAndForgetsTheGoal) {
    Session s(doc::Document::from_text("hello world"), Registry{});
    // The selection runs backwards, from offset 11 to 6. The helper must put the ends in order
    // before it replaces "world".
    s.selection = Selection{doc::Pos::body(0, 11), doc::Pos::body(0, 6)};
    s.goal_x = 40;
    ASSERT_TRUE(cmd::insert_text(s, "there", false));
    EXPECT_EQ(texts(s), (std::vector<std::string>{"hello there"}));
    EXPECT_FALSE(s.goal_x);
}

TEST(SplitParagraph, EmptyListItemsLeaveTheirList) {
    Session s(doc::Document{}, Registry{});
    para_mut(s, 0).props.mut().style = "ListParagraph";
    para_mut(s, 0).props.mut().numbering = doc::props::NumRef{3, 2};
    para_mut(s, 0).props.mut().indentLeft = 72;
    // Return in an empty list item does not split. At level 2 it only moves the item out to level
    // 1, and the body keeps its single paragraph.
    ASSERT_TRUE(cmd::insert_text(s, "\r", true));
    EXPECT_EQ(s.doc.body.size(), 1u);
    EXPECT_EQ(para(s, 0).props->numbering, (doc::props::NumRef{3, 1}));
    para_mut(s, 0).props.mut().numbering->level = 0;
    // From level 0 there is no outer level left, so the item leaves the list and loses its style,
    // its numbering and its own indent together.
    ASSERT_TRUE(cmd::insert_text(s, "\r", true));
    EXPECT_EQ(s.doc.body.size(), 1u);
    EXPECT_FALSE(para(s, 0).props->style);
    EXPECT_FALSE(para(s, 0).props->numbering);
    EXPECT_FALSE(para(s, 0).props->indentLeft);
    // Without the style, leaving sets list 0.
    para_mut(s, 0).props.mut().numbering = doc::props::NumRef{3, 0};
    // The list style was cleared above, so this time the numbering is set to list 0 instead of
    // being removed.
    ASSERT_TRUE(cmd::insert_text(s, "\r", true));
    EXPECT_EQ(para(s, 0).props->numbering, (doc::props::NumRef{0, 0}));
    // With the switch off the paragraph splits.
    para_mut(s, 0).props.mut().numbering = doc::props::NumRef{3, 0};
    ASSERT_TRUE(cmd::insert_text(s, "\r", false));
    EXPECT_EQ(s.doc.body.size(), 2u);
}

TEST(SplitParagraph, NextStyleAtTheEnd) {
    Session s(doc::Document::from_text("Title text"), Registry{});
    const doc::styles::Style* h1 = s.doc.styles.find("Heading1");
    ASSERT_NE(h1, nullptr);
    // The check on the new paragraph's style below reads this value, so a built-in Heading1
    // without a next style must stop the test here.
    ASSERT_TRUE(h1->next.has_value());
    para_mut(s, 0).props.mut().style = "Heading1";
    para_mut(s, 0).props.mut().numbering = doc::props::NumRef{4, 0};
    para_mut(s, 0).mark.mut().bold = true;
    // Offset 10 is the end of "Title text". Only a split there changes to the next style, and the
    // new paragraph also drops the numbering and the bold mark.
    auto at_end = cmd::split_para_as(s, doc::Pos::body(0, 10), false);
    ASSERT_TRUE(at_end);
    EXPECT_EQ(para(s, 1).props->style, *h1->next);
    EXPECT_FALSE(para(s, 1).props->numbering);
    EXPECT_EQ(para(s, 1).mark, doc::props::CharProps{});
    // Splitting after "Title" leaves text on both sides, so the second half stays a heading. It
    // becomes paragraph 1, ahead of the one the first split made.
    auto middle = cmd::split_para_as(s, doc::Pos::body(0, 5), false);
    ASSERT_TRUE(middle);
    EXPECT_EQ(para(s, 1).props->style, "Heading1");
    EXPECT_EQ(cmd::split_para_as(s, doc::Pos::body(9, 0), false).error().message(), "no paragraph at caret");
}

TEST(Revisions, OneRecordPerAuthorKindAndSecond) {
    Session s(doc::Document{}, Registry{});
    uint32_t a = cmd::new_revision(s, doc::RevisionKind::insert);
    uint32_t b = cmd::new_revision(s, doc::RevisionKind::insert);
    // A deletion needs its own record even within the same second, because a record holds just one
    // kind.
    uint32_t c = cmd::new_revision(s, doc::RevisionKind::delete_);
    // Unless the clock ticked between the calls, the first two share their record.
    if (s.doc.revisions[a].date == s.doc.revisions.back().date) {
        EXPECT_EQ(a, b);
    }
    EXPECT_NE(a, c);
    // Ties record b to a move in progress. Author and kind still match in the next call, so
    // without this the record could be shared again.
    s.pending_move = cmd::moves::PendingMove{{}, "", b};
    uint32_t d = cmd::new_revision(s, doc::RevisionKind::insert);
    EXPECT_NE(d, b);  // the pending move's record is never reused
    s.author = "Someone Else";
    EXPECT_NE(cmd::new_revision(s, doc::RevisionKind::insert), d);
    EXPECT_EQ(cmd::iso_utc(1772874302), "2026-03-07T09:05:02Z");
    // Times before the epoch are held at the epoch instead of yielding an earlier date.
    EXPECT_EQ(cmd::iso_utc(-5), "1970-01-01T00:00:00Z");
    EXPECT_EQ(cmd::iso_utc(951782400), "2000-02-29T00:00:00Z");
}

TEST(TrackedEditing, TypingOverASelection) {
    Session s(doc::Document::from_text("abcdef"), Registry{});
    s.doc.settings.trackChanges = true;
    s.selection = Selection{doc::Pos::body(0, 1), doc::Pos::body(0, 3)};
    ASSERT_TRUE(cmd::insert_text(s, "X", false));
    const auto& p = para(s, 0);
    // Nothing is removed while tracking: "X" goes in front of the selected "bc", which stays in
    // the text and is only marked deleted. The runs are "a", "X", "bc" and "def".
    EXPECT_EQ(p.text, "aXbcdef");
    ASSERT_EQ(p.runs.size(), 4u);
    EXPECT_TRUE(p.runs[1].props->ins);
    EXPECT_TRUE(p.runs[2].props->del);
    EXPECT_EQ(s.doc.revisions[*p.runs[1].props->ins].kind, doc::RevisionKind::insert);
    // Deleting the author's own insertion removes it outright.
    s.selection = Selection{doc::Pos::body(0, 1), doc::Pos::body(0, 2)};
    ASSERT_TRUE(cmd::delete_selection(s));
    // "bc" still stands here with its deletion mark; only the author's own "X" has gone.
    EXPECT_EQ(para(s, 0).text, "abcdef");
}

TEST(TrackedEditing, OwnInsertedParagraphMarksJoin) {
    Session s(doc::Document::from_text("one\ntwo\nthree\nfour"), Registry{});
    s.doc.settings.trackChanges = true;
    uint32_t mine = cmd::new_revision(s, doc::RevisionKind::insert);
    // Marks the breaks after "one", "two" and "three" as the current author's insertions. The
    // words themselves are not marked as inserted.
    for (uint32_t i = 0; i < 3; ++i) para_mut(s, i).mark.mut().ins = mine;
    s.selection = Selection{doc::Pos::body(0, 1), doc::Pos::body(3, 2)};
    ASSERT_TRUE(cmd::delete_selection(s));
    ASSERT_EQ(texts(s).size(), 1u);
    // The author's own breaks vanish at once and join the four paragraphs, but the words were
    // there before, so their letters stay in the text.
    EXPECT_EQ(para(s, 0).text, "onetwothreefour");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 1)));
}

// A tracked break in a paragraph whose mark someone else deleted: the deleted mark goes on with
// the second half, and the mark the break put in is only inserted, so accepting every change
// keeps the break the author typed.
TEST(TrackedEditing, BreakInAParagraphWhoseMarkIsDeleted) {
    // Uses the session's default registry, unlike most tests here, because it later runs
    // review.acceptAll by name.
    Session s(doc::Document::from_text("one two\nnext"));
    s.doc.revisions.push_back(doc::Revision{doc::RevisionKind::delete_, "Someone Else", "2020-01-01T00:00:00Z", {}});
    // Index 0 is the record pushed just above, made by another author.
    para_mut(s, 0).mark.mut().del = 0u;
    s.doc.settings.trackChanges = true;
    auto at = cmd::split_para_as(s, doc::Pos::body(0, 3), false);
    ASSERT_TRUE(at);
    ASSERT_EQ(texts(s), (std::vector<std::string>{"one", " two", "next"}));
    ASSERT_TRUE(para(s, 0).mark->ins);
    EXPECT_FALSE(para(s, 0).mark->del);
    EXPECT_EQ(para(s, 1).mark->del, 0u);
    ASSERT_TRUE(s.run("review.acceptAll", nlohmann::json::object()));
    // Accepting keeps the inserted break after "one" and carries out the deletion of the one after
    // " two", which joins that paragraph to "next".
    EXPECT_EQ(texts(s), (std::vector<std::string>{"one", " twonext"}));
}

TEST(InsertText, DirectionOfAnEmptyParagraph) {
    Session s(doc::Document{}, Registry{});
    ASSERT_TRUE(cmd::insert_text(s, "\xD7\xA9", false));  // a Hebrew letter
    EXPECT_EQ(para(s, 0).props->bidi, true);
    Session latin(doc::Document::from_text("a"), Registry{});
    latin.selection = Selection::caret(doc::Pos::body(0, 1));
    ASSERT_TRUE(cmd::insert_text(latin, "\xD7\xA9", false));
    // The paragraph already held text, so typing a right-to-left letter into it must not turn its
    // direction.
    EXPECT_FALSE(para(latin, 0).props->bidi);
    Session styled(doc::Document{}, Registry{});
    // An explicit false in the style is a choice of direction, and typing must not override it,
    // even in an empty paragraph.
    styled.doc.styles.get_mut("Normal")->para.bidi = false;
    ASSERT_TRUE(cmd::insert_text(styled, "\xD7\xA9", false));
    EXPECT_FALSE(para(styled, 0).props->bidi);
}

TEST(InsertText, EmptyTextMovesOnlyTheCaret) {
    Session s(doc::Document::from_text("abc"), Registry{});
    s.selection = Selection::caret(doc::Pos::body(0, 2));
    ASSERT_TRUE(cmd::insert_text(s, "", false));
    EXPECT_EQ(para(s, 0).text, "abc");
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 2)));
    // Typing nothing must not leave an empty revision record behind.
    EXPECT_TRUE(s.doc.revisions.empty());
}

TEST(ParagraphHelpers, RemoveJoinAndFollow) {
    Session s(doc::Document::from_text("a\n\nb"), Registry{});
    EXPECT_TRUE(cmd::has_next_para(s, doc::StoryRef::Body(), doc::Path{1}));
    EXPECT_FALSE(cmd::has_next_para(s, doc::StoryRef::Body(), doc::Path{2}));
    EXPECT_EQ(cmd::remove_empty_para(s, doc::StoryRef::Body(), doc::Path{0}), false);  // not empty
    EXPECT_EQ(cmd::remove_empty_para(s, doc::StoryRef::Body(), doc::Path{1}), true);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"a", "b"}));
    // No record 7 exists; the number only has to be recognisable after the join.
    para_mut(s, 1).mark.mut().ins = 7;
    EXPECT_EQ(cmd::join_next_para(s, doc::StoryRef::Body(), doc::Path{0}), true);
    EXPECT_EQ(texts(s), (std::vector<std::string>{"ab"}));
    // Joining removes the first paragraph's break, so the merged paragraph ends with the second
    // one's mark and must take over its properties.
    EXPECT_EQ(para(s, 0).mark->ins, 7u);
    // Only one paragraph is left, so there is nothing to join and the result says so.
    EXPECT_EQ(cmd::join_next_para(s, doc::StoryRef::Body(), doc::Path{0}), false);
}

}  // namespace
