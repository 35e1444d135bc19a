/*
 * Checks how a polygon becomes the shape that text wraps round. Contour::new_ rejects a non-finite
 * vertex, limits points and distances, and returns the padded bounding rectangle with the contour,
 * whose points are relative to that rectangle's corner. The tests then ask occupied for the
 * horizontal stretches covered within a band of y values. contour_area starts instead from an
 * outline in fractions of an object's rectangle, and flips or turns it.
 */
#include "layout/contour/contour.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quirewell::layout::contour {
namespace {

Contour triangle(bool through = false) {
    // Apex up: (50, 0), (100, 100), (0, 100).
    std::vector<Pt> pts{{50, 0}, {100, 100}, {0, 100}};
    // The result is dereferenced unchecked, so these points must stay ones that new_ accepts.
    return Contour::new_(pts, through, 0, 0, 0)->second;
}

TEST(Contour, NewKeepsFiniteVerticesAndClampsDistances) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Pt> bad{{0, 0}, {nan, 1}, {5, 5}};
    EXPECT_FALSE(Contour::new_(bad, false, 0, 0, 0));
    std::vector<Pt> many;
    for (int i = 0; i < 1100; ++i) many.emplace_back(std::cos(i * 0.01f) * 50, std::sin(i * 0.01f) * 50);
    // 2000 is cut to 1584, while -5 and NaN both become 0.
    auto c = Contour::new_(many, false, 2000, -5, nan);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->second.points().size(), 1024u);
    EXPECT_EQ(c->second.dist(), 1584);
    EXPECT_EQ(c->second.dist_top(), 0);
    EXPECT_EQ(c->second.dist_bottom(), 0);
    std::vector<Pt> box{{10, 20}, {30, 20}, {30, 60}};
    auto b = Contour::new_(box, false, 2, 3, 4);
    // x runs from 10 to 30 and y from 20 to 60; adding 2 at each side, 3 above and 4 below gives
    // this rectangle, and the first vertex lands at (10 - 8, 20 - 17).
    EXPECT_EQ(b->first, (geom::Rect{8, 17, 24, 47}));
    EXPECT_EQ(b->second.points()[0], (Pt{2, 3}));
}

TEST(Contour, OccupiedStretchesOfABand) {
    auto t = triangle();
    EXPECT_TRUE(t.occupied(-20, -1).empty());
    auto apex = t.occupied(-10, 0);
    ASSERT_EQ(apex.size(), 1u);
    EXPECT_FLOAT_EQ(apex[0].first, 50);
    auto mid = t.occupied(40, 60);
    ASSERT_EQ(mid.size(), 1u);
    // The sides spread downwards, so the band's lower edge decides: at y = 60 the left side is at
    // 50 - 50 · 0.6 = 20.
    EXPECT_FLOAT_EQ(mid[0].first, 20);
    EXPECT_FLOAT_EQ(mid[0].second, 80);
    EXPECT_TRUE(t.occupied(50, 10).empty());
    // A horizontal edge inside the band counts whole.
    auto bottom = t.occupied(95, 105);
    EXPECT_FLOAT_EQ(bottom[0].first, 0);
    EXPECT_FLOAT_EQ(bottom[0].second, 100);
}

TEST(Contour, ThroughKeepsGapsAndTightBridgesThem) {
    // A U: two arms 0..10 and 90..100 joined at the bottom.
    std::vector<Pt> u{{0, 0}, {10, 0}, {10, 80}, {90, 80}, {90, 0}, {100, 0}, {100, 100}, {0, 100}};
    auto through = Contour::new_(u, true, 0, 0, 0)->second;
    auto tight = Contour::new_(u, false, 0, 0, 0)->second;
    EXPECT_EQ(through.occupied(20, 30).size(), 2u);
    auto one = tight.occupied(20, 30);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].first, 0);
    EXPECT_FLOAT_EQ(one[0].second, 100);
}

TEST(Contour, MergesStretchesWithinOneHundredth) {
    auto two = [](float gap) {
        std::vector<Pt> a{{0, 0}, {10, 0}, {10, 10}, {10 + gap, 10}, {10 + gap, 0}, {20, 0}, {20, 20}, {0, 20}};
        // With through set, only the merge tolerance can join the two arms; the band ends above
        // the notch's floor at y = 10.
        return Contour::with_id(a, true, 0, 0, 0).occupied(2, 5).size();
    };
    EXPECT_EQ(two(0.005f), 1u);
    EXPECT_EQ(two(0.02f), 2u);
}

TEST(Contour, AreaTurnsAndFlipsAboutTheCentre) {
    doc::para::Float fl;
    fl.wrap = doc::para::Wrap::tight;
    std::vector<Pt> outline{{0.2f, 0}, {1, 0}, {1, 1}};
    geom::Rect r{100, 100, 100, 50};
    fl.flipH = true;
    auto flipped = contour_area(r, fl, outline);
    ASSERT_TRUE(flipped);
    EXPECT_FLOAT_EQ(flipped->first.x + flipped->second.points()[0].first, 180);  // x + 0.8·w
    fl.flipH = false;
    // Whole turns and an infinite angle count as no turn: x from 0.2 to 1 of width 100 gives 120
    // and width 80.
    for (float rot : {360.0f, 720.0f, std::numeric_limits<float>::infinity()}) {
        fl.rot = rot;
        auto a = contour_area(r, fl, outline);
        EXPECT_EQ(a->first, (geom::Rect{120, 100, 80, 50})) << rot;
    }
    fl.rot = -90;
    auto minus = contour_area(r, fl, outline);
    fl.rot = 270;
    auto plus = contour_area(r, fl, outline);
    EXPECT_EQ(minus->second.id(), plus->second.id());
    EXPECT_FALSE(plus->second.through());
    fl.wrap = doc::para::Wrap::through;
    EXPECT_TRUE(contour_area(r, fl, outline)->second.through());
}

TEST(Contour, TextFormIsTheIdInHex) {
    auto c = triangle();
    char buf[32];
    std::snprintf(buf, sizeof buf, "Contour#%llx", static_cast<unsigned long long>(c.id()));
    EXPECT_EQ(c.text(), buf);
    EXPECT_EQ(c, triangle());
    // The same vertices with another through flag must give another id.
    EXPECT_NE(c.id(), triangle(true).id());
}

}  // namespace
}  // namespace quirewell::layout::contour
