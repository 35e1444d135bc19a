// The mini toolbar's anchor and place without a window: the topmost visible selection rectangle,
// 8 points above it when there is room, else below, centred on it and kept inside the canvas.
#include <gtest/gtest.h>

#include <cmath>

#include "interface/canvas/mini_toolbar.hpp"

namespace quirewell::interface {
namespace {

using mini_toolbar::anchor_rect;
using mini_toolbar::visible_anchor;

TEST(MiniToolbar, TheAnchorIsTheTopmostVisibleSelectionRectangle) {
    const ScreenRect view{0, 100, 800, 600};
    EXPECT_FALSE(visible_anchor({{10, 200, 50, 12}}, ScreenRect{0, 0, 0, 100})) << "no canvas";
    EXPECT_FALSE(visible_anchor({}, view));
    const auto a = visible_anchor({{10, 300, 50, 12}, {40, 250, 20, 12}, {70, 250, 20, 12}, {5, 20, 50, 12}}, view);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->x, 40) << "the topmost, the earlier on a tie; one above the view is skipped";
    // A rectangle cut by the view's top counts from the view's edge; under a point high it does not count.
    const auto cut = visible_anchor({{10, 95, 50, 12}, {10, 99.5f, 50, 1.2f}}, view);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->y, 100);
    EXPECT_EQ(cut->h, 7);
    EXPECT_FALSE(visible_anchor({{10, 200, NAN, 12}}, view));
}

TEST(MiniToolbar, ThePlaceIsAboveTheAnchorElseBelowAndInsideTheCanvas) {
    const ScreenRect b{100, 100, 800, 600};
    struct Case {
        float x, y;
        ScreenRect bounds;
        float want_x, want_y;
        const char* what;
    };
    const Case cases[] = {
        {400, 400, b, 400 + 4 - 150.5f, 336, "8 pt above"},
        {400, 120, b, 400 + 4 - 150.5f, 128, "no room above: 8 pt below the line's top"},
        {110, 400, b, 100, 336, "near the left edge: on the edge"},
        {890, 400, b, 900 - 301, 336, "near the right edge"},
        {400, 400, ScreenRect{100, 100, 200, 40}, 100, 100, "bounds smaller than the bar: their top-left"},
    };
    for (const Case& c : cases) {
        const auto r = anchor_rect(c.x, c.y, c.bounds);
        ASSERT_TRUE(r) << c.what;
        EXPECT_FLOAT_EQ(r->x, c.want_x) << c.what;
        EXPECT_FLOAT_EQ(r->y, c.want_y) << c.what;
        EXPECT_EQ(r->w, mini_toolbar::kWidth);
        EXPECT_EQ(r->h, mini_toolbar::kHeight);
    }
    EXPECT_FALSE(anchor_rect(NAN, 10, b));
    EXPECT_FALSE(anchor_rect(10, 10, ScreenRect{0, 0, 0, 10}));
}

}  // namespace
}  // namespace quirewell::interface
