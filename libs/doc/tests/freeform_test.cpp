/*
 * Checks freehand drawings: the tool names, the cleaning of sizes and points, the scaling into a
 * box and the distance from a point to the strokes. A drawing has its own width and height, and
 * placed maps its points from that size to a box on the page, which is also where distance
 * measures. NaN, infinity and oversized input run through nearly all the tests, because each step
 * has its own rule for them.
 */
#include "doc/drawing/freeform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace freeform_test {

using namespace quirewell::doc;
using namespace quirewell::doc::freeform;
using quirewell::geom::Point;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Neither surrounding spaces nor a part of a name is accepted.
TEST(InkTool, ParseIgnoresAsciiCaseOnly) {
    struct Case {
        const char* text;
        std::optional<InkTool> tool;
    } cases[] = {
        {"pen", InkTool::pen},       {"PEN", InkTool::pen},
        {"Pencil", InkTool::pencil}, {"hIgHlIgHtEr", InkTool::highlighter},
        {"", std::nullopt},          {"pen ", std::nullopt},
        {" pen", std::nullopt},      {"pens", std::nullopt},
        {"highlight", std::nullopt}, {"marker", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ink_tool_parse(c.text), c.tool) << c.text;
    // Walks the enum from 0 up to its keyword count, so a tool added with its keyword is checked
    // without a change here.
    for (std::size_t i = 0; i < keyword_count<InkTool>(); ++i) {
        const auto t = static_cast<InkTool>(i);
        EXPECT_EQ(from_keyword<InkTool>(keyword(t)), t);
        EXPECT_EQ(ink_tool_parse(keyword(t)), t);
    }
}

TEST(Freeform, SanitizeSizesAndOpacity) {
    struct Case {
        float in;
        float size;   // as w or h
        float alpha;  // as alpha
    } cases[] = {
        {-5, 0, 0},        {kNaN, 0, 1},       {kInf, 0, 1},    {-kInf, 0, 1}, {2e6f, 1e6f, 1},
        {12.5f, 12.5f, 1}, {0.3f, 0.3f, 0.3f}, {1.5f, 1.5f, 1}, {-0.0f, 0, 0}, {1e6f, 1e6f, 1},
    };
    // One input goes into all three members because the rules differ. Sizes are held to 0 through
    // 1e6 and fall back to 0 when not finite; alpha is held to 0 through 1 and falls back to 1,
    // even for minus infinity.
    for (const auto& c : cases) {
        Freeform f;
        f.w = c.in;
        f.h = c.in;
        f.alpha = c.in;
        const Freeform s = f.sanitized();
        EXPECT_EQ(s.w, c.size) << c.in;
        EXPECT_EQ(s.h, c.size) << c.in;
        EXPECT_EQ(s.alpha, c.alpha) << c.in;
    }
}

TEST(Freeform, SanitizePointsAndPaths) {
    Freeform f;
    f.ink = InkTool::pencil;
    f.order = 7;
    // A point goes as soon as one coordinate is not finite, while a finite one too large is pulled
    // back to 1e6 or -1e6. Three of the six points remain.
    f.paths.push_back({{{1, 2}, {kNaN, 3}, {2e6f, -2e6f}, {4, kInf}, {-kInf, -kInf}, {5, 6}}, true});
    f.paths.push_back({{{kNaN, kNaN}}, false});  // nothing drawable is left
    f.paths.push_back({{}, false});
    f.paths.push_back({{{-0.0f, 0}}, false});
    const auto s = f.sanitized();
    ASSERT_EQ(s.paths.size(), 2u);
    EXPECT_EQ(s.paths[0], (FreePath{{{1, 2}, {1e6f, -1e6f}, {5, 6}}, true}));
    EXPECT_EQ(s.paths[1], (FreePath{{{0, 0}}, false}));
    EXPECT_EQ(s.ink, InkTool::pencil);
    EXPECT_EQ(s.order, 7u);
}

TEST(Freeform, SanitizeLimitsCounts) {
    // 300 paths: the first 256 are kept, then the empty ones among them removed.
    Freeform many;
    for (int i = 0; i < 300; ++i)
        many.paths.push_back({i % 5 == 0 ? std::vector<Point>{} : std::vector<Point>{{float(i), 0}}, false});
    const auto m = many.sanitized();
    // Among the indexes 0 to 255 the multiples of 5 are empty, 52 in all, which leaves 204. Index
    // 255 is one of them, so the last path kept is 254.
    EXPECT_EQ(m.paths.size(), 256u - 52u);
    EXPECT_EQ(m.paths.back().pts[0].x, 254);

    // 6,000 points keep the first 5,000; non-finite points go before counting.
    Freeform long_stroke;
    FreePath p;
    for (int i = 0; i < 6000; ++i) p.pts.push_back({float(i), 0});
    long_stroke.paths = {p};
    EXPECT_EQ(long_stroke.sanitized().paths[0].pts.size(), 5000u);
    EXPECT_EQ(long_stroke.sanitized().paths[0].pts.back().x, 4999);
    // Makes the first 1000 points unusable. The 5000 left, 1000 to 5999, then just fit the limit;
    // counting first would have kept only 4000.
    for (int i = 0; i < 1000; ++i) long_stroke.paths[0].pts[i].y = kNaN;
    const auto l = long_stroke.sanitized();
    EXPECT_EQ(l.paths[0].pts.size(), 5000u);
    EXPECT_EQ(l.paths[0].pts.front().x, 1000);
    EXPECT_EQ(l.paths[0].pts.back().x, 5999);
    // Cleaning a cleaned drawing must change nothing.
    EXPECT_EQ(l.sanitized(), l);
}

TEST(Freeform, InkStroke) {
    const std::vector<Point> pts{{1, 1}, {kNaN, 2}, {3, 3}};
    struct Case {
        InkTool tool;
        float alpha;
    } cases[] = {{InkTool::pen, 1.0f}, {InkTool::pencil, 0.85f}, {InkTool::highlighter, 0.5f}};
    for (const auto& c : cases) {
        // The tool sets the opacity, and the points come back already cleaned in one open path.
        // With no points there is no path at all, and the bad sizes become 0.
        const auto f = ink(c.tool, pts, 40, 30);
        EXPECT_EQ(f.ink, c.tool);
        EXPECT_EQ(f.alpha, c.alpha);
        EXPECT_EQ(f.order, std::nullopt);
        EXPECT_EQ(f.w, 40);
        EXPECT_EQ(f.h, 30);
        ASSERT_EQ(f.paths.size(), 1u);
        EXPECT_EQ(f.paths[0], (FreePath{{{1, 1}, {3, 3}}, false}));
    }
    const auto empty = ink(InkTool::pen, {}, kNaN, -1);
    EXPECT_TRUE(empty.paths.empty());
    EXPECT_EQ(empty.w, 0);
    EXPECT_EQ(empty.h, 0);
}

TEST(Freeform, PlacedScalesIntoTheBox) {
    Freeform f;
    f.w = 10;
    f.h = 20;
    f.paths = {{{{0, 0}, {5, 10}, {10, 20}}, true}};
    // The scale is 20 / 10 = 2 across and 10 / 20 = 0.5 down, so (5, 10) lands at (100 + 10, 200 +
    // 5).
    auto placed = f.placed(100, 200, 20, 10);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], (FreePath{{{100, 200}, {110, 205}, {120, 210}}, true}));

    // An axis without size (or a scale that is not finite) keeps scale 1.
    struct Case {
        float own_w, box_w;
        float x_of_5;
    } cases[] = {
        {0, 50, 105},    {-3, 50, 105},        {kNaN, 50, 105}, {10, kNaN, 105},
        {10, kInf, 105}, {1e-30f, 1e30f, 105}, {10, 0, 100},    {kInf, 50, 100},
    };
    for (const auto& c : cases) {
        Freeform g;
        g.w = c.own_w;
        g.h = 10;
        g.paths = {{{{5, 5}}, false}};
        EXPECT_EQ(g.placed(100, 0, c.box_w, 10)[0].pts[0].x, c.x_of_5) << c.own_w << " into " << c.box_w;
    }

    // The limits on paths and points hold for placed as well, without a call to sanitized first.
    Freeform big;
    for (int i = 0; i < 300; ++i) big.paths.push_back({std::vector<Point>(6000, Point{1, 1}), false});
    const auto b = big.placed(0, 0, 0, 0);
    EXPECT_EQ(b.size(), 256u);
    EXPECT_EQ(b[0].pts.size(), 5000u);
}

