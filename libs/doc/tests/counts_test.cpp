/*
 * Exercises word totals for one story and for a document with its notes and text boxes, then the
 * pairing and repair of field markers, bookmarks and permission ranges. Each test builds a small
 * Document from the fixture builders and compares the result with totals or positions worked out
 * by hand. Expected offsets count bytes, and an embedded object takes three of them, the UTF-8
 * length of its placeholder character. Where a WordCountMemo is used, one memo serves several
 * counts in a row, each ended before the next begins.
 */
#include <gtest/gtest.h>

#include <map>

#include "doc/model/document.hpp"
#include "doc/model/fields.hpp"
#include "doc/model/word_count_memo.hpp"
#include "doc_fixtures.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::testing;

namespace {

// In the text, %1 is replaced by the level's number, so "%1." labels a first item "1.".
numbering::Level level(std::string text, NumFormat f = NumFormat::decimal) {
    numbering::Level l;
    l.text = std::move(text);
    l.format = f;
    return l;
}

// Permission markers pair by id, so a test has to give an end the id of the start it is to close.
para::InlineObject perm_start(std::uint32_t id, std::string group = "") {
    return para::obj::PermStart{id, std::move(group), ""};
}
para::InlineObject perm_end(std::uint32_t id) { return para::obj::PermEnd{id}; }

// The word total as the status bar counts it: with the notes and text boxes, or the body's alone;
// a count through the memo is ended there.
std::size_t words(const Document& d, bool notes, WordCountMemo* memo = nullptr) {
    // The total is held in n because the memo may be ended only after the count has run.
    const std::size_t n = notes ? d.zuva_count_including_notes(memo) : d.story_zuva_count(StoryRef::Body(), memo);
    if (memo) memo->end_count();
    return n;
}

}  // namespace

// A word is a stretch between separators that holds at least one letter or numeric character:
// "..." gives none, "mother-in-law-ish" one. The object placeholder U+FFFC separates, a zero width
// space does not. Some literals are split in two because a hex escape takes in the hex digits that
// follow it, so "\xBC" and "b" written together would be read as one escape.
TEST(CountWords, Table) {
    struct Case {
        const char* text;
        std::size_t want;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"Hello, world!", 2},
        {"mother-in-law-ish", 1},
        {"2024", 1},
        {"-", 0},
        {"...", 0},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87", 1},  // Japanese without spaces
        {"a\xEF\xBF\xBC"
         "b",
         2},
        {"a\xC2\xA0"
         "b",
         2},
        {"a\xE2\x80\x8B"
         "b",
         1},
        {"  two\twords\n", 2},
        {"\xC2\xBD", 1},     // a numeric character (No)
        {"_@#~ a_b Z9", 2},  // ASCII marks are no letters
        {"x\x0By\x1Fz", 2},  // a vertical tab parts words, a control character does not
        {"\x7F", 0},
        // Every white space below U+0080 separates, other controls and marks join.
        {"a\vb\fc\rd", 4},
        {"a\x1C"
         "b\x01"
         "c",
         1},
        {"(a) [b] {c} #1 $2 ~", 5},
        {"caf\xC3\xA9 na\xC3\xAFve co\xC3\xB6p", 3},
        {"x\xE3\x80\x80y\xE2\x80\x83z", 3},  // ideographic and em spaces
    };
    for (const auto& c : cases) EXPECT_EQ(count_words(c.text), c.want) << c.text;
}

