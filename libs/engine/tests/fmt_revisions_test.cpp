// Tracked formatting changes: recording them after commands while changes are tracked,
// describing them in words, and accepting or rejecting them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/format/revisions.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using doc::props::CharProps;
using doc::props::ParaProps;
using nlohmann::json;
namespace fr = quirewell::engine::cmd::fmt_revisions;

namespace {

CharProps bold() {
    CharProps c;
    c.bold = true;
    return c;
}

// A story of one paragraph with the text nested `levels` tables deep.
doc::Blocks nested(std::size_t levels, std::string_view text) {
    doc::Blocks blocks;
    blocks.push_back(doc::para_block(doc::para::Paragraph::with_text(text, {})));
    for (std::size_t i = 0; i < levels; ++i) {
        doc::table::Table t(1, 1, 100);
        t.rows[0].cells[0].blocks = blocks;
        doc::Blocks outer;
        outer.push_back(doc::SharedBlock(doc::Block(std::move(t))));
        blocks = std::move(outer);
    }
    return blocks;
}

// The paragraph at the bottom of a story made by `nested`.
doc::para::Paragraph& innermost(doc::Blocks& blocks) {
    doc::Block* b = &doc::unshare(blocks[0]);
    while (b->table()) b = &doc::unshare(b->table()->rows[0].cells[0].blocks[0]);
    return *b->para();
}

class FmtRevisions : public engine::testing::CommandTest {
protected:
    void track(bool formatting = true) {
        s.doc.settings.trackChanges = true;
        s.prefs.markup.trackFormatting = formatting;
    }
    const std::vector<doc::para::Run>& runs(uint32_t block = 0) const { return para(block).runs; }
    // Whether any run or the paragraph carries a formatting record.
    bool any_record(const doc::para::Paragraph& p) const {
        for (const auto& r : p.runs)
            if (r.props->fmt_change) return true;
        return p.props->fmtChange || p.mark->fmt_change;
    }
};

TEST_F(FmtRevisions, RecordsOnlyWhileChangesAndFormattingAreTracked) {
    struct Case {
        bool changes, formatting, recorded;
    };
    for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        load("hello world");
        s.doc.settings.trackChanges = c.changes;
        s.prefs.markup.trackFormatting = c.formatting;
        select(0, 0, 0, 5);
        run("format.bold");
        EXPECT_EQ(any_record(para()), c.recorded) << c.changes << c.formatting;
        EXPECT_EQ(s.doc.revisions.size(), c.recorded ? 1u : 0u);
    }
    const auto& rec = *runs()[0].props->fmt_change;
    EXPECT_EQ(rec.old, CharProps{});
    EXPECT_EQ(s.doc.revisions[rec.rev].kind, doc::RevisionKind::format);
    EXPECT_EQ(s.doc.revisions[rec.rev].author, s.author);
    EXPECT_FALSE(runs()[1].props->fmt_change);  // " world" did not change

    // Undo takes the record away with the bold.
    run("edit.undo");
    EXPECT_FALSE(any_record(para()));
}

TEST_F(FmtRevisions, EachPieceKeepsTheFormattingItHad) {
    load("bold plain");
    (void)edit_para(0).format(0, 4, [](CharProps& c) { c.bold = true; });
    track();
    select(0, 0, 0, 10);
    run("format.italic");
    ASSERT_EQ(runs().size(), 2u);
    EXPECT_EQ(runs()[0].len, 4u);
    EXPECT_EQ(runs()[0].props->fmt_change->old, bold());
    EXPECT_EQ(runs()[1].props->fmt_change->old, CharProps{});
    EXPECT_EQ(runs()[0].props->fmt_change->rev, runs()[1].props->fmt_change->rev);
    EXPECT_EQ(s.doc.revisions.size(), 1u);  // one revision per recording
}

