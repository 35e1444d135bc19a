// Splitting one laid-out table row at a height, on rows built by hand: which lines stay, where
// the cut lies in each cell, what the remainder takes along and how high it is.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "layout/para/types.hpp"
#include "layout/table/table.hpp"

namespace quirewell::layout::test {
namespace row_split_test {

using table::CellPart;
using table::RowLayout;

// A paragraph of `n` lines, line i from h·i to h·i + h.
SharedPara paragraph(int n, bool widows, float h = 10) {
    para::ParaLayout pl;
    for (int i = 0; i < n; ++i) {
        para::Line l;
        l.top = h * float(i);
        l.height = h;
        pl.lines.push_back(l);
    }
    doc::resolve::ResolvedPara rp;
    rp.widowControl = widows;
    pl.rp = base::Shared<doc::resolve::ResolvedPara>(rp);
    return SharedPara(std::move(pl));
}

placed::Lines lines_at(const SharedPara& p, float x, float y) {
    placed::Lines l;
    l.path = doc::Path{0, 0, 0, 0};
    l.para = p;
    l.l0 = 0;
    l.l1 = std::uint32_t(p->lines.size());
    l.x = x;
    l.y = y;
    return l;
}

// A row of height h whose cells are 100 wide side by side, each with its fill, the given
// content, its four edges and its Cell item.
struct CellSpec {
    std::vector<Placed> content;
    float bottom = 0;  // the content bottom
    bool movable = true;
};

RowLayout row_of(float h, float row_bottom, const std::vector<CellSpec>& cells) {
    RowLayout row;
    row.height = h;
    row.bottom = row_bottom;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const float x = 100.0f * float(k), w = 100;
        CellPart part;
        part.movable = cells[k].movable;
        part.bottom = cells[k].bottom;
        part.start = std::uint32_t(row.items.size());
        row.items.push_back(placed::Fill{{x, 0, w, h}, {200, 220, 240}});
        for (const auto& it : cells[k].content) row.items.push_back(it);
        doc::props::Border line{doc::props::BorderStyle::single, 1, std::nullopt, 0};
        row.items.push_back(placed::Rule{x, 0, x + w, 0, line});
        row.items.push_back(placed::Rule{x, h, x + w, h, line});
        row.items.push_back(placed::Rule{x, 0, x, h, line});
        row.items.push_back(placed::Rule{x + w, 0, x + w, h, line});
        placed::Cell c;
        c.rect = {x, 0, w, h};
        c.table = doc::Path{0};
        c.cell = std::uint32_t(k);
        row.items.push_back(c);
        part.end = std::uint32_t(row.items.size());
        row.parts.push_back(part);
    }
    return row;
}

// (first line, line count) of each horizontal paragraph piece of a part, with its y.
struct Piece {
    std::uint32_t l0, count;
    float y;
    bool operator==(const Piece&) const = default;
};

std::vector<Piece> pieces_of(const RowLayout& r) {
    std::vector<Piece> out;
    for (const auto& it : r.items)
        if (const auto* l = it.get<placed::Lines>()) out.push_back({l->l0, l->l1 - l->l0, l->y});
    return out;
}

// A row is split only when it is higher than the space and both parts get something.
TEST(RowSplit, OnlyARowHigherThanTheSpaceWithSomethingOnEachSideIsSplit) {
    // Four lines from y 2 (their bottoms 12, 22, 32, 42), 8 pt kept free below them.
    const auto four = paragraph(4, false);
    struct Case {
        const char* what;
        float h, A;
        bool split;
    };
    const Case cases[] = {
        {"the row as high as the space, its clipped content below it", 30, 30, false},
        {"no space at all", 50, 0, false},
        {"not even the first line fits above the bottom space", 50, 15, false},
        {"the first line fits", 50, 20, true},
    };
    for (const Case& c : cases) {
        RowLayout row = row_of(c.h, 8, {{{lines_at(four, 5, 2)}, 42}});
        EXPECT_EQ(table::split_row(row, c.A).has_value(), c.split) << c.what;
    }
}

// The lines that stay end above the space less the row's bottom space; the moved ones start
// 2 pt below the remainder's top; the remainder is as high as its content and its cell's bottom
// space need, within the row's height less what stayed.
TEST(RowSplit, LinesStayAboveTheBottomSpaceAndTheRemainderTakesTheRest) {
    // Nine lines from y 2 (bottoms 12 … 92) in a row 100 high with 8 pt below its content.
    RowLayout row = row_of(100, 8, {{{lines_at(paragraph(9, false), 5, 2)}, 92}});
    // 55 less the bottom space leaves 47: four lines stay, the fifth (bottom 52) moves.
    auto parts = table::split_row(row, 55);
    ASSERT_TRUE(parts);
    const auto& [first, rest] = *parts;
    EXPECT_EQ(pieces_of(first), (std::vector<Piece>{{0, 4, 2}}));
    EXPECT_EQ(pieces_of(rest), (std::vector<Piece>{{4, 5, 2}}));
    EXPECT_FLOAT_EQ(first.height, 55);
    EXPECT_TRUE(first.parts.empty());
    // The cut lies at 42: content moves up by 40; the remainder needs 92 + 8 − 40.
    EXPECT_FLOAT_EQ(rest.height, 60);
    ASSERT_EQ(rest.parts.size(), 1u);
    EXPECT_FLOAT_EQ(rest.parts[0].bottom, 52);
    EXPECT_EQ(rest.parts[0].start, 0u);
    EXPECT_EQ(rest.parts[0].end, rest.items.size());
    EXPECT_TRUE(rest.items.back().get<placed::Cell>());

    // A remainder whose content needs less is still 4 high: two lines 1 pt high from y 2, the
    // second moving, in a row 5 high cut at 3.5.
    RowLayout low = row_of(5, 0, {{{lines_at(paragraph(2, false, 1), 5, 2)}, 4}});
    auto cut = table::split_row(low, 3.5f);
    ASSERT_TRUE(cut);
    EXPECT_EQ(pieces_of(cut->second), (std::vector<Piece>{{1, 1, 2}}));
    EXPECT_FLOAT_EQ(cut->second.height, 4);
}

// A paragraph ending a movable cell whose content bottom lies below its last line: the last line
// counts as reaching that bottom, so it moves although the line itself would fit.
TEST(RowSplit, TheLastLineOfAMovableCellCountsDownToTheCellsContentBottom) {
    const auto three = paragraph(3, false);  // bottoms 12, 22, 32 from y 2
    for (bool movable : {true, false}) {
        RowLayout row = row_of(50, 8, {{{lines_at(three, 5, 2)}, 40, movable}});
        auto parts = table::split_row(row, 42);  // room for content down to 34
        if (!movable) {
            EXPECT_FALSE(parts) << "every line fits and nothing moves";
            continue;
        }
        ASSERT_TRUE(parts);
        EXPECT_EQ(pieces_of(parts->first), (std::vector<Piece>{{0, 2, 2}}));
        EXPECT_EQ(pieces_of(parts->second), (std::vector<Piece>{{2, 1, 2}}));
    }
}

// A picture that does not fit moves whole, cut at its own top: it stands 2 pt below the
// remainder's top however far up the lines of the cell beside it were cut. The remainder is no
// higher than the row less what the first cut leaves behind.
TEST(RowSplit, APictureThatDoesNotFitMovesWholeAtItsOwnCut) {
    placed::Image pic;
    pic.rect = {110, 60, 20, 30};
    RowLayout row = row_of(100, 8, {{{lines_at(paragraph(9, false), 5, 2)}, 92}, {{pic}, 90}});
    auto parts = table::split_row(row, 55);
    ASSERT_TRUE(parts);
    const auto& [first, rest] = *parts;
    auto image_in = [](const RowLayout& r) -> std::optional<Rect> {
        for (const auto& it : r.items)
            if (const auto* i = it.get<placed::Image>()) return i->rect;
        return std::nullopt;
    };
    EXPECT_FALSE(image_in(first));
    ASSERT_TRUE(image_in(rest));
    EXPECT_FLOAT_EQ(image_in(rest)->y, 2);
    EXPECT_FLOAT_EQ(image_in(rest)->h, 30);
    ASSERT_EQ(rest.parts.size(), 2u);
    EXPECT_FLOAT_EQ(rest.parts[1].bottom, 90 - 58);
    EXPECT_FLOAT_EQ(rest.height, 60);

    // The same picture alone below the cut: the remainder stays within 100 − (60 − 2) although
    // the row's cut leaves 45 of its height to place.
    RowLayout alone = row_of(100, 8, {{{lines_at(paragraph(1, false), 5, 2)}, 12}, {{pic}, 90}});
    auto cut = table::split_row(alone, 55);
    ASSERT_TRUE(cut);
    EXPECT_FLOAT_EQ(cut->second.height, 42);
}

// A table nested in a cell that runs across the space is cut at the space: its cell's piece in
// the remainder is what lies below, moved up by that cell's own cut.
TEST(RowSplit, ANestedTableIsCutAtTheSpace) {
    placed::Cell inner;
    inner.rect = {110, 10, 80, 80};
    inner.table = doc::Path{0, 0, 1, 0};
    RowLayout row = row_of(100, 8, {{{lines_at(paragraph(9, false), 5, 2)}, 92}, {{inner}, 90}});
    auto parts = table::split_row(row, 55);
    ASSERT_TRUE(parts);
    auto nested_in = [](const RowLayout& r) -> std::optional<Rect> {
        for (const auto& it : r.items)
            if (const auto* c = it.get<placed::Cell>(); c && c->table.size() > 1) return c->rect;
        return std::nullopt;
    };
    ASSERT_TRUE(nested_in(parts->first));
    EXPECT_FLOAT_EQ(nested_in(parts->first)->y, 10);
    EXPECT_FLOAT_EQ(nested_in(parts->first)->h, 45);
    ASSERT_TRUE(nested_in(parts->second));
    EXPECT_FLOAT_EQ(nested_in(parts->second)->y, 0);
    EXPECT_FLOAT_EQ(nested_in(parts->second)->h, 90 - 53);
}

// A piece of no lines goes to neither part; one naming lines its paragraph lacks stays whole.
TEST(RowSplit, PiecesWithoutLinesAreDroppedAndPiecesPastTheirLinesStay) {
    const auto three = paragraph(3, false);
    placed::Lines none = lines_at(three, 5, 40), reversed = none, past = lines_at(three, 5, 2);
    none.l0 = none.l1 = 3;
    reversed.l0 = 2;
    reversed.l1 = 1;
    past.l1 = 5;
    RowLayout row = row_of(100, 8, {{{lines_at(paragraph(9, false), 5, 2), none, reversed, past}, 92}});
    auto parts = table::split_row(row, 55);
    ASSERT_TRUE(parts);
    EXPECT_EQ(pieces_of(parts->first), (std::vector<Piece>{{0, 4, 2}, {0, 5, 2}}));
    EXPECT_EQ(pieces_of(parts->second), (std::vector<Piece>{{4, 5, 2}}));
}

// Text turned down the cell stays whole when it ends above the space and moves whole otherwise.
TEST(RowSplit, TurnedTextStaysOrMovesWhole) {
    for (float right : {30.0f, 70.0f}) {
        auto turned = paragraph(2, false);
        turned.make_mut().lines[0].right = right;  // the text's extent down the cell
        placed::Lines l = lines_at(turned, 150, 5);
        l.turn = TextDirection::down;
        RowLayout row = row_of(100, 8, {{{lines_at(paragraph(9, false), 5, 2)}, 92}, {{l}, 90, false}});
        auto parts = table::split_row(row, 55);
        ASSERT_TRUE(parts);
        auto turned_in = [](const RowLayout& r) -> std::optional<float> {
            for (const auto& it : r.items)
                if (const auto* t = it.get<placed::Lines>(); t && t->turn == TextDirection::down) return t->y;
            return std::nullopt;
        };
        if (right < 40) {
            EXPECT_EQ(turned_in(parts->first), std::optional<float>(5)) << right;
            EXPECT_FALSE(turned_in(parts->second)) << right;
        } else {
            EXPECT_FALSE(turned_in(parts->first)) << right;
            EXPECT_EQ(turned_in(parts->second), std::optional<float>(2)) << right;
        }
    }
}

}  // namespace row_split_test
}  // namespace quirewell::layout::test
