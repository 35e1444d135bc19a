/*
 * Checks the shadow, glow and soft edge settings of a shape, and the bands that build up a graded
 * edge. Out-of-range or non-finite settings go through sanitized(), which returns a cleaned copy,
 * and the tests compare that copy. The offset and extent tests turn settings into distances on the
 * page, with y growing downwards. The band tests cover how many strips are cut, where they lie and
 * how their alphas add up when painted over each other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing/effects.hpp"

using namespace quirewell::doc::effects;

TEST(ShapeEffects, ShadowAngleAndDistanceAreNormalised) {
    // Angles wrap into 0 up to but not including 360, so 360 itself becomes 0. 1e9 is exact as a
    // float, and taking off 2777777 full turns leaves 280. A non-finite angle has no remainder and
    // falls back to 45.
    struct Case {
        float angle, want;
    } cases[] = {{-45, 315}, {720, 0}, {NAN, 45}, {INFINITY, 45}, {360, 0}, {405, 45}, {1e9f, 280}};
    for (const auto& c : cases) {
        ShapeEffects e;
        e.shadow = Shadow{};
        e.shadow->angle = c.angle;
        EXPECT_FLOAT_EQ(e.sanitized().shadow->angle, c.want) << c.angle;
    }
    ShapeEffects e;
    e.shadow = Shadow{};
    e.shadow->distance = 500;
    e.shadow->transparency = NAN;
    e.shadow->blur = -3;
    auto s = e.sanitized();
    EXPECT_EQ(s.shadow->distance, 200);
    EXPECT_EQ(s.shadow->transparency, 60);
    EXPECT_EQ(s.shadow->blur, 0);
}

TEST(ShapeEffects, GlowAndSoftEdgeAreClampedOrRemoved) {
    struct Case {
        float size;
        std::optional<float> want;
    } glow[] = {{200, 150}, {-3, std::nullopt}, {NAN, std::nullopt}, {0, std::nullopt}, {5, 5}};
    for (const auto& c : glow) {
        ShapeEffects e;
        e.glow = Glow{};
        e.glow->size = c.size;
        auto s = e.sanitized();
        // An assertion that stops the test, because the comparison below dereferences s.glow.
        ASSERT_EQ(s.glow.has_value(), c.want.has_value()) << c.size;
        if (c.want) {
            EXPECT_EQ(s.glow->size, *c.want);
        }
    }
    ShapeEffects g;
    g.glow = Glow{};
    g.glow->transparency = NAN;
    EXPECT_EQ(g.sanitized().glow->transparency, 60);

    struct Soft {
        float v;
        std::optional<float> want;
    } soft[] = {{0, std::nullopt}, {NAN, std::nullopt}, {250, 100}, {7, 7}};
    for (const auto& c : soft) {
        ShapeEffects e;
        e.softEdge = c.v;
        EXPECT_EQ(e.sanitized().softEdge, c.want) << c.v;
    }
}

TEST(Shadow, OffsetFollowsAngleWithYDown) {
    // A default shadow lies 3 away at 45 degrees, and 3 * cos 45 = 2.1213 on both axes.
    auto [dx, dy] = Shadow{}.offset();
    EXPECT_NEAR(dx, 2.1213, 1e-3);
    EXPECT_NEAR(dy, 2.1213, 1e-3);
    auto top = Shadow::preset("offsetTop");
    ASSERT_TRUE(top);
    auto [tx, ty] = top->offset();
    EXPECT_NEAR(tx, 0, 1e-4);
    EXPECT_NEAR(ty, -3, 1e-4);
    // offset() limits the distance itself: 1000 counts as 200 here although sanitized() was not
    // called.
    Shadow far;
    far.distance = 1000;
    far.angle = 90;
    EXPECT_NEAR(far.offset().second, 200, 1e-3);
}

TEST(Shadow, Presets) {
    auto c = Shadow::preset("offsetCenter");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->distance, 0);
    EXPECT_EQ(c->blur, 5);
    EXPECT_EQ(c->transparency, 60);
    EXPECT_EQ(Shadow::preset("offsetTopLeft")->angle, 225);
    // Preset names are case-sensitive, and an unknown name gives an empty result.
    EXPECT_FALSE(Shadow::preset("OffsetTop"));
    struct Case {
        const char* name;
        float angle, distance, blur;
    } cases[] = {{"offsetBottomRight", 45, 3, 4}, {"offsetBottom", 90, 3, 4}, {"offsetBottomLeft", 135, 3, 4},
                 {"offsetRight", 0, 3, 4},        {"offsetCenter", 45, 0, 5}, {"offsetLeft", 180, 3, 4},
                 {"offsetTopRight", 315, 3, 4},   {"offsetTop", 270, 3, 4},   {"offsetTopLeft", 225, 3, 4}};
    for (const auto& k : cases) {
        auto p = Shadow::preset(k.name);
        ASSERT_TRUE(p) << k.name;
        EXPECT_EQ(p->angle, k.angle) << k.name;
        EXPECT_EQ(p->distance, k.distance) << k.name;
        EXPECT_EQ(p->blur, k.blur) << k.name;
        EXPECT_EQ(p->color, (quirewell::doc::props::Rgb{0, 0, 0})) << k.name;
        EXPECT_EQ(p->transparency, 60) << k.name;
        EXPECT_FALSE(p->rotWithShape) << k.name;
    }
}

TEST(ShapeEffects, ExtentRoundsToHundredths) {
    ShapeEffects glow;
    glow.glow = Glow{};
    EXPECT_EQ(glow.extent(), (std::array<float, 4>{5, 5, 5, 5}));

    ShapeEffects shadow;
    shadow.shadow = Shadow{};
    // The shadow falls towards the lower right, so the first two sides need no room. The other two
    // need the 2.1213 offset plus 2, rounded to 4.12.
    auto e = shadow.extent();
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[1], 0);
    EXPECT_FLOAT_EQ(e[2], 4.12f);
    EXPECT_FLOAT_EQ(e[3], 4.12f);

    // Each side takes the larger need, not the sum: 5 against 4.12 gives 5.
    ShapeEffects both = shadow;
    both.glow = Glow{};
    EXPECT_EQ(both.extent(), (std::array<float, 4>{5, 5, 5, 5}));

    ShapeEffects soft;
    soft.softEdge = 10;
    EXPECT_EQ(soft.extent(), (std::array<float, 4>{0, 0, 0, 0}));

    // Halves round away from zero: glow sizes given to three decimals.
    struct Case {
        float size, want;
    } cases[] = {{1.125f, 1.13f}, {2.375f, 2.38f}, {0.005f, 0.01f}, {3.004f, 3.0f}, {149.999f, 150.0f}};
    // 1.125 is exact in binary, so rounding halves to even would give 1.12 and fail. 0.005f is
    // stored slightly below 0.005; multiplied by 100 in float it becomes 0.5 and rounds up, while
    // double arithmetic would leave it under the half and give 0.
    for (const auto& c : cases) {
        ShapeEffects g;
        g.glow = Glow{};
        g.glow->size = c.size;
        EXPECT_FLOAT_EQ(g.extent()[0], c.want) << c.size;
    }
}

TEST(Bands, CountsOffsetsAndAlphas) {
    auto one = bands(0, 0.2f, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].offset, 0.1f);
    EXPECT_FLOAT_EQ(one[0].alpha, 1);

    auto three = bands(0, 1, 1);
    ASSERT_EQ(three.size(), 3u);
    // The outermost band comes first, and offsets are band centres: 5/6, 1/2, 1/6.
    const float offs[] = {0.8333f, 0.5f, 0.1667f}, alphas[] = {1.0f / 3, 0.5f, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(three[i].offset, offs[i], 1e-3);
        EXPECT_NEAR(three[i].alpha, alphas[i], 1e-5);
    }
    EXPECT_EQ(bands(0, 30, 1).size(), 12u);
    EXPECT_TRUE(bands(0, 5, 0).empty());
    EXPECT_TRUE(bands(0, 5, NAN).empty());
    // Opacity above 1 counts as 1.
    EXPECT_EQ(bands(0, 5, 3), bands(0, 5, 1));
}

TEST(Bands, StackedAlphasReachTheOpacityLinearly) {
    const float o = 0.6f;
    auto b = bands(-2, 4, o);
    float total = 0;
    for (std::size_t k = 0; k < b.size(); ++k) {
        // Painting a band covers its alpha's share of what still shows through. With alphas 1/3,
        // 1/2 and 1 the total goes 1/3, 2/3, 1, in equal steps.
        total = total + b[k].alpha * (1 - total);
        EXPECT_NEAR(total, o * float(k + 1) / float(b.size()), 1e-5) << k;
    }
}
