/*
 * Checks the scanning of content controls, which appear either as start and end markers inside
 * paragraph text or as wrapper entries on tables, rows and cells. Openings and closings are
 * matched like brackets within one list of blocks, and a cell's content forms a list of its own.
 * control_ranges reports matched inline pairs, orphans reports what found no partner,
 * balance_blocks removes those leftovers, and walk_controls visits the controls whether or not
 * they are matched. The helpers tag controls so that a result can be traced back to its source.
 */
#include <gtest/gtest.h>

#include "edit_fixtures.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::testing;
using control::ControlKind;

namespace {

// The tag identifies the control in results, which is how the tests tell nested ranges apart.
para::InlineObject tagged_start(std::string tag) {
    auto o = control_start();
    o.as<para::obj::ControlStart>()->control->tag = std::move(tag);
    return o;
}

// Builds a control for a wrapper's open list, where no inline marker object is involved.
control::ContentControl tagged(std::string tag) {
    control::ContentControl c(ControlKind::richText);
    c.tag = std::move(tag);
    return c;
}

// Puts the block inside the given number of single-cell tables, one around the other; 0 levels
// returns it as it is.
SharedBlock nest(SharedBlock inner, int levels) {
    for (int i = 0; i < levels; ++i) inner = table_of({{inner}});
    return inner;
}

}  // namespace

TEST(ContentControlNew, PlaceholderTextByKind) {
    struct Case {
        ControlKind kind;
        const char* text;
    } cases[] = {
        {ControlKind::richText, "Type here."},
        {ControlKind::text, "Type here."},
        {ControlKind::checkBox, ""},
        {ControlKind::comboBox, "Pick an option."},
        {ControlKind::dropDown, "Pick an option."},
        {ControlKind::date, "Pick a date."},
        {ControlKind::picture, ""},
        {ControlKind::Type::gallery, "Type here."},
        {ControlKind::repeatingSection, ""},
        {ControlKind::repeatingSectionItem, ""},
    };
    for (const auto& c : cases) {
        control::ContentControl n(c.kind);
        // The prompt depends on the kind alone: kinds filled by typing, choosing or picking a date
        // get one, while check boxes, pictures and repeating sections get an empty string.
        EXPECT_EQ(n.placeholderText, c.text) << keyword(c.kind.type());
        EXPECT_EQ(n.kind, c.kind);
        EXPECT_EQ(n.lock, control::ControlLock::unlocked);
        EXPECT_FALSE(n.id);
        EXPECT_TRUE(n.tag.empty() && n.title.empty() && n.placeholder.empty());
        // A new control has its prompt text ready but is not yet marked as showing it.
        EXPECT_FALSE(n.showingPlaceholder || n.temporary || n.block);
        EXPECT_TRUE(n.rprXml.empty() && n.extra.empty() && n.endPrXml.empty());
    }
}

TEST(ControlScan, NestedRangesWithTheirDepthAndPaths) {
    Document d = doc_of({pb({tagged_start("A"), tagged_start("B"), "x", control_end(), control_end()}),
                         table_of({{pb("c")}, {pb("d"), pb({"e", tagged_start("C"), "f", control_end()})}})});
    // A marker takes three bytes of paragraph text, so A starts at 0, B at 3, the "x" is at 6 and
    // the two ends are at 7 and 10. Ranges come in the order of their ends, which puts the inner B
    // before A.
    auto ranges = d.control_ranges(kBody);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].control.tag, "B");
    EXPECT_EQ(ranges[0].depth, 1u);
    EXPECT_EQ(ranges[0].start, Pos::body(0, 3));
    EXPECT_EQ(ranges[0].content_start(), Pos::body(0, 6));
    EXPECT_EQ(ranges[0].end, Pos::body(0, 7));
    EXPECT_EQ(ranges[1].control.tag, "A");
    EXPECT_EQ(ranges[1].depth, 0u);
    EXPECT_EQ(ranges[1].end, Pos::body(0, 10));
    EXPECT_EQ(ranges[2].control.tag, "C");
    // The path reads block 1, row 0, cell 1, block 1 of that cell. The offset is 1 because "e"
    // comes before the marker.
    EXPECT_EQ(ranges[2].start, (Pos{kBody, Path{1, 0, 1, 1}, 1}));
    EXPECT_EQ(ranges[2].end, (Pos{kBody, Path{1, 0, 1, 1}, 5}));
}

TEST(ControlScan, AStartAcrossParagraphsOfOneListPairs) {
    Document d = doc_of({pb({"a", tagged_start("A")}), pb("mid"), pb({control_end(), "z"})});
    auto ranges = d.control_ranges(kBody);
    ASSERT_EQ(ranges.size(), 1u);
    // The range keeps a full position for both ends, so it may cross paragraphs; "mid" lies inside
    // without having a marker.
    EXPECT_EQ(ranges[0].start, Pos::body(0, 1));
    EXPECT_EQ(ranges[0].end, Pos::body(2, 0));
    // A start in the body and an end inside a cell belong to different lists: both unpaired.
    Document split = doc_of({pb({tagged_start("A")}), table_of({{pb({control_end()})}})});
    EXPECT_TRUE(split.control_ranges(kBody).empty());
    control::MarkOrphans marks;
    control::WrapOrphans wraps;
    control::orphans(split.body, Path{}, 0, marks, wraps);
    // Each entry is the paragraph's path and the marker's byte offset in it. The cell's paragraph
    // is reported with its full path from the body.
    EXPECT_EQ(marks, (control::MarkOrphans{{Path{0}, 0}, {Path{1, 0, 0, 0}, 0}}));
    EXPECT_TRUE(wraps.empty());
}

