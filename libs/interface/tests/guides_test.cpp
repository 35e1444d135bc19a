// Alignment guides: the lines a page offers and how a moving box snaps to them.
#include <gtest/gtest.h>

#include <cmath>

#include "interface/canvas/guides.hpp"

namespace quirewell::interface::guides {
namespace {

TEST(AlignmentGuides, CandidatesAreEdgesAndCentresInOrder) {
    const auto c = candidates({{100, 200, 50, 20}}, {72, 72, 468, 648}, 612, 792);
    const std::vector<Guide> expected = {
        {0, true},   {306, true}, {612, true}, {0, false},   {396, false}, {792, false},   // the page
        {72, true},  {306, true}, {540, true}, {72, false},  {396, false}, {720, false},   // the margins
        {100, true}, {125, true}, {150, true}, {200, false}, {210, false}, {220, false}};  // the object
    EXPECT_EQ(c, expected);
    const auto odd = candidates({{NAN, 10, 5, 5}}, {0, 0, 0, 0}, -5, INFINITY);
    for (const Guide& g : odd) EXPECT_TRUE(std::isfinite(g.pos));
    EXPECT_EQ(odd.front(), (Guide{0, true}));
    EXPECT_EQ(odd[2], (Guide{0, true})) << "a negative page width counts as 0";
}

TEST(AlignmentGuides, SnapTakesTheNearestWithinTheThreshold) {
    const std::vector<Guide> cands = {{100, true}, {103, true}, {300, false}, {50, false}};
    struct Case {
        const char* what;
        frame::Box box;
        float threshold;
        float dx, dy;
        std::vector<Guide> touching;
    };
    const Case cases[] = {
        {"left edge 2 pt from 100", {98, 0, 40, 20}, 6, 2, 0, {{100, true}}},
        {"right edge nearer to 103 than the left to 100", {63, 0, 39, 20}, 6, 1, 0, {{103, true}}},
        {"centre onto a horizontal guide", {0, 288, 10, 20}, 6, 0, 2, {{300, false}}},
        {"beyond the threshold", {90, 400, 5, 5}, 4, 0, 0, {}},
        {"both axes: the centre is nearer 103 than the left edge is to 100",
         {97, 52, 10, 10},
         6,
         1,
         -2,
         {{103, true}, {50, false}}},
        {"a negative threshold snaps nothing", {99, 0, 10, 10}, -1, 0, 0, {}},
        {"a tie keeps the earlier edge", {101.5f, 0, 0, 10}, 6, -1.5f, 0, {{100, true}}},
        {"with a threshold of 0 a box near a guide neither snaps nor touches it", {100.005f, 0, 10, 10}, 0, 0, 0, {}},
        {"a box exactly on a guide touches it at a threshold of 0", {100, 0, 10, 10}, 0, 0, 0, {{100, true}}},
    };
    for (const Case& c : cases) {
        const Snap s = snap(cands, c.box, c.threshold);
        EXPECT_FLOAT_EQ(s.dx, c.dx) << c.what;
        EXPECT_FLOAT_EQ(s.dy, c.dy) << c.what;
        EXPECT_EQ(s.touching, c.touching) << c.what;
    }
}

TEST(AlignmentGuides, TouchedVerticalGuidesComeBeforeHorizontalOnes) {
    // Whatever the order of the list, the touched list holds the x guides first, each position once.
    const std::vector<Guide> cands = {{300, false}, {100, true}, {300, false}, {100, true}, {140, true}};
    const Snap s = snap(cands, {98, 297, 40, 20}, 6);
    EXPECT_FLOAT_EQ(s.dx, 2);
    EXPECT_FLOAT_EQ(s.dy, 3);
    EXPECT_EQ(s.touching, (std::vector<Guide>{{100, true}, {140, true}, {300, false}}));
}

}  // namespace
}  // namespace quirewell::interface::guides