TEST(Counts, ListLabelsCount) {
    Document d;
    auto num = d.numbering.try_add_levels({level("%1.")}, std::nullopt);
    ASSERT_TRUE(num);
    auto bullet = d.numbering.try_add_levels({level("\xE2\x80\xA2", NumFormat::bullet)}, std::nullopt);
    ASSERT_TRUE(bullet);
    auto numbered = para::Paragraph::with_text("word", {});
    numbered.props.mut().numbering = props::NumRef{*num, 0};
    auto bulleted = para::Paragraph::with_text("word", {});
    bulleted.props.mut().numbering = props::NumRef{*bullet, 0};
    d.body = {para_block(numbered), para_block(bulleted)};
    // Two words and one label: "1." holds a digit, while the bullet character is neither letter
    // nor number.
    EXPECT_EQ(d.story_zuva_count(kBody), 3u);

    // A paragraph whose own numbering names list 0 counts no label even when its style is numbered.
    auto style = d.styles.get_mut("ListParagraph");
    style->para.numbering = props::NumRef{*num, 0};
    auto off = para::Paragraph::with_text("word", {});
    off.props.mut().style = "ListParagraph";
    off.props.mut().numbering = props::NumRef{0, 0};
    auto via_style = para::Paragraph::with_text("word", {});
    via_style.props.mut().style = "ListParagraph";
    Document e = d;
    e.body = {para_block(off), para_block(via_style)};
    // The first paragraph gives its word alone, the second its word and the label it inherits.
    EXPECT_EQ(e.story_zuva_count(kBody), 3u);
    // Part 4 does not exist; a missing story counts zero.
    EXPECT_EQ(d.story_zuva_count(StoryRef::Part(4)), 0u);
}

TEST(Counts, EachStoryNumbersFromTheStart) {
    Document d;
    auto num = d.numbering.try_add_levels({level("(%1)", NumFormat::cardinalText)}, std::nullopt);
    auto item = para::Paragraph::with_text("x", {});
    item.props.mut().numbering = props::NumRef{*num, 0};
    // The last paragraph holds only the note reference, which adds no word.
    d.body = {para_block(item), para_block(item), pb({note_ref(1)})};
    d.parts[1] = Part{PartKind::footnote, {para_block(item)}, {}};
    // Body labels "(One)" and "(Two)"; the footnote's first item is "(One)" again.
    EXPECT_EQ(d.story_zuva_count(kBody), 4u);
    EXPECT_EQ(d.story_zuva_count(StoryRef::Part(1)), 2u);
}

TEST(Counts, IncludingNotesAndTextBoxes) {
    Document d;
    para::obj::Group g;
    g.children.push_back({0, 0, shape_showing(4)});
    d.body = {pb({"one", note_ref(1), note_ref(2, para::NoteKind::endnote), note_ref(3), para::InlineObject(g),
                  shape_showing(5)})};
    d.parts[1] = Part{PartKind::footnote, {pb({"two", shape_showing(6)})}, {}};
    d.parts[2] = Part{PartKind::endnote, {pb("three")}, {}};
    d.parts[3] = Part{PartKind::header, {pb("header words")}, {}};
    d.parts[4] = Part{PartKind::textBox, {pb("four")}, {}};
    d.parts[5] = Part{PartKind::textBox, {pb("five")}, {}};
    d.parts[6] = Part{PartKind::textBox, {pb("six")}, {}};
    d.parts[7] = Part{PartKind::comment, {pb("comment")}, {}};
    // Part 6 is reached only through the footnote and comes after what the body itself refers to.
    // Part 3 is named by a note reference but is a header, so its kind keeps it out; nothing
    // refers to part 7.
    EXPECT_EQ(d.counted_stories(), (std::vector<StoryRef>{kBody, StoryRef::Part(1), StoryRef::Part(2),
                                                          StoryRef::Part(4), StoryRef::Part(5), StoryRef::Part(6)}));
    EXPECT_EQ(d.zuva_count_including_notes(), 6u);
}

