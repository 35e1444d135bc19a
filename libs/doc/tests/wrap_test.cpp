/*
 * Tests the geometry of wrap outlines in two scales: integer BoxPoints, where 21600 spans the box,
 * and float Points, where 1 does. WrapPolygon stores the integers and converts both ways,
 * convex_hull and simplify_convex work on integers, and shape_outline and alpha_outline produce
 * unit points. Most expected outlines are compared vertex by vertex, so the starting vertex and
 * the direction matter as well as the shape. Many inputs are extreme on purpose, such as NaN,
 * infinity and the ends of the 32-bit range.
 */
#include "doc/drawing/wrap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace wrap_test {

using namespace quirewell::doc;
using namespace quirewell::doc::wrap;
using para::ShapeKind;
using quirewell::geom::Point;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The distance between these two ends does not fit in 32 bits, and products of such distances can
// outgrow a signed 64-bit integer, so they expose arithmetic that is too narrow.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

using Pts = std::vector<BoxPoint>;
using Wide = std::vector<std::array<std::int64_t, 2>>;

TEST(WrapPolygon, NewKeepsBoundsAndNeedsThreePoints) {
    Wide many;
    for (int i = 0; i < 1500; ++i) many.push_back({i, -i});
    auto p = WrapPolygon::new_(many, true);
    ASSERT_TRUE(p);
    // The first 1,024 points are kept and the rest dropped, so the last one left is index 1023,
    // not the end of the input.
    EXPECT_EQ(p->points.size(), 1024u);
    EXPECT_EQ(p->points.back(), (BoxPoint{1023, -1023}));
    EXPECT_TRUE(p->edited);

    EXPECT_FALSE(WrapPolygon::new_(Wide{{0, 0}, {1, 1}}, false));
    EXPECT_FALSE(WrapPolygon::new_(Wide{}, false));

    // -big - 1 is the smallest 64-bit value, written so that nothing overflows. Coordinates are
    // clamped to ±86400, four box sizes, which turns all three points into the same one. The
    // polygon is still accepted: the minimum of three is a count of points, not of distinct
    // points.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    auto c = WrapPolygon::new_(Wide{{100000, -100000}, {big, -big - 1}, {86400, -86400}}, false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->points, (Pts{{86400, -86400}, {86400, -86400}, {86400, -86400}}));
    EXPECT_FALSE(c->edited);
}

TEST(WrapPolygon, FromUnitScalesRoundsAndDropsNonFinitePoints) {
    // A coordinate is multiplied by 21600, rounded with halves going away from zero, and clamped
    // to ±86400. So 0.25 gives 5400, while 5 gives 108000 and is cut to 86400.
    struct Case {
        Point in;
        BoxPoint out;
    } cases[] = {
        {{0.5f, 0.25f}, {10800, 5400}},
        {{-0.00002f, 0}, {0, 0}},  // −0.432 rounds to 0
        {{1, 1}, {21600, 21600}},
        {{-0.5f, 2}, {-10800, 43200}},
        {{5, -5}, {86400, -86400}},  // beyond the limit
        {{1e30f, -1e30f}, {86400, -86400}},
        {{3e38f, -3e38f}, {86400, -86400}},              // overflows to infinity when scaled, saturates
        {{0.0000694f, -0.0000694f}, {1, -1}},            // ±1.499 rounds to ±1
        {{0.000115740739f, -0.000115740739f}, {3, -3}},  // scales to exactly ±2.5: away from zero
    };
    for (const auto& c : cases) {
        // The point is repeated three times because a polygon with fewer points would be refused.
        auto p = WrapPolygon::from_unit(std::vector<Point>{c.in, c.in, c.in});
        ASSERT_TRUE(p);
        EXPECT_EQ(p->points[0], c.out) << c.in.x << "," << c.in.y;
        EXPECT_FALSE(p->edited);
    }

    // Non-finite points are skipped before the first 1,024 are taken.
    std::vector<Point> mixed;
    // Every tenth point, beginning with the first, is NaN. That leaves 1,080 of the 1,200, still
    // enough to reach the limit.
    for (int i = 0; i < 1200; ++i)
        mixed.push_back(i % 10 == 0 ? Point{kNaN, 0} : Point{static_cast<float>(i) / 21600, 0});
    auto m = WrapPolygon::from_unit(mixed);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->points.size(), 1024u);
    // Point 0 was skipped, so the list begins with i = 1. The values 1 to 9 fill slots 0 to 8, 10
    // is skipped, and slot 9 therefore holds 11.
    EXPECT_EQ(m->points[0], (BoxPoint{1, 0}));
    EXPECT_EQ(m->points[9], (BoxPoint{11, 0}));

    // Two finite points remain out of five, one too few. In the next line {1, 0} replaces the
    // infinite one and brings the count to three.
    EXPECT_FALSE(WrapPolygon::from_unit(std::vector<Point>{{0, 0}, {kNaN, 1}, {1, kInf}, {-kInf, 0}, {1, 1}}));
    EXPECT_TRUE(WrapPolygon::from_unit(std::vector<Point>{{0, 0}, {kNaN, 1}, {1, 0}, {1, 1}}));
}

