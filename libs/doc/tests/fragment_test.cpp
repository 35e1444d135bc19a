/*
 * Checks how two positions are put in order, which paragraphs lie between them, and what a copy of
 * that range holds. The copy is a Fragment: its own list of blocks together with the text box
 * parts its shapes show. Most comparisons go through to_document, which lets the document helpers
 * read a fragment's texts and block shapes.
 */
#include <gtest/gtest.h>

#include "edit_fixtures.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::testing;

namespace {

std::vector<std::string> texts_of(const edit::Fragment& f) { return para_texts(f.to_document()); }

// Bold, right-aligned text, so a test can see that formatting survives a copy. A page width above
// 0 also gives the paragraph a section, which the copy must keep or drop.
SharedBlock styled(const char* text, float page_w = 0) {
    para::Paragraph p = para::Paragraph::with_text(text, bold());
    p.props.mut().align = props::Align::right;
    if (page_w > 0) p.section.emplace().pageW = page_w;
    return para_block(std::move(p));
}

}  // namespace

// The body comes before the parts and parts go by number. Paths compare index by index, and a path
// that begins another comes first whatever the offsets are: block 2 at offset 5 precedes {2, 0, 0,
// 0} at offset 0.
TEST(Order, StoryThenPathThenOffset) {
    const Pos part1{StoryRef::Part(1), Path{0}, 0};
    const Pos part2{StoryRef::Part(2), Path{0}, 0};
    struct Case {
        Pos a, b;
        Pos start;
    } cases[] = {
        {Pos::body(3, 9), part1, Pos::body(3, 9)},
        {part2, part1, part1},
        {Pos{kBody, Path{2, 0, 0, 0}, 0}, Pos::body(2, 5), Pos::body(2, 5)},
        {Pos::body(3, 0), Pos{kBody, Path{2, 0, 0, 0}, 9}, Pos{kBody, Path{2, 0, 0, 0}, 9}},
        {Pos::body(1, 7), Pos::body(1, 2), Pos::body(1, 2)},
    };
    for (const auto& c : cases) {
        auto [s, e] = edit::order(c.a, c.b);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.start == c.a ? c.b : c.a);
    }
}

// A collapsed selection at a paragraph start still gives that paragraph, since otherwise a caret
// there would select nothing.
TEST(ParaPathsIn, ASelectionEndingAtAParagraphStartLeavesItOut) {
    Document d = Document::from_text("zero\none\ntwo");
    struct Case {
        Pos a, b;
        std::vector<Path> paths;
    } cases[] = {
        {Pos::body(0, 3), Pos::body(2, 0), {Path{0}, Path{1}}},
        {Pos::body(2, 0), Pos::body(0, 3), {Path{0}, Path{1}}},
        {Pos::body(1, 0), Pos::body(1, 0), {Path{1}}},
        {Pos::body(0, 0), Pos::body(1, 0), {Path{0}}},
        {Pos::body(0, 0), Pos::body(2, 1), {Path{0}, Path{1}, Path{2}}},
    };
    for (const auto& c : cases) EXPECT_EQ(d.para_paths_in(c.a, c.b), c.paths);
}

