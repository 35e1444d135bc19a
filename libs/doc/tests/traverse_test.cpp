/*
 * Exercises how a Document is addressed, walked and edited. A story and a Path of indices pick a
 * block, a Pos adds an offset into its text, and the walks, steps, ranges and fragment edits all
 * rely on that addressing. Many tests start from sample(), whose table is block 1, so its cell
 * paragraphs have paths of the form 1, row, cell, block. Others use nest() to pass the nesting
 * limit of 16 tables. Copies of a Document share their blocks until a mutable call unshares them,
 * which is why several tests keep a copy and compare block pointers or rev stamps afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"
#include "doc_fixtures.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::testing;

namespace {

// Body: "a", a table of one row with cells "b" and "c", then "".
Document sample() {
    Document d;
    d.body = {pb("a"), table_of({{pb("b")}, {pb("c")}}), pb("")};
    return d;
}

// Wraps one paragraph in the given number of one-cell tables; zero levels gives the bare
// paragraph. Each level adds three indices (row, cell, block) to the paragraph's path, so nest(2)
// placed at block 4 is reached by 4/0/0/0/0/0/0.
SharedBlock nest(int levels) {
    SharedBlock inner = pb("deep");
    for (int i = 0; i < levels; ++i) inner = table_of({{inner}});
    return inner;
}

}  // namespace

TEST(Path, Basics) {
    Path p{3, 0, 1, 2};
    EXPECT_EQ(p.text(), "3/0/1/2");
    EXPECT_EQ(Path{}.text(), "");
    // The last three indices name a place inside a table and what precedes them is the table's own
    // path: 3/0/1/2 splits into table 3, row 0, cell 1, with 2 as the block in that cell.
    auto c = p.cell();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->table, Path{3});
    EXPECT_EQ(c->row, 0u);
    EXPECT_EQ(c->cell, 1u);
    // Three indices stop short of a block in a cell, so there is no cell to report.
    EXPECT_FALSE((Path{1, 2, 3}).cell());
    EXPECT_EQ(p.with_last(5), (Path{3, 0, 1, 5}));
    // An empty path has no last index to replace and stays empty rather than growing to one
    // element.
    EXPECT_EQ(Path{}.with_last(5), Path{});
    EXPECT_EQ(DocError::no_paragraph(Path{7}).message(), "no paragraph at 7");
    EXPECT_EQ(DocError::no_story(StoryRef::Body()).message(), "no story Body");
    EXPECT_EQ(DocError::no_story(StoryRef::Part(4)).message(), "no story Part(4)");
}

TEST(Pos, Ordering) {
    EXPECT_LT(Pos::body(9, 9), (Pos{StoryRef::Part(1), Path{0}, 0}));
    EXPECT_LT((Pos{StoryRef::Part(1), Path{5}, 0}), (Pos{StoryRef::Part(2), Path{0}, 0}));
    EXPECT_LT(Path{2}, (Path{2, 0, 0, 0}));
    EXPECT_LT((Path{2, 0, 0, 0}), Path{3});
    EXPECT_LT(Pos::body(2, 1), Pos::body(2, 2));
    // The body, then parts by their id as numbers, then the path element by element with a
    // prefix first, then the offset.
    struct Case {
        const char* what;
        Pos a, b;
    };
    // In these pairs the less significant fields often point the other way, so that the deciding
    // field must win: part 2 at path 5, offset 9 still precedes part 10 at path 0, offset 0.
    // Compared as text, 10 would come before 2. The index 0x80000000 would turn negative if it
    // were compared as a signed 32-bit number.
    const Case less[] = {
        {"the body's end before a part's start", Pos::body(7, 4000), {StoryRef::Part(1), Path{0}, 0}},
        {"part 2 before part 10", {StoryRef::Part(2), Path{5}, 9}, {StoryRef::Part(10), Path{0}, 0}},
        {"the largest id last", {StoryRef::Part(7), Path{0}, 0}, {StoryRef::Part(0xFFFFFFFFu), Path{0}, 0}},
        {"path before offset", {StoryRef::Body(), Path{2}, 500}, {StoryRef::Body(), Path{3}, 0}},
        {"a prefix first", {StoryRef::Body(), Path{3}, 9}, {StoryRef::Body(), Path{3, 0, 0, 0}, 0}},
        {"the row before the cell", {StoryRef::Body(), Path{3, 0, 5, 2}, 0}, {StoryRef::Body(), Path{3, 1, 0, 0}, 0}},
        {"indices as unsigned numbers", {StoryRef::Body(), Path{1}, 0}, {StoryRef::Body(), Path{0x80000000u}, 0}},
    };
    for (const Case& c : less) {
        EXPECT_LT(c.a, c.b) << c.what;
        EXPECT_GT(c.b, c.a) << c.what;
        // std::max and std::min go through operator<, so these lines confirm that the ordering
        // also works for picking the ends of a range.
        EXPECT_EQ(std::max(c.a, c.b), c.b) << c.what;
        EXPECT_EQ(std::min(c.a, c.b), c.a) << c.what;
    }
    const Pos p{StoryRef::Part(3), Path{1, 0, 0, 2}, 7};
    const Pos copy = p;
    EXPECT_EQ(p <=> copy, std::strong_ordering::equal);
    EXPECT_EQ(std::max(p, copy), p);
}

TEST(Lookup, PathsResolve) {
    Document d = sample();
    const auto body = StoryRef::Body();
    // The empty path resolves to the first block, here the paragraph "a".
    EXPECT_EQ(d.para(body, Path{})->text, "a");
    EXPECT_EQ(d.para(body, Path{1, 0, 1, 0})->text, "c");
    EXPECT_FALSE(d.para(body, Path{1}));
    EXPECT_TRUE(d.block(body, Path{1})->is_table());
    EXPECT_TRUE(d.table(body, Path{1}));
    // The paths fail for different reasons. Lengths 2, 3, 5 and 6 do not fit the pattern of one
    // index plus groups of three; 9 is past the last block; 1/1/0/0 asks for a second row; 0/0/0/0
    // tries to descend into a paragraph as if it were a table.
    for (Path bad : {Path{0, 0}, Path{1, 0, 0}, Path{1, 0, 0, 0, 0}, Path{1, 0, 0, 0, 0, 0}, Path{9}, Path{1, 1, 0, 0},
                     Path{0, 0, 0, 0}}) {
        EXPECT_FALSE(d.para(body, bad)) << bad.text();
        auto m = d.para_mut(body, bad);
        ASSERT_FALSE(m) << bad.text();
        EXPECT_EQ(m.error().message(), "no paragraph at " + bad.text());
    }
    EXPECT_TRUE(d.container(body, Path{1, 0, 0, 7}));  // the last index is not checked
    auto missing = d.para_mut(StoryRef::Part(3), Path{0});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "no story Part(3)");
    // The length of the path is checked before the story is looked up, so a malformed path in an
    // absent part is reported as a missing paragraph and not as a missing story.
    auto shape_first = d.para_mut(StoryRef::Part(3), Path{0, 0});
    EXPECT_EQ(shape_first.error().message(), "no paragraph at 0/0");
    EXPECT_FALSE(d.table_mut(body, Path{0}));
    EXPECT_TRUE(d.table_mut(body, Path{1}));
}

TEST(Lookup, FailingMutableLookupStillUnsharesOnTheWay) {
    Document d = sample();
    Document copy = d;
    // Row 0 exists but cell 5 does not, so the lookup fails after it has already unshared the
    // table at block 1. The contents stay equal while the pointers differ: a failed mutable lookup
    // changes no content, yet it can end sharing with a copy.
    auto r = d.para_mut(StoryRef::Body(), Path{1, 0, 5, 0});
    ASSERT_FALSE(r);
    EXPECT_FALSE(SharedBlock::ptr_eq(d.body[1], copy.body[1]));
    EXPECT_EQ(*d.body[1], *copy.body[1]);
}

TEST(Lookup, Clamp) {
    Document d;
    // The first text is four bytes long, as the é takes bytes 2 and 3. Offsets count bytes, so
    // offset 3 has to move back to 2 to avoid splitting the character.
    d.body = {pb("ab\xC3\xA9"), table_of({{pb("x")}}), pb("last")};
    const auto body = StoryRef::Body();
    EXPECT_EQ(d.clamp(Pos{body, Path{0}, 3}).off, 2u);   // inside é
    EXPECT_EQ(d.clamp(Pos{body, Path{0}, 40}).off, 4u);  // past the end
    // Two corrections happen in turn: block 5 of the cell falls back to its last block, 0, and
    // offset 2 is then cut to 1, the length of "x".
    auto gone = d.clamp(Pos{body, Path{1, 0, 0, 5}, 2});
    EXPECT_EQ(gone.path, (Path{1, 0, 0, 0}));
    EXPECT_EQ(gone.off, 1u);
    auto empty = d.clamp(Pos{body, Path{}, 9});  // the empty path addresses the first block
    EXPECT_EQ(empty.path, Path{});
    EXPECT_EQ(empty.off, 4u);
    // A position in an absent part moves to the body instead of failing.
    auto part = d.clamp(Pos{StoryRef::Part(9), Path{0}, 2});
    EXPECT_EQ(part.story, body);
    EXPECT_EQ(part.path, Path{0});
    auto far = d.clamp(Pos{body, Path{7}, 2});
    EXPECT_EQ(far.path, Path{2});
}

TEST(Lookup, StartEndNextPrev) {
    Document d = sample();
    // This header holds a table whose one cell is empty, so the story exists without containing a
    // paragraph. Start and end then both fall back to path 0 and offset 0, the same answer an
    // absent part gets below.
    d.parts[4] = Part{PartKind::header, {table_of({{}})}, {}};
    const auto body = StoryRef::Body();
    EXPECT_EQ(d.start_of(body), Pos::body(0, 0));
    EXPECT_EQ(d.end_of(body).path, Path{2});
    EXPECT_EQ(d.start_of(StoryRef::Part(4)), (Pos{StoryRef::Part(4), Path{0}, 0}));
    EXPECT_EQ(d.end_of(StoryRef::Part(4)).off, 0u);
    EXPECT_EQ(d.end_of(StoryRef::Part(77)), (Pos{StoryRef::Part(77), Path{0}, 0}));
    EXPECT_EQ(d.next_para(body, Path{0}), (Path{1, 0, 0, 0}));
    EXPECT_EQ(d.prev_para(body, Path{2}), (Path{1, 0, 1, 0}));
    EXPECT_FALSE(d.next_para(body, Path{2}));
    // Path 1 is the table itself. Stepping needs the path of a paragraph to start from, so a
    // table's path has no successor even though paragraphs follow it.
    EXPECT_FALSE(d.next_para(body, Path{1}));
    EXPECT_FALSE(d.prev_para(body, Path{0}));
}

// Stepping paragraph by paragraph, forwards and backwards, visits exactly the paragraphs the
// full walk lists, through nested tables, several rows, empty cells, tables without rows and
// tables nested past the limit.
TEST(Lookup, NextPrevFollowTheWalk) {
    Document d;
    table::Table rowless;
    table::Table two_rows;
    for (int r = 0; r < 2; ++r) {
        table::Row row;
        for (int c = 0; c < 3; ++c) {
            table::Cell cell;
            const std::string name = "r" + std::to_string(r) + "c" + std::to_string(c);
            // Row 1 loses its middle cell's content, so a step from r1c0 has to skip an empty cell
            // to reach r1c2.
            if (r != 1 || c != 1) cell.blocks = {pb(name.c_str())};
            // The last cell of row 0 also gets a nested table, with one cell of two paragraphs,
            // one empty cell and one holding a further table. Leaving it means climbing out of two
            // levels before row 1 is reached.
            if (r == 0 && c == 2) cell.blocks.push_back(table_of({{pb("in1"), pb("in2")}, {}, {nest(1)}}));
            row.cells.push_back(std::move(cell));
        }
        two_rows.rows.push_back(std::move(row));
    }
    two_rows.rows.push_back(table::Row{});  // a row without cells
    // The first and last blocks hold no paragraph, so start_of and end_of must search inwards, to
    // "a" at block 1 and "z" at block 7.
    d.body = {table_of({{}}),
              pb("a"),
              SharedBlock(Block(std::move(rowless))),
              SharedBlock(Block(std::move(two_rows))),
              nest(17),
              table_of({{pb("b")}, {}}),
              nest(16),
              pb("z"),
              table_of({{}, {}})};
    const auto body = StoryRef::Body();
    const auto paths = d.para_paths(body);
    // Block 3 gives eight paragraphs: r0c0, r0c1, r0c2, in1, in2, the nested "deep", r1c0 and
    // r1c2. Adding "a", "b", the "deep" of nest(16) and "z" makes twelve; nest(17) adds none
    // because it lies past the depth limit.
    ASSERT_EQ(paths.size(), 12u);
    EXPECT_EQ(d.start_of(body).path, paths.front());
    EXPECT_EQ(d.end_of(body).path, paths.back());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto next = d.next_para(body, paths[i]);
        auto prev = d.prev_para(body, paths[i]);
        if (i + 1 < paths.size()) {
            EXPECT_EQ(next, paths[i + 1]) << "after " << paths[i].text();
        } else {
            EXPECT_FALSE(next);
        }
        if (i > 0) {
            EXPECT_EQ(prev, paths[i - 1]) << "before " << paths[i].text();
        } else {
            EXPECT_FALSE(prev);
        }
    }
    // With no paragraph anywhere in the body, both ends fall back to path 0, although that path
    // addresses a table.
    Document tables_only;
    tables_only.body = {table_of({{}, {}})};
    EXPECT_EQ(tables_only.start_of(body).path, Path{0});
    EXPECT_EQ(tables_only.end_of(body).path, Path{0});
}

TEST(Walk, DepthLimit) {
    Document d;
    d.body = {nest(16), nest(17)};
    auto paths = d.para_paths(StoryRef::Body());
    ASSERT_EQ(paths.size(), 1u);
    // Sixteen tables are still walked: one index for the body block plus three per table makes 49.
    // The seventeenth level is where the walk gives up.
    EXPECT_EQ(paths[0].size(), 1u + 3 * 16);
    EXPECT_EQ(d.paragraph_count(), 1u);
    // The table that is too deep adds no text, but it still counts as a block, hence the newline
    // that separates it from the first.
    EXPECT_EQ(d.story_text(StoryRef::Body(), false), "deep\n");
}

TEST(Walk, ParagraphCountIsThatOfTheBodysParagraphs) {
    struct Case {
        const char* what;
        Blocks body;
        std::size_t count;
    };
    // Empty cells and empty rows add nothing to a count. In the nested case a to h are counted
    // once each, giving 8. In the last case nest(16), nest(3) and "x" give one each and nest(17)
    // none, giving 3.
    const Case cases[] = {
        {"an empty body", {}, 0},
        {"paragraphs and a table of two cells", sample().body, 4},
        {"a table only, its cells empty", {table_of({{}, {}})}, 0},
        {"cells of several paragraphs, a table nested in a cell",
         {pb("a"), table_of({{pb("b"), pb("c")}, {table_of({{pb("d")}, {pb("e"), pb("f")}}), pb("g")}}), pb("h")},
         8},
        {"rows of their own", {rows_of({{{pb("a")}, {pb("b")}}, {{pb("c")}}, {}}), table_of({{pb("d")}})}, 4},
        {"tables past the depth left out as the paths leave them", {nest(16), nest(17), nest(3), pb("x")}, 3},
    };
    for (const auto& c : cases) {
        Document d;
        d.body = c.body;
        EXPECT_EQ(d.paragraph_count(), c.count) << c.what;
        // Comparing with para_paths ties the count to the walk, so a change to the depth limit or
        // to the handling of cells in one of them alone is caught here.
        EXPECT_EQ(d.paragraph_count(), d.para_paths(StoryRef::Body()).size()) << c.what;
    }
}

TEST(Walk, StoryText) {
    Document d = sample();
    // Body blocks are separated by newlines and the cells of a row by tabs. Paragraphs that share
    // a cell are joined with a space, as "x y" below shows.
    EXPECT_EQ(d.story_text(StoryRef::Body(), false), "a\nb\tc\n");
    Document e;
    e.body = {table_of({{pb("x"), pb("y"), pb("")}, {pb("z")}})};
    EXPECT_EQ(e.story_text(StoryRef::Body(), false), "x y\tz");
    EXPECT_EQ(e.story_text(StoryRef::Part(3), false), "");
}

TEST(Walk, ObjectsMutTouchesOnlyMatchingBlocks) {
    Document d;
    d.body = {pb("plain"), pb({note_ref(1)}), table_of({{pb({note_ref(2)})}})};
    Document copy = d;
    auto stamp = d.body[0]->para()->rev;
    // The first callback selects objects and sees them as const. As it selects none here, no block
    // may be unshared, and every pointer must still match the copy's.
    d.objects_mut([](const para::InlineObject&) { return false; }, [](para::InlineObject&) {});
    for (std::size_t i = 0; i < d.body.size(); ++i) EXPECT_TRUE(SharedBlock::ptr_eq(d.body[i], copy.body[i]));
    auto note_stamp = d.body[1]->para()->rev;
    // Both note references are selected, including the one inside the table cell. Their blocks are
    // unshared and changed, while the plain paragraph keeps its pointer and its stamp.
    d.objects_mut([](const para::InlineObject& o) { return o.is<para::obj::NoteRef>(); },
                  [](para::InlineObject& o) { o.as<para::obj::NoteRef>()->custom = "*"; });
    EXPECT_TRUE(SharedBlock::ptr_eq(d.body[0], copy.body[0]));
    EXPECT_EQ(d.body[0]->para()->rev, stamp);
    // A larger stamp marks the paragraph as changed; code that compares stamps would otherwise
    // miss the edit.
    EXPECT_GT(d.body[1]->para()->rev, note_stamp);
    EXPECT_EQ(d.body[2]->table()->rows[0].cells[0].blocks[0]->para()->objects[0].as<para::obj::NoteRef>()->custom, "*");
    EXPECT_EQ(copy.body[1]->para()->objects[0].as<para::obj::NoteRef>()->custom, "");
}

TEST(Walk, TextBoxBudget) {
    // Box 1 shows itself; boxes 2..6 form a nested chain of five.
    Document d;
    d.parts[1] = Part{PartKind::textBox, {pb({shape_showing(1)})}, {}};
    // Each box from 2 to 5 shows the next one, and box 6 shows none, so a walk that entered box 6
    // would record a 0.
    for (std::uint32_t i = 2; i <= 6; ++i)
        d.parts[i] = Part{
            PartKind::textBox, {pb({shape_showing(i < 6 ? std::optional<std::uint32_t>(i + 1) : std::nullopt)})}, {}};
    d.body = {pb({shape_showing(1), shape_showing(2)})};
    std::vector<std::uint32_t> seen;
    d.objects_in_reading_order_by_block([&](std::size_t block, const para::Paragraph& p, std::size_t j) {
        // Objects found inside text boxes are reported under the body block from which the walk
        // reached them, so the index stays 0 at every depth.
        EXPECT_EQ(block, 0u);
        auto boxes = p.objects[j].text_boxes();
        seen.push_back(boxes.empty() ? 0 : boxes[0]);
        return true;
    });
    // body shape 1, box 1's shape (1, refused), body shape 2, boxes 2,3,4 shapes and box 5's shape; 6 is refused.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 1, 2, 3, 4, 5, 6}));
    BoxBudget b;
    EXPECT_TRUE(b.enter(1));
    // A box that was already entered is refused, which stops a box that shows itself from
    // recursing forever. The refusal does not count, so after 1, 2, 3 and 4 the total is 4, and
    // box 5 is then refused for lack of budget.
    EXPECT_FALSE(b.enter(1));
    EXPECT_TRUE(b.enter(2) && b.enter(3) && b.enter(4));
    EXPECT_FALSE(b.enter(5));
    EXPECT_EQ(b.entered, 4u);
}

TEST(Walk, NormalizeRunsCopiesEveryBlock) {
    Document d;
    auto blk = pb("abc");
    // Clearing the runs by hand leaves text without a run, the state that normalize_runs has to
    // repair.
    unshare(blk).para()->runs.clear();
    d.body = {blk};
    auto stamp = d.body[0]->para()->rev;
    Document copy = d;
    d.normalize_runs();
    EXPECT_EQ(d.body[0]->para()->runs.size(), 1u);
    // The stamp stays the same although the runs were rebuilt, so normalizing does not register as
    // an edit. The copy below keeps its missing runs, which shows that the repair was made on an
    // unshared block.
    EXPECT_EQ(d.body[0]->para()->rev, stamp);
    EXPECT_TRUE(copy.body[0]->para()->runs.empty());
}

TEST(EachPara, NestedAndMutable) {
    // nest(20) is deeper than the Document walks go, yet each_para still reaches its paragraph.
    // Results from the two kinds of walk can therefore differ for the same table.
    SharedBlock t = table_of({{pb("a"), nest(20)}, {pb("b")}});
    std::vector<std::string> texts;
    edit::each_para(*t, [&](const para::Paragraph& p) { texts.push_back(p.text); });
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "deep", "b"}));  // no depth limit
    SharedBlock copy = t;
    // The outer block is unshared explicitly, and the nested blocks must be unshared during the
    // walk as well. Otherwise the "!" would show up in t, which is read again below.
    edit::each_para_mut(unshare(copy), [](para::Paragraph& p) { p.text += "!"; });
    texts.clear();
    edit::each_para(*t, [&](const para::Paragraph& p) { texts.push_back(p.text); });
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "deep", "b"}));
}

TEST(Ranges, PathsBetween) {
    Document d = sample();
    // The ends are passed in reverse and get put in order first. Both end paragraphs are included,
    // and the table contributes its cell paragraphs but not its own path.
    auto all = d.paths_between(Pos::body(2, 0), Pos::body(0, 1));
    EXPECT_EQ(all, (std::vector<Path>{Path{0}, Path{1, 0, 0, 0}, Path{1, 0, 1, 0}, Path{2}}));
    // A range cannot span two stories, so the result is empty.
    EXPECT_TRUE(d.paths_between(Pos::body(0, 0), Pos{StoryRef::Part(1), Path{0}, 0}).empty());
}

TEST(Ranges, CopyAndInsertFragment) {
    Document d = Document::from_text("hello world\nsecond");
    // The range cuts both end paragraphs: "hello world" from offset 6 leaves "world", and "second"
    // up to offset 3 leaves "sec".
    auto f = d.copy_range(Pos::body(0, 6), Pos::body(1, 3));
    ASSERT_EQ(f.blocks.size(), 2u);
    EXPECT_EQ(f.blocks[0].para()->text, "world");
    EXPECT_EQ(f.blocks[1].para()->text, "sec");
    Document t = Document::from_text("AB");
    // Inserting between A and B splits that paragraph. The first fragment block joins the "A", the
    // last one takes the "B" behind it, and the returned position lies after the inserted text, at
    // block 1, offset 3.
    auto at = t.insert_fragment(Pos::body(0, 1), f);
    ASSERT_TRUE(at);
    EXPECT_EQ(t.story_text(StoryRef::Body(), false), "Aworld\nsecB");
    EXPECT_EQ(*at, Pos::body(1, 3));
    auto one = d.copy_range(Pos::body(0, 0), Pos::body(0, 5));
    Document u = Document::from_text("xy");
    auto at2 = u.insert_fragment(Pos::body(0, 1), one);
    ASSERT_TRUE(at2);
    EXPECT_EQ(u.story_text(StoryRef::Body(), false), "xhelloy");
    // A fragment of one block stays within the paragraph, so the position is the old offset 1 plus
    // the five bytes of "hello".
    EXPECT_EQ(at2->off, 6u);
    EXPECT_FALSE(u.insert_fragment(Pos::body(5, 0), one));
}
