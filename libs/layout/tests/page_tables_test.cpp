// Tables in the page flow: floating tables at their own position, cells whose text runs down
// or up, and the edges cells draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "doc/model/block.hpp"
#include "doc/styles/numbering.hpp"
#include "layout/page/dump.hpp"
#include "layout/page/entry.hpp"
#include "layout/table/table.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace page_tables_test {

using doc::Document;
using doc::para::Paragraph;
using doc::props::TextDirection;

std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i ? " word" : "word";
    return s;
}

doc::table::Table table_of(std::size_t rows, float width, std::string_view text) {
    doc::table::Table t(rows, 1, width);
    for (auto& r : t.rows) r.cells[0].blocks = {doc::para_block(flat10(text))};
    return t;
}

DocLayout lay(const Document& d) {
    LayoutCache cache;
    return layout(d, cache, {});
}

// The cells of a table on a page, in order.
std::vector<Rect> cells_of(const Page& pg, std::uint32_t block) {
    std::vector<Rect> out;
    for (const auto& it : pg.items)
        if (const auto* c = it.get<placed::Cell>(); c && c->table.ix.size() == 1 && c->table.ix[0] == block)
            out.push_back(c->rect);
    return out;
}

const placed::Lines* lines_of(const Page& pg, std::uint32_t block) {
    for (const auto& it : pg.items)
        if (const auto* l = it.get<placed::Lines>(); l && !l->path.ix.empty() && l->path.ix[0] == block) return l;
    return nullptr;
}

Document floating_doc(doc::props::TableFloat fl, std::size_t rows = 2) {
    Document d;
    d.settings.compatMode = 15;
    auto t = table_of(rows, 100, "cell");
    t.props.mut().float_ = fl;
    d.body = {doc::para_block(flat10("before")), doc::SharedBlock(doc::Block(std::move(t))),
              doc::para_block(flat10(words(600)))};
    return d;
}

// The table style's fill shows in every cell without shading of its own; a cell's own colour
// wins over it.
TEST(PageTables, TheTableStylesFillShowsInCellsWithoutTheirOwn) {
    Document d;
    doc::styles::Style st;
    st.id = "Shaded";
    st.name = "Shaded";
    st.kind = doc::styles::StyleKind::table;
    doc::styles::TableStyleParts parts;
    parts.fill = doc::props::Rgb{200, 0, 0};
    st.table = parts;
    d.styles.upsert(std::move(st));
    doc::table::Table t(1, 3, 300);
    t.props.mut().style = "Shaded";
    for (auto& c : t.rows[0].cells) c.blocks = {doc::para_block(flat10("x"))};
    t.rows[0].cells[2].props.mut().shading = doc::props::Rgb{0, 0, 200};
    d.body = {doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    ASSERT_FALSE(laid.pages.empty());
    auto cells = cells_of(laid.pages[0], 0);
    ASSERT_EQ(cells.size(), 3u);
    std::vector<std::pair<float, doc::props::Rgb>> fills;
    for (const auto& it : laid.pages[0].items)
        if (const auto* f = it.get<placed::Fill>()) fills.emplace_back(f->rect.x, f->color);
    ASSERT_EQ(fills.size(), 3u);
    std::sort(fills.begin(), fills.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(fills[i].first, cells[i].x, 1) << i;
        EXPECT_EQ(fills[i].second, i == 2 ? (doc::props::Rgb{0, 0, 200}) : (doc::props::Rgb{200, 0, 0})) << i;
    }
}

// The table's own shading is kept in the model but fills no cell, with or without a table style:
// only a cell's own shading and the style's fills are drawn.
TEST(PageTables, TheTablesOwnShadingFillsNoCell) {
    const doc::props::Rgb yellow{255, 255, 0}, blue{0, 0, 200}, red{200, 0, 0};
    for (bool styled : {false, true}) {
        SCOPED_TRACE(styled ? "with a table style" : "without a table style");
        Document d;
        doc::table::Table t(1, 3, 300);
        if (styled) {
            doc::styles::Style st;
            st.id = "Shaded";
            st.name = "Shaded";
            st.kind = doc::styles::StyleKind::table;
            doc::styles::TableStyleParts parts;
            parts.headerFill = red;
            st.table = parts;
            d.styles.upsert(std::move(st));
            t.props.mut().style = "Shaded";
            t.props.mut().look.headerRow = false;
        }
        t.props.mut().shading = yellow;
        for (auto& c : t.rows[0].cells) c.blocks = {doc::para_block(flat10("x"))};
        t.rows[0].cells[1].props.mut().shading = blue;
        d.body = {doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(flat10("after"))};
        DocLayout laid = lay(d);
        ASSERT_FALSE(laid.pages.empty());
        auto cells = cells_of(laid.pages[0], 0);
        ASSERT_EQ(cells.size(), 3u);
        std::vector<std::pair<float, doc::props::Rgb>> fills;
        for (const auto& it : laid.pages[0].items)
            if (const auto* f = it.get<placed::Fill>()) fills.emplace_back(f->rect.x, f->color);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_NEAR(fills[0].first, cells[1].x, 1);
        EXPECT_EQ(fills[0].second, blue);
    }
}

TEST(PageTables, AFloatingTableStandsAtItsPositionAndTextWrapsAroundIt) {
    doc::props::TableFloat fl;
    fl.hRel = doc::para::Anchor::margin;
    fl.vRel = doc::para::Anchor::margin;
    fl.x = 0;
    fl.y = 200;
    fl.dist = {0, 0, 9, 0};
    Document d = floating_doc(fl);
    DocLayout laid = lay(d);
    ASSERT_FALSE(laid.pages.empty());
    const Page& pg = laid.pages[0];
    auto cells = cells_of(pg, 1);
    ASSERT_EQ(cells.size(), 2u);
    const auto& s = *d.sections().front().second;
    EXPECT_FLOAT_EQ(cells[0].x, s.marginLeft);
    EXPECT_FLOAT_EQ(cells[0].y, s.marginTop + 200);
    EXPECT_FLOAT_EQ(cells[1].y, cells[0].y + cells[0].h);

    // The cursor stays: the next paragraph starts right below the one before the table.
    const auto* before = lines_of(pg, 0);
    const auto* after = lines_of(pg, 2);
    ASSERT_TRUE(before && after);
    EXPECT_FLOAT_EQ(after->y, before->y + before->para->lines[0].height);

    // The lines beside the table start right of it and its distance.
    float bottom = cells[1].y + cells[1].h;
    const auto& pl = *after->para;
    bool beside = false;
    for (std::size_t k = after->l0; k < after->l1; ++k) {
        float top = after->y + pl.lines[k].top - pl.lines[after->l0].top;
        if (top + pl.lines[k].height <= cells[0].y || top >= bottom) continue;
        beside = true;
        EXPECT_GE(after->x + pl.lines[k].left, s.marginLeft + 100 + 9 - 0.01f) << "line " << k;
    }
    EXPECT_TRUE(beside);
}

TEST(PageTables, FloatingTablesAtOnePlaceMoveApartUnlessTheyMayOverlap) {
    doc::props::TableFloat fl;
    fl.hRel = doc::para::Anchor::margin;
    fl.vRel = doc::para::Anchor::margin;
    fl.y = 100;
    fl.dist = {0, 6, 0, 4};
    for (bool overlap : {false, true}) {
        fl.overlap = overlap;
        Document d = floating_doc(fl);
        auto t2 = d.body[1];
        d.body.insert(d.body.begin() + 2, t2);
        DocLayout laid = lay(d);
        auto first = cells_of(laid.pages[0], 1), second = cells_of(laid.pages[0], 2);
        ASSERT_EQ(first.size(), 2u);
        ASSERT_EQ(second.size(), 2u);
        float first_bottom = first[1].y + first[1].h;
        if (overlap)
            EXPECT_FLOAT_EQ(second[0].y, first[0].y);
        else
            EXPECT_FLOAT_EQ(second[0].y, first_bottom + 4 + 6) << "below the first's box and its own distance";
    }
}

TEST(PageTables, AFloatingTableTallerThanThePageGoesIntoTheFlowAtItsX) {
    doc::props::TableFloat fl;
    fl.hRel = doc::para::Anchor::margin;
    fl.vRel = doc::para::Anchor::margin;
    fl.x = 50;
    fl.y = 100;
    Document d = floating_doc(fl, 120);
    DocLayout laid = lay(d);
    ASSERT_GE(laid.pages.size(), 2u);
    auto cells = cells_of(laid.pages[0], 1);
    ASSERT_FALSE(cells.empty());
    const auto& s = *d.sections().front().second;
    EXPECT_FLOAT_EQ(cells[0].x, s.marginLeft + 50);
    const auto* before = lines_of(laid.pages[0], 0);
    ASSERT_TRUE(before);
    EXPECT_FLOAT_EQ(cells[0].y, before->y + before->para->lines[0].height) << "in the flow, below the paragraph";
    EXPECT_FALSE(cells_of(laid.pages[1], 1).empty()) << "its rows continue on the next page";
}

// A one-row table whose cell text runs in a direction.
Document turned_doc(TextDirection dir, std::optional<float> exact) {
    Document d;
    auto t = table_of(1, 100, "abcd");
    t.rows[0].cells[0].props.mut().textDirection = dir;
    t.rows[0].cells[0].props.mut().margins = std::array<float, 4>{2, 5, 3, 5};
    if (exact) {
        t.rows[0].props.mut().height = *exact;
        t.rows[0].props.mut().heightRule = doc::props::HeightRule::exact;
    }
    d.body = {doc::SharedBlock(doc::Block(std::move(t)))};
    return d;
}

TEST(PageTables, CellTextRunningDownOrUpIsLaidAlongTheRow) {
    struct Case {
        TextDirection dir;
        std::optional<float> exact;
        float length;
        float row_height;
    };
    // "abcd" is 20 pt long. The cell's margins are 2 above and 3 below and its grid borders
    // 0.5 wide, so a row around the text is 20.5 + 5 + 1 high; an exact row is its height plus
    // the bottom margin high, and its text is as long as that leaves.
    for (const Case& c :
         {Case{TextDirection::down, std::nullopt, 20.5f, 26.5f}, Case{TextDirection::up, std::nullopt, 20.5f, 26.5f},
          Case{TextDirection::down, 60.0f, 57, 63}, Case{TextDirection::up, 60.0f, 57, 63}}) {
        SCOPED_TRACE(int(c.dir));
        Document d = turned_doc(c.dir, c.exact);
        DocLayout laid = lay(d);
        auto cells = cells_of(laid.pages[0], 0);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_NEAR(cells[0].h, c.row_height, 0.01f);
        const auto* l = lines_of(laid.pages[0], 0);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->turn, c.dir);
        auto tb = Placed(*l).turned_bounds();
        ASSERT_TRUE(tb);
        EXPECT_NEAR(tb->y, cells[0].y + 2.5f, 0.01f) << "below the top margin and border";
        EXPECT_NEAR(tb->h, c.length, 0.01f) << "along the whole length";
        EXPECT_NEAR(tb->w, 10, 0.01f) << "one line thick";
        if (c.dir == TextDirection::down)
            EXPECT_NEAR(tb->x + tb->w, cells[0].x + 100 - 5, 0.01f) << "the first line at the right";
        else
            EXPECT_NEAR(tb->x, cells[0].x + 5, 0.01f) << "the first line at the left";
    }
}

