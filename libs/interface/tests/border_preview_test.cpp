#include "interface/previews/border_preview.hpp"
#include "interface/previews/border_preview_internal.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using quirewell::doc::props::BorderStyle;
using quirewell::geom::Point;
using quirewell::interface::dialogs_para::side_strokes;
using quirewell::interface::dialogs_para::detail::zigzag_line;

TEST(BorderPreview, ZigZagSegmentsFollowTheLengthWithinTheirBounds) {
    struct Case {
        float length;
        std::size_t points;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0, 2},       // an empty side still draws one segment
        {1, 2},       // ⌈0.25⌉ = 1
        {4, 2},       // exactly one segment
        {4.5f, 3},    // ⌈1.125⌉ = 2
        {100, 26},    // 25 segments
        {1600, 401},  // the cap is reached exactly
        {4000, 401},  // and holds beyond it
        {-20, 2},     // a negative length counts as none
        {inf, 2},     // so does a non-finite one
        {std::nanf(""), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zigzag_line({0, 0}, {1, 0}, {0, 1}, c.length).size(), c.points) << "length " << c.length;
    }
}

TEST(BorderPreview, ZigZagSwingsAboutTheSideFromItsStartToItsEnd) {
    // A vertical side of 10 points from (5, 2), its normal pointing left: three segments.
    const auto pts = zigzag_line({5, 2}, {0, 1}, {-1, 0}, 10);
    ASSERT_EQ(pts.size(), 4u);
    const float step = 10.0f / 3.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const float off = i % 2 == 0 ? -1.5f : 1.5f;
        EXPECT_FLOAT_EQ(pts[i].x, 5 - off) << i;
        EXPECT_FLOAT_EQ(pts[i].y, 2 + step * static_cast<float>(i)) << i;
    }
    // The last point lies at the side's end (less its swing), so joined sides meet.
    EXPECT_FLOAT_EQ(pts.back().y, 12);

    const auto empty = zigzag_line({3, 4}, {1, 0}, {0, 1}, 0);
    EXPECT_EQ(empty[0], (Point{3, 2.5f}));
    EXPECT_EQ(empty[1], (Point{3, 5.5f}));
}

TEST(BorderPreview, AWavySideRunsItsWholeLength) {
    struct Case {
        float length;
        std::size_t points;
    };
    const Case cases[] = {{2, 2}, {10, 4}, {4000, 401}};
    for (const Case& c : cases) {
        const auto strokes = side_strokes({{0, 0}, {c.length, 0}}, BorderStyle::wave, 1);
        ASSERT_EQ(strokes.size(), 1u) << c.length;
        const auto& pts = strokes[0].points;
        ASSERT_EQ(pts.size(), c.points) << c.length;
        EXPECT_FLOAT_EQ(pts.front().x, 0) << c.length;
        EXPECT_NEAR(pts.back().x, c.length, c.length * 1e-5f) << "the wave stops short of the side's end";
        for (std::size_t i = 0; i < pts.size(); ++i)
            EXPECT_FLOAT_EQ(std::fabs(pts[i].y), 1.5f) << c.length << " point " << i << ": the swing is 1.5 points";
    }
}

}  // namespace