// Unlike para_paths_in, an end at offset 0 keeps its paragraph, as the first case shows with path
// {2}. The ends need not exist: block 9 just lets the range run to the last paragraph, and an
// empty path sorts before everything. Two stories, or a part the document lacks, give no paths.
TEST(PathsBetween, KeepsThePathsBetweenTheEnds) {
    Document d = doc_of({pb("a"), table_of({{pb("b"), pb("b2")}, {pb("c")}}), pb("d"), pb("e")});
    struct Case {
        Pos a, b;
        std::vector<Path> paths;
    } cases[] = {
        {Pos{kBody, Path{1, 0, 0, 1}, 0}, Pos::body(2, 0), {Path{1, 0, 0, 1}, Path{1, 0, 1, 0}, Path{2}}},
        {Pos::body(0, 0), Pos{kBody, Path{1, 0, 0, 0}, 1}, {Path{0}, Path{1, 0, 0, 0}}},
        {Pos::body(2, 0), Pos::body(9, 0), {Path{2}, Path{3}}},
        {Pos{kBody, Path{}, 0}, Pos::body(0, 0), {Path{0}}},
        {Pos::body(0, 0), Pos{StoryRef::Part(1), Path{0}, 0}, {}},
        {Pos{StoryRef::Part(1), Path{0}, 0}, Pos{StoryRef::Part(1), Path{0}, 4}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(d.paths_between(c.a, c.b), c.paths);
}

TEST(CopyRange, CollapsedRangeGivesOneEmptyParagraphWithItsFormatting) {
    Document d = doc_of({styled("heading", 400)});
    struct Case {
        std::uint64_t off;
        bool section;
    } cases[] = {{3, false}, {7, true}};
    // "heading" is seven bytes long. The section belongs to the paragraph's end, so a caret at 7
    // takes it along and one at 3 does not.
    for (const auto& c : cases) {
        auto f = d.copy_range(Pos::body(0, c.off), Pos::body(0, c.off));
        ASSERT_EQ(f.blocks.size(), 1u);
        const auto& p = *f.blocks[0].para();
        EXPECT_EQ(p.text, "");
        EXPECT_EQ(p.props->align, props::Align::right);
        EXPECT_EQ(p.mark, bold());
        EXPECT_EQ(bool(p.section), c.section) << c.off;
    }
}

TEST(CopyRange, WithinOneBlockListCopiesTheBlocksBetweenWhole) {
    Document d = doc_of({pb("skip"), styled("first", 300), table_of({{pb("cell")}}), styled("middle", 350),
                         styled("last one", 450), pb("after")});
    // Given in reverse. Offset 2 cuts "first" to "rst" and offset 4 cuts "last one" to "last"; the
    // table and "middle" between them are copied whole.
    auto f = d.copy_range(Pos::body(4, 4), Pos::body(1, 2));
    EXPECT_EQ(shape_of(f.to_document().body), "ptpp");
    EXPECT_EQ(texts_of(f), (std::vector<std::string>{"rst", "cell", "middle", "last"}));
    EXPECT_TRUE(f.blocks[0].para()->section);  // the first paragraph's mark is in the range
    EXPECT_TRUE(f.blocks[2].para()->section);
    EXPECT_FALSE(f.blocks[3].para()->section);  // the last paragraph's mark is not
    EXPECT_EQ(f.blocks[3].para()->props->align, props::Align::right);
    EXPECT_TRUE(f.parts.empty());
    // The document is unchanged.
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"skip", "first", "cell", "middle", "last one", "after"}));
}

TEST(CopyRange, FromACellToTheBodyGivesOnlyParagraphs) {
    Document d = doc_of({table_of({{pb("a1")}, {styled("b1", 200), pb("b2")}}), styled("after", 300), pb("end")});
    // The ends lie in different block lists, so the copy keeps no table and each paragraph stands
    // on its own. The sections of "b1" and "after" are dropped, even though the range reaches the
    // end of both.
    auto f = d.copy_range(Pos{kBody, Path{0, 0, 1, 0}, 1}, Pos::body(1, 5));
    EXPECT_EQ(shape_of(f.to_document().body), "ppp");
    EXPECT_EQ(texts_of(f), (std::vector<std::string>{"1", "b2", "after"}));
    for (const auto& b : f.blocks) EXPECT_FALSE(b.para()->section);
}

TEST(CopyRange, RangesThatLeadNowhereGiveLittleOrNothing) {
    Document d = doc_of({pb("abc"), pb("d\xC3\xA9")});
    EXPECT_TRUE(d.copy_range(Pos::body(0, 0), Pos{StoryRef::Part(1), Path{0}, 0}).blocks.empty());
    EXPECT_TRUE(d.copy_range(Pos{StoryRef::Part(4), Path{0}, 0}, Pos{StoryRef::Part(4), Path{0}, 1}).blocks.empty());
    // Block 0 is a paragraph and has no rows, so this path leads to nothing.
    EXPECT_TRUE(d.copy_range(Pos{kBody, Path{0, 1, 0, 0}, 0}, Pos{kBody, Path{0, 1, 0, 0}, 1}).blocks.empty());
    // Offsets past the end are limited; an offset inside a character leaves that end uncut.
    EXPECT_EQ(texts_of(d.copy_range(Pos::body(0, 1), Pos::body(0, 99))), (std::vector<std::string>{"bc"}));
    EXPECT_EQ(texts_of(d.copy_range(Pos::body(1, 0), Pos::body(1, 2))), (std::vector<std::string>{"d\xC3\xA9"}));
    // A start path past the end of the list copies nothing.
    EXPECT_TRUE(d.copy_range(Pos::body(5, 0), Pos::body(6, 0)).blocks.empty());
}