// The document's count, with and without the notes and text boxes, on small documents that
// exercise what a word is and which stories count.
TEST(Counts, TheDocumentCountFollowsTheWordRules) {
    // This field carries its result inside the object, while field_start and field_end leave the
    // result as ordinary text between them. The cases cover both forms.
    auto field = [](std::string result) {
        para::obj::Field f;
        f.instr = "PAGE";
        f.result = std::move(result);
        return para::InlineObject(std::move(f));
    };
    struct Case {
        const char* name;
        Blocks body;
        std::map<std::uint32_t, Part> parts;
        std::size_t with_notes, body_only;
    };
    // In the case that mixes both field forms, the words are Page, 12, of and 3; NUMPAGES sits in
    // the start marker and not in the text.
    const Case cases[] = {
        {"punctuation alone is no word", {pb("Hello, world! -- ... ?! \xE2\x80\x94 ;")}, {}, 2, 2},
        {"hyphenated compounds are one word each", {pb("mother-in-law well-known - x")}, {}, 3, 3},
        {"East Asian text without spaces is one word a run",
         {pb("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87 \xE3\x81\xA8 English")},
         {},
         3,
         3},
        {"a field counts its result, never its instruction",
         {pb({"Page ", field("12"), " of ", field_start("NUMPAGES \\* MERGEFORMAT"), "3", field_end()})},
         {},
         4,
         4},
        {"a field's result joins the letters around it", {pb({"a", field("b"), "c"})}, {}, 1, 1},
        {"footnotes and endnotes count with the notes",
         {pb({"one", note_ref(1), note_ref(2, para::NoteKind::endnote)})},
         {{1, Part{PartKind::footnote, {pb("two words")}, {}}}, {2, Part{PartKind::endnote, {pb("end")}, {}}}},
         4,
         1},
        {"text boxes count with the notes",
         {pb({"x", shape_showing(3)})},
         {{3, Part{PartKind::textBox, {pb("in a box")}, {}}}},
         4,
         1},
        {"headers, footers and comments never count",
         {pb("body")},
         {{1, Part{PartKind::header, {pb("head words")}, {}}},
          {2, Part{PartKind::footer, {pb("foot")}, {}}},
          {3, Part{PartKind::comment, {pb("remark")}, {}}}},
         1,
         1},
        {"an empty document", {pb("")}, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document d;
        d.body = c.body;
        d.parts = c.parts;
        EXPECT_EQ(words(d, true), c.with_notes);
        EXPECT_EQ(words(d, false), c.body_only);
    }
}

TEST(Counts, DepthLimit) {
    SharedBlock b16 = pb("counted"), b17 = pb("skipped");
    // Each pass puts the block so far into the only cell of a new table. A paragraph inside
    // sixteen tables is still read, one inside seventeen is not, so only "counted" adds to the
    // total.
    for (int i = 0; i < 16; ++i) b16 = table_of({{b16}});
    for (int i = 0; i < 17; ++i) b17 = table_of({{b17}});
    Document d;
    d.body = {b16, b17, pb("")};
    EXPECT_EQ(d.story_zuva_count(kBody), 1u);
}

// Paragraphs numbered by their style count their labels whichever properties records they share:
// a record met again gives its style's list again, and a record of another style gives that
// style's (here none), in a table's cells too.
TEST(Counts, LabelsThroughStylesFollowEachParagraphsOwnRecord) {
    Document d;
    auto num = d.numbering.try_add_levels({level("%1.")}, std::nullopt);
    ASSERT_TRUE(num);
    d.styles.get_mut("ListParagraph")->para.numbering = props::NumRef{*num, 0};
    auto listed = para::Paragraph::with_text("word", {});
    listed.props.mut().style = "ListParagraph";
    const auto plain = para::Paragraph::with_text("word", {});
    auto other = para::Paragraph::with_text("word", {});
    other.props.mut().style = "ListParagraph";
    other.props.mut().spaceAfter = 3;  // a record of its own with the same style
    // Plain and listed records alternate, so an answer wrongly kept from the paragraph before
    // would show as a label too many or too few.
    d.body = {para_block(plain),
              para_block(listed),
              para_block(plain),
              para_block(listed),
              table_of({{para_block(plain), para_block(other)}}),
              para_block(plain)};
    // Seven words and the labels of the three listed paragraphs.
    EXPECT_EQ(d.story_zuva_count(kBody), 7u + 3u);
    d.body = {para_block(listed), para_block(plain), para_block(plain)};
    EXPECT_EQ(d.story_zuva_count(kBody), 3u + 1u);
}

// Counting through a memo gives what counting afresh gives, after edits of texts and of what the
// memo does not hold (list labels through a style), and reads again only the paragraphs made since.
TEST(Counts, AMemoReadsOnlyWhatChangedAndCountsAsAFreshCount) {
    Document d;
    auto num = d.numbering.try_add_levels({level("%1.")}, std::nullopt);
    ASSERT_TRUE(num);
    d.body = {pb("one two"), pb("three"), table_of({{pb("in a cell")}}), pb({"four", note_ref(1)})};
    d.parts[1] = Part{PartKind::footnote, {pb("noted words")}, {}};
    WordCountMemo memo;
    // Sets a count through the memo against one without it, for both choices of stories. These
    // counts can raise reused() too, so a test has to read that number before calling this.
    auto agree = [&](const Document& doc) {
        for (bool notes : {true, false}) EXPECT_EQ(words(doc, notes, &memo), words(doc, notes)) << notes;
    };
    EXPECT_EQ(words(d, true, &memo), words(d, true));
    EXPECT_EQ(memo.reused(), 0u);
    // The body has 2 + 1 + 3 + 1 words, the table's cell included, and the footnote 2.
    EXPECT_EQ(words(d, true, &memo), 9u);
    const std::size_t after_first = memo.reused();
    // Three paragraphs at the top level of the body, one in the cell and one in the footnote. The
    // number adds up over counts, as ending a count does not reset it.
    EXPECT_EQ(after_first, 5u) << "a second count of the same document reads nothing again";

    Document e = d;  // shares every block
    e.body[1] = pb("three and more");
    EXPECT_EQ(words(e, true, &memo), 11u);
    EXPECT_EQ(memo.reused(), after_first + 4) << "all but the edited paragraph came from the memo";
    agree(e);

    // A style that numbers the paragraphs changes the count without changing any block.
    e.styles.get_mut("Normal")->para.numbering = props::NumRef{*num, 0};
    agree(e);
    // Without the footnote the words are 2 + 3 + 3 + 1, and the cell's paragraph takes a label
    // like the other three.
    EXPECT_EQ(words(e, false, &memo), 9u + 4u) << "the four body labels count";
}

TEST(Fields, ScanPairsAndSorts) {
    Document d;
    d.body = {pb({field_start("A"), "x", field_start("B"), "y", field_end(), field_end()}), pb({field_start("C")}),
              pb(""), pb({field_end()})};
    auto r = d.field_ranges(kBody);
    ASSERT_EQ(r.size(), 3u);
    // Ranges come sorted by where they start: B closes first, yet A is listed before it.
    EXPECT_EQ(r[0].instr, "A");
    EXPECT_EQ(r[0].depth, 0u);
    EXPECT_EQ(r[1].instr, "B");
    EXPECT_EQ(r[1].depth, 1u);
    EXPECT_EQ(r[2].instr, "C");
    EXPECT_EQ(r[2].start.path, Path{1});
    EXPECT_EQ(r[2].end.path, Path{3});
    EXPECT_FALSE(d.has_unbalanced_field_ranges());
    EXPECT_EQ(d.balance_field_ranges(), 0u);
    EXPECT_TRUE(d.field_ranges(StoryRef::Part(2)).empty());
}

TEST(Fields, AcrossTablesButNotCells) {
    Document d;
    d.body = {pb({field_start()}), table_of({{pb("x")}}), pb({field_end()})};
    EXPECT_EQ(d.field_ranges(kBody).size(), 1u);
    Document c;
    c.body = {table_of({{pb({field_start()})}}), pb({field_end()})};
    // The scan is called directly because it also reports unpaired markers. The start in the cell
    // and the end in the body lie in different block lists, so they do not pair and both come out
    // as stray.
    auto s = fields::scan_story(kBody, c.body);
    EXPECT_TRUE(s.ranges.empty());
    EXPECT_EQ(s.stray.size(), 2u);
    EXPECT_TRUE(c.has_unbalanced_field_ranges());
}

TEST(Fields, BalanceRemovesStrayMarkers) {
    Document d;
    // The end stands before the start, so the two cannot pair and both are removed.
    d.body = {pb({"abc", field_end(), "def", field_start(), "g"})};
    Document copy = d;
    EXPECT_TRUE(d.has_unbalanced_field_ranges());
    EXPECT_EQ(d.balance_field_ranges(), 2u);
    EXPECT_EQ(d.body[0]->para()->text, "abcdefg");
    EXPECT_FALSE(d.has_unbalanced_field_ranges());
    // The copy shared its block with d until the repair, which must not reach it.
    EXPECT_TRUE(copy.has_unbalanced_field_ranges());
}

TEST(Fields, PastFieldEnds) {
    Document d;
    d.body = {pb({"ab", field_end(), field_end(), "c"})};
    // The end markers fill bytes 2 to 5 and 5 to 8, so from 2 the position moves past both. From 1
    // the next character is "b" and it stays; a position in a paragraph that does not exist comes
    // back unchanged.
    EXPECT_EQ(d.past_field_ends(Pos::body(0, 2)).off, 8u);
    EXPECT_EQ(d.past_field_ends(Pos::body(0, 1)).off, 1u);
    EXPECT_EQ(d.past_field_ends(Pos::body(4, 2)), Pos::body(4, 2));
}

TEST(Bookmarks, ReadingOrderWithDuplicates) {
    Document d;
    auto bm = [](const char* n) { return para::InlineObject(para::obj::BookmarkStart{n}); };
    d.body = {pb({bm("before")}), table_of({{pb({"x", bm("cell")})}}), pb({bm("after"), bm("after")})};
    auto b = d.bookmarks(d.body);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].first, "before");
    EXPECT_EQ(b[1].first, "cell");
    // The path reads block 1, row 0, cell 0, block 0. The outer parentheses keep the commas within
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(b[1].second, (Pos{kBody, Path{1, 0, 0, 0}, 1}));
    // Both bookmarks of the same name are kept; the second stands behind the first one's three
    // bytes.
    EXPECT_EQ(b[3].second, Pos::body(2, 3));
}

