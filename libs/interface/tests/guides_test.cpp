// Alignment guides: the lines a page offers and how a moving box snaps to them.
#include <gtest/gtest.h>

#include <cmath>

#include "interface/canvas/guides.hpp"

namespace quirewell::interface::guides {
namespace {

TEST(AlignmentGuides, CandidatesAreEdgesAndCentresInOrder) {
    const auto c = candidates({72, 72, 468, 648}, {{100, 200, 50, 20}}, 612, 792);
    // The margin box is x, y, width, height, so its x guides are 72, 72 + 468 / 2 = 306 and 72 +
    // 468 = 540. 306 and 396 appear for both page and margins: the list keeps duplicates, and the
    // comparison is sensitive to order.
    const std::vector<Guide> expected = {
        {0, Axis::x},   {306, Axis::x}, {612, Axis::x}, {0, Axis::y},   {396, Axis::y}, {792, Axis::y},   // the page
        {72, Axis::x},  {306, Axis::x}, {540, Axis::x}, {72, Axis::y},  {396, Axis::y}, {720, Axis::y},   // the margins
        {100, Axis::x}, {125, Axis::x}, {150, Axis::x}, {200, Axis::y}, {210, Axis::y}, {220, Axis::y}};  // the object
    EXPECT_EQ(c, expected);
    // A NaN object edge and an infinite page height must not leave a non-finite position in the
    // list.
    const auto odd = candidates({0, 0, 0, 0}, {{NAN, 10, 5, 5}}, -5, INFINITY);
    for (const Guide& g : odd) EXPECT_TRUE(std::isfinite(g.pos));
    EXPECT_EQ(odd.front(), (Guide{0, Axis::x}));
    // Index 2 is the page's right edge, after its left edge and centre.
    EXPECT_EQ(odd[2], (Guide{0, Axis::x})) << "a negative page width counts as 0";
}

TEST(AlignmentGuides, SnapTakesTheNearestWithinTheThreshold) {
    // 100 and 103 lie closer together than the usual threshold of 6, so both can compete for one
    // box.
    const std::vector<Guide> cands = {{100, Axis::x}, {103, Axis::x}, {300, Axis::y}, {50, Axis::y}};
    struct Case {
        const char* what;
        geom::Rect box;
        float threshold;
        float dx, dy;
        std::vector<Guide> touched;
    };
    // dx and dy are the signed move to add to the box. In the two-axis case the left edge 97 is 3
    // from 100 but the centre 102 is 1 from 103, so dx is 1; the top 52 moves by -2 to 50. In the
    // tie, zero width puts both edges and the centre at 101.5, 1.5 from either guide.
    const Case cases[] = {
        {"left edge 2 pt from 100", {98, 0, 40, 20}, 6, 2, 0, {{100, Axis::x}}},
        {"right edge nearer to 103 than the left to 100", {63, 0, 39, 20}, 6, 1, 0, {{103, Axis::x}}},
        {"centre onto a horizontal guide", {0, 288, 10, 20}, 6, 0, 2, {{300, Axis::y}}},
        {"beyond the threshold", {90, 400, 5, 5}, 4, 0, 0, {}},
        {"both axes: the centre is nearer 103 than the left edge is to 100",
         {97, 52, 10, 10},
         6,
         1,
         -2,
         {{103, Axis::x}, {50, Axis::y}}},
        {"a negative threshold snaps nothing", {99, 0, 10, 10}, -1, 0, 0, {}},
        {"a tie keeps the earlier edge", {101.5f, 0, 0, 10}, 6, -1.5f, 0, {{100, Axis::x}}},
        {"with a threshold of 0 a box near a guide neither snaps nor touches it", {100.005f, 0, 10, 10}, 0, 0, 0, {}},
        {"a box exactly on a guide touches it at a threshold of 0", {100, 0, 10, 10}, 0, 0, 0, {{100, Axis::x}}},
    };
    for (const Case& c : cases) {
        const Snap s = snap(c.box, cands, c.threshold);
        EXPECT_FLOAT_EQ(s.dx, c.dx) << c.what;
        EXPECT_FLOAT_EQ(s.dy, c.dy) << c.what;
        EXPECT_EQ(s.touched, c.touched) << c.what;
    }
}

TEST(AlignmentGuides, TouchedVerticalGuidesComeBeforeHorizontalOnes) {
    // Whatever the order of the list, the touched list holds the x guides first, each position once.
    const std::vector<Guide> cands = {{300, Axis::y}, {100, Axis::x}, {300, Axis::y}, {100, Axis::x}, {140, Axis::x}};
    // The left edge moves 98 + 2 = 100, which also brings the right edge from 138 to 140, so one
    // move touches both guides.
    const Snap s = snap({98, 297, 40, 20}, cands, 6);
    EXPECT_FLOAT_EQ(s.dx, 2);
    EXPECT_FLOAT_EQ(s.dy, 3);
    EXPECT_EQ(s.touched, (std::vector<Guide>{{100, Axis::x}, {140, Axis::x}, {300, Axis::y}}));
}

}  // namespace
}  // namespace quirewell::interface::guides
