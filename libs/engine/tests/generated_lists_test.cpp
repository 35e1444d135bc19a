// Generated lists: bibliographies, tables of figures over captions and tables of authorities
// over TA fields, put at the caret and rebuilt in document order, with their page numbers from
// the page layout of the document as the update leaves it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;
using Lines = std::vector<std::string>;

// Runs the list commands on small documents and reads the result back as lines of text. The
// helpers take block positions in the body, which shift as soon as a list is inserted above them.
class GeneratedLists : public testing::CommandTest {
protected:
    // The list commands need a page layout to find page numbers, so the session gets the real
    // layout service before any test body runs.
    GeneratedLists() {
        Services svc;
        svc.layout = page_layout_service();
        s.set_services(std::move(svc));
    }

    const doc::para::Paragraph& para(std::size_t block) const {
        return CommandTest::para(static_cast<uint32_t>(block));
    }
    doc::para::Paragraph& edit(std::size_t block) { return edit_para(static_cast<uint32_t>(block)); }
    std::string style(std::size_t block) const { return para(block).props->style.value_or(""); }
    // Every paragraph as "style|text" with its fields' instructions.
    Lines body() const {
        Lines out;
        for (std::size_t b = 0; b < s.doc.body.size(); ++b) {
            const auto* p = s.doc.body[b]->para();
            if (!p) {
                // A table still takes up a line, so an index into the result is also the index of
                // the block.
                out.push_back("(table)");
                continue;
            }
            // A field's result is part of the plain text, while its instruction is added at the
            // end of the line wherever the field stands. A caption therefore reads "Caption|Figure
            // 1: A cat{SEQ Figure \* ARABIC}".
            std::string line = p->props->style.value_or("") + "|" + p->plain_text();
            for (const auto& o : p->objects)
                if (const auto* f = o.as<obj::Field>()) line += "{" + f->instr + "}";
            out.push_back(line);
        }
        return out;
    }
    // A caption "Figure n: text" made as the caption command makes it, with its SEQ field.
    void caption(std::size_t block, std::string_view label, int number, std::string_view text) {
        // Replaces the whole paragraph and builds it from left to right: "Figure ", the field with
        // its result, then ": A cat". Each insertion goes in at the current end of the text, so
        // the order of the calls sets the order of the parts. The number is whatever the caller
        // passes.
        doc::para::Paragraph& p = edit(block);
        p = doc::para::Paragraph::with_text(std::string(label) + " ", {});
        p.props.mut().style = "Caption";
        obj::Field seq;
        seq.instr = "SEQ " + std::string(label) + " \\* ARABIC";
        seq.result = std::to_string(number);
        ASSERT_TRUE(p.insert_object(p.text.size(), seq, {}));
        ASSERT_TRUE(p.insert_text(p.text.size(), ": " + std::string(text), {}));
    }
    // Appends a field without setting a result, so the paragraph's visible text stays as it was.
    void field(std::size_t block, std::string instr) {
        doc::para::Paragraph& p = edit(block);
        obj::Field f;
        f.instr = std::move(instr);
        ASSERT_TRUE(p.insert_object(p.text.size(), f, {}));
    }
    // Zola goes in before Austen, so a list that starts with Austen shows that the entries were
    // sorted and not just copied in the order they were added.
    void add_sources() {
        run("references.sources",
            {{"add", {{"tag", "Z"}, {"author", "Zola, Emile"}, {"title", "Nana"}, {"year", "1880"}}}});
        run("references.sources",
            {{"add", {{"tag", "A"}, {"author", "Austen, Jane"}, {"title", "Emma"}, {"year", "1815"}}}});
    }
    // Gives the number carried by the page that holds the position, not the page's index. 0 means
    // that the layout has no caret box there.
    std::uint32_t page_in(const layout::DocLayout& laid, const doc::Pos& at) const {
        auto box = s.services.layout.caret_on(laid, at, 0);
        return box ? laid.pages[box->page].number : 0;
    }
};

