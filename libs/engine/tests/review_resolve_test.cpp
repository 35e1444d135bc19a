// Switching change tracking by command, listing and visiting tracked changes, and accepting or
// rejecting them: tracked typing, deletions, formatting, paragraph properties, numbering,
// paragraph marks and moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/review/resolve.hpp"
#include "engine/io/io.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "testing/testdata.hpp"

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace review_resolve_test {

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

class Review : public engine::testing::CommandTest {
protected:
    // Text of the body, one line per paragraph.
    std::string text() const { return s.doc.story_text(doc::StoryRef::Body(), false); }
    bool any_mark() const {
        for (const auto& path : s.doc.para_paths(doc::StoryRef::Body())) {
            const auto& p = *s.doc.para(doc::StoryRef::Body(), path);
            if (p.mark->ins || p.mark->del || p.mark->fmt_change || p.props->fmtChange || p.props->numChange)
                return true;
            for (const auto& r : p.runs)
                if (r.props->ins || r.props->del || r.props->fmt_change) return true;
        }
        return false;
    }
    // Whether the character at the offset is bold.
    bool bold_at(uint32_t block, std::size_t off) const {
        std::size_t start = 0;
        for (const auto& r : para(block).runs) {
            if (off < start + r.len) return r.props->bold == true;
            start += r.len;
        }
        return false;
    }
    // A move (move1: "moved " its source, "there" its destination) over other changes: "moved "
    // was typed while tracked (revision 2) before it was moved; after the move another reviewer
    // deleted "th" of the destination and the destination's paragraph mark (revision 3).
    void moved_over_other_changes() {
        load("moved here\nthere\nend");
        s.doc.revisions = {doc::Revision{doc::RevisionKind::delete_, "a", "d", "move1"},
                           doc::Revision{doc::RevisionKind::insert, "a", "d", "move1"},
                           doc::Revision{doc::RevisionKind::insert, "b", "d", std::nullopt},
                           doc::Revision{doc::RevisionKind::delete_, "b", "d", std::nullopt}};
        edit_para(0).format(0, 6, [](doc::props::CharProps& c) { c.del = 0, c.ins = 2; }).value();
        edit_para(1).format(0, 5, [](doc::props::CharProps& c) { c.ins = 1; }).value();
        edit_para(1).format(0, 2, [](doc::props::CharProps& c) { c.del = 3; }).value();
        edit_para(1).mark.mut().ins = 1;
        edit_para(1).mark.mut().del = 3;
    }
    // One paragraph with an inserted word, a deleted word, a bold word and a centred paragraph,
    // all made by commands while changes are tracked.
    void four_changes() {
        load("keep gone plain\nsecond");
        run("review.trackChanges", {{"value", true}});
        caret(0, 0);
        run("text.insert", {{"text", "new "}});  // "new keep gone plain"
        select(0, 9, 0, 13);
        run("text.delete");  // "gone" marked deleted
        select(0, 14, 0, 19);
        run("format.bold");  // "plain" bold, recorded
        caret(1, 0);
        run("para.align", {{"value", "center"}});
        ASSERT_TRUE(any_mark());
    }
};

TEST_F(Review, TrackChangesSetsOrToggles) {
    load("a");
    EXPECT_EQ(run("review.trackChanges")["value"], true);
    EXPECT_TRUE(s.doc.settings.trackChanges);
    EXPECT_EQ(run("review.trackChanges")["value"], false);
    EXPECT_FALSE(s.doc.settings.trackChanges);
    run("review.trackChanges", {{"value", true}});
    run("review.trackChanges", {{"value", true}});
    EXPECT_TRUE(s.doc.settings.trackChanges);
    run("review.trackChanges", {{"value", false}});
    EXPECT_FALSE(s.doc.settings.trackChanges);
}

TEST_F(Review, FormattingTrackedByCommandIsListedAndSettled) {
    load("one two");
    run("review.trackChanges");
    select(0, 0, 0, 3);
    run("format.bold");
    ASSERT_TRUE(para().runs.front().props->fmt_change);
    const json list = run("review.changes");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["kind"], "format");
    EXPECT_EQ(list[0]["description"], "Formatted: Bold, Bold cs");
    EXPECT_EQ(list[0]["author"], s.author);

    // Rejecting brings the former formatting back and records nothing of its own.
    const EditSnapshot copy = s.edit_snapshot();
    run("review.rejectAll");
    EXPECT_FALSE(bold_at(0, 0));
    EXPECT_FALSE(any_mark());
    EXPECT_TRUE(s.doc.revisions.empty());

    // Accepting keeps it.
    s.restore(copy);
    caret(0, 1);
    run("review.accept");
    EXPECT_TRUE(bold_at(0, 0));
    EXPECT_FALSE(any_mark());
    EXPECT_TRUE(run("review.changes").empty());
}