TEST(WrapPolygon, UnitFormRoundTrips) {
    WrapPolygon p;
    p.points = {{21600, 10800}, {0, 0}, {-86400, 86400}};
    // Dividing by 21600 gives 10800 as 0.5 and -86400 as -4. These values are exact in float, so
    // the way back can be compared for equality.
    EXPECT_EQ(p.unit(), (std::vector<Point>{{1.0f, 0.5f}, {0, 0}, {-4, 4}}));
    auto back = WrapPolygon::from_unit(p.unit());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);

    // Writing to points directly bypasses the limit that new_ applies, so unit() has to enforce it
    // again: 2,003 points go in and 1,024 come out.
    for (int i = 0; i < 2000; ++i) p.points.push_back({i, i});
    EXPECT_EQ(p.unit().size(), 1024u);
}

TEST(WrapPolygon, EqualityIncludesEditedFlagAndOrder) {
    auto a = WrapPolygon::new_(Wide{{0, 0}, {10, 0}, {0, 10}}, false);
    auto b = WrapPolygon::new_(Wide{{0, 0}, {10, 0}, {0, 10}}, true);
    // This is the same triangle started at another vertex. Equality compares the stored order, so
    // it counts as a different polygon.
    auto c = WrapPolygon::new_(Wide{{10, 0}, {0, 10}, {0, 0}}, false);
    EXPECT_NE(*a, *b);
    EXPECT_NE(*a, *c);
    EXPECT_EQ(*a, *WrapPolygon::new_(Wide{{0, 0}, {10, 0}, {0, 10}}, false));
}