TEST(PageTables, TurnedCellsAreNumberedOnceAndCentredAcrossTheCell) {
    Document d;
    doc::numbering::Level lv;
    lv.text = "%1.";
    std::uint32_t list = *d.numbering.try_add_levels({lv}, std::nullopt);
    auto numbered = [&](std::string_view text) {
        auto p = flat10(text);
        p.props.mut().numbering = doc::props::NumRef{list, 0};
        return p;
    };
    auto label_after = [&](TextDirection dir) {
        doc::table::Table t(1, 1, 100);
        t.rows[0].cells[0].blocks = {doc::para_block(numbered("in the cell"))};
        t.rows[0].cells[0].props.mut().textDirection = dir;
        t.rows[0].cells[0].props.mut().valign = doc::props::VAlign::center;
        d.body = {doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(numbered("after"))};
        DocLayout laid = lay(d);
        const auto* l = lines_of(laid.pages[0], 1);
        EXPECT_TRUE(l && l->para->label);
        if (dir != TextDirection::horizontal) {
            auto cells = cells_of(laid.pages[0], 0);
            const auto* c = lines_of(laid.pages[0], 0);
            EXPECT_TRUE(c && !cells.empty());
            if (c && !cells.empty()) {
                auto tb = Placed(*c).turned_bounds();
                EXPECT_NEAR(tb->x + tb->w / 2, cells[0].x + 50, 0.01f) << "centred across the cell";
            }
        }
        return l && l->para->label ? l->para->label->text : std::string();
    };
    std::string plain = label_after(TextDirection::horizontal);
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(label_after(TextDirection::down), plain);
    EXPECT_EQ(label_after(TextDirection::up), plain);
}

// A right-to-left table (bidiVisual) runs its first column at the right: the columns keep their
// widths in mirrored order and the table stands at the right of the column, moved in by its
// indent from there.
// Row heights (cells of 10 pt lines, no margins above or below): an exact row keeps its height
// and clips what it cannot show, an at-least row grows to its height, a hideMark row of empty
// cells may have no height at all, and a merge taller than the rows it covers lengthens the last
// of them.
TEST(PageTables, RowHeightsFollowTheirRulesAndMerges) {
    using doc::props::HeightRule;
    auto placed_cells = [](const Page& pg) {
        std::vector<const placed::Cell*> out;
        for (const auto& it : pg.items)
            if (const auto* c = it.get<placed::Cell>()) out.push_back(c);
        return out;
    };
    struct Case {
        const char* what;
        HeightRule rule;
        std::optional<float> height;
        const char* text;
        bool hide_mark;
        float want;
        bool clip;
    } cases[] = {
        {"exact, overflowing", HeightRule::exact, 20.0f, "a\nb\nc\nd\ne\nf", false, 20, true},
        {"exact, room to spare", HeightRule::exact, 20.0f, "a", false, 20, false},
        {"at least", HeightRule::atLeast, 20.0f, "a", false, 20, false},
        {"at least, taller text", HeightRule::atLeast, 20.0f, "a\nb\nc", false, 30, false},
        {"auto", HeightRule::auto_, {}, "a\nb", false, 20, false},
        {"hideMark, empty", HeightRule::auto_, {}, "", true, 0, false},
        {"empty", HeightRule::auto_, {}, "", false, 10, false},
    };
    for (const Case& c : cases) {
        Document d;
        doc::table::Table t(1, 1, 200);
        t.props.mut().style.reset();  // no borders
        t.rows[0].props.mut().height = c.height;
        t.rows[0].props.mut().heightRule = c.rule;
        t.rows[0].cells[0].props.mut().hideMark = c.hide_mark;
        t.rows[0].cells[0].blocks = {doc::para_block(flat10(c.text))};
        t.props.mut().cellMargins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
        d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
        DocLayout laid = lay(d);
        auto cells = placed_cells(laid.pages.at(0));
        ASSERT_EQ(cells.size(), 1u) << c.what;
        EXPECT_NEAR(cells[0]->rect.h, c.want, 0.01) << c.what;
        EXPECT_EQ(cells[0]->clip, c.clip) << c.what;
    }

    // Two rows of one line; the first column's merge holds five lines.
    Document d;
    doc::table::Table t(2, 2, 200);
    t.props.mut().style.reset();
    t.grid = {100, 100};
    t.props.mut().cellMargins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    for (auto& r : t.rows)
        for (auto& cell : r.cells) {
            cell.props.mut().width = std::nullopt;
            cell.blocks = {doc::para_block(flat10("x"))};
        }
    t.rows[0].cells[0].props.mut().vmerge = doc::props::VMerge::restart;
    t.rows[0].cells[0].blocks = {doc::para_block(flat10("1\n2\n3\n4\n5"))};
    t.rows[1].cells[0].props.mut().vmerge = doc::props::VMerge::continue_;
    d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    auto cells = placed_cells(laid.pages.at(0));
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_NEAR(cells[0]->rect.h, 50, 0.01) << "the merged cell spans both rows";
    EXPECT_NEAR(cells[1]->rect.h, 10, 0.01) << "the first row keeps its own height";
    EXPECT_TRUE(cells[2]->covered);
    EXPECT_NEAR(cells[3]->rect.h, 40, 0.01) << "the last covered row takes the rest";
}