TEST_F(FmtRevisions, SameAuthorContinuesOtherAuthorsStack) {
    // Bold turned off is an explicit "not bold": start from that so that turning it off again
    // comes back to where the word started.
    auto plain = [&] {
        load("word");
        (void)edit_para(0).format(0, 4, [](CharProps& c) { c.bold = false, c.bold_cs = false; });
        track();
        select(0, 0, 0, 4);
    };
    plain();
    const CharProps start = runs()[0].props;
    run("format.bold");
    const auto first = runs()[0].props->fmt_change->rev;
    run("format.italic");  // same author: one record, the formatting before the bold
    EXPECT_EQ(runs()[0].props->fmt_change->rev, first);
    EXPECT_EQ(runs()[0].props->fmt_change->old, start);
    EXPECT_EQ(s.doc.revisions.size(), 1u);

    plain();
    run("format.bold");
    ASSERT_TRUE(runs()[0].props->fmt_change);
    run("format.bold");  // back where it started: no record
    EXPECT_FALSE(runs()[0].props->fmt_change);

    plain();
    run("format.bold");
    const CharProps bolded = runs()[0].props->formatting();
    s.author = "Someone Else";
    run("format.italic");
    const auto& rec = *runs()[0].props->fmt_change;
    EXPECT_EQ(rec.old, bolded);  // holds the first author's bold
    EXPECT_EQ(s.doc.revisions[rec.rev].author, "Someone Else");
    EXPECT_EQ(s.doc.revisions.size(), 2u);
}