TEST_F(Review, AcceptAllAndRejectAll) {
    four_changes();
    const doc::Document before = s.doc;
    run("review.acceptAll");

    EXPECT_EQ(text(), "new keep  plain\nsecond");
    EXPECT_TRUE(bold_at(0, 10));
    EXPECT_EQ(para(1).props->align, doc::props::Align::center);
    EXPECT_FALSE(any_mark());
    EXPECT_TRUE(s.doc.revisions.empty());
    // One undo step puts every mark back.
    run("edit.undo");
    EXPECT_EQ(s.doc, before);

    run("review.rejectAll");
    EXPECT_EQ(text(), "keep gone plain\nsecond");
    EXPECT_FALSE(bold_at(0, 10));
    EXPECT_NE(para(1).props->align, doc::props::Align::center);
    EXPECT_FALSE(any_mark());
    EXPECT_TRUE(s.doc.revisions.empty());
}

TEST_F(Review, TextBothInsertedAndDeletedGoesEitherWay) {
    for (const char* id : {"review.acceptAll", "review.rejectAll"}) {
        load("ab");
        edit_para(0).format(0, 1, [](doc::props::CharProps& c) { c.ins = 0, c.del = 1; }).value();
        s.doc.revisions.resize(2);
        run(id);
        EXPECT_EQ(text(), "b") << id;
    }
}

TEST_F(Review, AcceptAtCaretTakesTheWholeInsertedWord) {
    load("x");
    run("review.trackChanges");
    caret(0, 1);
    run("text.insert", {{"text", " word"}});
    // Italic in the middle splits the inserted word into three runs of one revision.
    edit_para(0).format(3, 5, [](doc::props::CharProps& c) { c.italic = true; }).value();
    ASSERT_EQ(para().runs.size(), 4u);
    caret(0, 3);
    run("review.accept");
    EXPECT_EQ(text(), "x word");
    EXPECT_FALSE(any_mark());
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 1));
}

// A comment start inside an inserted word does not split it; the caret at the end of a paragraph
// whose inserted mark follows untracked text settles the mark alone.
TEST_F(Review, AcceptAtCaretStepsOverACommentMarkerAndSettlesAMarkAlone) {
    load("ab");
    s.doc.revisions.resize(1);
    edit_para(0).format(0, 2, [](doc::props::CharProps& c) { c.ins = 0; }).value();
    ASSERT_TRUE(edit_para(0).insert_object(1, doc::para::obj::CommentStart{0}, {}));
    ASSERT_EQ(para().runs.size(), 3u);
    caret(0, 0);
    run("review.accept");
    EXPECT_FALSE(any_mark());
    EXPECT_EQ(para().plain_text(), "ab");

    load("plain\nnext");
    s.doc.revisions.resize(1);
    edit_para(0).mark.mut().ins = 0;
    caret(0, 5);
    run("review.reject");
    EXPECT_EQ(text(), "plainnext");
    load("old new\nnext");
    s.doc.revisions.resize(1);
    edit_para(0).mark.mut().ins = 0;
    edit_para(0).format(4, 7, [](doc::props::CharProps& c) { c.ins = 0; }).value();
    caret(0, 7);
    run("review.reject");  // the tracked run at the caret goes, the mark stays
    EXPECT_EQ(text(), "old \nnext");
    EXPECT_TRUE(para(0).mark->ins);
}

TEST_F(Review, AcceptWithNothingAtTheCaretGoesToTheNextChange) {
    load("plain text\nmore");
    s.prefs.autocorrect.capSentences = false;
    run("review.trackChanges");
    caret(1, 4);
    run("text.insert", {{"text", "!"}});
    caret(0, 2);
    const doc::Document before = s.doc;
    run("review.accept");
    EXPECT_EQ(s.doc, before);
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(1, 4));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(1, 5));
}

TEST_F(Review, DeletedParagraphMarkJoinsOrGoes) {
    // Accepting a deleted mark joins the paragraph with the next one.
    load("one\ntwo");
    edit_para(0).mark.mut().del = 0;
    s.doc.revisions.resize(1);
    run("review.acceptAll");
    EXPECT_EQ(text(), "onetwo");
    // An empty paragraph goes instead.
    load("\ntwo");
    edit_para(0).mark.mut().del = 0;
    s.doc.revisions.resize(1);
    run("review.acceptAll");
    EXPECT_EQ(text(), "two");
    // The last paragraph only loses its mark; rejecting keeps the paragraphs apart.
    load("one\ntwo");
    edit_para(1).mark.mut().del = 0;
    edit_para(0).mark.mut().del = 0;
    s.doc.revisions.resize(1);
    const EditSnapshot copy = s.edit_snapshot();
    run("review.rejectAll");
    EXPECT_EQ(text(), "one\ntwo");
    EXPECT_FALSE(any_mark());
    s.restore(copy);
    caret(1, 3);
    run("review.accept");  // the mark change at the end of the last paragraph
    EXPECT_EQ(text(), "one\ntwo");
    EXPECT_FALSE(para(1).mark->del);
    EXPECT_TRUE(para(0).mark->del);
}