TEST_F(GeneratedLists, ABibliographySplitsTheParagraphAtTheCaret) {
    load("Before after");
    add_sources();
    caret(0, 7);
    run("references.bibliography");
    EXPECT_EQ(body(), (Lines{"|Before ", "Heading1|References{BIBLIOGRAPHY}", "ListEntry|Austen, J. (1815). Emma.",
                             "ListEntry|Zola, E. (1880). Nana.", "|after"}));
    // A left indent of 36 with a first line indent of -36 starts the first line at 0 and the
    // following lines at 36.
    EXPECT_EQ(para(2).props->indentLeft, std::optional<float>(36.0f)) << "author-date entries hang";
    EXPECT_EQ(para(2).props->indentFirst, std::optional<float>(-36.0f));
    EXPECT_EQ(s.selection.focus, doc::Pos::body(0, 7)) << "the selection is not moved";
    // The document gets the entry style along with the list, and its flags are checked because the
    // user did not make it.
    const auto* st = s.doc.styles.get("ListEntry");
    ASSERT_TRUE(st);
    EXPECT_EQ(st->name, "List Entry");
    EXPECT_EQ(st->basedOn, std::optional<std::string>("Normal"));
    EXPECT_FALSE(st->quick);
    EXPECT_TRUE(st->hidden);
    EXPECT_FALSE(st->builtin);
    EXPECT_FALSE(st->locked);
}

// While changes are tracked a new list, its lines and the paragraph break it needs are one
// insertion: rejecting the changes gives the document back as it was.
TEST_F(GeneratedLists, ATrackedListIsTakenOutWholeByRejectingIt) {
    struct Case {
        const char* text;
        std::uint32_t offset;
    };
    // The three cases put the list in the middle of a paragraph, which must be split, at the start
    // of one, and in an empty document.
    for (const Case c : {Case{"Before after", 7}, Case{"Before after", 0}, Case{"", 0}}) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.offset));
        load(c.text);
        add_sources();
        // Taken after the sources are added and before tracking is switched on, so it is exactly
        // the state that rejecting has to bring back.
        const Lines before = body();
        s.doc.settings.trackChanges = true;
        caret(0, c.offset);
        run("references.bibliography");
        // At least three paragraphs must be new, the heading and two entries, or there would be
        // nothing for the rejection to prove.
        ASSERT_GT(body().size(), before.size() + 2);
        run("review.rejectAll");
        EXPECT_EQ(body(), before);
    }
}

TEST_F(GeneratedLists, NumberedStylesNumberTheirEntriesWithoutHangingThem) {
    // Gives two blocks, "x" and an empty one; the citation goes into the first and the list into
    // the second.
    load("x\n");
    add_sources();
    caret(0, 1);
    run("references.citation", {{"tag", "Z"}});
    run("references.citationStyle", {{"style", "IEEE"}});
    caret(1, 0);
    // With an empty title, the paragraph that holds the field has neither text nor the Heading1
    // style.
    run("references.bibliography", {{"title", ""}});
    EXPECT_EQ(body(), (Lines{"|x[1]{CITATION Z}", "|{BIBLIOGRAPHY}", "ListEntry|[1] E. Zola, “Nana,” 1880.", "|"}))
        << "only the cited source; the empty paragraph stays after the list";
    EXPECT_FALSE(para(2).props->indentLeft);
    // A style change rebuilds the list; MLA's heading is its own.
    run("references.citationStyle", {{"style", "MLA"}});
    // The index is unchanged because the rebuilt list again has one entry.
    EXPECT_EQ(body()[2], "ListEntry|Zola, Emile. “Nana.” 1880.");
    // Block 3 is the empty paragraph after the first list. The second list is made without a
    // title, so it gets the heading that belongs to the current style.
    caret(3, 0);
    run("references.bibliography");
    EXPECT_EQ(body()[3], "Heading1|Works Cited{BIBLIOGRAPHY}");
}