// Column widths from the grid and the preferred width, and the table's left edge: a fixed
// table keeps its width; another one is narrowed to the column only when it is more than half
// as wide again; grid widths below 4 become 4 and endless ones 72; with compatibility mode 14 a
// table stands its first cell's margin left of the column, from mode 15 on half its left border
// right of it; a right-aligned table stands at the right, unless it runs right to left; a table
// running right to left stands at the right, its indent mirrored.
TEST(PageTables, ColumnWidthsAndTheTablesLeftEdge) {
    struct Case {
        const char* what;
        std::vector<float> grid;
        std::optional<float> width;
        bool fixed;
        std::vector<float> widths;
    } cases[] = {
        {"fixed, wider than the column", {450, 450}, 900.0f, true, {450, 450}},
        {"far wider than the column", {450, 450}, 900.0f, false, {234, 234}},
        {"a little wider than the column", {295, 295}, 590.0f, false, {295, 295}},
        {"tiny and endless grid widths", {2, std::numeric_limits<float>::infinity()}, {}, true, {4, 72}},
    };
    for (const Case& c : cases) {
        Document d;
        doc::table::Table t(1, 2, 200);
        t.props.mut().style.reset();
        t.grid = c.grid;
        t.props.mut().width = c.width;
        t.props.mut().fixed = c.fixed;
        t.props.mut().indent = 0;
        for (auto& cell : t.rows[0].cells) cell.blocks = {doc::para_block(flat10("x"))};
        d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
        auto cells = cells_of(lay(d).pages.at(0), 0);
        ASSERT_EQ(cells.size(), c.widths.size()) << c.what;
        for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_NEAR(cells[i].w, c.widths[i], 0.01) << c.what << " " << i;
    }

    struct Edge {
        const char* what;
        std::uint32_t compat;
        std::optional<float> left_border;
        std::optional<doc::props::Align> align;
        bool rtl;
        float indent;
        float x;  // of the table's left edge on the page
    } edges[] = {
        {"mode 14", 14, {}, {}, false, 0, 72 - 5.4f},
        {"mode 15", 15, {}, {}, false, 0, 72},
        {"mode 15, indented 20", 15, {}, {}, false, 20, 92},
        {"mode 15, 1 pt left border", 15, 1.0f, {}, false, 0, 72.5f},
        {"mode 15, 30 pt left border", 15, 30.0f, {}, false, 0, 78},
        {"right-aligned", 15, {}, doc::props::Align::right, false, 0, 72 + 468 - 200},
        {"right-aligned, right to left", 15, {}, doc::props::Align::right, true, 0, 72},
        {"centred", 15, {}, doc::props::Align::center, false, 0, 72 + 134},
        {"right to left", 15, {}, {}, true, 0, 72 + 468 - 200},
        {"right to left, indented 20", 15, {}, {}, true, 20, 72 + 468 - 200 - 20},
    };
    for (const Edge& e : edges) {
        Document d;
        d.settings.compatMode = e.compat;
        doc::table::Table t(1, 2, 200);
        t.props.mut().style.reset();
        t.grid = {100, 100};
        t.props.mut().fixed = true;
        t.props.mut().indent = e.indent;
        t.props.mut().align = e.align;
        t.props.mut().bidiVisual = e.rtl;
        if (e.left_border) {
            doc::props::Borders b;
            b.left = doc::props::Border{};
            b.left->style = doc::props::BorderStyle::single;
            b.left->width = *e.left_border;
            t.props.mut().borders = b;
        }
        d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
        auto cells = cells_of(lay(d).pages.at(0), 0);
        ASSERT_EQ(cells.size(), 2u) << e.what;
        const float left = std::min(cells[0].x, cells[1].x);
        EXPECT_NEAR(left, e.x, 0.01) << e.what;
    }

    // Spans count from 1 to 63 grid columns.
    doc::table::Table wide(1, 1, 200);
    wide.grid = {100, 100};
    wide.rows[0].cells[0].props.mut().span = 100;
    EXPECT_EQ(table::grid_columns(wide), 63u);
    wide.rows[0].cells[0].props.mut().span = 0;
    EXPECT_EQ(table::grid_columns(wide), 2u);
}

// The cells of the table nested as the first block of the outer table's first cell.
std::vector<Rect> nested_cells_of(const Page& pg) {
    std::vector<Rect> out;
    for (const auto& it : pg.items)
        if (const auto* c = it.get<placed::Cell>(); c && c->table.ix == std::vector<std::uint32_t>{0, 0, 0, 0})
            out.push_back(c->rect);
    return out;
}

struct Nesting {
    std::vector<float> grid;  // the nested table's
    std::optional<float> width;
    std::optional<float> pct;
    bool cell_widths = false;
    bool fixed = false;
    bool outer_cell_widths = false;  // the outer table's cells ask for widths of 200
};

// A table of two columns on a 468-point text column whose first cell holds the nested table
// (each of its cells holding "x") and an empty paragraph, the second cell "x".
Document nested_doc(const Nesting& n) {
    Document d;
    d.settings.compatMode = 15;
    doc::table::Table inner(1, n.grid.size(), 300);
    inner.grid = n.grid;
    inner.props.mut().style.reset();
    inner.props.mut().width = n.width;
    inner.props.mut().widthPct = n.pct;
    inner.props.mut().fixed = n.fixed;
    for (auto& cell : inner.rows[0].cells) {
        cell.blocks = {doc::para_block(flat10("x"))};
        if (!n.cell_widths) cell.props.mut().width.reset();
    }
    doc::table::Table outer(1, 2, 400);
    outer.props.mut().style.reset();
    for (auto& cell : outer.rows[0].cells)
        if (!n.outer_cell_widths) cell.props.mut().width.reset();
    outer.rows[0].cells[0].blocks = {doc::SharedBlock(doc::Block(std::move(inner))), doc::para_block(flat10(""))};
    outer.rows[0].cells[1].blocks = {doc::para_block(flat10("x"))};
    d.body = {doc::SharedBlock(doc::Block(std::move(outer))), doc::para_block(flat10("after"))};
    return d;
}

// A table nested in a cell asks for its preferred width there: its own width, else, when it asks
// for a width or a percentage, the sum of its grid; one giving widths only to its cells, or none
// at all, asks only for its content. The outer table here fits its columns to their contents.
TEST(PageTables, ANestedTablesPreferredWidthWidensTheColumnThatHoldsIt) {
    struct Case {
        const char* what;
        Nesting n;
        float column;  // the outer first column's width
    } cases[] = {
        {"a percentage width", {{150, 150}, {}, 100.0f, false, false}, 300 + 10.8f},
        {"a percentage width and cell widths", {{150, 150}, {}, 50.0f, true, false}, 300 + 10.8f},
        {"a negative grid width counts as none", {{300, -50}, {}, 50.0f, false, false}, 300 + 10.8f},
        {"an endless width", {{150, 150}, std::numeric_limits<float>::infinity(), {}, false, false}, 300 + 10.8f},
        {"its own width", {{150, 150}, 250.0f, {}, false, false}, 250 + 10.8f},
        {"its own width, fixed", {{150, 150}, 250.0f, {}, false, true}, 250 + 10.8f},
        {"cell widths only", {{150, 150}, {}, {}, true, false}, 2 * (5 + 10.8f) + 10.8f},
        {"no width anywhere", {{150, 150}, {}, {}, false, false}, 2 * (5 + 10.8f) + 10.8f},
    };
    for (const Case& c : cases) {
        auto cells = cells_of(lay(nested_doc(c.n)).pages.at(0), 0);
        ASSERT_EQ(cells.size(), 2u) << c.what;
        EXPECT_NEAR(cells[0].w, c.column, 0.01) << c.what;
        EXPECT_NEAR(cells[1].w, 5 + 10.8f, 0.01) << c.what;
    }
}