// A deleted mark with no paragraph after it in its own block list (the last paragraph of a cell,
// or a paragraph before a table) is only cleared: the paragraph is never joined with text of
// another list. An empty paragraph that ends a section is joined, not removed.
TEST_F(Review, ADeletedMarkWithoutAParagraphAfterItIsOnlyCleared) {
    load("one\nx");
    doc::table::Table t(1, 1, 100);
    s.doc.body.insert(s.doc.body.begin() + 1, doc::SharedBlock(doc::Block(std::move(t))));
    const doc::Path cell{std::vector<uint32_t>{1, 0, 0, 0}};
    {
        doc::para::Paragraph& in_cell = **s.doc.para_mut(doc::StoryRef::Body(), cell);
        ASSERT_TRUE(in_cell.insert_text(0, "a", {}));
        in_cell.mark.mut().del = 0;
    }
    edit_para(0).mark.mut().del = 0;
    s.doc.revisions.resize(1);
    run("review.acceptAll");
    ASSERT_EQ(s.doc.body.size(), 3u);
    EXPECT_EQ(para(0).text, "one");
    EXPECT_FALSE(para(0).mark->del);
    ASSERT_TRUE(s.doc.table(doc::StoryRef::Body(), doc::Path::top(1)));
    const doc::para::Paragraph* a = s.doc.para(doc::StoryRef::Body(), cell);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "a");
    EXPECT_FALSE(a->mark->del);
    EXPECT_EQ(para(2).text, "x");

    load("\ntwo");
    edit_para(0).section.emplace();
    edit_para(0).mark.mut().del = 0;
    s.doc.revisions.resize(1);
    run("review.acceptAll");
    ASSERT_EQ(s.doc.body.size(), 1u);
    EXPECT_EQ(para(0).text, "two");
}

// Enter typed while tracking, in a paragraph whose mark is marked deleted: the mark that ends
// the first half is new, an insertion; the deleted mark stays with the second half.
TEST_F(Review, TrackedEnterBeforeADeletedMarkMakesAnInsertedMark) {
    const std::pair<const char*, const char*> settled[] = {{"review.acceptAll", "a\nbcd"},
                                                           {"review.rejectAll", "ab\ncd"}};
    for (const auto& [how, after] : settled) {
        SCOPED_TRACE(how);
        load("ab\ncd");
        s.prefs.autocorrect.capSentences = false;
        edit_para(0).mark.mut().del = 0;
        s.doc.revisions.resize(1);
        s.doc.settings.trackChanges = true;
        caret(0, 1);
        run("text.newParagraph");
        EXPECT_TRUE(para(0).mark->ins);
        EXPECT_FALSE(para(0).mark->del);
        EXPECT_TRUE(para(1).mark->del);
        run(how);
        EXPECT_EQ(text(), after);
    }
}

TEST_F(Review, SelectionSettlesWhatItCoversAndEndsAsACaretAtItsStart) {
    four_changes();
    // From inside the inserted word to the start of the second paragraph: the centring of the
    // second paragraph is not settled (the range reaches it only at offset 0).
    select(0, 2, 1, 0);
    run("review.reject");
    EXPECT_EQ(text(), "nekeep gone plain\nsecond");
    EXPECT_FALSE(bold_at(0, 12));
    EXPECT_EQ(para(1).props->align, doc::props::Align::center);
    EXPECT_TRUE(para(1).props->fmtChange);
    EXPECT_EQ(s.selection.anchor, s.selection.focus);
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 2));
    // A caret in the paragraph settles its property change.
    caret(1, 2);
    run("review.reject");
    EXPECT_FALSE(para(1).props->fmtChange);
    EXPECT_NE(para(1).props->align, doc::props::Align::center);
    EXPECT_TRUE(para(0).runs.front().props->ins);  // "ne" was outside the range
}

TEST_F(Review, NumberingChangeIsDroppedNotRestored) {
    load("item");
    edit_para(0).props.mut().numbering = doc::props::NumRef{3, 0};
    edit_para(0).props.mut().numChange.get_or_insert() = doc::props::NumChange{0, "1."};
    s.doc.revisions.resize(1);
    run("review.reject");
    EXPECT_FALSE(para().props->numChange);
    ASSERT_TRUE(para().props->numbering);
    EXPECT_EQ(para().props->numbering->num, 3u);
}