TEST_F(GeneratedLists, OneUpdateRefreshesEveryListInOrder) {
    load("top\nintro\nfigure one\ntable one\nfigure two\nstats\nend");
    add_sources();
    caption(2, "Figure", 1, "A cat");
    caption(3, "Table", 1, "Numbers");
    caption(4, "Figure", 2, "A dog");
    // A paragraph in the Caption style without a SEQ field. It is still expected in the list for
    // "Table", because its text begins with that word.
    edit(5) = doc::para::Paragraph::with_text("Tables overview", {});
    edit(5).props.mut().style = "Caption";
    caret(0, 0);
    run("references.bibliography");
    // The last block is looked up again before each list, since the list before it has made the
    // body longer.
    caret(static_cast<uint32_t>(s.doc.body.size() - 1), 3);
    run("references.tableOfFigures");
    caret(static_cast<uint32_t>(s.doc.body.size() - 1), 3);
    run("references.tableOfFigures", {{"label", "Table"}});
    // The caret at the start of "top": the split leaves an empty paragraph before the list.
    const Lines want{"|",
                     "Heading1|References{BIBLIOGRAPHY}",
                     "ListEntry|Austen, J. (1815). Emma.",
                     "ListEntry|Zola, E. (1880). Nana.",
                     "|top",
                     "|intro",
                     "Caption|Figure 1: A cat{SEQ Figure \\* ARABIC}",
                     "Caption|Table 1: Numbers{SEQ Table \\* ARABIC}",
                     "Caption|Figure 2: A dog{SEQ Figure \\* ARABIC}",
                     "Caption|Tables overview",
                     "|end",
                     "|{TOC \\c \"Figure\"}",
                     "ListEntry|Figure 1: A cat\t1",
                     "ListEntry|Figure 2: A dog\t1",
                     "|{TOC \\c \"Table\"}",
                     "ListEntry|Table 1: Numbers\t1",
                     "ListEntry|Tables overview\t1",
                     "|"};
    EXPECT_EQ(body(), want);
    // Block 12 is the first line of the list of figures, "Figure 1: A cat".
    const auto& tabs = para(12).props->tabs;
    ASSERT_TRUE(tabs && tabs->size() == 1);
    // The tab stands half a point inside the right edge of a column 468 wide.
    EXPECT_FLOAT_EQ(tabs->front().pos, 467.5f);
    EXPECT_EQ(tabs->front().leader, doc::props::TabLeader::dot);
    EXPECT_EQ(tabs->front().align, doc::props::TabAlign::right);

    // Edits in the lines are lost; every update command rebuilds every kind of list.
    edit(2) = doc::para::Paragraph::with_text("typed over", {});
    // The typed text keeps the ListEntry style, so the paragraph still counts as a line of the
    // list and the update replaces it.
    edit(2).props.mut().style = "ListEntry";
    run("references.sources", {{"add", {{"tag", "M"}, {"author", "Mann, T"}, {"title", "Zauberberg"}}}});
    edit(13) = doc::para::Paragraph::with_text("typed over", {});
    edit(13).props.mut().style = "ListEntry";
    run("references.updateFigures");
    Lines again = want;
    // Mann sorts between Austen at index 2 and Zola at index 3. The source was added without a
    // year, so its entry says "n.d.".
    again.insert(again.begin() + 3, "ListEntry|Mann, T. (n.d.). Zauberberg.");
    EXPECT_EQ(body(), again);
    // There is no table of authorities here, and the other lists are already up to date, so this
    // update must leave the body as it is.
    run("references.updateAuthorities");
    EXPECT_EQ(body(), again);
}

TEST_F(GeneratedLists, OnlyListEntryParagraphsAfterAListAreReplaced) {
    load("\nx\nmine\nkept");
    add_sources();
    // This paragraph looks like a generated line but belongs to the user; where it stands decides
    // whether an update takes it.
    edit(2).props.mut().style = "ListEntry";
    caret(0, 0);
    run("references.bibliography", {{"title", ""}});
    // Inserted before the empty paragraph, which stays; "x" stops the removal of "mine".
    EXPECT_EQ(body(), (Lines{"|{BIBLIOGRAPHY}", "ListEntry|Austen, J. (1815). Emma.",
                             "ListEntry|Zola, E. (1880). Nana.", "|", "|x", "ListEntry|mine", "|kept"}));
    run("references.updateFigures");
    // Still seven blocks: the update replaced its own two lines instead of adding to them.
    EXPECT_EQ(body().size(), 7u);
    // Right after the lines, the user's ListEntry paragraph goes at the next update.
    ASSERT_TRUE(s.doc.remove_block(doc::StoryRef::Body(), doc::Path::top(4)));
    // Block 4, "x", was removed before the empty block 3. In the other order, "x" would have moved
    // up to 3 and the index 4 would have meant "mine".
    ASSERT_TRUE(s.doc.remove_block(doc::StoryRef::Body(), doc::Path::top(3)));
    run("references.updateFigures");
    EXPECT_EQ(body(), (Lines{"|{BIBLIOGRAPHY}", "ListEntry|Austen, J. (1815). Emma.",
                             "ListEntry|Zola, E. (1880). Nana.", "|kept"}));
}