// A hull starts at its smallest point, by x and then y, and runs so that each turn has a positive
// cross product. Duplicates and points lying on an edge are dropped, which reduces a collinear
// input to its two ends and two equal points to one. The sliver, one unit high over the full
// 32-bit width, keeps all three corners only if the cross products are computed without overflow.
TEST(ConvexHull, Cases) {
    struct Case {
        const char* what;
        Pts in;
        Pts out;
    } cases[] = {
        {"empty", {}, {}},
        {"single point unchanged", {{5, -3}}, {{5, -3}}},
        {"collinear with a duplicate", {{2, 2}, {0, 0}, {1, 1}, {0, 0}}, {{0, 0}, {2, 2}}},
        {"two equal points", {{4, 4}, {4, 4}}, {{4, 4}}},
        {"square with centre", {{0, 0}, {0, 2}, {2, 0}, {2, 2}, {1, 1}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"points on the edges dropped",
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"triangle", {{3, 0}, {0, 0}, {0, 3}}, {{0, 0}, {3, 0}, {0, 3}}},
        {"extreme coordinates",
         {{kMin32, kMin32}, {kMax32, kMin32}, {0, 0}, {kMax32, kMax32}, {kMin32, kMax32}, {-5, 7}},
         {{kMin32, kMin32}, {kMax32, kMin32}, {kMax32, kMax32}, {kMin32, kMax32}}},
        {"thin sliver at the extremes",
         {{kMin32, 0}, {kMax32, 1}, {kMax32, 0}},
         {{kMin32, 0}, {kMax32, 0}, {kMax32, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(convex_hull(c.in), c.out) << c.what;
}

// Twice the signed area of a, b, p, exactly.
long double turn(const BoxPoint& a, const BoxPoint& b, const BoxPoint& p) {
    // Operands are widened before the subtraction, since kMax32 - kMin32 would overflow in 32
    // bits. For (0, 0), (2, 0), (2, 2) the result is 2·2 - 2·0 = 4, positive for the direction
    // that the hulls run in.
    return (static_cast<long double>(b[0]) - a[0]) * (static_cast<long double>(p[1]) - a[1]) -
           (static_cast<long double>(p[0]) - a[0]) * (static_cast<long double>(b[1]) - a[1]);
}

TEST(ConvexHull, RandomCloudsAreEnclosedByStrictlyTurningHulls) {
    // The fixed seed makes the generator repeat its sequence, so a failing round can be run again.
    std::mt19937 rng(12345);
    for (int round = 0; round < 50; ++round) {
        // Odd rounds draw from -50 to 50, where duplicates and collinear points can occur; even
        // rounds use the full 32-bit range to strain the arithmetic.
        std::uniform_int_distribution<std::int32_t> coord(round % 2 ? -50 : kMin32, round % 2 ? 50 : kMax32);
        Pts cloud(200);
        for (auto& p : cloud) p = {coord(rng), coord(rng)};
        const Pts hull = convex_hull(cloud);
        ASSERT_GE(hull.size(), 3u);
        EXPECT_EQ(hull[0], *std::min_element(cloud.begin(), cloud.end()));
        const std::size_t n = hull.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto &a = hull[i], &b = hull[(i + 1) % n];
            // A strict comparison here means that no vertex lies on the line between its
            // neighbours. The check on the cloud allows zero, because points on an edge are
            // inside. The remainder by n closes the polygon from its last vertex to its first.
            EXPECT_GT(turn(a, b, hull[(i + 2) % n]), 0) << "round " << round;
            for (const auto& p : cloud) ASSERT_GE(turn(a, b, p), 0) << "round " << round << " point outside";
        }
    }
}

TEST(SimplifyConvex, RemovesSmallestTrianglesFirst) {
    const Pts square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A vertex's key grows with the triangle it forms with its two neighbours, and the smallest
    // goes first. In the six-point case (4, -1) and (8, -1) tie at twice the area 4, so the lower
    // index goes. The key of (8, -1) must then be recomputed against (0, 0) and (12, 0), giving
    // 12, still less than the 48 at (12, 0), so it goes next. Keeping stale keys would pick wrong
    // vertices in the later cases.
    struct Case {
        const char* what;
        Pts in;
        std::size_t max;
        Pts out;
    } cases[] = {
        {"within the limit", square, 4, square},
        {"under the limit", square, 100, square},
        {"max 2 still keeps 3; equal keys remove the lowest index", square, 2, {{10, 0}, {10, 10}, {0, 10}}},
        {"max 0 keeps 3", square, 0, {{10, 0}, {10, 10}, {0, 10}}},
        {"flattest vertex goes first",
         {{0, 0}, {5, -1}, {10, 0}, {10, 10}, {0, 10}},
         4,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"neighbours' keys follow each removal",
         {{0, 0}, {4, -1}, {8, -1}, {12, 0}, {12, 12}, {0, 12}},
         4,
         {{0, 0}, {12, 0}, {12, 12}, {0, 12}}},
        {"extreme coordinates",
         {{kMin32, kMin32}, {0, kMin32 + 1}, {kMax32, kMin32}, {kMax32, kMax32}, {kMin32, kMax32}},
         4,
         {{kMin32, kMin32}, {kMax32, kMin32}, {kMax32, kMax32}, {kMin32, kMax32}}},
        {"keys products beyond 64 bits",
         {{kMin32, kMin32}, {kMax32, kMin32}, {kMax32, kMax32}, {kMin32, kMax32}, {kMin32 + 3, 0}},
         4,
         {{kMin32, kMin32}, {kMax32, kMin32}, {kMax32, kMax32}, {kMin32, kMax32}}},
        {"the key before a removed vertex is renewed",
         {{7, 7}, {8, 3}, {5, 3}, {10, 3}, {12, 7}, {4, 0}},
         4,
         {{7, 7}, {10, 3}, {12, 7}, {4, 0}}},
        {"the key after a removed vertex is renewed",
         {{2, 9}, {12, 12}, {1, 4}, {1, 7}, {12, 7}, {7, 10}},
         4,
         {{1, 4}, {1, 7}, {12, 7}, {7, 10}}},
        {"two points stay", {{0, 0}, {1, 1}}, 3, {{0, 0}, {1, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(simplify_convex(c.in, c.max), c.out) << c.what;
}

TEST(SimplifyConvex, ReducesAFineCircleToTheLimitKeepingOrder) {
    Pts circle;
    // The circle has a point every half degree at radius 10000, rounded to integers. Rounding can
    // leave points slightly inside or in line, so the hull is taken before the polygon is
    // simplified.
    for (int i = 0; i < 720; ++i) {
        const double t = i * 2 * M_PI / 720;
        circle.push_back({static_cast<std::int32_t>(std::lround(10000 * std::cos(t))),
                          static_cast<std::int32_t>(std::lround(10000 * std::sin(t)))});
    }
    const Pts hull = convex_hull(circle);
    const Pts small = simplify_convex(hull, 64);
    ASSERT_EQ(small.size(), 64u);
    // Kept vertices appear in their input order.
    std::size_t at = 0;
    // The index into the hull moves forwards and is not reset, so a vertex kept out of order would
    // not be found and the scan would run to the end.
    for (const auto& v : small) {
        while (at < hull.size() && hull[at] != v) ++at;
        ASSERT_LT(at, hull.size());
    }
    // Evenly thinned: no gap between kept neighbours is far larger than the average.
    for (std::size_t i = 0; i < small.size(); ++i) {
        const auto& a = small[i];
        const auto& b = small[(i + 1) % small.size()];
        // The average gap is about 2π · 10000 / 64, or 982, and twice that is allowed. Removing
        // vertices in one region while leaving others dense would exceed it.
        EXPECT_LT(std::hypot(double(b[0]) - a[0], double(b[1]) - a[1]), 2 * 2 * M_PI * 10000 / 64);
    }
}

void expect_near(const std::vector<Point>& got, const std::vector<Point>& want, float tol = 1e-6f) {
    // A failed ASSERT leaves this helper, not the calling test. It has to come first, because the
    // loop indexes both lists by the size of the first.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
    }
}

TEST(ShapeOutline, KindsWithoutOutline) {
    // These kinds yield no outline at all, so callers must handle an empty result before they
    // dereference it.
    for (auto k : {ShapeKind::rectangle, ShapeKind::line, ShapeKind::textBox, ShapeKind::freeform,
                   ShapeKind::straightConnector, ShapeKind::elbowConnector, ShapeKind::curvedConnector})
        EXPECT_FALSE(shape_outline(k, std::nullopt, 100, 50)) << keyword(k);
}

TEST(ShapeOutline, FixedPolygons) {
    expect_near(*shape_outline(ShapeKind::triangle, std::nullopt, 10, 10), {{0.5f, 0}, {1, 1}, {0, 1}});
    // The corner value and the box size have no effect on these kinds: their points are fixed
    // fractions of the box, which is why even NaN and infinity are accepted as sizes. A y of 0 is
    // the top.
    expect_near(*shape_outline(ShapeKind::rightTriangle, 7, 3, 9), {{0, 0}, {1, 1}, {0, 1}});
    expect_near(*shape_outline(ShapeKind::diamond, std::nullopt, kNaN, kInf),
                {{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}});
}

TEST(ShapeOutline, ArrowHeadLength) {
    struct Case {
        float w, h, e;
    } cases[] = {
        {10, 10, 0.5f},   {10, 40, 0},      {100, 10, 0.95f}, {0, 10, 0.5f}, {-5, 10, 0.5f},
        {kNaN, 10, 0.5f}, {kInf, 10, 0.5f}, {10, kNaN, 1},    {10, -3, 1},   {2e6f, 2e6f, 0.5f},
    };
    for (const auto& c : cases) {
        auto o = shape_outline(ShapeKind::arrow, std::nullopt, c.w, c.h);
        ASSERT_TRUE(o);
        expect_near(*o, {{0, 0.3f}, {c.e, 0.3f}, {c.e, 0}, {1, 0.5f}, {c.e, 1}, {c.e, 0.7f}, {0, 0.7f}});
    }
}

TEST(ShapeOutline, RoundedRectangle) {
    // Default corner 0.16 of the shorter side: on a 100 × 50 box r = 8.
    auto o = *shape_outline(ShapeKind::roundedRectangle, std::nullopt, 100, 50);
    // Four corner arcs of seven points each make 28, one point every 15 degrees. Slots 0 and 6 are
    // the ends of the first arc, 7 and 13 those of the second, and so on.
    ASSERT_EQ(o.size(), 28u);
    // The radius of 8 is the same on both axes of the page, but unit coordinates divide it by
    // different sides: 8 / 100 = 0.08 across and 8 / 50 = 0.16 down.
    const float rx = 0.08f, ry = 0.16f;
    expect_near({o[0], o[6], o[7], o[13], o[14], o[20], o[21], o[27]},
                {{1, 1 - ry}, {1 - rx, 1}, {rx, 1}, {0, 1 - ry}, {0, ry}, {rx, 0}, {1 - rx, 0}, {1, ry}});
    // Mid-arc point of the bottom-right corner, 45° round.
    expect_near({o[3]}, {{1 - rx + rx * 0.70710677f, 1 - ry + ry * 0.70710677f}});
    for (const auto& p : o) {
        EXPECT_GE(p.x, -1e-6f);
        EXPECT_LE(p.x, 1 + 1e-6f);
        EXPECT_GE(p.y, -1e-6f);
        EXPECT_LE(p.y, 1 + 1e-6f);
    }

    // The adjustment is capped at half the shorter side.
    expect_near(*shape_outline(ShapeKind::roundedRectangle, 80000, 100, 50),
                *shape_outline(ShapeKind::roundedRectangle, 50000, 100, 50));
    // Adjustments count in 100,000ths of the shorter side, so 50000 on a square box is a radius of
    // half the side and neighbouring arcs meet in the middle of each edge.
    auto half = *shape_outline(ShapeKind::roundedRectangle, 50000, 100, 100);
    expect_near({half[0], half[6]}, {{1, 0.5f}, {0.5f, 1}});
    auto square = *shape_outline(ShapeKind::roundedRectangle, 0, 100, 50);
    expect_near({square[0], square[6]}, {{1, 1}, {1, 1}});

    // Without a size every point sits on a box corner.
    for (float w : {0.0f, -4.0f, kNaN, kInf}) {
        auto z = *shape_outline(ShapeKind::roundedRectangle, std::nullopt, w, 30);
        // The number of points does not change for an unusable width; seven points coincide at
        // each corner. Dividing the index by 7 therefore names the corner, beginning at the bottom
        // right.
        ASSERT_EQ(z.size(), 28u);
        const Point corners[] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
        for (std::size_t i = 0; i < 28; ++i) {
            EXPECT_EQ(z[i].x, corners[i / 7].x) << w << " point " << i;
            EXPECT_EQ(z[i].y, corners[i / 7].y) << w << " point " << i;
        }
    }
}

TEST(ShapeOutline, EllipseStarAndHeart) {
    auto e = *shape_outline(ShapeKind::ellipse, std::nullopt, 30, 10);
    ASSERT_EQ(e.size(), 48u);
    // With 48 points a quarter turn is 12 steps. The ellipse starts at the right and goes to the
    // bottom next, as y grows downwards.
    expect_near({e[0], e[12], e[24], e[36]}, {{1, 0.5f}, {0.5f, 1}, {0, 0.5f}, {0.5f, 0}});
    // In unit coordinates the ellipse is a circle of radius 0.5 whatever the proportions of the
    // box, here 30 × 10.
    for (const auto& p : e) EXPECT_NEAR(std::hypot(p.x - 0.5f, p.y - 0.5f), 0.5f, 1e-6f);

    auto s = *shape_outline(ShapeKind::star, std::nullopt, 10, 10);
    ASSERT_EQ(s.size(), 10u);
    EXPECT_NEAR(s[0].x, 0.5f, 1e-6f);
    EXPECT_EQ(s[0].y, 0);
    EXPECT_GT(s[1].x, 0.5f) << "the points run clockwise on the page";
    for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(std::hypot(s[i].x - 0.5f, s[i].y - 0.5f), i % 2 ? 0.2f : 0.5f, 1e-6f) << i;

    auto h = *shape_outline(ShapeKind::heart, std::nullopt, 10, 10);
    ASSERT_EQ(h.size(), 40u);
    // The heart is four curves of ten points. It begins at the notch in the top middle, goes down
    // the left side to the tip at slot 20 and returns up the right.
    expect_near({h[0], h[10], h[20], h[30]}, {{0.5f, 0.3f}, {0, 0.3f}, {0.5f, 1}, {1, 0.3f}});
    // t = 0.5 of the first lobe: weights 1/8, 3/8, 3/8, 1/8 give (0.25, 0.075).
    expect_near({h[5]}, {{0.125f * 0.5f + 0.375f * 0.5f, 0.125f * 0.3f + 0.125f * 0.3f}});
    // The outline is symmetric about the vertical centre line.
    for (const auto& p : h) {
        bool mirrored = false;
        // A point's mirror image sits in another slot, so each point is compared with all 40; one
        // on the centre line matches itself.
        for (const auto& q : h) mirrored |= std::abs(q.x - (1 - p.x)) < 1e-6f && std::abs(q.y - p.y) < 1e-6f;
        EXPECT_TRUE(mirrored) << p.x << "," << p.y;
    }
}

// The outline of a grid of cells, each opaque or not: the hull of every row's opaque extent, or
// nothing where the rectangle serves as well. Grids are drawn as rows of '#' (opaque) and '.'.
TEST(AlphaOutline, HullOfTheRowsOpaqueExtents) {
    using Pts = std::vector<Point>;
    struct Case {
        const char* name;
        std::vector<const char*> grid;
        std::optional<Pts> want;
    };
    // Vertices lie on cell edges, so a column is divided by the number of columns and a row by the
    // number of rows. The single cell at column 1, row 1 of a 4 × 3 grid spans x from 1/4 to 2/4
    // and y from 1/3 to 2/3. Holes between the outermost opaque cells of a row do not matter.
    const Case cases[] = {
        {"all transparent", {"...", "..."}, std::nullopt},
        {"one opaque cell", {"#"}, std::nullopt},
        {"one transparent cell", {"."}, std::nullopt},
        {"every row opaque at both ends, holes inside", {"#.#", "#.#", "###"}, std::nullopt},
        {"first row transparent", {"....", "####", "####"}, Pts{{0, 1.0f / 3}, {1, 1.0f / 3}, {1, 1}, {0, 1}}},
        {"one opaque cell inside",
         {"....", ".#..", "...."},
         Pts{{0.25f, 1.0f / 3}, {0.5f, 1.0f / 3}, {0.5f, 2.0f / 3}, {0.25f, 2.0f / 3}}},
        // An L: the hull cuts across the empty corner from the top of the stem to the foot's end.
        {"an L", {"#..", "#..", "###"}, Pts{{0, 0}, {1.0f / 3, 0}, {1, 2.0f / 3}, {1, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        const std::uint32_t rows = static_cast<std::uint32_t>(c.grid.size());
        // The width is taken from the first row, so all rows of a grid must be equally long for
        // the lookup to stay within them.
        const std::uint32_t cols = static_cast<std::uint32_t>(std::strlen(c.grid[0]));
        const auto got = alpha_outline(cols, rows, [&](std::size_t x, std::size_t y) { return c.grid[y][x] == '#'; });
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        // When neither side has a value the case has passed, and there are no vertices to compare.
        if (!got) continue;
        ASSERT_EQ(got->size(), c.want->size()) << c.name;
        for (std::size_t i = 0; i < got->size(); ++i) {
            EXPECT_FLOAT_EQ((*got)[i].x, (*c.want)[i].x) << c.name << " vertex " << i;
            EXPECT_FLOAT_EQ((*got)[i].y, (*c.want)[i].y) << c.name << " vertex " << i;
        }
    }
}

// Sizes outside 1 to 1,024 are brought into that range, and cells beyond it are never asked;
// counts past 32 bits are clamped too, not wrapped.
TEST(AlphaOutline, GridSizesAreClamped) {
    struct Case {
        std::size_t columns, rows;
    };
    // Cut to 32 bits, the second width would become 5 and the third 0. Clamping gives 1,024
    // columns in all three cases, and the row count of 0 becomes 1.
    for (const Case& c : {Case{5000, 0}, Case{(std::size_t{1} << 32) + 5, 0}, Case{std::size_t{1} << 32, 0}}) {
        std::size_t widest = 0, deepest = 0;
        const auto got = alpha_outline(c.columns, c.rows, [&](std::size_t x, std::size_t y) {
            // The callback records the largest indices it is asked for, which shows the grid size
            // really used: 1023 across and 0 down.
            widest = std::max(widest, x);
            deepest = std::max(deepest, y);
            // A single opaque column gives a strip from 10/1024 to 11/1024 over the full height.
            // The divisor is the clamped width, not the one passed in.
            return x == 10;
        });
        EXPECT_EQ(widest, 1023u) << c.columns;
        EXPECT_EQ(deepest, 0u) << c.columns;
        ASSERT_TRUE(got) << c.columns;
        for (const auto& p : *got) {
            EXPECT_TRUE(p.x == 10.0f / 1024 || p.x == 11.0f / 1024) << p.x;
            EXPECT_TRUE(p.y == 0 || p.y == 1) << p.y;
        }
    }
}

}  // namespace

}  // namespace wrap_test