TEST_F(Review, AcceptingOneHalfOfAMoveSettlesTheOther) {
    load("moved here\nthere");
    s.doc.revisions = {doc::Revision{doc::RevisionKind::delete_, "a", "d", "move1"},
                       doc::Revision{doc::RevisionKind::insert, "a", "d", "move1"}};
    edit_para(0).format(0, 6, [](doc::props::CharProps& c) { c.del = 0; }).value();
    edit_para(1).format(0, 5, [](doc::props::CharProps& c) { c.ins = 1; }).value();
    const EditSnapshot copy = s.edit_snapshot();
    caret(0, 2);
    run("review.accept");
    EXPECT_EQ(text(), "here\nthere");
    EXPECT_FALSE(any_mark());
    s.restore(copy);
    caret(1, 1);
    run("review.reject");
    EXPECT_EQ(text(), "moved here\n");
    EXPECT_FALSE(any_mark());
}

TEST_F(Review, SettlingAMoveLeavesOtherChangesOnTheMovedText) {
    moved_over_other_changes();
    const EditSnapshot copy = s.edit_snapshot();
    const auto marks_at = [&](uint32_t block, std::size_t off) {
        std::size_t start = 0;
        for (const auto& r : para(block).runs) {
            if (off < start + r.len) return std::pair{r.props->ins, r.props->del};
            start += r.len;
        }
        return std::pair<std::optional<uint32_t>, std::optional<uint32_t>>{};
    };

    ASSERT_TRUE(cmd::moves::resolve(s, {"move1"}, true));
    EXPECT_EQ(text(), "here\nthere\nend") << "accepting drops the source, whatever else marks it";
    EXPECT_EQ(marks_at(1, 0), (std::pair<std::optional<uint32_t>, std::optional<uint32_t>>{std::nullopt, 3u}))
        << "the reviewer's deletion inside the destination stays tracked";
    EXPECT_EQ(marks_at(1, 3), (std::pair<std::optional<uint32_t>, std::optional<uint32_t>>{}));
    EXPECT_FALSE(para(1).mark->ins);
    EXPECT_EQ(para(1).mark->del, 3u) << "the mark's own deletion is not accepted with the move";

    s.restore(copy);
    ASSERT_TRUE(cmd::moves::resolve(s, {"move1"}, false));
    EXPECT_EQ(text(), "moved here\nend") << "rejecting drops the destination and its mark";
    EXPECT_EQ(marks_at(0, 0), (std::pair<std::optional<uint32_t>, std::optional<uint32_t>>{2u, std::nullopt}))
        << "the source is still the tracked insertion it was before the move";
}

// Text inserted and then moved away or deleted carries two marks, and each is a change of its
// own in the list, the insertion first: the list names every side of a move the margin shows.
TEST_F(Review, TextWithTwoMarksIsListedAsBothChanges) {
    moved_over_other_changes();
    std::vector<std::string> listed;
    for (const json& e : run("review.changes"))
        listed.push_back(e["kind"].get<std::string>() + " " + e["text"].get<std::string>() + " " +
                         e["author"].get<std::string>());
    EXPECT_EQ(listed, (std::vector<std::string>{"insert moved  b", "moveFrom moved  a", "moveTo th a", "delete th b",
                                                "moveTo ere a", "moveTo \n a", "delete \n b"}));
    // One move entry per side, in list order, with the author of its revision.
    std::vector<std::tuple<std::string, bool, std::string>> entries;
    for (const auto& m : cmd::review::move_changes(s)) entries.emplace_back(m.name, m.from, m.author);
    EXPECT_EQ(entries,
              (std::vector<std::tuple<std::string, bool, std::string>>{{"move1", true, "a"}, {"move1", false, "a"}}));
}

// A file the office suite wrote: its "b" was inserted and then moved away, its "." moved in and
// then deleted. Each mark is a change of its own, so the move's source is listed and both sides
// of the move reach the margin; as the insertion alone, the struck-through, moved-away "b" would
// be called an insertion and the "Moved to" entry would stand without its "Moved from".
TEST_F(Review, ARealFilesMovedInsertionIsListedOnBothSidesOfTheMove) {
    auto read = io::open_path(std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "Tika-792.docx");
    ASSERT_TRUE(read) << read.error().message();
    Session file{std::move(*read)};
    const auto list = file.run("review.changes", json::object());
    ASSERT_TRUE(list);
    std::vector<std::string> listed;
    for (const json& e : *list) listed.push_back(e["kind"].get<std::string>() + " " + e["text"].get<std::string>());
    EXPECT_EQ(listed,
              (std::vector<std::string>{"delete s", "moveTo .", "delete .", "insert b", "moveFrom b", "format b"}));
    std::vector<std::pair<std::string, bool>> entries;
    for (const auto& m : cmd::review::move_changes(file)) entries.emplace_back(m.name, m.from);
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, bool>>{{"move256509658", false}, {"move256509658", true}}));
}