TEST_F(GeneratedLists, ListsGoInTheMainTextOnly) {
    load("x");
    doc::table::Table t;
    t.rows.resize(1);
    t.rows[0].cells.resize(1);
    t.rows[0].cells[0].blocks.push_back(doc::para_block(doc::para::Paragraph::with_text("cell", {})));
    // The table goes in front, so it becomes block 0 and "x" moves to block 1.
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(0), doc::Block(std::move(t))));
    const doc::Document before = s.doc;
    // The caret is put inside the table's single cell, at offset 2 of "cell".
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{0, 0, 0, 0}, 2});
    EXPECT_EQ(fails("references.bibliography"), "lists go in the main text");
    const std::uint32_t header = s.doc.add_part(doc::PartKind::header, {});
    // Copied after the header was added, because adding it changes the document. The comparison at
    // the end then covers what the two commands refused in the header might have done.
    const doc::Document with_header = s.doc;
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(header), doc::Path::top(0), 0});
    EXPECT_EQ(fails("references.tableOfAuthorities"), "lists go in the main text");
    EXPECT_EQ(fails("references.index"), "lists go in the main text");
    EXPECT_TRUE(s.doc == with_header);
    // The header is a part and not a body block, so the body must be as long as it was before the
    // first refused command.
    EXPECT_EQ(before.body.size(), with_header.body.size());
}

TEST_F(GeneratedLists, TablesOfAuthoritiesGroupTheirCitationsByText) {
    std::string text = "toa\nfirst";
    // A hundred paragraphs of filler push "last" onto a later page, so the two places give
    // different page numbers.
    for (int k = 0; k < 100; ++k) text += "\nfiller " + std::to_string(k);
    text += "\nlast";
    load(text);
    const std::size_t last = s.doc.body.size() - 1;
    // The fields on block 1 repeat one citation and add one that differs in case. Those on the
    // last block try a leading space, a quotation without its closing mark, and a code with no
    // quotation at all. The unclosed one is expected to run to the end of the instruction.
    field(1, "TA \\l \"Roe v. Wade\" \\c 1");
    field(1, "TA \\l \"Roe v. Wade\"");
    field(1, "TA \\l \"roe v. wade\"");
    field(last, " TA \\l \"Roe v. Wade\"");
    field(last, "TA \\l \"Ashby v. White");
    field(last, "TAX");
    caret(0, 3);
    run("references.tableOfAuthorities");
    auto laid = s.layout();
    const std::string later = std::to_string(page_in(*laid, doc::Pos::body(static_cast<uint32_t>(last + 4), 0)));
    // If everything stood on page 1, the entries below could not show that pages are collected
    // from both places.
    ASSERT_NE(later, "1");
    EXPECT_EQ(body()[1], "Heading1|Table of Authorities{TOA}");
    EXPECT_EQ(body()[2], "ListEntry|" + std::string("\t") + later) << "TAX has no quoted text";
    EXPECT_EQ(body()[3], "ListEntry|Ashby v. White\t" + later);
    // Texts that differ in case only: equal sort keys, the texts byte-wise ("R" before "r").
    EXPECT_EQ(body()[4], "ListEntry|Roe v. Wade\t1, " + later);
    EXPECT_EQ(body()[5], "ListEntry|roe v. wade\t1");
}

