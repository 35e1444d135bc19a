// The rules between a table's drawn cells and its grid: the borders rebuilt from a page's cell
// pieces, the widths between them, the widths of rows a drag is narrowed to, and the grid
// rebuilt from the borders of every row after a drag.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/table/resize.hpp"

namespace quirewell::engine {
namespace {

namespace tr = cmd::table_resize;
using Kind = tr::ResizeTarget::Kind;

doc::Document with_table(doc::table::Table t) {
    doc::Document d = doc::Document::from_text("before\nafter");
    EXPECT_TRUE(d.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t))));
    return d;
}

tr::CellBox box(uint32_t row, uint32_t cell, float x, float w, float y = 100, float h = 20) {
    return tr::CellBox{doc::Path{1}, doc::StoryRef::Body(), {x, y, w, h}, row, cell};
}

TEST(TableGridRules, BordersNoPieceShowsFollowTheGridAndNeverGoBack) {
    // Row 0: cells over columns 0, 1 and 2–3; the second piece ends left of where the first
    // ended. Border 3 lies halfway between where border 2 was drawn (50) and border 4; then
    // border 2 is raised to border 1 (100).
    doc::table::Table t(1, 4, 200);
    t.rows[0].cells[2].props.mut().span = 2;
    t.rows[0].cells.pop_back();
    const doc::Document d = with_table(t);
    const auto g = tr::geometry(d, doc::StoryRef::Body(), doc::Path{1},
                                {box(0, 0, 0, 100), box(0, 1, 20, 30), box(0, 2, 60, 140)});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->borders, (std::vector<float>{0, 100, 100, 125, 200}));
    EXPECT_EQ(g->kind, Kind::Corner);

    // Weighed by the grid when it has the table's column count; a column of width 0 weighs 1.
    doc::table::Table u(1, 3, 300);
    u.grid = {10, 30, 0};
    u.rows[0].cells[0].props.mut().span = 3;
    u.rows[0].cells.resize(1);
    const doc::Document e = with_table(u);
    const auto h = tr::geometry(e, doc::StoryRef::Body(), doc::Path{1}, {box(0, 0, 0, 41)});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->borders, (std::vector<float>{0, 10, 40, 41}));
}

TEST(TableGridRules, TablesWithoutColumnsOrEdgesHaveNoGeometry) {
    doc::table::Table none;
    none.rows.resize(1);  // a row without cells over an empty grid
    const doc::Document d = with_table(none);
    EXPECT_FALSE(tr::geometry(d, doc::StoryRef::Body(), doc::Path{1}, {box(0, 0, 0, 100)}));

    const doc::Document e = with_table(doc::table::Table(1, 2, 200));
    EXPECT_FALSE(tr::geometry(e, doc::StoryRef::Body(), doc::Path{1}, {}));
    EXPECT_FALSE(tr::geometry(e, doc::StoryRef::Body(), doc::Path{1}, {box(0, 1, 100, 100)})) << "no left edge";
    EXPECT_FALSE(tr::geometry(e, doc::StoryRef::Body(), doc::Path{7}, {box(0, 0, 0, 100)}));
    EXPECT_TRUE(tr::geometry(e, doc::StoryRef::Body(), doc::Path{1}, {box(0, 0, 0, 100), box(0, 1, 100, 100)}));
}

// A table wider than 63 columns still has its borders and rows (its rows and corner can be
// dragged like any other's).
TEST(TableGridRules, ATableOfMoreThanSixtyThreeColumnsHasGeometry) {
    doc::table::Table t(1, 63, 630);
    std::vector<tr::CellBox> pieces;
    for (uint32_t c = 0; c < 63; ++c) pieces.push_back(box(0, c, 10.0f * c, 10));
    const auto g = tr::geometry(with_table(t), doc::StoryRef::Body(), doc::Path{1}, pieces);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->borders.size(), 64u);
    EXPECT_EQ(g->borders.back(), 630);
    EXPECT_TRUE(g->ends_here);

    // 64 grid columns, or 64 columns of spans over a shorter grid.
    doc::table::Table grid = t;
    grid.grid.push_back(10);
    pieces.push_back(box(0, 63, 630, 10));
    const auto wide = tr::geometry(with_table(grid), doc::StoryRef::Body(), doc::Path{1}, pieces);
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->borders.size(), 65u);
    EXPECT_EQ(wide->borders.back(), 640);
    doc::table::Table spans = t;
    spans.rows[0].cells.push_back(spans.rows[0].cells.back());
    const auto spanned = tr::geometry(with_table(spans), doc::StoryRef::Body(), doc::Path{1}, pieces);
    ASSERT_TRUE(spanned);
    EXPECT_EQ(spanned->borders.size(), 65u);
}