// The list follows the walk of each paragraph: its property change, then run by run the run's
// insertion or deletion and its format change, a format change going on the one listed just
// before it only when nothing stands between them.
TEST_F(Review, ChangesAreListedRunByRunInTheOrderOfTheWalk) {
    const auto kinds = [&] {
        std::vector<std::string> out;
        for (const json& e : run("review.changes"))
            out.push_back(e["kind"].get<std::string>() + " " + e["start"]["off"].dump() + "-" + e["end"]["off"].dump());
        return out;
    };
    // An inserted word in two formats is two insertions, one per run.
    load("abcd rest");
    s.doc.revisions.resize(1);
    edit_para(0).format(0, 4, [](doc::props::CharProps& c) { c.ins = 0; }).value();
    edit_para(0).format(0, 2, [](doc::props::CharProps& c) { c.bold = true; }).value();
    EXPECT_EQ(kinds(), (std::vector<std::string>{"insert 0-2", "insert 2-4"}));

    // The paragraph's own property change comes before the changes of its runs.
    edit_para(0).props.mut().fmtChange.get_or_insert().old.align = doc::props::Align::center;
    EXPECT_EQ(kinds(), (std::vector<std::string>{"format 0-9", "insert 0-2", "insert 2-4"}));

    // Two runs formatted in one step make one format change; an insertion on the second comes
    // between them and splits it in two.
    load("abcdef");
    s.doc.revisions.resize(2);
    for (const uint64_t at : {0u, 3u})
        edit_para(0)
            .format(at, at + 3,
                    [&](doc::props::CharProps& c) {
                        c.italic = at == 0;
                        c.fmt_change.get_or_insert().rev = 1;
                        c.fmt_change->old.italic = at == 0;
                        c.fmt_change->old.bold = true;
                    })
            .value();
    EXPECT_EQ(kinds(), (std::vector<std::string>{"format 0-6"}));
    edit_para(0).format(3, 6, [](doc::props::CharProps& c) { c.ins = 0; }).value();
    EXPECT_EQ(kinds(), (std::vector<std::string>{"format 0-3", "insert 3-6", "format 3-6"}));
}

TEST_F(Review, NextAndPreviousChangeWrapAround) {
    load("aa bb cc");
    s.doc.revisions.resize(1);
    edit_para(0).format(0, 2, [](doc::props::CharProps& c) { c.ins = 0; }).value();
    edit_para(0).format(6, 8, [](doc::props::CharProps& c) { c.del = 0; }).value();
    caret(0, 0);
    run("review.nextChange");  // the change starting at the caret
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 0));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 2));
    run("review.nextChange");
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 6));
    run("review.nextChange");  // wraps
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 0));
    run("review.previousChange");  // wraps backwards
    EXPECT_EQ(s.selection.anchor, doc::Pos::body(0, 6));
    EXPECT_EQ(s.undo_stack.size(), 0u);
    // Without changes nothing moves.
    load("none");
    caret(0, 2);
    run("review.nextChange");
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 2));
    EXPECT_TRUE(run("review.changes").empty());
}

TEST_F(Review, TableAndSectionRecordsAreSettledByAcceptAll) {
    load("x");
    doc::table::Table t(1, 1, 100);
    t.props.mut().fmtChange.get_or_insert().old.align = doc::props::Align::center;
    t.rows[0].cells[0].props.mut().fmtChange.get_or_insert().old.noWrap = true;
    s.doc.body.insert(s.doc.body.begin(), doc::SharedBlock(doc::Block(std::move(t))));
    s.doc.lastSection.fmtChange.get_or_insert().old = s.doc.lastSection;
    s.doc.lastSection.fmtChange->old.marginLeft = 10;
    s.doc.revisions.resize(1);
    run("review.rejectAll");
    const auto* table = s.doc.table(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->props->align, doc::props::Align::center);
    EXPECT_FALSE(table->props->fmtChange);
    EXPECT_TRUE(table->rows[0].cells[0].props->noWrap);
    EXPECT_EQ(s.doc.lastSection.marginLeft, 10);
    EXPECT_FALSE(s.doc.lastSection.fmtChange);
}

}  // namespace

