// The layout result records: moving and quarter-turning placed items.
#include <gtest/gtest.h>

#include "layout/page/records.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

TEST(PlacedRecords, TranslateMovesClipChildrenAndRuleEnds) {
    placed::Clip clip{{1, 2, 10, 20}, {}, {}};
    clip.items.push_back(placed::Fill{{5, 5, 3, 3}, {}});
    Placed item(std::move(clip));
    // A clip's children are placed in the same coordinates as the clip, not relative to it, so the
    // move must reach them too: 5 + 10 = 15 and 5 + 100 = 105.
    item.translate(10, 100);
    const auto* c = item.get<placed::Clip>();
    EXPECT_EQ(c->rect, (Rect{11, 102, 10, 20}));
    EXPECT_EQ(c->items[0].get<placed::Fill>()->rect, (Rect{15, 105, 3, 3}));

    Placed rule(placed::Rule{0, 0, 5, 7, {}});
    rule.translate(1, 2);
    const auto* r = rule.get<placed::Rule>();
    EXPECT_EQ((std::array<float, 4>{r->x0, r->y0, r->x1, r->y1}), (std::array<float, 4>{1, 2, 6, 9}));
}

TEST(PlacedRecords, QuarterTurnsOfRectangles) {
    Placed down(placed::Fill{{1, 2, 10, 20}, {}});
    // The old bottom edge becomes the left one, measured back from 100: x = 100 - (2 + 20) = 78, y
    // = 0 + 1, with width and height swapped.
    down.turn(TextDirection::down, 100, 0);
    EXPECT_EQ(down.get<placed::Fill>()->rect, (Rect{78, 1, 20, 10}));
    Placed up(placed::Fill{{1, 2, 10, 20}, {}});
    // Here the old right edge becomes the top: x = 0 + 2, y = 100 - (1 + 10) = 89.
    up.turn(TextDirection::up, 0, 100);
    EXPECT_EQ(up.get<placed::Fill>()->rect, (Rect{2, 89, 20, 10}));
}

TEST(PlacedRecords, TurnedPiecesKeepTheirFirstTurnAndReportBounds) {
    doc::Document d;
    auto p = para10("aaaa bbbb");
    SharedPara pl(para::layout_para(p, env_of(d, 200)));
    Placed piece(placed::Lines{doc::StoryRef::Body(), doc::Path::top(0), pl, 0, 1, 0, 0});
    EXPECT_FALSE(piece.turned_bounds());
    piece.turn(TextDirection::down, 100, 10);
    piece.turn(TextDirection::up, 0, 0);
    EXPECT_EQ(piece.get<placed::Lines>()->turn, TextDirection::down);
    auto b = piece.turned_bounds();
    ASSERT_TRUE(b);
    // On its side, the line's height is the width and its right end the height.
    EXPECT_FLOAT_EQ(b->w, pl->lines[0].height);
    EXPECT_FLOAT_EQ(b->h, pl->lines[0].right);

    Placed bad(placed::Lines{doc::StoryRef::Body(), doc::Path::top(0), pl, 0, 0, 0, 0, TextDirection::down});
    EXPECT_FALSE(bad.turned_bounds());
    EXPECT_FALSE(Placed(placed::Fill{}).turned_bounds());
}

}  // namespace
}  // namespace quirewell::layout::test