// A nested table asking for more than its cell can be given is drawn inside the cell, never past
// it into the next cell or beyond the outer table, which fills the 468-point text column: one
// with a percentage widens its column as far as the outer table allows; one with cell widths of
// 450 or 600 points (as a table copied from the page and pasted into a cell) keeps to its cell.
TEST(PageTables, ANestedTableAskingForMoreThanItsCellIsDrawnInsideIt) {
    struct Case {
        const char* what;
        Nesting n;
        bool widened;  // the outer column holding it fills what the other column leaves
    } cases[] = {
        {"a percentage width", {{225, 225}, {}, 100.0f, false, false, true}, true},
        {"cells with widths, grid a little wider", {{225, 225}, {}, {}, true, false, true}, false},
        {"cells with widths, grid wider than the page", {{300, 300}, {}, {}, true, false, false}, false},
    };
    for (const Case& c : cases) {
        const auto laid = lay(nested_doc(c.n));
        const auto outer = cells_of(laid.pages.at(0), 0);
        const auto inner = nested_cells_of(laid.pages.at(0));
        ASSERT_EQ(outer.size(), 2u) << c.what;
        ASSERT_EQ(inner.size(), 2u) << c.what;
        EXPECT_LE(outer[1].x + outer[1].w, 72 + 468 + 0.01) << c.what;
        EXPECT_GE(inner[0].x, outer[0].x - 0.01) << c.what;
        EXPECT_LE(inner[1].x + inner[1].w, outer[0].x + outer[0].w - 5.4f + 0.01) << c.what;
        if (c.widened) {
            EXPECT_NEAR(outer[0].w + outer[1].w, 468, 0.01) << c.what;
            EXPECT_NEAR(inner[1].x + inner[1].w - inner[0].x, outer[0].w - 10.8f, 0.01) << c.what;
        }
    }
}

// Tables nested in cells are measured for their column's width down to seven levels below the
// table in the story; an eighth asks for nothing, though it is still laid out and shown.
TEST(PageTables, NestedTablesAreMeasuredSevenLevelsDeep) {
    auto first_column = [](std::size_t levels) {
        doc::Blocks inside = {doc::para_block(flat10(std::string(40, 'x')))};  // 200 points
        for (std::size_t i = 0; i < levels; ++i) {
            doc::table::Table t(1, 1, 300);
            t.props.mut().style.reset();
            t.rows[0].cells[0].props.mut().width.reset();
            t.rows[0].cells[0].blocks = inside;
            inside = {doc::SharedBlock(doc::Block(std::move(t)))};
        }
        Document d;
        doc::table::Table outer(1, 2, 400);
        outer.props.mut().style.reset();
        for (auto& cell : outer.rows[0].cells) cell.props.mut().width.reset();
        outer.rows[0].cells[0].blocks = inside;
        outer.rows[0].cells[1].blocks = {doc::para_block(flat10("x"))};
        d.body = {doc::SharedBlock(doc::Block(std::move(outer))), doc::para_block(flat10("after"))};
        return cells_of(lay(d).pages.at(0), 0).at(0).w;
    };
    EXPECT_NEAR(first_column(7), 200 + 8 * 10.8f, 0.01) << "the text seven tables down widens the column";
    EXPECT_NEAR(first_column(8), 10.8f, 0.01) << "eight tables down it asks for nothing";
}

// A list paragraph in a cell is measured with its level's indent (its label's text takes no part),
// so a column fitted to its contents leaves the indented text room; a hanging first line adds
// nothing, and a paragraph without a list nothing.
TEST(PageTables, AListParagraphInACellIsMeasuredWithItsLevelsIndent) {
    struct Case {
        const char* what;
        bool listed;
        float indent, hanging;
        float column;
    } cases[] = {
        {"listed, indented 36", true, 36, 18, 20 + 36 + 10.8f},
        {"listed, indented 10", true, 10, 0, 20 + 10 + 10.8f},
        {"no list", false, 36, 18, 20 + 10.8f},
    };
    for (const Case& c : cases) {
        Document d;
        d.settings.compatMode = 15;
        doc::numbering::Level lv;
        lv.text = "%1.";
        lv.indent = c.indent;
        lv.hanging = c.hanging;
        std::uint32_t list = *d.numbering.try_add_levels({lv}, std::nullopt);
        auto p = flat10("abcd");
        if (c.listed) p.props.mut().numbering = doc::props::NumRef{list, 0};
        doc::table::Table t(1, 2, 200);
        t.props.mut().style.reset();
        for (auto& cell : t.rows[0].cells) cell.props.mut().width.reset();
        t.rows[0].cells[0].blocks = {doc::para_block(std::move(p))};
        t.rows[0].cells[1].blocks = {doc::para_block(flat10("x"))};
        d.body = {doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(flat10("after"))};
        auto cells = cells_of(lay(d).pages.at(0), 0);
        ASSERT_EQ(cells.size(), 2u) << c.what;
        EXPECT_NEAR(cells[0].w, c.column, 0.01) << c.what;
    }
}

// A footnote referenced in a table cell stands on the page of the row that holds the reference,
// once however often it is referenced there.
TEST(PageTables, NotesOfCellsStandOnTheirRowsPage) {
    Document d;
    std::uint32_t n = d.add_part(doc::PartKind::footnote, {doc::para_block(flat10("the note"))});
    doc::table::Table t(80, 1, 200);
    t.props.mut().style.reset();
    for (auto& r : t.rows) r.cells[0].blocks = {doc::para_block(flat10("row"))};
    for (std::size_t r : {70u, 71u}) {
        auto p = flat10("ref");
        doc::para::obj::NoteRef ref;
        ref.id = n;
        ASSERT_TRUE(p.insert_object(p.text.size(), ref, size10()));
        t.rows[r].cells[0].blocks = {doc::para_block(std::move(p))};
    }
    d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 2u);
    std::size_t on[2] = {0, 0};
    for (std::size_t pg = 0; pg < 2; ++pg)
        for (const auto& it : laid.pages[pg].items)
            if (const auto* l = it.get<placed::Lines>(); l && l->story == doc::StoryRef::Part(n)) ++on[pg];
    EXPECT_EQ(on[0], 0u);
    EXPECT_EQ(on[1], 1u);
}

TEST(PageTables, ARightToLeftTableMirrorsItsColumnOrder) {
    Document d;
    doc::table::Table t(2, 3, 300);
    t.grid = {100, 150, 50};
    for (auto& r : t.rows)
        for (auto& c : r.cells) {
            c.props.mut().width = std::nullopt;
            c.blocks = {doc::para_block(flat10("x"))};
        }
    t.props.mut().indent = 0;
    t.props.mut().fixed = true;
    t.props.mut().width = 300;
    d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    auto ltr = cells_of(laid.pages[0], 0);
    ASSERT_EQ(ltr.size(), 6u);
    EXPECT_LT(ltr[0].x, ltr[1].x);
    EXPECT_LT(ltr[1].x, ltr[2].x);

    t.props.mut().bidiVisual = true;
    d.body[0] = doc::SharedBlock(doc::Block(t));
    laid = lay(d);
    auto rtl = cells_of(laid.pages[0], 0);
    ASSERT_EQ(rtl.size(), 6u);

    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(rtl[k].w, ltr[k].w, 0.01) << "cell " << k;
    EXPECT_GT(rtl[0].x, rtl[1].x);
    EXPECT_GT(rtl[1].x, rtl[2].x);
    // The first cell's right edge is the table's right edge, at the right of the 468 pt column.
    const float right = rtl[0].x + rtl[0].w;
    const float left = rtl[2].x;
    EXPECT_NEAR(right - left, 300, 0.5);
    EXPECT_NEAR(right, 72 + 468, 6) << "the table stands at the column's right";
    // Mirror images: the left-to-right table's left margin equals this one's right margin.
    EXPECT_NEAR(ltr[0].x - 72, 72 + 468 - right, 0.01);
    EXPECT_NEAR(rtl[0].w, 100, 0.01);
    EXPECT_NEAR(rtl[1].w, 150, 0.01);
    EXPECT_NEAR(rtl[2].w, 50, 0.01);
    // The text of the first cell stands in the rightmost cell.
    const placed::Lines* first_text = nullptr;
    for (const auto& it : laid.pages[0].items)
        if (const auto* l = it.get<placed::Lines>(); l && l->path.ix.size() > 1 && l->path.ix[0] == 0) {
            first_text = l;
            break;
        }
    ASSERT_TRUE(first_text);
    EXPECT_GE(first_text->x, rtl[0].x);
    EXPECT_LT(first_text->x, right);
}