namespace {

// Rows inserted or deleted with changes tracked: accepting takes deleted rows away, rejecting
// inserted ones, and the other mark goes; a table whose rows all go goes with them.
TEST_F(Review, TrackedRowsGoOrStayByAcceptAllAndRejectAll) {
    auto table_of = [](std::vector<std::pair<bool, bool>> marks) {  // (inserted, deleted) per row
        doc::table::Table t(marks.size(), 1, 100);
        for (std::size_t r = 0; r < marks.size(); ++r) {
            if (marks[r].first) t.rows[r].props.mut().ins = 0;
            if (marks[r].second) t.rows[r].props.mut().del = 0;
            t.rows[r].cells[0].props.mut().noWrap = r == 0;  // tells the first row apart
        }
        return doc::SharedBlock(doc::Block(std::move(t)));
    };
    struct Case {
        const char* command;
        std::vector<std::pair<bool, bool>> rows;
        std::size_t left;  // rows left
        bool first_left;   // the first row among them
    };
    for (const Case& c : {Case{"review.acceptAll", {{true, false}, {false, true}, {false, false}}, 2, true},
                          Case{"review.rejectAll", {{true, false}, {false, true}, {false, false}}, 2, false},
                          Case{"review.acceptAll", {{false, true}, {false, true}}, 0, false}}) {
        load("x");
        s.doc.body.insert(s.doc.body.begin(), table_of(c.rows));
        s.doc.revisions.resize(1);
        run(c.command);
        const auto* table = s.doc.table(doc::StoryRef::Body(), doc::Path::top(0));
        if (c.left == 0) {
            EXPECT_FALSE(table) << "a table without rows goes";
            EXPECT_EQ(text(), "x");
            continue;
        }
        ASSERT_TRUE(table) << c.command;
        ASSERT_EQ(table->rows.size(), c.left) << c.command;
        EXPECT_EQ(table->rows[0].cells[0].props->noWrap == true, c.first_left) << c.command;
        for (const auto& row : table->rows) EXPECT_FALSE(row.props->ins || row.props->del) << c.command;
    }
}

// A file the office suite wrote with whole rows deleted while tracked: accepting every change takes
// those rows away (a table of them only goes with them) rather than leaving rows emptied of their
// text behind; rejecting keeps every row and its text, unmarked.
TEST_F(Review, RowsDeletedInAFileGoByAcceptAllAndStayByRejectAll) {
    struct Case {
        const char* command;
        std::vector<std::string> rows;  // of each top-level table, its rows' text
    };
    auto rows_of_tables = [](const doc::Document& d) {
        std::vector<std::string> out;
        for (const auto& block : d.body)
            if (const auto* t = block->table()) {
                std::string rows;
                for (const auto& row : t->rows) {
                    for (const auto& cell : row.cells)
                        for (const auto& b : cell.blocks)
                            if (const auto* p = b->para()) rows += p->text;
                    rows += row.props->ins ? "+|" : row.props->del ? "-|" : "|";
                }
                out.push_back(rows);
            }
        return out;
    };
    const auto file = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "test_2006ml.docx";
    auto read = io::open_path(file);
    ASSERT_TRUE(read) << read.error().message();
    const auto as_read = rows_of_tables(*read);
    ASSERT_GE(as_read.size(), 3u);
    ASSERT_EQ(as_read[1], "Del r1c1Del r1c2-|Del r2c1Del r2c2-|");
    ASSERT_EQ(as_read[2], "R1c1R1c2|R2c1R2c2-|R4c1R3c1R3c2|R4c1R4c2||");
    for (const Case& c :
         {Case{"review.acceptAll", {as_read[0], "R1c1R1c2|R4c1R3c2|R4c2||"}},
          Case{"review.rejectAll",
               {as_read[0], "Del r1c1Del r1c2|Del r2c1Del r2c2|", "R1c1R1c2|R2c1R2c2|R3c1R3c2|R4c1R4c2||"}}}) {
        SCOPED_TRACE(c.command);
        Session doc_session{*read};
        ASSERT_TRUE(doc_session.run(c.command, json::object()));
        std::vector<std::string> left = rows_of_tables(doc_session.doc);
        left.resize(std::min(left.size(), c.rows.size()));
        EXPECT_EQ(left, c.rows);
    }
    // Accept at a caret in one deleted row takes that row alone away.
    Session one{*read};
    std::vector<uint32_t> tables;
    for (uint32_t i = 0; i < one.doc.body.size(); ++i)
        if (one.doc.body[i]->table()) tables.push_back(i);
    one.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{tables[1], 0, 1, 0}, 2});
    ASSERT_TRUE(one.run("review.accept", json::object()));
    EXPECT_EQ(rows_of_tables(one.doc)[1], "Del r2c1Del r2c2-|");
}

}  // namespace