TEST(ControlOrphans, WrapperEntriesAreNumberedByTheirPlaceInTheOpenList) {
    // Table 0 opens a and b and closes one: b pairs with the close, a is left open. Table 1
    // closes two more than anything opened: both closings are unpaired.
    Document d = doc_of({wrapped(table_of({{pb("x")}}), 2, 1), pb({"p", control_end()}),
                         wrapped(table_of({{pb("y")}}), 0, 2), pb({control_start(), "q"})});
    control::MarkOrphans marks;
    control::WrapOrphans wraps;
    control::orphans(d.body, Path{}, 0, marks, wraps);
    // a pairs with the inline end of paragraph 1; the two closings of table 2 and the last
    // start are unmatched.
    EXPECT_EQ(marks, (control::MarkOrphans{{Path{3}, 0}}));
    // The flag is true for an opening and false for a closing. Closings are a mere count on the
    // table, so both surplus ones carry the number 0.
    EXPECT_EQ(wraps, (control::WrapOrphans{{Path{2}, 0, false}, {Path{2}, 0, false}}));

    Document two = doc_of({wrapped(table_of({{pb("x")}}), 3, 1), pb("")});
    marks.clear();
    wraps.clear();
    control::orphans(two.body, Path{}, 0, marks, wraps);
    // Of three openings the last, at index 2, pairs with the table's single closing. The two left
    // over keep their indices 0 and 1 in the open list, which is what a later removal needs to
    // find them.
    EXPECT_EQ(wraps, (control::WrapOrphans{{Path{0}, 0, true}, {Path{0}, 1, true}}));
}

TEST(ControlOrphans, NothingBelowSixteenNestedTables) {
    // A paragraph inside sixteen tables is still reached, one inside seventeen is not. orphans and
    // walk_controls must stop at the same depth.
    for (int levels : {16, 17}) {
        Document d = doc_of({nest(pb({control_start(), "x"}), levels), pb("")});
        control::MarkOrphans marks;
        control::WrapOrphans wraps;
        control::orphans(d.body, Path{}, 0, marks, wraps);
        EXPECT_EQ(marks.size(), levels == 16 ? 1u : 0u) << levels;
        // Empty for both depths: at sixteen the start is seen but has no end, so it makes no
        // range.
        EXPECT_EQ(d.control_ranges(kBody).size(), 0u);
        std::size_t walked = 0;
        control::walk_controls(d.body, [&](const control::ContentControl&) { ++walked; });
        EXPECT_EQ(walked, levels == 16 ? 1u : 0u) << levels;
    }
}

TEST(BalanceBlocks, RemovesUnmatchedWrapperEntriesAndKeepsTheRest) {
    auto t = wrapped(table_of({{pb({"in", control_start()})}}), 0, 0);
    {
        auto& w = unshare(t).table()->controls;
        // Set by hand rather than through the counts of wrapped, because the tags a and b are
        // needed to tell which entries survive.
        w.open = {tagged("a"), tagged("b")};
        w.close = 1;
    }
    std::vector<Block> blocks{*t, *pb({"tail", control_end()}), *pb("z")};
    control::balance_blocks(blocks);
    ASSERT_EQ(blocks.size(), 3u);
    const auto& w = blocks[0].table()->controls;
    // b closes at the table, a at the end marker; the start in the cell has no partner.
    EXPECT_EQ(w.open, (std::vector<control::ContentControl>{tagged("a"), tagged("b")}));
    EXPECT_EQ(w.close, 1u);
    // The cell is a list of its own, so its start cannot pair with the end marker after the table
    // and is taken out of the text.
    EXPECT_EQ(blocks[0].table()->rows[0].cells[0].blocks[0]->para()->text, "in");
    // The end marker stays because it closes a, which the table had left open.
    EXPECT_EQ(blocks[1].para()->objects.size(), 1u);

    std::vector<Block> extra{*wrapped(table_of({{pb("c")}}), 1, 3), *pb("z")};
    control::balance_blocks(extra);
    // One closing matches the single opening; the two beyond it are removed, taking the count from
    // 3 to 1.
    EXPECT_EQ(extra[0].table()->controls.close, 1u);
    EXPECT_EQ(extra[0].table()->controls.open.size(), 1u);
}

TEST(WalkControls, WrappersThenCellContentThenMarkers) {
    table::Table t;
    t.controls.open = {tagged("table")};
    table::Row row;
    row.controls.open = {tagged("row")};
    table::Cell c1;
    c1.controls.open = {tagged("cell1")};
    c1.blocks = {pb({tagged_start("in1"), control_end()})};
    table::Cell c2;
    c2.controls.open = {tagged("cell2")};
    c2.blocks = {pb("plain")};
    row.cells = {c1, c2};
    t.rows = {row};
    Blocks blocks{SharedBlock(Block(t)), pb({tagged_start("p1"), control_end(), tagged_start("p2")})};
    std::vector<std::string> tags;
    control::walk_controls(blocks, [&](const control::ContentControl& c) { tags.push_back(c.tag); });
    // The walk goes depth first: a cell's content comes before the next cell's wrapper. The marker
    // p2 has no end and is visited all the same, since the walk does no pairing.
    EXPECT_EQ(tags, (std::vector<std::string>{"table", "row", "cell1", "in1", "cell2", "p1", "p2"}));
}