TEST(Permissions, Ranges) {
    Document d;
    // Offsets in the first paragraph: start 1 at 0, "a" at 3, start 2 at 4, "b" at 7, end 1 at 8,
    // "c" at 11, end 2 at 12. The end of id 9 has no start and gives no range.
    d.body = {pb({perm_start(1), "a", perm_start(2), "b", perm_end(1), "c", perm_end(2)}),
              pb({perm_start(5), perm_start(5), "x", perm_end(5), perm_end(9)}), pb("end")};
    d.parts[1] = Part{PartKind::footnote, {pb({perm_start(7), "note"})}, {}};
    auto r = d.perm_ranges();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].id, 1u);
    // A range runs from behind its start marker to just before its end marker, and ranges of
    // different ids may overlap without nesting.
    EXPECT_EQ(r[0].start, Pos::body(0, 3));
    EXPECT_EQ(r[0].end, Pos::body(0, 8));
    EXPECT_EQ(r[1].end, Pos::body(0, 12));
    // The first end of id 5 closes the later start; the earlier one runs to the story's end.
    EXPECT_EQ(r[3].end, Pos::body(1, 7));
    EXPECT_EQ(r[2].end, Pos::body(2, 3));
    // Without an end marker the range stops where its own story does: three bytes of marker and
    // four of "note".
    EXPECT_EQ(r[4].end, (Pos{StoryRef::Part(1), Path{0}, 7}));
}

TEST(Permissions, Everyone) {
    struct Case {
        const char* group;
        bool want;
    } cases[] = {{"everyone", true}, {"EveryOne", true}, {"everyone ", false}, {"", false}, {"editors", false}};
    // The group is compared without regard to case but otherwise exactly, so a trailing space
    // makes it a different one.
    for (const auto& c : cases) EXPECT_EQ((PermRange{0, c.group, "", {}, {}}).everyone(), c.want) << c.group;
}