namespace {

// Rows inserted or deleted with changes tracked are changes of their own: listed from the start
// of their first paragraph to the end of their last, selected by next and previous change, and
// accepted or rejected alone, at a caret in the row or by a selection covering it whole.
class TrackedRows : public Review {
protected:
    // A table of rows "a", "b", "c" (the second inserted, the third deleted) before "x".
    void load_rows() {
        load("x");
        doc::table::Table t(3, 1, 100);
        const char* texts[] = {"a", "b", "c"};
        for (std::size_t r = 0; r < 3; ++r)
            t.rows[r].cells[0].blocks =
                doc::Blocks{doc::SharedBlock(doc::Block(doc::para::Paragraph::with_text(texts[r], {})))};
        t.rows[1].props.mut().ins = 0;
        t.rows[2].props.mut().del = 0;
        s.doc.body.insert(s.doc.body.begin(), doc::SharedBlock(doc::Block(std::move(t))));
        s.doc.revisions.resize(1);
        s.doc.revisions[0].author = "Ana";
    }
    static doc::Pos in_row(uint32_t row, uint64_t off) { return {doc::StoryRef::Body(), doc::Path{0, row, 0, 0}, off}; }
    std::string rows() const {
        const auto* t = s.doc.table(doc::StoryRef::Body(), doc::Path::top(0));
        if (!t) return "(no table)";
        std::string out;
        for (const auto& row : t->rows) {
            out += s.doc.para(doc::StoryRef::Body(), doc::Path{0, static_cast<uint32_t>(&row - t->rows.data()), 0, 0})
                       ->text;
            out += row.props->ins ? "+" : row.props->del ? "-" : "";
        }
        return out;
    }
};

TEST_F(TrackedRows, AreListedAndVisited) {
    load_rows();
    const json list = run("review.changes");
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(list[0]["kind"], "insert");
    EXPECT_EQ(list[0]["text"], "b");
    EXPECT_EQ(list[0]["author"], "Ana");
    EXPECT_EQ(list[1]["kind"], "delete");
    EXPECT_EQ(list[1]["text"], "c");
    caret(1, 0);               // "x", after the table
    run("review.nextChange");  // wraps to the inserted row
    EXPECT_EQ(s.selection.anchor, in_row(1, 0));
    EXPECT_EQ(s.selection.focus, in_row(1, 1));
    run("review.nextChange");
    EXPECT_EQ(s.selection.anchor, in_row(2, 0));
    run("review.previousChange");
    EXPECT_EQ(s.selection.anchor, in_row(1, 0));
}

TEST_F(TrackedRows, OneRowIsSettledByCaretOrSelection) {
    struct Case {
        const char* command;
        std::optional<doc::Pos> caret;  // else the selection over the row
        uint32_t row;
        const char* rows;
    };
    for (const Case& c : {Case{"review.accept", in_row(1, 1), 1, "abc-"}, Case{"review.reject", in_row(1, 0), 1, "ac-"},
                          Case{"review.accept", std::nullopt, 2, "ab+"}, Case{"review.reject", std::nullopt, 2, "ab+c"},
                          Case{"review.accept", in_row(0, 0), 0, "ab+c-"}}) {
        load_rows();
        if (c.caret) {
            s.selection = Selection::caret(*c.caret);
        } else {
            s.selection = Selection{in_row(c.row, 0), in_row(c.row, 1)};
        }
        if (c.row == 0) {
            // Nothing tracked in the row at the caret: on to the next change, nothing settled.
            run(c.command);
            EXPECT_EQ(rows(), c.rows);
            EXPECT_EQ(s.selection.anchor, in_row(1, 0));
            continue;
        }
        run(c.command);
        EXPECT_EQ(rows(), c.rows) << c.command << " row " << c.row;
        EXPECT_EQ(text().substr(text().size() - 1), "x");
    }
    // A selection covering part of the row's content leaves the row's mark alone.
    load_rows();
    doc::table::Table& t = **s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(0));
    t.rows[1].cells[0].blocks = doc::Blocks{doc::SharedBlock(doc::Block(doc::para::Paragraph::with_text("bb", {})))};
    s.selection = Selection{in_row(1, 0), in_row(1, 1)};
    run("review.reject");
    EXPECT_EQ(rows(), "abb+c-");
    // The last row of a table going takes the table with it.
    load_rows();
    for (auto& row : (**s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(0))).rows) row.props.mut().del = 0;
    s.selection = Selection{in_row(0, 0), in_row(2, 1)};
    run("review.accept");
    EXPECT_EQ(rows(), "(no table)");
    EXPECT_EQ(text(), "x");
}

// A row deleted by command while changes are tracked is one change: its text, marked deleted
// with it by the same author, is not listed again beside it, its margin balloon is one for the
// row, and Accept or Reject at a caret in its text settles the row in one step.
TEST_F(TrackedRows, RowDeletedByCommandIsOneChange) {
    const auto in_cell = [](uint32_t row, uint32_t cell, uint64_t off) {
        return doc::Pos{doc::StoryRef::Body(), doc::Path{0, row, cell, 0}, off};
    };
    for (const char* command : {"review.accept", "review.reject"}) {
        load("x");
        run("insert.table", {{"rows", 2}, {"cols", 2}});
        const char* texts[] = {"a", "b", "cc", "dd"};
        for (uint32_t i = 0; i < 4; ++i) {
            s.selection = Selection::caret(in_cell(i / 2, i % 2, 0));
            run("text.insert", {{"text", texts[i]}});
        }
        run("review.trackChanges", {{"value", true}});
        s.selection = Selection::caret(in_cell(1, 0, 1));
        run("table.deleteRow");
        const json list = run("review.changes");
        ASSERT_EQ(list.size(), 1u) << list.dump();
        EXPECT_EQ(list[0]["kind"], "delete");
        EXPECT_EQ(list[0]["text"], "cc\ndd");
        EXPECT_EQ(cmd::review::deletion_balloons(s.doc),
                  (std::vector<cmd::review::DeletionBalloon>{{in_cell(1, 0, 0), s.author, "cc dd"}}));

        s.selection = Selection::caret(in_cell(1, 1, 1));
        run(command);
        const auto* t = s.doc.table(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->rows.size(), std::string(command) == "review.accept" ? 1u : 2u) << command;
        EXPECT_TRUE(run("review.changes").empty()) << command;
        EXPECT_FALSE(any_mark()) << command;
        EXPECT_EQ(text(), std::string(command) == "review.accept" ? "a\tb\nx" : "a\tb\ncc\tdd\nx") << command;
    }
}

