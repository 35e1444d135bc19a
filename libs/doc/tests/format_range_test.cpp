/*
 * Checks changes of character formatting, paragraph formatting and style names over a document. A
 * callback edits the properties of what a range covers, while restyle replaces one style name
 * throughout the body and the parts. Beside the new values the tests watch what must stay as it
 * was: paragraph marks, revision stamps and the blocks shared with an earlier copy of the
 * document.
 */
#include <gtest/gtest.h>

#include "edit_fixtures.hpp"

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace format_range_test {

using namespace quirewell::doc;
using namespace quirewell::doc::testing;

namespace {

const auto make_bold = [](props::CharProps& c) { c.bold = true; };

// The byte ranges of the paragraph's bold text.
std::vector<para::ByteRange> bold_ranges(const para::Paragraph& p) {
    // run_ranges gives one range for each run in the same order, so one index serves both lists.
    // Neighbouring bold runs are not joined here, which means a single expected range also shows
    // that the text is one run.
    std::vector<para::ByteRange> out;
    const auto ranges = p.run_ranges();
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (p.runs[i].props->bold == true) out.push_back(ranges[i]);
    return out;
}

props::CharProps styled(const char* style) {
    props::CharProps c;
    c.style = style;
    return c;
}

// Wraps the block in one-cell tables, one around the other, so that levels is the number of tables
// above the paragraph.
SharedBlock nest(SharedBlock inner, int levels) {
    for (int i = 0; i < levels; ++i) inner = table_of({{inner}});
    return inner;
}

}  // namespace

TEST(FormatRange, TextOfTheRangeAndMarksOfWholeParagraphs) {
    Document d = Document::from_text("abcdef\nmiddle\nuvwxyz\nlast");
    // The ends are passed in reverse to show that the range is put in order first. The range takes
    // [2, 6) of "abcdef", all of "middle" and [0, 4) of "uvwxyz".
    ASSERT_TRUE(d.format_range(Pos::body(2, 4), Pos::body(0, 2), make_bold));
    const auto& p0 = *d.body[0]->para();
    const auto& p1 = *d.body[1]->para();
    const auto& p2 = *d.body[2]->para();
    EXPECT_EQ(bold_ranges(p0), (std::vector<para::ByteRange>{{2, 6}}));
    EXPECT_EQ(bold_ranges(p1), (std::vector<para::ByteRange>{{0, 6}}));
    EXPECT_EQ(bold_ranges(p2), (std::vector<para::ByteRange>{{0, 4}}));
    // The range reaches the end of this paragraph but not its start, so its mark keeps its
    // formatting. Only a paragraph covered from start to end passes the change on to its mark.
    EXPECT_FALSE(p0.mark->bold);
    EXPECT_EQ(p1.mark->bold, true);
    EXPECT_FALSE(p2.mark->bold);
    EXPECT_TRUE(bold_ranges(*d.body[3]->para()).empty());
}

// A collapsed range in an empty paragraph covers all of it and so formats the mark. Inside text it
// covers neither a character nor the whole paragraph, and the call succeeds without touching the
// revision stamp.
TEST(FormatRange, CollapsedRanges) {
    Document d = doc_of({pb(""), pb("text")});
    const auto stamp = d.body[1]->para()->rev;
    ASSERT_TRUE(d.format_range(Pos::body(0, 0), Pos::body(0, 0), make_bold));
    EXPECT_EQ(d.body[0]->para()->mark->bold, true);
    ASSERT_TRUE(d.format_range(Pos::body(1, 2), Pos::body(1, 2), make_bold));
    EXPECT_EQ(d.body[1]->para()->rev, stamp);
    EXPECT_FALSE(d.body[1]->para()->mark->bold);
    // Positions in two stories format nothing.
    const Document before = d;
    ASSERT_TRUE(d.format_range(Pos::body(1, 0), Pos{StoryRef::Part(1), Path{0}, 0}, make_bold));
    EXPECT_EQ(d, before);
}

TEST(FormatRange, TheMarkNeverTakesAHyperlink) {
    auto link = [](props::CharProps& c) {
        c.link = "https://example.org/";
        c.style = "Hyperlink";
    };
    struct Case {
        std::optional<std::string> mark_style;
        // The mark gets back the style it had before, except that a "Hyperlink" style is cleared,
        // since a mark without a link should not look like one.
        std::optional<std::string> after;
    } cases[] = {{"Quote", "Quote"}, {"Hyperlink", std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        para::Paragraph p = para::Paragraph::with_text("go", {});
        p.mark.mut().style = c.mark_style;
        Document d = doc_of({para_block(p)});
        // Covers both letters of "go", so the change reaches the mark as well as the run.
        ASSERT_TRUE(d.format_range(Pos::body(0, 0), Pos::body(0, 2), link));
        const auto& q = *d.body[0]->para();
        EXPECT_EQ(q.runs[0].props->link, "https://example.org/");
        EXPECT_FALSE(q.mark->link);
        EXPECT_EQ(q.mark->style, c.after);
    }
    // A change that sets no link leaves the mark as the change made it.
    Document d = doc_of({pb("go")});
    ASSERT_TRUE(d.format_range(Pos::body(0, 0), Pos::body(0, 2), [](props::CharProps& c) { c.style = "Hyperlink"; }));
    EXPECT_EQ(d.body[0]->para()->mark->style, "Hyperlink");
}

TEST(FormatRange, StopsAtTheFirstError) {
    Document d = doc_of({pb("abc"), pb("d\xC3\xA9")});
    // The two-byte letter fills bytes 1 and 2, so offset 2 falls inside it. The first paragraph
    // was already changed by then and stays bold on [1, 3): an error does not undo the earlier
    // paragraphs, so a caller cannot take it to mean that nothing happened.
    auto r = d.format_range(Pos::body(0, 1), Pos::body(1, 2), make_bold);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "offset 2 is not a character boundary in the paragraph");
    EXPECT_EQ(bold_ranges(*d.body[0]->para()), (std::vector<para::ByteRange>{{1, 3}}));
}

TEST(FormatParagraphs, TheParagraphsTheSelectionTouches) {
    Document d = Document::from_text("p0\np1\np2\np3");
    std::vector<std::uint64_t> stamps;
    for (const auto& b : d.body) stamps.push_back(b->para()->rev);
    // Again in reverse order. The selection starts at offset 3 of "p1", one past its end, which is
    // accepted, and p1 still counts as touched. It ends at the very start of p3, which is
    // therefore left alone, down to its stamp.
    ASSERT_TRUE(d.format_paragraphs(Pos::body(3, 0), Pos::body(1, 3),
                                    [](props::ParaProps& p) { p.align = props::Align::center; }));
    for (std::size_t i = 0; i < 4; ++i) {
        const bool changed = i == 1 || i == 2;
        EXPECT_EQ(d.body[i]->para()->props->align == props::Align::center, changed) << i;
        EXPECT_EQ(d.body[i]->para()->rev != stamps[i], changed) << i;
    }
}

TEST(Restyle, CountsParagraphsOnce) {
    // Uses the old style on the paragraph, its run and its mark, and must still add only one to
    // the count.
    para::Paragraph both = para::Paragraph::with_text("both", styled("Old"));
    both.props.mut().style = "Old";
    para::Paragraph para_only = para::Paragraph::with_text("p", {});
    para_only.props.mut().style = "Old";
    para::Paragraph mark_only;
    mark_only.mark.mut().style = "Old";
    Document d = doc_of(
        {para_block(both), para_block(para_only), pb("untouched"), table_of({{para_block(mark_only)}, {pb("x")}})});
    // Gives the table a style of the same name, which restyle must neither change nor count.
    unshare(d.body[3]).table()->props.mut().style = "Old";
    // Shares its blocks with d, so the pointer comparisons below show which blocks restyle copied.
    // A block without the style must remain the very same object, and the snapshot must keep the
    // old name.
    const Document snapshot = d;
    EXPECT_EQ(d.restyle("Old", "New"), 3u);
    EXPECT_EQ(d.body[0]->para()->props->style, "New");
    EXPECT_EQ(d.body[0]->para()->runs[0].props->style, "New");
    EXPECT_EQ(d.body[0]->para()->mark->style, "New");
    EXPECT_EQ(d.body[3]->table()->props->style, "Old");  // table styles are not paragraph styles
    EXPECT_EQ(d.body[3]->table()->rows[0].cells[0].blocks[0]->para()->mark->style, "New");
    EXPECT_TRUE(SharedBlock::ptr_eq(d.body[2], snapshot.body[2]));
    EXPECT_TRUE(SharedBlock::ptr_eq(d.body[3]->table()->rows[0].cells[1].blocks[0],
                                    snapshot.body[3]->table()->rows[0].cells[1].blocks[0]));
    EXPECT_EQ(snapshot.body[0]->para()->props->style, "Old");
    EXPECT_EQ(d.restyle("Old", "New"), 0u);
    EXPECT_EQ(d.restyle("new", "Other"), 0u);  // names compare exactly
}

TEST(Restyle, RemovingAStyleMergesRuns) {
    para::Paragraph p = para::Paragraph::with_text("ab", {});
    ASSERT_TRUE(p.insert_text(1, "X", styled("Emph")));
    ASSERT_EQ(p.runs.size(), 3u);
    Document d = doc_of({para_block(p)});
    const auto id = d.add_part(PartKind::header, {para_block(p)});
    // Without the style "X" has the same properties as its neighbours, so three runs become one.
    // The count of 2 is the body paragraph and its twin in the header part.
    EXPECT_EQ(d.restyle("Emph", std::nullopt), 2u);
    EXPECT_EQ(d.body[0]->para()->runs.size(), 1u);
    EXPECT_EQ(d.parts.at(id).blocks[0]->para()->runs.size(), 1u);
    EXPECT_FALSE(d.body[0]->para()->runs[0].props->style);
}

TEST(Restyle, FollowsSixteenLevelsOfTables) {
    para::Paragraph p = para::Paragraph::with_text("deep", {});
    p.props.mut().style = "Old";
    for (int levels : {16, 17}) {
        Document d = doc_of({nest(para_block(p), levels), pb("")});
        // uses_style and restyle must stop at the same depth. If one looked deeper than the other,
        // a style could be reported as used and yet not be replaced.
        EXPECT_EQ(edit::uses_style(*d.body[0], "Old", 0), levels == 16);
        EXPECT_EQ(d.restyle("Old", "New"), levels == 16 ? 1u : 0u) << levels;
    }
}

}  // namespace format_range_test