TEST(Freeform, DistanceToStrokes) {
    auto drawing = [](std::vector<FreePath> paths) {
        Freeform f;
        f.w = 10;
        f.h = 10;
        f.paths = std::move(paths);
        return f;
    };
    const FreePath triangle_open{{{0, 0}, {10, 0}, {10, 10}}, false};
    const FreePath triangle_closed{{{0, 0}, {10, 0}, {10, 10}}, true};
    struct Case {
        const char* what;
        std::vector<FreePath> paths;
        float px, py;
        std::optional<float> want;
    } cases[] = {
        {"open triangle has no closing edge", {triangle_open}, 2, 4, 4.0f},
        {"closed triangle includes the closing edge", {triangle_closed}, 2, 4, std::sqrt(2.0f)},
        {"two-point path: perpendicular foot", {{{{0, 0}, {10, 0}}, false}}, 5, 3, 3.0f},
        {"two-point path: beyond an end", {{{{0, 0}, {10, 0}}, false}}, -3, 4, 5.0f},
        {"closed two-point path adds no edge", {{{{0, 0}, {10, 0}}, true}}, 5, 3, 3.0f},
        {"single point", {{{{1, 1}}, false}}, 4, 5, 5.0f},
        {"zero-length segment", {{{{2, 2}, {2, 2}}, false}}, 5, 6, 5.0f},
        {"nearest of several paths", {{{{0, 0}}, false}, {{{9, 9}}, false}}, 8, 8, std::sqrt(2.0f)},
        {"no points", {}, 0, 0, std::nullopt},
        {"only empty paths", {{{}, false}}, 0, 0, std::nullopt},
        {"non-finite points yield no candidate", {{{{kNaN, 0}, {kInf, 1}}, false}, {{{3, 4}}, false}}, 0, 0, 5.0f},
        {"query point not finite", {triangle_closed}, kNaN, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        // The box equals the drawing's own size, so the scale is 1 and the expected distances are
        // in the points' own units.
        auto d = drawing(c.paths).distance(0, 0, 10, 10, c.px, c.py);
        ASSERT_EQ(d.has_value(), c.want.has_value()) << c.what;
        if (d) {
            EXPECT_NEAR(*d, *c.want, 1e-5f) << c.what;
        }
    }

    // Measured in the placed box: 10 × 10 drawn into 20 × 20 at (100, 100).
    const auto f = drawing({{{{0, 0}, {10, 0}}, false}});
    // The stroke now runs from (100, 100) to (120, 100). The first point is 3 below it, the second
    // 5 beyond its right end.
    EXPECT_NEAR(*f.distance(100, 100, 20, 20, 110, 103), 3.0f, 1e-5f);
    EXPECT_NEAR(*f.distance(100, 100, 20, 20, 125, 100), 5.0f, 1e-5f);
}

TEST(Freeform, EqualityFollowsNumberRules) {
    Freeform a = ink(InkTool::pen, std::vector<Point>{{0, 0}, {1, 1}}, 10, 10);
    Freeform b = a;
    EXPECT_EQ(a, b);
    b.paths[0].pts[0].x = -0.0f;
    EXPECT_EQ(a, b) << "-0 equals +0";
    b.paths[0].closed = true;
    EXPECT_NE(a, b);
    b = a;
    b.order = 1;
    EXPECT_NE(a, b);
    b = a;
    // Both sides get the same NaN, so comparing a drawing with its own copy can fail. Code that
    // looks for changes by equality should compare sanitized drawings, whose alpha is finite.
    b.alpha = kNaN;
    a.alpha = kNaN;
    EXPECT_NE(a, b) << "NaN equals nothing";
}

}  // namespace

}  // namespace freeform_test