// Filler lines of 10 pt that leave `room` points of the first page's 648.
std::vector<doc::SharedBlock> filler(int lines) {
    std::vector<doc::SharedBlock> out;
    for (int i = 0; i < lines; ++i) out.push_back(doc::para_block(flat10("x")));
    return out;
}

// The pages holding the rows of table block `block`, one entry per placed cell piece in order.
std::vector<std::pair<std::size_t, Rect>> row_pieces(const DocLayout& laid, std::uint32_t block) {
    std::vector<std::pair<std::size_t, Rect>> out;
    for (std::size_t pi = 0; pi < laid.pages.size(); ++pi)
        for (const auto& r : cells_of(laid.pages[pi], block)) out.emplace_back(pi, r);
    return out;
}

// Rows that cannot split move whole to the next page, unless they already stand at the top of
// one; an at-least row that would fit an empty page moves whole too, one taller than any page
// splits; an exact row with a height may not split, one with height 0 may.
TEST(PageTables, RowsThatMayNotSplitMoveWhole) {
    using doc::props::HeightRule;
    struct Case {
        const char* what;
        int filler;  // lines before the table; 49 leave 158 pt
        HeightRule rule;
        float height;
        bool cant_split;
        int text_lines;
        std::vector<std::size_t> pages;  // page of each piece of the row
    };
    const Case cases[] = {
        {"cantSplit row taller than the room", 49, HeightRule::auto_, 0, true, 20, {1}},
        {"cantSplit row at the top overruns", 0, HeightRule::auto_, 0, true, 70, {0}},
        {"the same row may split", 49, HeightRule::auto_, 0, false, 20, {0, 1}},
        {"at least 200 in 158 pt", 49, HeightRule::atLeast, 200, false, 1, {1}},
        {"at least 700 splits", 49, HeightRule::atLeast, 700, false, 20, {0, 1}},
        {"exact 200 may not split", 49, HeightRule::exact, 200, false, 1, {1}},
        {"exact 0 may split", 49, HeightRule::exact, 0, false, 20, {0, 1}},
    };
    for (const auto& c : cases) {
        doc::table::Table t(1, 1, 200);
        std::string text = "l";
        for (int i = 1; i < c.text_lines; ++i) text += "\nl";
        t.rows[0].cells[0].blocks = {doc::para_block(flat10(text))};
        t.rows[0].props.mut().heightRule = c.rule;
        if (c.height > 0 || c.rule == HeightRule::exact) t.rows[0].props.mut().height = c.height;
        t.rows[0].props.mut().cantSplit = c.cant_split;
        Document d;
        d.body = filler(c.filler);
        d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
        d.body.push_back(doc::para_block(flat10("after")));
        DocLayout laid = lay(d);
        std::vector<std::size_t> pages;
        for (const auto& [pi, r] : row_pieces(laid, std::uint32_t(c.filler))) pages.push_back(pi);
        EXPECT_EQ(pages, c.pages) << c.what;
    }
}