// A control is a pair of marks, and half a pair must not reach the copy. Without the second
// paragraph's end mark the start in front of "d" goes too, which leaves two objects.
TEST(CopyRange, KeepsOnlyMatchedControls) {
    Document d =
        doc_of({pb({"a", control_start(), "b", control_end(), "c", control_start(), "d"}), pb({"e", control_end()})});
    auto whole = d.copy_range(Pos::body(0, 0), Pos::body(1, 4));
    EXPECT_EQ(texts_of(whole), (std::vector<std::string>{"a#b#c#d", "e#"}));
    auto part = d.copy_range(Pos::body(0, 0), Pos::body(1, 1));
    EXPECT_EQ(texts_of(part), (std::vector<std::string>{"a#b#cd", "e"}));
    EXPECT_EQ(part.blocks[0].para()->objects.size(), 2u);
    // From behind the first start mark to behind the second one. The range holds an end without
    // its start and a start without its end, and both are dropped.
    auto inner = d.copy_range(Pos::body(0, 4), Pos::body(0, 12));
    EXPECT_EQ(texts_of(inner), (std::vector<std::string>{"bc"}));
}

TEST(CopyRange, CarriesTheTextBoxesOfItsShapes) {
    Document d;
    const auto note = d.add_part(PartKind::footnote, {pb("note")});                           // 1
    const auto inner = d.add_part(PartKind::textBox, {pb("inner")});                          // 2
    const auto outer = d.add_part(PartKind::textBox, {pb({"outer", shape_showing(inner)})});  // 3
    d.add_part(PartKind::textBox, {pb("unused")});                                            // 4
    // The outer box is shown twice but must be carried once, and it brings along the inner box
    // that its own text shows. The footnote part is not a text box, so a shape that refers to it
    // adds nothing.
    d.body = {pb({"x", shape_showing(outer), shape_showing(note), shape_showing(outer)}), pb("y")};
    auto f = d.copy_range(Pos::body(0, 0), Pos::body(1, 1));
    ASSERT_EQ(f.parts.size(), 2u);
    EXPECT_TRUE(f.parts.count(outer));
    EXPECT_TRUE(f.parts.count(inner));
    // The carried part shares its blocks with the document's part instead of holding new ones.
    EXPECT_TRUE(SharedBlock::ptr_eq(f.parts.at(inner).blocks[0], d.parts.at(inner).blocks[0]));
    // A range without the shape carries no box.
    EXPECT_TRUE(d.copy_range(Pos::body(1, 0), Pos::body(1, 1)).parts.empty());
}

TEST(Fragment, FromText) {
    struct Case {
        std::string text;
        std::vector<std::string> paras;
    } cases[] = {
        {"a\r\nb\n", {"a", "b", ""}},
        {"", {""}},
        {"x\r\r\n\ry", {"x", "\ry"}},
        {"p\xEF\xBF\xBCq", {"pq"}},
    };
    for (const auto& c : cases) {
        auto f = edit::Fragment::from_text(c.text);
        EXPECT_EQ(texts_of(f), c.paras) << c.text;
        EXPECT_TRUE(f.parts.empty());
        for (const auto& b : f.blocks) EXPECT_EQ(b.para()->props, props::ParaProps{});
    }
}

TEST(Fragment, ToDocumentAndPlainText) {
    edit::Fragment empty;
    EXPECT_TRUE(empty.to_document().body.empty());
    EXPECT_EQ(empty.plain_text(), "");
    edit::Fragment f;
    f.blocks = {*pb("one"), *table_of({{pb("a"), pb("b")}, {pb("c")}}), *table_of({{pb("z")}})};
    // Blocks and rows are parted by line feeds, cells by tabs and the paragraphs of one cell by
    // spaces.
    EXPECT_EQ(f.plain_text(), "one\na b\tc\nz");
    Document d = f.to_document();
    EXPECT_EQ(shape_of(d.body), "ptt");  // not repaired
    f.parts.emplace(4, Part{PartKind::textBox, {pb("box")}, {}});
    // to_document takes over only the blocks, so a caller that needs the text boxes must carry the
    // parts itself.
    EXPECT_TRUE(f.to_document().parts.empty());
}

TEST(Fragment, HasEquation) {
    para::obj::Equation eq;
    eq.linear = "x^2";
    // The same characters as plain text are not an equation; only the object counts. The second
    // fragment hides one two tables deep, and its linear form appears in the plain text.
    edit::Fragment plain = edit::Fragment::from_text("x^2");
    EXPECT_FALSE(plain.has_equation());
    edit::Fragment nested;
    nested.blocks = {*pb("t"), *table_of({{table_of({{pb({"y", para::InlineObject(eq)})}})}})};
    EXPECT_TRUE(nested.has_equation());
    EXPECT_EQ(nested.plain_text(), "t\nyx^2");
}