TEST_F(FmtRevisions, AnEffectSwitchedOnAndOffAgainLeavesNoRecord) {
    // The toggles write an explicit off; where nothing inherited turns the effect on, that is
    // where plain text started, so the record goes.
    struct Case {
        const char* id;
        const char* style;  // the paragraph's style; empty for Normal
        bool back;          // the record goes away
    } cases[] = {
        {"format.bold", "", true},
        {"format.italic", "", true},
        {"format.strikethrough", "", true},
        {"format.allCaps", "", true},
        {"format.smallCaps", "", true},
        {"format.hidden", "", true},
        {"format.superscript", "", true},
        {"format.subscript", "", true},
        {"format.border", "", true},
        {"format.doubleStrikethrough", "", true},
        // In a bold style, bold switched off and on again is back where it started.
        {"format.bold", "Heading1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.style);
        load("word rest");
        if (*c.style) {
            s.doc.styles.get_mut(c.style)->chr.bold = true;
            edit_para(0).props.mut().style = c.style;
        }
        track();
        select(0, 0, 0, 4);
        run(c.id);
        ASSERT_TRUE(runs()[0].props->fmt_change);
        run(c.id);
        EXPECT_EQ(runs()[0].props->fmt_change.has_value(), !c.back);
        if (!c.back) continue;
        EXPECT_FALSE(any_record(para()));
        // A word that started with an explicit off comes back to it too.
        load("word rest");
        (void)edit_para(0).format(0, 4, [](CharProps& p) { p.bold = false, p.italic = false; });
        track();
        select(0, 0, 0, 4);
        run(c.id);
        run(c.id);
        EXPECT_FALSE(any_record(para()));
    }
    // In a bold style an explicit "not bold" is a real change, and so is "not bold" over an
    // explicit bold: both keep their records.
    load("word");
    s.doc.styles.get_mut("Heading1")->chr.bold = true;
    edit_para(0).props.mut().style = "Heading1";
    track();
    select(0, 0, 0, 4);
    run("format.bold");
    EXPECT_EQ(runs()[0].props->bold, false);
    ASSERT_TRUE(runs()[0].props->fmt_change);
    EXPECT_FALSE(runs()[0].props->fmt_change->old.bold.has_value());
    load("word rest");
    (void)edit_para(0).format(0, 4, [](CharProps& p) { p.bold = true, p.bold_cs = true; });
    track();
    select(0, 0, 0, 4);
    run("format.bold", json{{"value", false}});
    run("format.bold", json{{"value", true}});
    EXPECT_FALSE(any_record(para())) << "explicit bold again";
    run("format.italic");
    run("format.italic");
    EXPECT_FALSE(any_record(para()));
}

TEST_F(FmtRevisions, OwnTrackedInsertionsAreNotRecorded) {
    for (const bool own : {true, false}) {
        load("ab");
        track();
        s.doc.revisions.push_back(
            {doc::RevisionKind::insert, own ? s.author : std::string("Other"), "2026-01-01T00:00:00Z", std::nullopt});
        (void)edit_para(0).format(0, 2, [](CharProps& c) { c.ins = 0; });
        select(0, 0, 0, 2);
        run("format.bold");
        EXPECT_EQ(runs()[0].props->fmt_change.has_value(), !own) << own;
        EXPECT_EQ(runs()[0].props->ins, 0u);
    }
}

TEST_F(FmtRevisions, StructureChangesAreNotRecorded) {
    // A story whose block count changed records nothing in it; the same-length part does.
    load("one\ntwo");
    track();
    const auto header = s.doc.add_part(doc::PartKind::header, nested(0, "head"));
    const doc::Document before = s.doc;
    (void)edit_para(0).format(0, 3, [](CharProps& c) { c.bold = true; });
    (void)s.doc.split_paragraph(doc::Pos::body(1, 1));
    (void)innermost(s.doc.parts.at(header).blocks).format(0, 4, [](CharProps& c) { c.bold = true; });
    fr::record(s, "format.bold", before);
    EXPECT_FALSE(any_record(para(0)));
    EXPECT_TRUE(innermost(s.doc.parts.at(header).blocks).runs[0].props->fmt_change);

    // Typing and formatting in one paragraph: its text changed, so it is not looked at.
    load("abc");
    track();
    const doc::Document b2 = s.doc;
    (void)edit_para(0).insert_text(3, "d", bold());
    fr::record(s, "format.bold", b2);
    EXPECT_FALSE(any_record(para()));
}

// The ids that record nothing are decided by the recording itself, whoever calls it.
TEST_F(FmtRevisions, RecordLeavesOutItsCommandIds) {
    const std::pair<const char*, bool> cases[] = {
        {"format.bold", true},       {"review.trackChanges", true}, {"edit.undoTo", true}, {"review.accept", false},
        {"review.acceptAll", false}, {"review.rejectAll", false},   {"edit.undo", false},  {"edit.redo", false},
        {"review.compare", false},   {"review.combine", false},     {"file.save", false},  {"file.properties", false},
    };
    for (const auto& [id, recorded] : cases) {
        SCOPED_TRACE(id);
        load("word");
        track();
        const doc::Document before = s.doc;
        (void)edit_para(0).format(0, 4, [](CharProps& c) { c.bold = true; });
        fr::record(s, id, before);
        EXPECT_EQ(any_record(para()), recorded);
    }
}

TEST_F(FmtRevisions, TablesToTheDepthLimit) {
    for (const std::size_t levels : {1u, 16u, 17u}) {
        s.set_document(doc::Document());
        s.doc.body = nested(levels, "cell");
        track();
        const doc::Document before = s.doc;
        auto& t = *doc::unshare(s.doc.body[0]).table();
        t.props.mut().indent = 12.0f;  // table, row and cell properties are never recorded
        t.rows[0].props.mut().cantSplit = true;
        t.rows[0].cells[0].props.mut().noWrap = true;
        (void)innermost(s.doc.body).format(0, 4, [](CharProps& c) { c.italic = true; });
        fr::record(s, "format.bold", before);
        const auto& inner = innermost(s.doc.body);
        EXPECT_EQ(inner.runs[0].props->fmt_change.has_value(), levels <= 16) << levels;
        const auto& t2 = *s.doc.body[0]->table();
        EXPECT_FALSE(t2.props->fmtChange || t2.rows[0].props->fmtChange || t2.rows[0].cells[0].props->fmtChange);
    }
}

TEST_F(FmtRevisions, UnchangedBlocksAreNeitherExaminedNorCopied) {
    load("a\nb\nc");
    track();
    select(1, 0, 1, 1);
    const doc::Document before = s.doc;
    run("format.bold");
    EXPECT_TRUE(doc::SharedBlock::ptr_eq(s.doc.body[0], before.body[0]));
    EXPECT_TRUE(doc::SharedBlock::ptr_eq(s.doc.body[2], before.body[2]));
    EXPECT_TRUE(para(1).runs[0].props->fmt_change);

    // A paragraph rebuilt with the same formatting keeps its record and is not copied again.
    const doc::Document b2 = s.doc;
    const auto stamp = para(1).rev;
    fr::record(s, "format.bold", b2);
    EXPECT_EQ(para(1).rev, stamp);
}

TEST_F(FmtRevisions, ParagraphPropertiesAndMarks) {
    load("text");
    track();
    run("para.alignCenter");
    ASSERT_TRUE(para().props->fmtChange);
    EXPECT_EQ(para().props->fmtChange->old, ParaProps{});
    EXPECT_EQ(fr::para_diff(para().props), (std::vector<json>{{{"prop", "align"}, {"value", "center"}}}));
    EXPECT_EQ(fr::describe(fr::para_diff(para().props)), "Formatted: Align: center");
}

// A paragraph style applied to a word takes the direct sizes out of the whole paragraph and
// keeps bold; while tracking, that removal is a formatting change like any other, so rejecting
// brings back the sizes the text had before tracking began and accepting keeps them gone.
TEST_F(FmtRevisions, ParagraphStyleTakesDirectSizesAsATrackedChange) {
    load("alpha beta gamma\nother line");
    const auto size_in = [&](uint32_t block, std::size_t at) { return para(block).props_at(at).size; };
    select(0, 0, 0, 5);
    run("format.size", json{{"size", 10.5}});  // before tracking: part of the original text
    track();
    select(0, 6, 0, 10);
    run("format.bold");
    run("format.size", json{{"size", 10.5}});
    select(1, 0, 1, 5);
    run("format.size", json{{"size", 10.5}});
    select(0, 6, 0, 10);
    run("para.style", json{{"style", "Heading 1"}});

    EXPECT_EQ(para().props->style, "Heading1");
    for (std::size_t at : {1u, 7u, 12u}) EXPECT_FALSE(size_in(0, at)) << at;
    EXPECT_EQ(para().props_at(7).bold, true);
    ASSERT_TRUE(para().props_at(1).fmt_change);
    EXPECT_EQ(para().props_at(1).fmt_change->old.size, 10.5f);
    ASSERT_TRUE(para().props_at(7).fmt_change);
    EXPECT_EQ(para().props_at(7).fmt_change->old, CharProps{});  // one record since before the bold
    EXPECT_EQ(size_in(1, 1), 10.5f);                             // another paragraph keeps its size
    EXPECT_EQ(s.doc.revisions.size(), 1u);

    run("review.rejectAll");
    EXPECT_FALSE(para().props->style);
    EXPECT_EQ(size_in(0, 1), 10.5f);
    EXPECT_FALSE(size_in(0, 7));
    EXPECT_FALSE(para().props_at(7).bold);
    EXPECT_FALSE(size_in(1, 1));
    EXPECT_FALSE(any_record(para()) || any_record(para(1)));

    run("edit.undo");
    run("review.acceptAll");
    EXPECT_EQ(para().props->style, "Heading1");
    for (std::size_t at : {1u, 7u, 12u}) EXPECT_FALSE(size_in(0, at)) << at;
    EXPECT_EQ(para().props_at(7).bold, true);
    EXPECT_EQ(size_in(1, 1), 10.5f);
    EXPECT_FALSE(any_record(para()) || any_record(para(1)));

    // Over two paragraphs the style leaves the direct sizes where they are.
    run("edit.undo");
    run("edit.undo");
    select(0, 6, 1, 2);
    run("para.style", json{{"style", "Heading1"}});
    EXPECT_EQ(size_in(0, 1), 10.5f);
    EXPECT_EQ(size_in(0, 7), 10.5f);
    EXPECT_EQ(para(1).props->style, "Heading1");
}

// Accepting, rejecting, comparing, combining, undo, redo and the file commands leave the
// formatting they change unrecorded; the formatting commands record theirs.
TEST_F(FmtRevisions, CommandsThatNeverRecord) {
    for (const char* id : {"format.bold", "file.properties"}) {
        SCOPED_TRACE(id);
        load("x");
        track();
        select(0, 0, 0, 1);
        if (std::string_view(id) == "format.bold") {
            run(id);
            EXPECT_TRUE(any_record(para()));
        } else {
            // A file command that changes the document's formatting is never recorded.
            s.registry = Registry([&] {
                std::vector<CommandSpec> records = cmd::registry().records();
                CommandSpec bold = *s.registry->get("format.bold");
                bold.id = id;
                records.push_back(bold);
                return records;
            }());
            run(id);
            EXPECT_EQ(para().props_at(0).bold, true);
            EXPECT_FALSE(any_record(para()));
        }
    }

    // Accepting a tracked bold takes its record away and records nothing new.
    load("x");
    track();
    select(0, 0, 0, 1);
    run("format.bold");
    ASSERT_TRUE(any_record(para()));
    run("review.acceptAll");
    EXPECT_FALSE(any_record(para()));
    EXPECT_TRUE(runs()[0].props->bold.value_or(false));
}

TEST_F(FmtRevisions, CompareMarksTheRevisedParagraphOnce) {
    const auto original = doc::para::Paragraph::with_text("same", {});
    auto revised = doc::para::Paragraph::with_text("same", bold());
    std::vector<doc::Revision> revisions{{doc::RevisionKind::format, "A", "2026-01-01T00:00:00Z", std::nullopt}};
    fr::compare_formatting(original, revised, revisions, "A", "2026-01-01T00:00:00Z");
    ASSERT_EQ(revisions.size(), 1u);  // same author and date: the revision is shared
    EXPECT_EQ(revised.runs[0].props->fmt_change->rev, 0u);
    EXPECT_EQ(revised.runs[0].props->fmt_change->old, CharProps{});
    EXPECT_EQ(revised.mark->fmt_change->old, CharProps{});
    auto other = doc::para::Paragraph::with_text("same", bold());
    fr::compare_formatting(original, other, revisions, "A", "2026-01-01T00:00:01Z");
    EXPECT_EQ(revisions.size(), 2u);
    EXPECT_EQ(other.runs[0].props->fmt_change->rev, 1u);
}

TEST(FmtRevisionDiffs, ChangedMembersThenRemovedOnes) {
    CharProps now;
    now.size = 12.0f;
    now.italic = true;
    now.link = "http://example.com";  // links, marks and records are not formatting
    CharProps was;
    was.bold = true;
    was.italic = true;
    now.fmt_change = doc::props::PropChange<CharProps>{0, was};
    EXPECT_EQ(fr::char_diff(now),
              (std::vector<json>{{{"prop", "size"}, {"value", 12}}, {{"prop", "bold"}, {"value", false}}}));
    EXPECT_TRUE(fr::char_diff(CharProps{}).empty());

    ParaProps p;
    p.keepLines = true;
    p.keepNext = true;
    p.spaceAfter = 6.0f;
    ParaProps pw;
    pw.spaceBefore = 3.0f;
    p.fmtChange = doc::props::PropChange<ParaProps>{0, pw};
    const auto d = fr::para_diff(p);
    std::vector<std::string> names;
    for (const auto& i : d) names.push_back(i["prop"]);
    EXPECT_EQ(names, (std::vector<std::string>{"keepLines", "keepNext", "spaceAfter", "spaceBefore"}));
    EXPECT_EQ(d.back()["value"], nullptr);

    doc::section::SectionProps sec;
    sec.headers.default_ = 4;
    doc::section::SectionProps old_sec;
    sec.fmtChange = doc::props::PropChange<doc::section::SectionProps>{0, old_sec};
    EXPECT_TRUE(fr::section_diff(sec).empty());  // only the header references changed
    sec.pageW = 595.3f;
    sec.pageH = 841.9f;
    const auto sd = fr::section_diff(sec);
    ASSERT_EQ(sd.size(), 2u);
    EXPECT_EQ(sd[0]["prop"], "pageH");
    EXPECT_EQ(fr::describe({sd[1]}), "Formatted: Page w: 595.3");
}

// A row inserted or deleted with tracking and then formatted carries its mark beside the
// formatting record; the mark is no formatting of its own.
TEST(FmtRevisionDiffs, ARowsTrackedInsertionOrDeletionIsNoFormatting) {
    doc::props::RowProps row;
    row.height = 30.0f;
    row.ins = 2;
    row.del = 3;
    row.fmtChange = doc::props::PropChange<doc::props::RowProps>{1, doc::props::RowProps{}};
    EXPECT_EQ(fr::describe(fr::row_diff(row)), "Formatted: Height: 30");
    doc::props::RowProps was;
    was.ins = 5;
    row.fmtChange = doc::props::PropChange<doc::props::RowProps>{1, was};
    EXPECT_EQ(fr::describe(fr::row_diff(row)), "Formatted: Height: 30");
}

TEST(FmtRevisionDiffs, Phrases) {
    struct Case {
        json item;
        const char* phrase;
    };
    const Case cases[] = {
        {{{"prop", "bold"}, {"value", true}}, "Bold"},
        {{{"prop", "italic"}, {"value", false}}, "Not italic"},
        {{{"prop", "keepNext"}, {"value", false}}, "Not keep next"},
        {{{"prop", "size"}, {"value", nullptr}}, "Size: (default)"},
        {{{"prop", "size"}}, "Size: (default)"},
        {{{"prop", "size"}, {"value", 12}}, "Size: 12"},
        {{{"prop", "size"}, {"value", 10.5}}, "Size: 10.5"},
        {{{"prop", "spaceBefore"}, {"value", 1.333}}, "Space before: 1.33"},
        {{{"prop", "indentLeft"}, {"value", 0}}, "Indent left: 0"},
        {{{"prop", "underline"}, {"value", "single"}}, "Underline: single"},
        {{{"prop", "underlineColor"}, {"value", {255, 0, 0}}}, "Underline color: [255,0,0]"},
        {{{"prop", "autoSpaceDE"}, {"value", true}}, "Auto space d e"},
        {{{"prop", "pageW"}, {"value", 595.3}}, "Page w: 595.3"},
        {{{"prop", "shading"}, {"value", {{"fill", "FF0000"}}}}, R"(Shading: {"fill":"FF0000"})"},
        {{{"prop", "ßize"}, {"value", true}}, "SSize"},  // full case mapping of the first character
        // Capitals by the Unicode upper-case property, letters or not: a Roman numeral, a circled capital.
        {{{"prop", "x\u2160y\u24B6"}, {"value", true}}, "X \u2170y \u24D0"},
        {{{"prop", std::string(100, 'a')}, {"value", true}}, nullptr},
        {{{"value", nullptr}}, ": (default)"},
        {json(7), ": (default)"},
    };
    for (const auto& c : cases) {
        const std::string got = fr::describe({c.item});
        if (c.phrase)
            EXPECT_EQ(got, std::string("Formatted: ") + c.phrase) << c.item.dump();
        else
            EXPECT_EQ(got, "Formatted: A" + std::string(63, 'a'));
    }
    EXPECT_EQ(fr::describe({}), "Formatted");
    EXPECT_EQ(fr::describe({{{"prop", "bold"}, {"value", true}}, {{"prop", "size"}, {"value", 12}}}),
              "Formatted: Bold, Size: 12");
}

TEST(FmtRevisionResolve, RunsAndParagraphs) {
    CharProps run;
    run.italic = true;
    run.link = "L";
    run.ins = 2;
    CharProps was;
    was.bold = true;
    was.link = "old link";
    run.fmt_change = doc::props::PropChange<CharProps>{1, was};
    CharProps accepted = run;
    fr::resolve_char(accepted, true);
    EXPECT_FALSE(accepted.fmt_change);
    EXPECT_EQ(accepted.italic, true);
    fr::resolve_char(run, false);
    EXPECT_FALSE(run.fmt_change);
    EXPECT_EQ(run.bold, true);
    EXPECT_FALSE(run.italic);
    EXPECT_EQ(run.link, "L");  // stays in its link with its mark
    EXPECT_EQ(run.ins, 2u);

    ParaProps p;
    p.numChange = doc::props::NumChange{0, "1."};
    ParaProps untouched = p;
    fr::resolve_para(untouched, false);
    EXPECT_FALSE(untouched.numChange);
    p.align = doc::props::Align::center;
    ParaProps pw;
    pw.spaceAfter = 4.0f;
    p.fmtChange = doc::props::PropChange<ParaProps>{0, pw};
    fr::resolve_para(p, false);
    EXPECT_EQ(p, pw);
}

TEST(FmtRevisionResolve, ContainersAndSections) {
    // A table nested in a cell, each with records on the table, its row and its cell, and a
    // section break with a record in the inner cell.
    doc::Blocks body = nested(2, "x");
    auto mark = [](doc::table::Table& t) {
        doc::props::TableProps tw = t.props;
        tw.indent = 5.0f;
        t.props.mut().fmtChange = doc::props::PropChange<doc::props::TableProps>{0, tw};
        t.rows[0].props.mut().fmtChange = doc::props::PropChange<doc::props::RowProps>{0, {}};
        doc::props::CellProps cw;
        cw.noWrap = true;
        t.rows[0].cells[0].props.mut().fmtChange = doc::props::PropChange<doc::props::CellProps>{0, cw};
    };
    auto& outer = *doc::unshare(body[0]).table();
    mark(outer);
    auto& inner = *doc::unshare(outer.rows[0].cells[0].blocks[0]).table();
    mark(inner);
    auto& p = innermost(body);
    p.section = doc::section::SectionProps{};
    p.section->headers.default_ = 9;
    doc::section::SectionProps was;
    was.pageW = 500;
    p.section->fmtChange = doc::props::PropChange<doc::section::SectionProps>{0, was};

    doc::Blocks accepted = body;
    fr::resolve_containers(accepted, true, 0);
    const auto& a_outer = *accepted[0]->table();
    EXPECT_FALSE(a_outer.props->fmtChange);
    EXPECT_FALSE(a_outer.props->indent);
    const auto& a_inner = *a_outer.rows[0].cells[0].blocks[0]->table();
    EXPECT_FALSE(a_inner.rows[0].cells[0].props->fmtChange);
    EXPECT_FALSE(a_inner.rows[0].cells[0].props->noWrap);
    EXPECT_TRUE(body[0]->table()->props->fmtChange);  // the shared original kept its records

    const auto stamp = innermost(body).rev;
    fr::resolve_containers(body, false, 0);
    const auto& r_outer = *body[0]->table();
    EXPECT_EQ(r_outer.props->indent, 5.0f);
    EXPECT_EQ(r_outer.rows[0].cells[0].props->noWrap, true);
    const auto& r_inner = *r_outer.rows[0].cells[0].blocks[0]->table();
    EXPECT_EQ(r_inner.props->indent, 5.0f);
    EXPECT_FALSE(r_inner.rows[0].props->fmtChange);
    const auto& sec = *r_inner.rows[0].cells[0].blocks[0]->para()->section;
    EXPECT_EQ(sec.pageW, 500.0f);
    EXPECT_EQ(sec.headers.default_, 9u);  // references stay
    EXPECT_FALSE(sec.fmtChange);
    EXPECT_NE(r_inner.rows[0].cells[0].blocks[0]->para()->rev, stamp);

    // resolve_table alone leaves rows and cells; nothing below 16 levels is resolved.
    doc::table::Table t(1, 1, 100);
    mark(t);
    fr::resolve_table(t, false);
    EXPECT_EQ(t.props->indent, 5.0f);
    EXPECT_TRUE(t.rows[0].props->fmtChange && t.rows[0].cells[0].props->fmtChange);
    doc::Blocks deep = nested(18, "x");
    auto* b = &doc::unshare(deep[0]);
    for (int i = 0; i < 17; ++i) b = &doc::unshare(b->table()->rows[0].cells[0].blocks[0]);
    mark(*b->table());
    fr::resolve_containers(deep, false, 0);
    b = const_cast<doc::Block*>(&*deep[0]);
    for (int i = 0; i < 17; ++i) b = const_cast<doc::Block*>(&*b->table()->rows[0].cells[0].blocks[0]);
    EXPECT_TRUE(b->table()->props->fmtChange);

    // Nothing to resolve: nothing copied.
    doc::Blocks plain = nested(1, "x");
    const doc::Blocks copy = plain;
    fr::resolve_containers(plain, true, 0);
    EXPECT_TRUE(doc::SharedBlock::ptr_eq(plain[0], copy[0]));
}

}  // namespace