TEST_F(GeneratedLists, FigurePagesComeFromTheDocumentAsTheUpdateLeavesIt) {
    // Forty captions after the table of figures: its own lines push them further down.
    std::string text = "\n";
    const int count = 40;
    for (int k = 0; k < count; ++k) text += "caption\nbody text of figure " + std::to_string(k) + "\n";
    load(text);
    // Block 0 is empty and then captions and body paragraphs alternate, so caption k stands at
    // block 1 + 2k: 1, 3, 5 and so on up to 79.
    for (int k = 0; k < count; ++k) caption(static_cast<std::size_t>(1 + 2 * k), "Figure", k + 1, "Picture");
    caret(0, 0);
    // Leaves a layout that knows nothing of the list's forty lines. Page numbers taken from it
    // would be too low for captions that the list pushes onto a later page.
    s.layout();  // the window has laid the document out before the command
    run("references.tableOfFigures");
    // Lays the document out afresh and compares the number printed in each list line with the page
    // its caption is really on.
    auto check = [&](const char* when) {
        s.relayout();
        auto laid = s.layout();
        // Block 0 holds the field, so the list's lines start at block 1. The counter moves on with
        // each caption met, which pairs the nth caption with the nth line.
        std::size_t line = 1;
        int wrong = 0;
        for (std::size_t b = 0; b < s.doc.body.size(); ++b) {
            if (style(b) != "Caption") continue;
            const std::string want = std::to_string(page_in(*laid, doc::Pos::body(static_cast<uint32_t>(b), 0)));
            const std::string& shown = para(line).text;
            // The page number is the text after the last tab. The count goes up for every wrong
            // line, but just the first three are written out, so that a general shift does not
            // flood the log.
            if (shown.substr(shown.rfind('\t') + 1) != want && ++wrong <= 3)
                ADD_FAILURE() << when << ": " << shown << " laid out on page " << want;
            ++line;
        }
        // All forty captions must have been met, which takes the counter from 1 to 41. Without
        // this check, a document that had lost its captions would pass.
        EXPECT_EQ(line, static_cast<std::size_t>(count + 1));
        EXPECT_EQ(wrong, 0) << when;
    };
    check("inserted");
    s.layout();
    run("references.updateFigures");
    check("updated");
}

TEST_F(GeneratedLists, ANarrowPageStillGetsItsTab) {
    load("\nx");
    s.doc.lastSection.pageW = 150;
    caption(1, "Figure", 1, "A");
    caret(0, 0);
    // No caption begins with "Chart" yet, so the list is just its field paragraph and has no
    // lines.
    run("references.tableOfFigures", {{"label", "Chart"}});
    EXPECT_EQ(body()[0], "|{TOC \\c \"Chart\"}");
    // Adding a matching caption and updating gives the list its first line, and with it the tab
    // that this test is about.
    s.doc.body.push_back(doc::para_block(doc::para::Paragraph::with_text("Chart 1", {})));
    edit(s.doc.body.size() - 1).props.mut().style = "Caption";
    run("references.updateFigures");
    ASSERT_EQ(body()[1], "ListEntry|Chart 1\t1");
    const auto& tabs = para(1).props->tabs;
    ASSERT_TRUE(tabs);
    // Even on a page 150 wide the tab keeps a position above zero.
    EXPECT_FLOAT_EQ(tabs->front().pos, 17.5f);
}

// The page-number tab lies inside a column of the list's own section, whatever section the caret
// is in when the list is made or rebuilt.
TEST_F(GeneratedLists, TheTabFitsTheColumnOfTheListsSection) {
    load("\nfigure\nend");
    caption(1, "Figure", 1, "A cat");
    const float full = s.doc.lastSection.column_boxes().front().second;
    s.doc.lastSection.columns.count = 2;
    const float column = s.doc.lastSection.column_boxes().front().second;
    // With two columns and a gap between them, a column is narrower than half the full width. The
    // tab's position then shows which of the two widths was used.
    ASSERT_LT(column, full / 2);
    caret(0, 0);
    run("references.tableOfFigures");
    ASSERT_EQ(body()[1], "ListEntry|Figure 1: A cat\t1");
    ASSERT_TRUE(para(1).props->tabs);
    // The tab stands half a point inside the column, as in the list on a full-width page.
    EXPECT_FLOAT_EQ(para(1).props->tabs->front().pos, column - 0.5f);
    // The list's section ends before the last paragraph, which is in a landscape section of one
    // column; the list is rebuilt with the caret there.
    const std::uint32_t last = static_cast<std::uint32_t>(s.doc.body.size() - 1);
    // Storing the settings on this paragraph ends the list's section here. It has to be done
    // before the next lines change lastSection, or the list's own section would lose its two
    // columns as well.
    edit(last - 1).section = s.doc.lastSection;
    s.doc.lastSection.columns.count = 1;
    std::swap(s.doc.lastSection.pageW, s.doc.lastSection.pageH);
    caret(last, 0);
    run("references.updateFigures");
    ASSERT_TRUE(para(1).props->tabs);
    // A tab placed by the caret's section would lie further right, since that section has one
    // column on the wider, turned page.
    EXPECT_FLOAT_EQ(para(1).props->tabs->front().pos, column - 0.5f);
}

