#include "geom/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quirewell::geom;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A spin whose angle is set directly, not reduced.
Spin raw(float deg, bool h, bool v) {
    Spin s;
    s.deg = deg;
    s.flip_h = h;
    s.flip_v = v;
    return s;
}

TEST(Rect, ExpandGrowsShrinksAndNeverGoesNegative) {
    struct Case {
        Rect r;
        float m;
        Rect expected;
    } cases[] = {
        {{10, 10, 4, 4}, 2, {8, 8, 8, 8}}, {{10, 10, 4, 4}, -3, {13, 13, 0, 0}}, {{0, 0, 10, 2}, -2, {2, 2, 6, 0}},
        {{0, 0, 1, 1}, inf, {0, 0, 0, 0}}, {{0, 0, 1, 1}, nan, {0, 0, 0, 0}},    {{nan, 5, 1, 1}, 1, {0, 4, 3, 3}},
    };
    for (const auto& c : cases) {
        const Rect got = c.r.expand(c.m);
        EXPECT_EQ(got, c.expected) << c.r.x << "," << c.r.y << "," << c.r.w << "," << c.r.h << " by " << c.m;
    }
}

TEST(Rect, ContainsIncludesEdges) {
    const Rect r{0, 0, 10, 5};
    EXPECT_TRUE(r.contains(0, 0));
    EXPECT_TRUE(r.contains(10, 5));
    EXPECT_FALSE(r.contains(10.01f, 5));
    EXPECT_FALSE(r.contains(-0.01f, 1));
}

TEST(Spin, AngleIsKeptInRange) {
    const std::pair<float, float> cases[] = {
        {0, 0},   {90, 90}, {360, 0},  {-90, 270}, {-720, 0},
        {725, 5}, {inf, 0}, {-inf, 0}, {nan, 0},   {-1e-6f, 0},  // the raised remainder would round to 360
    };
    for (const auto& [in, expected] : cases) EXPECT_FLOAT_EQ(Spin(in).deg, expected) << in;
}

TEST(Spin, IdentityMeansNoRotationAndNoFlip) {
    struct Case {
        Spin s;
        bool identity;
    } cases[] = {
        {raw(0, false, false), true},     {raw(360, false, false), true}, {raw(-720, false, false), true},
        {raw(inf, false, false), true},   {raw(nan, false, false), true}, {raw(0, false, true), false},
        {raw(0, true, false), false},     {raw(90, false, false), false}, {raw(-30, false, false), false},
        {raw(0.5f, false, false), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.s.is_identity(), c.identity) << c.s.deg << c.s.flip_h << c.s.flip_v;
}

TEST(Spin, MatrixRotatesAndMirrorsAboutTheCentre) {
    auto m = Spin(90).matrix(0, 0);
    EXPECT_NEAR(m[0], 0, 1e-6);
    EXPECT_FLOAT_EQ(m[1], 1);
    EXPECT_FLOAT_EQ(m[2], -1);
    EXPECT_NEAR(m[3], 0, 1e-6);
    EXPECT_FLOAT_EQ(m[4], 0);
    EXPECT_FLOAT_EQ(m[5], 0);

    m = Spin(0, true, false).matrix(10, 0);
    EXPECT_FLOAT_EQ(m[0], -1);
    EXPECT_FLOAT_EQ(m[3], 1);
    EXPECT_FLOAT_EQ(m[4], 20);
    EXPECT_FLOAT_EQ(m[5], 0);

    // The centre stays fixed under any rotation and flip; with y downward, 90 degrees turns
    // a point right of the centre to below it.
    const Spin spins[] = {Spin(30), Spin(90, true, false), Spin(200, false, true), Spin(45, true, true)};
    for (const Spin& s : spins) {
        const auto t = s.matrix(7, -3);
        EXPECT_NEAR(t[0] * 7 + t[2] * -3 + t[4], 7, 1e-4);
        EXPECT_NEAR(t[1] * 7 + t[3] * -3 + t[5], -3, 1e-4);
    }
    const auto t = Spin(90).matrix(5, 5);
    EXPECT_NEAR(t[0] * 6 + t[2] * 5 + t[4], 5, 1e-5);
    EXPECT_NEAR(t[1] * 6 + t[3] * 5 + t[5], 6, 1e-5);

    // A non-finite centre counts as the origin.
    const auto n = Spin(0, true, false).matrix(nan, inf);
    EXPECT_FLOAT_EQ(n[4], 0);
    EXPECT_FLOAT_EQ(n[5], 0);
}

TEST(Spin, MatrixMirrorsFirstThenTurnsClockwise) {
    const Point centre{10, 20};
    struct Case {
        Spin s;
        Point p, expected;
    } cases[] = {
        {raw(0, false, false), {13, 20}, {13, 20}},   {raw(90, false, false), {13, 20}, {10, 23}},
        {raw(-90, false, false), {13, 20}, {10, 17}}, {raw(450, false, false), {13, 20}, {10, 23}},
        {raw(0, true, false), {13, 21}, {7, 21}},     {raw(0, false, true), {13, 21}, {13, 19}},
        {raw(90, true, false), {13, 20}, {10, 17}},   {raw(90, false, true), {10, 22}, {12, 20}},
        {raw(nan, false, false), {13, 21}, {13, 21}}, {raw(inf, true, true), {13, 21}, {7, 19}},
        {raw(180, false, false), {10, 20}, {10, 20}},
    };
    for (const auto& c : cases) {
        const auto m = c.s.matrix(centre.x, centre.y);
        const Point got{m[0] * c.p.x + m[2] * c.p.y + m[4], m[1] * c.p.x + m[3] * c.p.y + m[5]};
        EXPECT_NEAR(got.x, c.expected.x, 1e-4) << c.s.deg << c.s.flip_h << c.s.flip_v;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4) << c.s.deg << c.s.flip_h << c.s.flip_v;
    }
}

}  // namespace