// A table put into the middle of a paragraph while changes are tracked breaks the paragraph
// with an inserted mark: Reject All takes the table away and joins the two halves again.
TEST_F(TrackedRows, ATableInsertedMidParagraphIsTakenBackWhole) {
    load("abcd");
    run("review.trackChanges", {{"value", true}});
    s.selection = Selection::caret(doc::Pos::body(0, 2));
    run("insert.table", {{"rows", 1}, {"cols", 2}});
    ASSERT_TRUE(s.doc.table(doc::StoryRef::Body(), doc::Path::top(1)));
    run("review.rejectAll");
    EXPECT_EQ(text(), "abcd");
    EXPECT_EQ(rows(), "(no table)");
    EXPECT_TRUE(run("review.changes").empty());
}

// Rows added while changes are tracked, by Insert Row or by Tab in the last cell, are tracked
// insertions that Reject All takes away again; a row added beside a row marked deleted or
// inserted takes none of its marks.
TEST_F(TrackedRows, RowsAddedWhileTrackedAreInsertions) {
    const auto in_cell = [](uint32_t row, uint64_t off) {
        return doc::Pos{doc::StoryRef::Body(), doc::Path{0, row, 0, 0}, off};
    };
    struct Case {
        const char* command;
        uint32_t from_row;  // the caret's row
        bool tracked;
        bool neighbour_deleted;  // the caret's row marked deleted beforehand
    };
    for (const Case& c : {Case{"table.insertRowBelow", 0, true, false}, Case{"table.insertRowAbove", 1, true, false},
                          Case{"text.tab", 1, true, false}, Case{"table.insertRowBelow", 1, false, true},
                          Case{"text.tab", 1, false, true}, Case{"table.insertRowBelow", 1, true, true}}) {
        SCOPED_TRACE(std::string(c.command) + (c.tracked ? " tracked" : "") +
                     (c.neighbour_deleted ? " by deleted" : ""));
        load("x");
        run("insert.table", {{"rows", 2}, {"cols", 1}});
        for (uint32_t r = 0; r < 2; ++r) {
            s.selection = Selection::caret(in_cell(r, 0));
            run("text.insert", {{"text", r == 0 ? "a" : "b"}});
        }
        if (c.neighbour_deleted) {
            s.doc.revisions.push_back(doc::Revision{doc::RevisionKind::delete_, "Ana", "", std::nullopt});
            (**s.doc.table_mut(doc::StoryRef::Body(), doc::Path::top(0))).rows[c.from_row].props.mut().del =
                static_cast<uint32_t>(s.doc.revisions.size() - 1);
        }
        const doc::Document before = s.doc;
        run("review.trackChanges", {{"value", c.tracked}});
        s.selection = Selection::caret(in_cell(c.from_row, 1));
        run(c.command);
        const auto* t = s.doc.table(doc::StoryRef::Body(), doc::Path::top(0));
        ASSERT_TRUE(t);
        ASSERT_EQ(t->rows.size(), 3u);
        const uint32_t added = std::string(c.command) == "table.insertRowAbove" ? c.from_row : c.from_row + 1;
        const auto& props = t->rows[added].props;
        EXPECT_EQ(props->ins.has_value(), c.tracked);
        EXPECT_FALSE(props->del);
        if (!c.tracked) continue;
        if (!c.neighbour_deleted) {
            const json list = run("review.changes");
            ASSERT_EQ(list.size(), 1u) << list.dump();
            EXPECT_EQ(list[0]["kind"], "insert");
            EXPECT_EQ(list[0]["start"]["path"], json::array({0, added, 0, 0}));
        }
        run("review.rejectAll");
        EXPECT_EQ(s.doc.table(doc::StoryRef::Body(), doc::Path::top(0))->rows.size(), 2u);
        if (!c.neighbour_deleted) {
            s.doc.settings.trackChanges = before.settings.trackChanges;
            EXPECT_EQ(s.doc, before) << "Reject All puts the table back as it was";
        }
    }
}

}  // namespace

}  // namespace review_resolve_test
