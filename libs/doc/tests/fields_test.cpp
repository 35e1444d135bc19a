/*
 * Builds small block lists with field start and end marks in the text, runs scan_story over them
 * and checks the two results: matched ranges and stray marks. An object placeholder takes three
 * bytes in the paragraph text, so the expected offsets count three for a mark and one for an ASCII
 * letter. Paths name the block, then row, cell and block again for a paragraph inside a table.
 */
#include "doc/model/fields.hpp"

#include <gtest/gtest.h>

#include "doc_fixtures.hpp"

namespace quirewell::doc::fields {
namespace {

using testing::kBody;
using testing::kObj;
using testing::pb;
using testing::table_of;

para::InlineObject start(std::string instr, bool locked = false) {
    return para::obj::FieldStart{std::move(instr), locked};
}
para::InlineObject end() { return para::obj::FieldEnd{}; }

Pos at(Path p, std::uint64_t off) { return Pos{kBody, std::move(p), off}; }

using Stray = std::vector<std::pair<Path, std::size_t>>;

TEST(FieldScan, StoryWithoutFields) {
    Blocks blocks = {pb("plain"), pb({"a", testing::note_ref(1), "b"})};
    const Scan s = scan_story(kBody, blocks);
    EXPECT_TRUE(s.ranges.empty());
    EXPECT_TRUE(s.stray.empty());
    EXPECT_TRUE(scan_story(kBody, Blocks{}).ranges.empty());
}

// The scan copies the story it is given into the positions, so a part is used here instead of the
// body. The range ends at the offset in front of the end mark, 1 after "2", not behind it.
TEST(FieldScan, FieldAcrossParagraphs) {
    Blocks blocks = {pb({"x", start(" PAGE ", true), "1"}), pb("middle"), pb({"2", end()})};
    const Scan s = scan_story(StoryRef::Part(4), blocks);
    ASSERT_EQ(s.ranges.size(), 1u);
    const FieldRange& r = s.ranges[0];
    EXPECT_EQ(r.start, (Pos{StoryRef::Part(4), Path{0}, 1}));
    EXPECT_EQ(r.end, (Pos{StoryRef::Part(4), Path{2}, 1}));
    EXPECT_EQ(r.instr, " PAGE ");
    EXPECT_TRUE(r.locked);
    EXPECT_EQ(r.depth, 0u);
    EXPECT_TRUE(s.stray.empty());
}

TEST(FieldScan, NestedFieldsSortOuterFirstWithDepth) {
    // outer{ inner{ } } then a sibling field.
    Blocks blocks = {pb({start("IF"), "a", start("REF x"), "b", end(), end(), start("DATE"), end()})};
    const Scan s = scan_story(kBody, blocks);
    ASSERT_EQ(s.ranges.size(), 3u);
    EXPECT_EQ(s.ranges[0].instr, "IF");
    EXPECT_EQ(s.ranges[0].depth, 0u);
    EXPECT_EQ(s.ranges[0].start, at(Path{0}, 0));
    // The outer end stands behind two starts, "a", "b" and the inner end: 3 + 1 + 3 + 1 + 3 = 11.
    EXPECT_EQ(s.ranges[0].end, at(Path{0}, 3 + 1 + 3 + 1 + 3));
    EXPECT_EQ(s.ranges[1].instr, "REF x");
    EXPECT_EQ(s.ranges[1].depth, 1u);
    EXPECT_EQ(s.ranges[1].start, at(Path{0}, 4));
    EXPECT_EQ(s.ranges[2].instr, "DATE");
    EXPECT_EQ(s.ranges[2].depth, 0u);
}

TEST(FieldScan, UnmatchedMarksAreStray) {
    Blocks blocks = {pb({end(), "t", start("A")}), pb({start("B"), end(), start("C")})};
    const Scan s = scan_story(kBody, blocks);
    ASSERT_EQ(s.ranges.size(), 1u);
    EXPECT_EQ(s.ranges[0].instr, "B");
    // Depth counts the starts open at that moment, even one that never finds its end.
    EXPECT_EQ(s.ranges[0].depth, 1u);  // A was still open
    // The lone end first (met first), then the unclosed starts oldest first.
    EXPECT_EQ(s.stray, (Stray{{Path{0}, 0}, {Path{0}, 4}, {Path{1}, 6}}));
}

TEST(FieldScan, PairsAcrossATableButNeverAcrossACellBoundary) {
    Blocks cell = {pb({"c", start("IN CELL")})};
    // Block 1 is a table of one row with two cells. The first end after it must close AROUND and
    // not the start left open in the first cell.
    Blocks blocks = {pb({start("AROUND")}), table_of({cell, {pb({start("X"), end()})}}), pb({end(), end()})};
    const Scan s = scan_story(kBody, blocks);
    ASSERT_EQ(s.ranges.size(), 2u);
    EXPECT_EQ(s.ranges[0].instr, "AROUND");
    EXPECT_EQ(s.ranges[0].start, at(Path{0}, 0));
    EXPECT_EQ(s.ranges[0].end, at(Path{2}, 0));
    EXPECT_EQ(s.ranges[1].instr, "X");
    EXPECT_EQ(s.ranges[1].start, at((Path{1, 0, 1, 0}), 0));
    EXPECT_EQ(s.ranges[1].end, at((Path{1, 0, 1, 0}), 3));
    // The start in the first cell and the second end after the table stay unpaired.
    EXPECT_EQ(s.stray, (Stray{{Path{1, 0, 0, 0}, 1}, {Path{2}, 3}}));
}

// Each level adds a row, a cell and a block index to the path, so sixteen levels give 1 + 3 * 16 =
// 49 entries.
TEST(FieldScan, TablesNestedMoreThanSixteenDeepAreSkipped) {
    auto nest = [](int levels) {
        Blocks inner = {pb({start("DEEP"), end()})};
        for (int i = 0; i < levels; ++i) inner = Blocks{table_of({inner}), pb("")};
        return inner;
    };
    EXPECT_EQ(scan_story(kBody, nest(16)).ranges.size(), 1u);
    EXPECT_TRUE(scan_story(kBody, nest(17)).ranges.empty());
    const Scan sixteen = scan_story(kBody, nest(16));
    EXPECT_EQ(sixteen.ranges[0].start.path.size(), 1u + 3 * 16);
}

TEST(FieldScan, PlaceholderWithoutAnObjectIsSkipped) {
    para::Paragraph p = testing::para_of({start("F"), "x"});
    // The text now has two placeholders but the paragraph only one object. The scan must pass over
    // the extra one and keep F open into the next paragraph.
    p.text += kObj;  // a second placeholder with no object behind it
    Blocks blocks = {para_block(std::move(p)), pb({end()})};
    const Scan s = scan_story(kBody, blocks);
    ASSERT_EQ(s.ranges.size(), 1u);
    EXPECT_EQ(s.ranges[0].end, at(Path{1}, 0));
}

TEST(FieldScan, SortsByPathThenOffset) {
    // The ends are met innermost first; sorting puts the starts in reading order.
    Blocks with_early = {pb({start("P0-early"), "ab", start("P0-late")}), pb({start("P1"), end()}), pb({end(), end()})};
    const Scan s = scan_story(kBody, with_early);
    ASSERT_EQ(s.ranges.size(), 3u);
    EXPECT_EQ(s.ranges[0].instr, "P0-early");
    EXPECT_EQ(s.ranges[1].instr, "P0-late");
    EXPECT_EQ(s.ranges[2].instr, "P1");
}

}  // namespace
}  // namespace quirewell::doc::fields