// A list that grows or shrinks moves the paragraphs after it; the selection stays on its text.
TEST_F(GeneratedLists, TheSelectionAfterAListStaysOnItsText) {
    load("\nfigure one\nfigure two\nafter text");
    caption(1, "Figure", 1, "A cat");
    caret(0, 0);
    run("references.tableOfFigures");
    // Finds a block by its whole visible text, because the index changes with each update. It
    // falls back to 0 when nothing matches.
    const auto block_of = [&](std::string_view text) {
        for (std::size_t b = 0; b < s.doc.body.size(); ++b)
            if (para(b).plain_text() == text) return static_cast<uint32_t>(b);
        return 0u;
    };
    // Offsets 6 to 10 of "after text" are the word "text". Calling this again after an update
    // gives the selection as it should be with the block's new index.
    const auto select_text = [&] {
        return Selection{doc::Pos::body(block_of("after text"), 6), doc::Pos::body(block_of("after text"), 10)};
    };
    s.selection = select_text();
    // Turns the plain paragraph into a second caption, so the next update adds a line and moves
    // "after text" down by one block.
    caption(block_of("figure two"), "Figure", 2, "A dog");
    run("references.updateFigures");
    ASSERT_EQ(body()[2], "ListEntry|Figure 2: A dog\t1");
    EXPECT_EQ(s.selection, select_text());
    EXPECT_EQ(s.selected_text(), "text");
    // This finds the caption and not its list line, whose text goes on with a tab and the page
    // number. Without the Caption style the paragraph drops out of the list at the update.
    edit(block_of("Figure 2: A dog")).props.mut().style.reset();
    run("references.updateFigures");
    EXPECT_EQ(s.selected_text(), "text") << "a list that shrinks";
}

TEST_F(GeneratedLists, ABreakBeforeACaptionIsNoPartOfItsLine) {
    load("\nfirst\nsecond\nthird");
    caption(1, "Figure", 1, "Harbour");
    caption(2, "Figure", 2, "Lighthouse");
    caption(3, "Figure", 3, "Quay");
    // A page break typed at the start of the second caption, a column break in the third.
    ASSERT_TRUE(edit(2).insert_text(0, "\f", {}));
    // "Figure " is 7 bytes long, so the break falls between the label and the number, in the
    // middle of the caption.
    ASSERT_TRUE(edit(3).insert_text(7, "\x0E", {}));
    caret(0, 0);
    run("references.tableOfFigures");
    const Lines lines = body();
    // One field paragraph, three entries, the empty paragraph and three captions make eight. The
    // size is checked first because the lines below index into the result.
    ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[1], "ListEntry|Figure 1: Harbour\t1");
    EXPECT_EQ(lines[2], "ListEntry|Figure 2: Lighthouse\t2") << "on the page its break starts";
    // The column break comes after "Figure ", so the caption itself still begins on page 2.
    EXPECT_EQ(lines[3], "ListEntry|Figure 3: Quay\t2");
}

TEST_F(GeneratedLists, AnIndexFieldIsLeftToTheIndexBuilder) {
    load("Idx\nword");
    field(1, "XE \"word\"");
    field(0, "INDEX \\e");
    run("references.updateFigures");
    // The figures update fills the index too, in the index's own form: the word, a comma and the
    // page, without the tab that the other lists use.
    EXPECT_EQ(body(), (Lines{"|Idx{INDEX \\e}", "ListEntry|word, 1", "|word{XE \"word\"}"}));
}

TEST_F(GeneratedLists, ADocumentThatTracksEveryChangeRefusesTheListCommands) {
    load("x");
    add_sources();
    // Protection is stricter than the trackChanges setting, under which a bibliography can be
    // inserted as a tracked change.
    s.doc.settings.protection = "trackedChanges";
    const doc::Document before = s.doc;
    // The updates and the change of citation style are refused along with the insertions, since
    // they rewrite list lines as well.
    for (const char* id :
         {"references.bibliography", "references.tableOfFigures", "references.tableOfAuthorities", "references.index",
          "references.updateFigures", "references.updateIndex", "references.citationStyle"})
        EXPECT_EQ(fails(id),
                  std::string("not available: ") + id + ": only tracked changes are allowed in this document");
    // The copy was made after the protection was set, so any difference here would come from one
    // of the refused commands.
    EXPECT_TRUE(s.doc == before);
}

}  // namespace
}  // namespace quirewell::engine