// Header rows repeat at the top of every page a long row continues to.
TEST(PageTables, HeaderRowsRepeatOnEveryPageARowContinuesTo) {
    doc::table::Table t(3, 1, 200);
    t.rows[0].cells[0].blocks = {doc::para_block(flat10("head 1"))};
    t.rows[1].cells[0].blocks = {doc::para_block(flat10("head 2"))};
    std::string text = "l";
    for (int i = 1; i < 150; ++i) text += "\nl";
    t.rows[2].cells[0].blocks = {doc::para_block(flat10(text))};
    t.rows[0].props.mut().header = t.rows[1].props.mut().header = true;
    Document d;
    d.body = {doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    ASSERT_EQ(laid.pages.size(), 3u);
    for (std::size_t pi = 0; pi < 3; ++pi) {
        std::vector<std::size_t> rows;
        for (const auto& it : laid.pages[pi].items)
            if (const auto* c = it.get<placed::Cell>(); c && c->table.ix.size() == 1) rows.push_back(c->row);
        EXPECT_EQ(rows, (std::vector<std::size_t>{0, 1, 2})) << "page " << pi;
    }
}

// A floating table anchored to its paragraph that would run below the column's foot moves on
// once, to the top of the next page at its offset; when it overruns there too it stays.
TEST(PageTables, AFloatingTableOfTheParagraphMovesOnOnce) {
    struct Case {
        const char* what;
        float y;           // the table's offset from the paragraph
        std::size_t page;  // where it goes
        float top;         // its top there, less the body top
    };
    const Case cases[] = {
        {"fits below the paragraph", 10, 0, 600 + 10},
        {"runs past the foot: moves on", 30, 1, 30},
        {"runs past the foot there too: stays", 640, 1, 640},
    };
    for (const auto& c : cases) {
        doc::props::TableFloat fl;
        fl.hRel = doc::para::Anchor::margin;
        fl.vRel = doc::para::Anchor::paragraph;
        fl.y = c.y;
        Document d;
        d.settings.compatMode = 15;
        d.body = filler(60);
        auto t = table_of(2, 100, "cell");
        t.props.mut().float_ = fl;
        d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
        d.body.push_back(doc::para_block(flat10("after")));
        const DocLayout laid = lay(d);
        const auto pieces = row_pieces(laid, 60);
        ASSERT_EQ(pieces.size(), 2u) << c.what;
        EXPECT_EQ(pieces[0].first, c.page) << c.what;
        const float body_top = laid.pages.at(pieces[0].first).body.y;
        EXPECT_NEAR(pieces[0].second.y - body_top, c.top, 0.01) << c.what;
    }
}

// Header rows that fit at the foot of a page stay there when the first body row moves on, and
// are placed again above it on the next page; a header row that does not fit itself moves on
// and repeats nothing.
TEST(PageTables, HeaderRowsAtAPageFootStayAndRepeatAboveTheRowThatMoves) {
    auto rows_by_page = [](const DocLayout& laid, std::uint32_t block) {
        std::vector<std::vector<std::size_t>> out(laid.pages.size());
        for (std::size_t pi = 0; pi < laid.pages.size(); ++pi)
            for (const auto& it : laid.pages[pi].items)
                if (const auto* c = it.get<placed::Cell>(); c && c->table.ix.size() == 1 && c->table.ix[0] == block)
                    out[pi].push_back(c->row);
        return out;
    };
    struct Case {
        const char* what;
        int filler;  // 10 pt lines before the table; the body holds 64
        std::vector<std::vector<std::size_t>> rows;
    };
    const Case cases[] = {
        {"the headers fit, the body row does not", 49, {{0, 1}, {0, 1, 2}}},
        {"the first header does not fit", 64, {{}, {0, 1, 2}}},
    };
    for (const auto& c : cases) {
        doc::table::Table t(3, 1, 200);
        t.rows[0].cells[0].blocks = {doc::para_block(flat10("head 1"))};
        t.rows[1].cells[0].blocks = {doc::para_block(flat10("head 2"))};
        std::string text = "l";
        for (int i = 1; i < 20; ++i) text += "\nl";
        t.rows[2].cells[0].blocks = {doc::para_block(flat10(text))};
        t.rows[0].props.mut().header = t.rows[1].props.mut().header = true;
        t.rows[2].props.mut().cantSplit = true;
        Document d;
        d.body = filler(c.filler);
        d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
        d.body.push_back(doc::para_block(flat10("after")));
        const DocLayout laid = lay(d);
        auto rows = rows_by_page(laid, std::uint32_t(c.filler));
        rows.resize(2);
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

// A paragraph whose text takes its size from its styles, without space before or after.
Paragraph unsized(std::string_view text) {
    auto p = Paragraph::with_text(text, doc::props::CharProps{});
    p.props.mut().lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::multiple, 1};
    p.props.mut().spaceBefore = 0;
    p.props.mut().spaceAfter = 0;
    return p;
}

// A table style whose header row sets the size of its text.
doc::styles::Style header_size_style(std::string id, float size) {
    doc::styles::Style st;
    st.id = st.name = std::move(id);
    st.kind = doc::styles::StyleKind::table;
    doc::styles::TableStyleParts parts;
    doc::props::CharProps head;
    head.size = size;
    parts.headerChr = head;
    st.table = parts;
    return st;
}

// Cell paragraphs are cached under the text properties their table style gives them, whatever
// style gives them: a change that leaves those properties alone lays out nothing again, and one
// that changes them lays the cells out as a fresh layout does.
TEST(PageTables, CellParagraphsAreCachedUnderTheirStylesTextProperties) {
    struct Case {
        const char* what;
        std::function<void(doc::props::TableProps&)> change;
        bool laid_again;
    };
    const Case cases[] = {
        {"another style giving the same sizes", [](doc::props::TableProps& p) { p.style = "Same"; }, false},
        {"another style giving other sizes", [](doc::props::TableProps& p) { p.style = "Other"; }, true},
        {"no header row", [](doc::props::TableProps& p) { p.look.headerRow = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document d;
        d.styles.upsert(header_size_style("Heads", 20));
        d.styles.upsert(header_size_style("Same", 20));
        d.styles.upsert(header_size_style("Other", 30));
        doc::table::Table t(3, 2, 300);
        t.props.mut().style = "Heads";
        t.props.mut().look.headerRow = true;
        for (auto& r : t.rows)
            for (auto& cell : r.cells) cell.blocks = {doc::para_block(unsized("cell text"))};
        d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
        LayoutCache cache;
        const DocLayout first = layout(d, cache, {});
        const auto misses = cache.misses;
        // The same cells (the very paragraphs) in a table whose properties changed.
        c.change(t.props.mut());
        d.body[0] = doc::SharedBlock(doc::Block(t));
        const DocLayout again = layout(d, cache, {});
        EXPECT_EQ(cache.misses > misses, c.laid_again);
        EXPECT_EQ(dump(d, again), dump(d, lay(d)));
        if (c.laid_again) {
            EXPECT_NE(dump(d, again), dump(d, first));
        }
    }
}

// More table-style text properties than a pass keeps apart (64) are laid out each with its own,
// and a second layout answers every paragraph from the cache.
TEST(PageTables, ManyStylesTextPropertiesInOnePass) {
    Document d;
    d.body.clear();
    for (int i = 0; i < 70; ++i) {
        const std::string id = "Heads" + std::to_string(i);
        d.styles.upsert(header_size_style(id, 8 + float(i) / 2));
        doc::table::Table t(2, 1, 300);
        t.props.mut().style = id;
        t.props.mut().look.headerRow = true;
        for (auto& r : t.rows) r.cells[0].blocks = {doc::para_block(unsized("cell"))};
        d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
    }
    d.body.push_back(doc::para_block(flat10("after")));
    LayoutCache cache;
    const DocLayout first = layout(d, cache, {});
    const auto misses = cache.misses;
    const DocLayout again = layout(d, cache, {});
    EXPECT_EQ(cache.misses, misses);
    const std::string fresh = dump(d, lay(d));
    EXPECT_EQ(dump(d, first), fresh);
    EXPECT_EQ(dump(d, again), fresh);
    // The header rows grow with their sizes: the last table's is the tallest.
    ASSERT_FALSE(first.pages.empty());
    const auto head_of = [&](std::uint32_t block) {
        for (const auto& pg : first.pages)
            if (auto cells = cells_of(pg, block); !cells.empty()) return cells[0].h;
        return 0.0f;
    };
    EXPECT_LT(head_of(0), head_of(69));
}

}  // namespace page_tables_test
}  // namespace quirewell::layout::test

namespace quirewell::layout::test {
namespace page_tables_test {

std::vector<placed::Rule> rules_of(const Page& pg) {
    std::vector<placed::Rule> out;
    for (const auto& it : pg.items)
        if (const auto* r = it.get<placed::Rule>()) out.push_back(*r);
    return out;
}

doc::props::Border line_of_width(float w) { return {doc::props::BorderStyle::single, w, std::nullopt, 0}; }

// A table style's regions: the header row's bottom edge under every header cell unless a cell
// has its own; a first column's right edge only where the first column is also the last (the
// table's inside edge otherwise); the total row's top from the style's separate total top, over
// a cell's own; the header fill before the first column's, a cell's own shading before both.
TEST(PageTables, TableStyleRegionsGiveEdgesAndFills) {
    Document d;
    doc::styles::Style st;
    st.id = st.name = "Regions";
    st.kind = doc::styles::StyleKind::table;
    doc::styles::TableStyleParts parts;
    doc::props::Borders header, first;
    header.bottom = line_of_width(3);
    first.right = line_of_width(4);
    parts.headerBorders = header;
    parts.firstColBorders = first;
    parts.totalBorderTop = line_of_width(5);
    parts.headerFill = doc::props::Rgb{200, 0, 0};
    parts.firstColFill = doc::props::Rgb{0, 200, 0};
    st.table = parts;
    d.styles.upsert(std::move(st));
    doc::table::Table t(3, 3, 300);
    t.props.mut().style = "Regions";
    t.props.mut().look.totalRow = true;
    doc::props::Borders inside;
    inside.inside_v = line_of_width(1);
    t.props.mut().borders = inside;
    for (auto& r : t.rows)
        for (auto& c : r.cells) c.blocks = {doc::para_block(flat10("x"))};
    doc::props::Borders own_bottom, own_top;
    own_bottom.bottom = line_of_width(2);
    own_top.top = line_of_width(2);
    t.rows[0].cells[2].props.mut().borders = own_bottom;
    t.rows[0].cells[1].props.mut().shading = doc::props::Rgb{0, 0, 200};
    t.rows[2].cells[0].props.mut().borders = own_top;
    d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    const Page& pg = laid.pages.at(0);
    auto cells = cells_of(pg, 0);
    ASSERT_EQ(cells.size(), 9u);
    auto rule_widths_at = [&](bool horizontal, float at, float from, float to) {
        std::vector<float> out;
        for (const auto& r : rules_of(pg)) {
            const bool h = std::fabs(r.y0 - r.y1) < 0.01f;
            if (h != horizontal) continue;
            const float pos = h ? r.y0 : r.x0;
            const float mid = h ? (r.x0 + r.x1) / 2 : (r.y0 + r.y1) / 2;
            if (std::fabs(pos - at) < 0.01f && mid > from && mid < to) out.push_back(r.border.width);
        }
        return out;
    };
    const float row1 = cells[3].y;
    EXPECT_EQ(rule_widths_at(true, row1, cells[0].x, cells[0].x + cells[0].w), std::vector<float>{3});
    EXPECT_EQ(rule_widths_at(true, row1, cells[2].x, cells[2].x + cells[2].w), std::vector<float>{2})
        << "the cell's own bottom wins";
    const float col1 = cells[1].x;
    EXPECT_EQ(rule_widths_at(false, col1, cells[3].y, cells[3].y + cells[3].h), (std::vector<float>{1, 1}))
        << "both cells draw the table's inside edge, not the first column's right edge";
    const float row2 = cells[6].y;
    EXPECT_EQ(rule_widths_at(true, row2, cells[6].x, cells[6].x + cells[6].w), std::vector<float>{5})
        << "the total row's top over the cell's own";
    auto fill_at = [&](const Rect& cell) -> std::optional<doc::props::Rgb> {
        for (const auto& it : pg.items)
            if (const auto* f = it.get<placed::Fill>();
                f && std::fabs(f->rect.x - cell.x) < 0.01f && std::fabs(f->rect.y - cell.y) < 0.01f)
                return f->color;
        return std::nullopt;
    };
    EXPECT_EQ(fill_at(cells[0]), (doc::props::Rgb{200, 0, 0})) << "the header fill first";
    EXPECT_EQ(fill_at(cells[1]), (doc::props::Rgb{0, 0, 200})) << "a cell's own shading";
    EXPECT_EQ(fill_at(cells[3]), (doc::props::Rgb{0, 200, 0})) << "the first column below the header";
    EXPECT_EQ(fill_at(cells[4]), std::nullopt);
}

// Cells shaded white beside and below cells with edges: every fill of the table lies beneath
// every edge, so no cell's shading covers the edge a neighbour draws on their common side.
TEST(PageTables, CellFillsLieBeneathEveryEdgeOfTheTable) {
    Document d;
    doc::table::Table t(2, 2, 200);
    t.props.mut().style.reset();
    doc::props::Borders right_bottom;
    right_bottom.right = right_bottom.bottom = line_of_width(0.5f);
    for (auto& r : t.rows)
        for (auto& c : r.cells) {
            c.blocks = {doc::para_block(flat10("x"))};
            c.props.mut().borders = right_bottom;
            c.props.mut().shading = doc::props::Rgb{255, 255, 255};
        }
    d.body = {doc::para_block(flat10("before")), doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    const Page& pg = laid.pages.at(0);
    std::size_t last_fill = 0, first_rule = pg.items.size(), fills = 0;
    for (std::size_t i = 0; i < pg.items.size(); ++i) {
        if (pg.items[i].get<placed::Fill>()) {
            last_fill = i;
            ++fills;
        }
        if (pg.items[i].get<placed::Rule>()) first_rule = std::min(first_rule, i);
    }
    EXPECT_EQ(fills, 4u);
    EXPECT_LT(last_fill, first_rule);
    // Beneath the table's own items only: the paragraph before it still comes first.
    const auto* before = pg.items.front().get<placed::Lines>();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->path, doc::Path::top(0));
}

// A 2 × 2 table 300 wide without style, an "x" in every cell.
doc::table::Table two_by_two() {
    doc::table::Table t(2, 2, 300);
    t.props.mut().style.reset();
    for (auto& r : t.rows)
        for (auto& c : r.cells) c.blocks = {doc::para_block(flat10("x"))};
    return t;
}

TEST(PageTables, CellsDrawTheEdgesTheirSourcesGive) {
    // Only lines between rows: each cell draws its edge at the boundary, nothing at the
    // table's top, bottom or sides.
    Document d;
    doc::table::Table t = two_by_two();
    doc::props::Borders between;
    between.between = line_of_width(1);
    t.props.mut().borders = between;
    d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    auto cells = cells_of(laid.pages[0], 0);
    ASSERT_EQ(cells.size(), 4u);
    const float boundary = cells[2].y;
    auto rules = rules_of(laid.pages[0]);
    ASSERT_EQ(rules.size(), 4u) << "two bottoms of the first row, two tops of the second";
    for (const auto& r : rules) {
        EXPECT_FLOAT_EQ(r.y0, boundary);
        EXPECT_FLOAT_EQ(r.y1, boundary);
    }

    // A 20 pt top border takes 12 pt from the content; a 20 pt left border lengthens the top
    // rule of the first column by 10 to the left.
    doc::props::Borders thick;
    thick.top = thick.left = line_of_width(20);
    t.props.mut().borders = thick;
    d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
    laid = lay(d);
    cells = cells_of(laid.pages[0], 0);
    ASSERT_EQ(cells.size(), 4u);
    const placed::Lines* first = lines_of(laid.pages[0], 0);
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->y, cells[0].y + 12, 0.01);
    bool extended = false, plain = false;
    for (const auto& r : rules_of(laid.pages[0])) {
        if (r.y0 != r.y1 || std::fabs(r.y0 - cells[0].y) > 0.01f) continue;
        extended |= std::fabs(r.x0 - (cells[0].x - 10)) < 0.01f;
        plain |= std::fabs(r.x0 - cells[1].x) < 0.01f;
    }
    EXPECT_TRUE(extended);
    EXPECT_TRUE(plain) << "the second column has no left edge";
}

// The cells of a bordered table abut on the grid lines: each draws its four edges, neighbours
// share the line between them, and a cell's shading fills its own box and no more.
TEST(PageTables, TheCellsOfABorderedTableAbutOnTheGridLines) {
    Document d;
    doc::table::Table t = two_by_two();
    doc::props::Borders all;
    all.top = all.left = all.bottom = all.right = all.between = all.inside_v = line_of_width(1);
    t.props.mut().borders = all;
    t.rows[1].cells[1].props.mut().shading = doc::props::Rgb{0, 0, 200};
    d.body = {doc::SharedBlock(doc::Block(t)), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    const Page& pg = laid.pages[0];
    auto cells = cells_of(pg, 0);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(rules_of(pg).size(), 16u);
    EXPECT_NEAR(cells[1].x, cells[0].x + cells[0].w, 0.01);
    EXPECT_NEAR(cells[2].y, cells[0].y + cells[0].h, 0.01);
    std::optional<Rect> fill;
    for (const auto& it : pg.items)
        if (const auto* f = it.get<placed::Fill>()) fill = f->rect;
    ASSERT_TRUE(fill);
    EXPECT_NEAR(fill->x, cells[3].x, 0.01);
    EXPECT_NEAR(fill->w, cells[3].w, 0.01);
    EXPECT_NEAR(fill->y, cells[3].y, 0.01);
    EXPECT_NEAR(fill->h, cells[3].h, 0.01);
}

TEST(PageTables, VerticallyMergedCellsShowNoRuleInsideTheMerge) {
    Document d;
    doc::table::Table t(3, 1, 200);
    t.props.mut().style.reset();
    for (auto& r : t.rows) r.cells[0].blocks = {doc::para_block(flat10("x"))};
    t.rows[0].cells[0].props.mut().vmerge = doc::props::VMerge::restart;
    t.rows[1].cells[0].props.mut().vmerge = doc::props::VMerge::continue_;
    doc::props::Borders b;
    b.top = b.bottom = b.between = line_of_width(1);
    t.props.mut().borders = b;
    d.body = {doc::SharedBlock(doc::Block(std::move(t))), doc::para_block(flat10("after"))};
    DocLayout laid = lay(d);
    auto cells = cells_of(laid.pages[0], 0);
    ASSERT_EQ(cells.size(), 3u);
    std::vector<float> ys;
    for (const auto& r : rules_of(laid.pages[0]))
        if (r.y0 == r.y1) ys.push_back(r.y0);
    std::sort(ys.begin(), ys.end());
    // The table's top, the boundary below the merge (drawn by both rows) and the bottom.
    EXPECT_EQ(ys, (std::vector<float>{cells[0].y, cells[2].y, cells[2].y, cells[2].y + cells[2].h}));
}

}  // namespace page_tables_test
}  // namespace quirewell::layout::test

namespace quirewell::layout::test {
namespace page_tables_test {

// One table row that splits across pages 0 and 1, and what a page shows of it.
struct SplitPiece {
    Rect cell;
    std::vector<Rect> fills;
    std::vector<placed::Rule> rules;
    std::vector<std::pair<std::size_t, std::uint32_t>> lines;  // (paragraph in the cell, lines shown)
    float first_line_y = std::numeric_limits<float>::quiet_NaN();
};

// The piece of cell `col` of the row.
SplitPiece split_piece(const Page& pg, std::uint32_t block, std::size_t col = 0) {
    SplitPiece out;
    auto cells = cells_of(pg, block);
    if (cells.size() <= col) return out;
    out.cell = cells[col];
    const Rect& c = out.cell;
    auto inside = [&](float x) { return x >= c.x - 0.01f && x <= c.x + c.w + 0.01f; };
    for (const auto& it : pg.items) {
        if (const auto* f = it.get<placed::Fill>(); f && inside(f->rect.x + f->rect.w / 2))
            out.fills.push_back(f->rect);
        if (const auto* r = it.get<placed::Rule>();
            r && (std::fabs(r->x0 - r->x1) < 0.01f ? inside(r->x0) : inside((r->x0 + r->x1) / 2)))
            out.rules.push_back(*r);
        if (const auto* l = it.get<placed::Lines>();
            l && l->path.ix.size() > 1 && l->path.ix[0] == block && inside(l->x + 0.5f)) {
            out.lines.emplace_back(l->path.ix.back(), l->l1 - l->l0);
            if (std::isnan(out.first_line_y)) out.first_line_y = l->y;
        }
    }
    return out;
}

// A shaded, boxed row of paragraphs of `lines` lines each, after `before` filler lines; with
// `second`, a second such cell holding a paragraph of that many lines.
Document split_doc(int before, const std::vector<int>& lines, bool widows, int second = 0) {
    doc::table::Table t(1, second ? 2 : 1, 200);
    t.props.mut().style.reset();
    if (second) {
        auto& other = t.rows[0].cells[1];
        doc::props::Borders box;
        box.top = box.left = box.bottom = box.right = line_of_width(1);
        other.props.mut().borders = box;
        other.props.mut().shading = doc::props::Rgb{240, 220, 200};
        std::string text = "l";
        for (int i = 1; i < second; ++i) text += "\nl";
        auto p = flat10(text);
        p.props.mut().widowControl = true;
        other.blocks = {doc::para_block(std::move(p))};
    }
    auto& cell = t.rows[0].cells[0];
    doc::props::Borders box;
    box.top = box.left = box.bottom = box.right = line_of_width(1);
    cell.props.mut().borders = box;
    cell.props.mut().shading = doc::props::Rgb{200, 220, 240};
    cell.blocks.clear();
    for (int n : lines) {
        std::string text = "l";
        for (int i = 1; i < n; ++i) text += "\nl";
        auto p = flat10(text);
        p.props.mut().widowControl = widows;
        cell.blocks.push_back(doc::para_block(std::move(p)));
    }
    Document d;
    d.body = filler(before);
    d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
    d.body.push_back(doc::para_block(flat10("after")));
    return d;
}

// The widow rule inside a split cell: a paragraph that would leave its last line alone on the
// next page sends one more line along; one that would keep only its first line back moves whole.
TEST(PageTables, ASplitRowKeepsTheWidowRuleInItsCells) {
    const int before = 49;
    // How many lines of a long paragraph stay on the first page without the rule.
    DocLayout plain = lay(split_doc(before, {40}, false));
    ASSERT_GE(plain.pages.size(), 2u);
    const auto probe = split_piece(plain.pages[0], before);
    ASSERT_EQ(probe.lines.size(), 1u);
    const std::uint32_t fit = probe.lines[0].second;
    ASSERT_GE(fit, 4u);

    using Shown = std::vector<std::pair<std::size_t, std::uint32_t>>;
    struct Case {
        const char* what;
        std::vector<int> paras;
        bool widows;
        Shown first, rest;
    };
    const int f = int(fit);
    const Case cases[] = {
        {"one line over, no rule", {f + 1}, false, {{0, fit}}, {{0, 1}}},
        {"one line over, a widow", {f + 1}, true, {{0, fit - 1}}, {{0, 2}}},
        {"two lines over", {f + 2}, true, {{0, fit}}, {{0, 2}}},
        {"only the first line fits, no rule", {f - 1, 3}, false, {{0, fit - 1}, {1, 1}}, {{1, 2}}},
        {"only the first line fits, an orphan", {f - 1, 3}, true, {{0, fit - 1}}, {{1, 3}}},
        {"a two-line paragraph moves whole", {f - 1, 2}, true, {{0, fit - 1}}, {{1, 2}}},
    };
    for (const Case& c : cases) {
        DocLayout laid = lay(split_doc(before, c.paras, c.widows));
        ASSERT_GE(laid.pages.size(), 2u) << c.what;
        EXPECT_EQ(split_piece(laid.pages[0], before).lines, c.first) << c.what;
        EXPECT_EQ(split_piece(laid.pages[1], before).lines, c.rest) << c.what;
    }
}

// Both pieces of a split row carry the cell's shading and its four edges, the first ending at
// the foot of its page's piece, the remainder starting at its top; the remainder is as high as
// the lines it takes, 2 pt above them and the cell's space below them.
TEST(PageTables, BothPiecesOfASplitRowCarryItsEdgesAndShading) {
    const int before = 49;
    const int total = 30;
    // The same row whole, at the top of a page: the space below its lines.
    DocLayout whole = lay(split_doc(0, {total}, false));
    const auto w = split_piece(whole.pages[0], 0);
    const float below = w.cell.y + w.cell.h - (w.first_line_y + 10.0f * total);
    ASSERT_GE(below, 0.0f);

    DocLayout laid = lay(split_doc(before, {total}, false));
    ASSERT_GE(laid.pages.size(), 2u);
    const auto first = split_piece(laid.pages[0], before);
    const auto rest = split_piece(laid.pages[1], before);
    ASSERT_EQ(first.lines.size(), 1u);
    ASSERT_EQ(rest.lines.size(), 1u);
    ASSERT_EQ(first.lines[0].second + rest.lines[0].second, std::uint32_t(total));
    const std::uint32_t moved = rest.lines[0].second;
    const std::uint32_t fit = first.lines[0].second;

    EXPECT_NEAR(rest.first_line_y, rest.cell.y + 2, 0.01) << "moved lines start 2 pt below the top";
    EXPECT_NEAR(rest.cell.h, 2 + 10.0f * float(moved) + below, 0.01) << "the remainder's height";

    // A second cell whose paragraph of fit + 1 lines sends two lines along is cut a line higher;
    // its shading and edges still reach the foot of the row in both pieces.
    laid = lay(split_doc(before, {total}, false, int(fit) + 1));
    ASSERT_GE(laid.pages.size(), 2u);
    const SplitPiece pieces[] = {split_piece(laid.pages[0], before, 0), split_piece(laid.pages[0], before, 1),
                                 split_piece(laid.pages[1], before, 0), split_piece(laid.pages[1], before, 1)};
    ASSERT_EQ(pieces[3].lines.size(), 1u);
    EXPECT_EQ(pieces[3].lines[0].second, 2u);
    EXPECT_NEAR(pieces[3].first_line_y, pieces[3].cell.y + 2, 0.01);
    EXPECT_NEAR(pieces[2].cell.h, rest.cell.h, 0.01) << "the longer cell decides the remainder's height";

    // Each piece against the piece of the first cell on its page, which spans the row's piece.
    struct Check {
        const char* which;
        const SplitPiece* piece;
        const Rect* row;
    };
    const Check checks[] = {
        {"one cell, first part", &first, &first.cell},          {"one cell, remainder", &rest, &rest.cell},
        {"long cell, first part", &pieces[0], &pieces[0].cell}, {"short cell, first part", &pieces[1], &pieces[0].cell},
        {"long cell, remainder", &pieces[2], &pieces[2].cell},  {"short cell, remainder", &pieces[3], &pieces[2].cell}};
    for (const Check& check : checks) {
        const char* which = check.which;
        const SplitPiece* piece = check.piece;
        const Rect& c = piece->cell;
        const float top = check.row->y, foot = check.row->y + check.row->h;
        EXPECT_NEAR(c.y, top, 0.01) << which;
        EXPECT_NEAR(c.y + c.h, foot, 0.01) << which;
        ASSERT_EQ(piece->fills.size(), 1u) << which;
        EXPECT_NEAR(piece->fills[0].y, top, 0.01) << which;
        EXPECT_NEAR(piece->fills[0].y + piece->fills[0].h, foot, 0.01) << which;
        bool top_edge = false, foot_edge = false, left = false, right = false;
        for (const auto& r : piece->rules) {
            if (std::fabs(r.y0 - r.y1) < 0.01f) {
                top_edge |= std::fabs(r.y0 - top) < 0.01f;
                foot_edge |= std::fabs(r.y0 - foot) < 0.01f;
                continue;
            }
            const float y0 = std::min(r.y0, r.y1), y1 = std::max(r.y0, r.y1);
            const bool spans = std::fabs(y0 - top) < 0.01f && std::fabs(y1 - foot) < 0.01f;
            left |= spans && std::fabs(r.x0 - c.x) < 0.01f;
            right |= spans && std::fabs(r.x0 - (c.x + c.w)) < 0.01f;
        }
        EXPECT_TRUE(top_edge) << which;
        EXPECT_TRUE(foot_edge) << which;
        EXPECT_TRUE(left) << which;
        EXPECT_TRUE(right) << which;
    }
}

}  // namespace page_tables_test
}  // namespace quirewell::layout::test