// The resize handle stands 1 pt past a missing edge and at 0 for an edge that is not finite.
TEST(TableGridRules, TheResizeHandlePlacesMissingAndBrokenEdges) {
    tr::ResizeTarget g;
    EXPECT_EQ(g.handle(), (std::array<float, 4>{1, 1, 6, 6}));
    g.borders = {0, std::numeric_limits<float>::infinity()};
    g.rows = {{{0, 1}, 0, 0, std::nanf("")}};
    EXPECT_EQ(g.handle(), (std::array<float, 4>{0, 0, 6, 6}));
    g.borders = {0, 40};
    g.rows = {{{0, 1}, 0, 0, 20}};
    EXPECT_EQ(g.handle(), (std::array<float, 4>{41, 21, 6, 6}));
}

TEST(TableGridRules, WidthsBetweenBordersAreNeverNegative) {
    tr::ResizeTarget g;
    g.borders = {0, 50, 40, std::nanf("")};
    EXPECT_EQ(g.widths(), (std::vector<float>{50, 0, 0}));

    // A drag narrowed to one row whose limited borders go back: that cell's width counts 0.
    g.borders = {0, 100, 90, 200};
    g.rows = {{{0, 1, 1, 2, 2, 3}, 0, 0, 20}};
    g.limit = {{0, {1, 2, 3}}};
    g.kind = Kind::Column;
    g.index = 2;
    const tr::Plan p = g.plan(30, 0, tr::Share::Alone);
    ASSERT_EQ(p.row_widths.size(), 1u);
    EXPECT_EQ(p.row_widths[0].second, (std::vector<float>{30, 110})) << "0 widened by 30, 110 unchanged";
}

TEST(TableGridRules, RegridRebuildsTheGridFromEveryRowsBorders) {
    // Two rows of two cells over a 3-column grid; row 1 gets its own widths.
    doc::table::Table t(2, 2, 200);
    t.grid = {100, 50, 50};
    t.rows[0].cells[1].props.mut().span = 2;
    t.rows[1].cells[0].props.mut().span = 2;
    t.props.mut().width = 200;
    ASSERT_TRUE(tr::regrid(t, {72, 172, 222, 272}, {{1, {130, 70}}}));
    EXPECT_EQ(t.grid, (std::vector<float>{100, 30, 70}));
    EXPECT_EQ(t.rows[0].cells[0].props->span, 1u);
    EXPECT_EQ(t.rows[0].cells[1].props->span, 2u);
    EXPECT_EQ(t.rows[1].cells[0].props->span, 2u);
    EXPECT_EQ(t.rows[1].cells[1].props->span, 1u);
    EXPECT_EQ(t.rows[1].cells[0].props->width, 130.0f);
    EXPECT_FALSE(t.props->width);

    // Borders 0.005 pt apart make one line, 0.02 pt apart two.
    doc::table::Table near(2, 2, 200);
    ASSERT_TRUE(tr::regrid(near, {0, 100, 200}, {{1, {100.005f, 99.995f}}}));
    EXPECT_EQ(near.grid.size(), 2u);
    doc::table::Table apart(2, 2, 200);
    ASSERT_TRUE(tr::regrid(apart, {0, 100, 200}, {{1, {100.02f, 99.98f}}}));
    EXPECT_EQ(apart.grid.size(), 3u);
    // Only borders less than 0.01 pt apart merge: exactly 0.01 pt apart stays two lines (rows 1
    // and 2 begin 0.02 and 0.03 pt wide).
    doc::table::Table edge(3, 2, 200);
    const float a = 0.02f, b = a + 0.01f;
    ASSERT_EQ(b - a, 0.01f);
    ASSERT_TRUE(tr::regrid(edge, {0, 100, 200}, {{1, {a, 200 - a}}, {2, {b, 200 - b}}}));
    EXPECT_EQ(edge.grid.size(), 4u);
    EXPECT_EQ(edge.rows[1].cells[0].props->span, 1u);
    EXPECT_EQ(edge.rows[2].cells[0].props->span, 2u) << "0.03 pt is a line of its own";

    // An override with another width count is passed over.
    doc::table::Table other(1, 3, 300);
    ASSERT_TRUE(tr::regrid(other, {0, 100, 200, 300}, {{0, {150, 150}}}));
    EXPECT_EQ(other.grid, (std::vector<float>{100, 100, 100}));
}

TEST(TableGridRules, RegridRefusesCellsNarrowedToNothingAndTooManyColumns) {
    doc::table::Table t(1, 2, 100);
    const doc::table::Table before = t;
    auto r = tr::regrid(t, {0, 50, 100}, {{0, {0.004f, 49.996f}}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "the cells there are too narrow to move that border");
    EXPECT_EQ(t, before);

    // 65 rows of one cell each, every row's cell a different width: 66 lines.
    doc::table::Table wide(65, 1, 100);
    std::vector<std::pair<uint32_t, std::vector<float>>> widths;
    for (uint32_t i = 0; i < 65; ++i) widths.push_back({i, {10.0f + static_cast<float>(i)}});
    const doc::table::Table wide_before = wide;
    r = tr::regrid(wide, {0, 100}, widths);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "a table can't have more than 63 columns");
    EXPECT_EQ(wide, wide_before);
}

}  // namespace
}  // namespace quirewell::engine
