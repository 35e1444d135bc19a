/*
 * Checks how connectors attach to shapes, from the attachment sites of one shape kind up to
 * re-routing the connectors of a group. The functions build on one another: sites gives points
 * inside an unturned box, site_point flips, turns and places one of them, nearest_site chooses
 * among the placed points, and reroute_group moves glued ends onto such points and stores the
 * frame they span. Children are tied together by id, a ConnEnd naming a target's id and a site
 * index. reroute_group changes the child list in place, so a second pass starts from what the
 * first one left.
 */
#include "doc/drawing/connector.hpp"

#include "doc/drawing/shape_look.hpp"
#include "doc/model/inline_object.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quirewell::doc;
using namespace quirewell::doc::connector;
using connector::ShapeExtra;
using para::ShapeKind;
using quirewell::geom::Point;
using quirewell::geom::Rect;
using quirewell::geom::Spin;

namespace connector_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void expect_points(const std::vector<Point>& got, const std::vector<Point>& want, float tol = 1e-4f) {
    // The loop indexes both lists, so a size mismatch has to stop here. ASSERT_EQ returns from
    // this helper alone; the calling test carries on after the failure.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << "site " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << "site " << i;
    }
}

Spin spin(float deg, bool flip_h = false, bool flip_v = false) {
    Spin s;
    s.deg = deg;  // as stored, not reduced, to exercise the reduction here
    s.flip_h = flip_h;
    s.flip_v = flip_v;
    return s;
}

TEST(ConnectorSites, ByKind) {
    // The order of sites is part of the contract, since glue stores an index: 0 is the top middle,
    // then left, bottom and right, counter-clockwise on a y-down page.
    expect_points(sites(ShapeKind::rectangle, 100, 50), {{50, 0}, {0, 25}, {50, 50}, {100, 25}});
    // An ellipse has eight sites, also counter-clockwise from the top. The diagonal ones lie on
    // the curve at 45°, not at the box corners: 50 − 50 · cos 45° = 14.6447.
    expect_points(sites(ShapeKind::ellipse, 100, 100), {{50, 0},
                                                        {14.6447f, 14.6447f},
                                                        {0, 50},
                                                        {14.6447f, 85.3553f},
                                                        {50, 100},
                                                        {85.3553f, 85.3553f},
                                                        {100, 50},
                                                        {85.3553f, 14.6447f}});
    // Corners and edge middles alternate, starting from the apex at (20, 0); (10, 10) is the
    // middle of the left edge.
    expect_points(sites(ShapeKind::triangle, 40, 20), {{20, 0}, {10, 10}, {0, 20}, {20, 20}, {40, 20}, {30, 10}});
    // The right angle sits at the lower left, so the first three sites run down the vertical edge
    // and the last, (20, 10), is the middle of the slanted one.
    expect_points(sites(ShapeKind::rightTriangle, 40, 20), {{0, 0}, {0, 10}, {0, 20}, {20, 20}, {40, 20}, {20, 10}});
    // Line-like kinds have just their two ends as sites. The negative height is kept, so the
    // second end lies above the first.
    for (auto k :
         {ShapeKind::line, ShapeKind::straightConnector, ShapeKind::elbowConnector, ShapeKind::curvedConnector})
        expect_points(sites(k, 30, -10), {{0, 0}, {30, -10}});
    // These kinds share the four edge middles of their box, whatever their outline looks like.
    for (auto k : {ShapeKind::roundedRectangle, ShapeKind::diamond, ShapeKind::arrow, ShapeKind::star, ShapeKind::heart,
                   ShapeKind::textBox, ShapeKind::freeform})
        expect_points(sites(k, 10, 20), {{5, 0}, {0, 10}, {5, 20}, {10, 10}});
    // Sizes that are not finite count as 0.
    expect_points(sites(ShapeKind::rectangle, kNaN, kInf), {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    // With the width counted as 0 the ellipse collapses to a vertical line but keeps its eight
    // indices. The height of 8 still gives 4 − 4 · cos 45° = 1.1716.
    expect_points(sites(ShapeKind::ellipse, -kInf, 8),
                  {{0, 0}, {0, 1.1716f}, {0, 4}, {0, 6.8284f}, {0, 8}, {0, 6.8284f}, {0, 4}, {0, 1.1716f}});
}

TEST(ConnectorSites, PlacedRotatedAndFlipped) {
    // The centre is (60, 45), about which flips and turns take place. Site 0 at (60, 20) lies 25
    // above it; a 90° turn carries it 25 to the right, to (85, 45). With a vertical flip first it
    // lies 25 below, and the same turn then takes it to (35, 45), so the order of flip and turn
    // shows in the result.
    const Rect box{10, 20, 100, 50};
    struct Case {
        const char* what;
        ShapeKind kind;
        Rect box;
        Spin spin;
        std::uint32_t index;
        // Empty where no point may come back: an index past the sites, a box with a value that is
        // not finite, or a sum that overflows, as 3e38 + 3e38 does in float. This is stricter than
        // sites, which takes a size that is not finite as 0.
        std::optional<Point> want;
    } cases[] = {
        {"unturned", ShapeKind::rectangle, box, spin(0), 0, Point{60, 20}},
        {"turned 90°", ShapeKind::rectangle, box, spin(90), 0, Point{85, 45}},
        {"turned −270°", ShapeKind::rectangle, box, spin(-270), 0, Point{85, 45}},
        {"turned 450°", ShapeKind::rectangle, box, spin(450), 0, Point{85, 45}},
        {"turned 180°", ShapeKind::rectangle, box, spin(180), 1, Point{110, 45}},
        {"flipped vertically", ShapeKind::rectangle, box, spin(0, false, true), 0, Point{60, 70}},
        {"flipped horizontally", ShapeKind::rectangle, box, spin(0, true, false), 1, Point{110, 45}},
        {"flip then turn", ShapeKind::rectangle, box, spin(90, false, true), 0, Point{35, 45}},
        {"angle not finite counts as 0", ShapeKind::rectangle, box, spin(kNaN), 0, Point{60, 20}},
        {"infinite angle counts as 0", ShapeKind::rectangle, box, spin(-kInf), 3, Point{110, 45}},
        {"index past the sites", ShapeKind::rectangle, box, spin(0), 4, std::nullopt},
        {"largest index", ShapeKind::ellipse, box, spin(0), 0xFFFFFFFFu, std::nullopt},
        {"line end", ShapeKind::line, Rect{10, 20, 30, 40}, spin(0), 1, Point{40, 60}},
        {"line end flipped", ShapeKind::line, Rect{10, 20, 30, 40}, spin(0, true, false), 1, Point{10, 60}},
        {"box position not finite", ShapeKind::rectangle, Rect{kNaN, 0, 10, 10}, spin(0), 0, std::nullopt},
        {"box size not finite", ShapeKind::rectangle, Rect{0, 0, kInf, 10}, spin(0), 1, std::nullopt},
        {"overflowing position", ShapeKind::rectangle, Rect{3e38f, 0, 3e38f, 10}, spin(0), 3, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = site_point(c.kind, c.box, c.spin, c.index);
        // Both sides must agree on having a point before either optional is read below.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (got) expect_points({*got}, {*c.want});
    }
}

TEST(ConnectorSites, TurningKeepsDistanceFromTheCentre) {
    const Rect box{-40, 7, 80, 30};
    // The middle of the box: −40 + 80 / 2 = 0 and 7 + 30 / 2 = 22. A flip or a turn about it may
    // move a site but cannot change its distance from it.
    const Point centre{0, 22};
    for (float deg : {0.0f, 17.5f, 90.0f, 133.0f, 271.0f, 359.9f})
        for (bool fh : {false, true})
            for (std::uint32_t i = 0; i < 8; ++i) {
                // The unturned site with the same index is the reference, so the test needs no
                // expected coordinates for odd angles such as 17.5°.
                const auto unturned = site_point(ShapeKind::ellipse, box, spin(0), i);
                const auto turned = site_point(ShapeKind::ellipse, box, spin(deg, fh, false), i);
                ASSERT_TRUE(unturned && turned);
                EXPECT_NEAR(std::hypot(turned->x - centre.x, turned->y - centre.y),
                            std::hypot(unturned->x - centre.x, unturned->y - centre.y), 1e-3f);
            }
}

TEST(ConnectorSites, NearestSite) {
    // The sites are (50, 0), (0, 50), (50, 100) and (100, 50). The point (25, 25) is equally far
    // from the first two, and the tie goes to the lower index, as it does between sites 2 and 3 at
    // (75, 75).
    const Rect square{0, 0, 100, 100};
    struct Case {
        const char* what;
        Point p;
        std::uint32_t index;
        float distance;
    } cases[] = {
        {"close to the bottom site", {52, 97}, 2, std::hypot(2.0f, 3.0f)},
        {"exactly between sites 0 and 1", {25, 25}, 0, std::hypot(25.0f, 25.0f)},
        {"exactly between sites 2 and 3", {75, 75}, 2, std::hypot(25.0f, 25.0f)},
        {"centre: all equal, lowest index", {50, 50}, 0, 50},
        {"on a site", {100, 50}, 3, 0},
    };
    for (const auto& c : cases) {
        const auto n = nearest_site(ShapeKind::rectangle, square, spin(0), c.p);
        ASSERT_TRUE(n) << c.what;
        EXPECT_EQ(n->index, c.index) << c.what;
        EXPECT_NEAR(n->distance, c.distance, 1e-4f) << c.what;
        // Compared without a tolerance: the reported position must be exactly the point site_point
        // gives for that index.
        EXPECT_EQ(n->pos, *site_point(ShapeKind::rectangle, square, spin(0), c.index)) << c.what;
    }
    // On a turned shape the positions are the turned ones.
    const auto turned = nearest_site(ShapeKind::rectangle, Rect{10, 20, 100, 50}, spin(90), {86, 44});
    // Turned by 90°, site 0 lies at (85, 45), right beside the point asked about. On the unturned
    // box site 3 at (110, 45) would be the nearest, so index 0 shows that the turn was applied
    // before measuring.
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->index, 0u);
    EXPECT_FALSE(nearest_site(ShapeKind::rectangle, Rect{kNaN, 0, 10, 10}, spin(0), {0, 0}));
}

TEST(ConnectorPath, SegmentsByKind) {
    using namespace graphic;
    // The elbow runs level to half the width, 40 / 2 = 20, then down the full height, then level
    // to the end.
    EXPECT_EQ(connector_segs(ShapeKind::elbowConnector, 40, 20),
              (std::vector<PathSeg>{PathMove{0, 0}, PathLine{20, 0}, PathLine{20, 20}, PathLine{40, 20}}));
    EXPECT_EQ(connector_segs(ShapeKind::straightConnector, 40, 20),
              (std::vector<PathSeg>{PathMove{0, 0}, PathLine{40, 20}}));
    // Both control points sit at half the width, one level with the start and one level with the
    // end, so the curve leaves and arrives horizontally.
    EXPECT_EQ(connector_segs(ShapeKind::curvedConnector, 40, 20),
              (std::vector<PathSeg>{PathMove{0, 0}, PathCubic{20, 0, 20, 20, 40, 20}}));
    // A size that is not finite counts as 0 here too, leaving a line of no length rather than no
    // path.
    EXPECT_EQ(connector_segs(ShapeKind::straightConnector, kNaN, kInf),
              (std::vector<PathSeg>{PathMove{0, 0}, PathLine{0, 0}}));
    // A plain line has end sites like a connector, yet it is not a connector kind and gets no
    // segments.
    for (auto k : {ShapeKind::rectangle, ShapeKind::line, ShapeKind::ellipse, ShapeKind::freeform})
        EXPECT_EQ(connector_segs(k, 40, 20), std::nullopt) << keyword(k);
}

// A shape child of a group at (x, y) in the group's space.
para::GroupChild shape(ShapeKind kind, float x, float y, float w, float h, std::uint32_t id = 0) {
    para::obj::Shape s;
    s.kind = kind;
    s.w = w;
    s.h = h;
    // The id that the first number of a ConnEnd refers to.
    s.extra.id = id;
    return {x, y, para::InlineObject(std::move(s))};
}

para::GroupChild connector(float x, float y, float w, float h, std::optional<ConnEnd> start, std::optional<ConnEnd> end,
                           ShapeKind kind = ShapeKind::straightConnector) {
    // With no flip set, the start is the upper left corner (x, y) and the end is the opposite
    // corner (x + w, y + h). Tests that need a flip or a turn set it afterwards through shape_of.
    auto c = shape(kind, x, y, w, h);
    auto& s = *c.obj.as<para::obj::Shape>();
    s.extra.start = start;
    s.extra.end = end;
    return c;
}

// Gives write access to the shape inside the child. The child must hold a Shape, because the
// result of as is dereferenced directly.
para::obj::Shape& shape_of(para::GroupChild& c) { return *c.obj.as<para::obj::Shape>(); }

// The expected frame of a connector. The flips say which corner is the start: flipH puts it at the
// right, flipV at the bottom.
struct Placement {
    float x, y, w, h;
    bool flipH, flipV;
};

void expect_placement(para::GroupChild& c, Placement want, const char* what) {
    auto& s = shape_of(c);
    EXPECT_NEAR(c.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(c.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(s.w, want.w, 1e-3f) << what;
    EXPECT_NEAR(s.h, want.h, 1e-3f) << what;
    EXPECT_EQ(s.float_.flipH, want.flipH) << what;
    EXPECT_EQ(s.float_.flipV, want.flipV) << what;
    // Rotation has no field in Placement because a routed connector is expected to have none: its
    // frame and flips already describe both ends.
    EXPECT_EQ(s.float_.rot, 0) << what;
}

// The frame of two end points: the box they span, flipped towards the start; a coordinate that is
// not finite counts as 0.
TEST(ConnectorRoute, TheFrameSpansTheEndsAndFlipsTowardsTheStart) {
    struct Case {
        float sx, sy, ex, ey;
        Frame want;
    };
    // The flips follow strict comparisons, so equal coordinates give none. In the first case with
    // NaN the ends become (0, 40) and (50, 0); the box is then 50 by 40 at the origin, and flipV
    // is set because the start lies lower than the end.
    const Case cases[] = {
        {10, 20, 110, 70, {10, 20, 100, 50, false, false}}, {110, 20, 10, 70, {10, 20, 100, 50, true, false}},
        {10, 70, 110, 20, {10, 20, 100, 50, false, true}},  {110, 70, 10, 20, {10, 20, 100, 50, true, true}},
        {30, 40, 30, 40, {30, 40, 0, 0, false, false}},  // both ends on one point: no flip
        {kNaN, 40, 50, kInf, {0, 0, 50, 40, false, true}},  {-kInf, -20, -60, kNaN, {-60, -20, 60, 20, true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(route(c.sx, c.sy, c.ex, c.ey), c.want) << c.sx << ", " << c.sy << " to " << c.ex << ", " << c.ey;
}

TEST(ConnectorReroute, GluedEndsFollowTheirShapes) {
    struct Case {
        const char* what;
        // The expected frames come from the two end points. In the first case site 1 of the target
        // is (300, 10) and the free end stays at (100 + 100, 100 + 50) = (200, 150). The box
        // therefore starts at (200, 10), measures 100 by 140 and is flipped horizontally, the
        // start being on the right.
        std::vector<para::GroupChild> children;
        // Index in children of the connector whose placement is checked.
        std::size_t connector;
        Placement want;
        bool moves = true;    // the first pass reports a change
        bool settles = true;  // a second pass changes nothing
    } cases[] = {
        {"start glued to a shape right of the end",
         {shape(ShapeKind::rectangle, 300, 0, 20, 20, 1), connector(100, 100, 100, 50, ConnEnd{1, 1}, std::nullopt)},
         1,
         {200, 10, 100, 140, true, false}},
        {"start glued to a shape above and left",
         {shape(ShapeKind::rectangle, 0, 0, 20, 20, 1), connector(100, 100, 100, 50, ConnEnd{1, 3}, std::nullopt)},
         1,
         {20, 10, 180, 140, false, false}},
        {"both ends glued, end above the start",
         {shape(ShapeKind::ellipse, 0, 200, 40, 40, 7), shape(ShapeKind::rectangle, 100, 0, 40, 20, 8),
          connector(0, 0, 1, 1, ConnEnd{7, 0}, ConnEnd{8, 2})},
         2,
         {20, 20, 100, 180, false, true}},
        {"target turned 90°",
         [] {
             std::vector<para::GroupChild> v{shape(ShapeKind::rectangle, 10, 20, 100, 50, 4),
                                             connector(0, 0, 10, 10, std::nullopt, ConnEnd{4, 0})};
             // The target's own turn counts: its site 0 moves from (60, 20) to (85, 45), which
             // becomes the glued end.
             shape_of(v[0]).float_.rot = 90;
             return v;
         }(),
         1,
         {0, 0, 85, 45, false, false}},
        {"flipped connector keeps its unglued end at the flipped corner",
         [] {
             std::vector<para::GroupChild> v{shape(ShapeKind::rectangle, 0, 0, 10, 10, 2),
                                             connector(50, 50, 30, 20, ConnEnd{2, 2}, std::nullopt)};
             // The free end has to be read through the old flip. Taken from the unflipped corner
             // it would be (80, 70), and the width would come out as 75 instead of 45.
             shape_of(v[1]).float_.flipH = true;  // start at (80, 50), end at (50, 70)
             return v;
         }(),
         1,
         {5, 10, 45, 60, false, false}},
        {"rotation of the connector is dropped",
         [] {
             std::vector<para::GroupChild> v{shape(ShapeKind::rectangle, 0, 0, 10, 10, 2),
                                             connector(50, 50, 30, 20, std::nullopt, ConnEnd{2, 0})};
             // The free start stays at the unrotated corner (50, 50). The angle is discarded, not
             // worked into the end points.
             shape_of(v[1]).float_.rot = 45;
             return v;
         }(),
         1,
         {5, 0, 45, 50, true, true}},
        {"first target with the id wins",
         {shape(ShapeKind::rectangle, 0, 0, 10, 10, 3), shape(ShapeKind::rectangle, 500, 500, 10, 10, 3),
          connector(100, 100, 10, 10, ConnEnd{3, 2}, std::nullopt)},
         2,
         {5, 10, 105, 100, false, false}},
        {"elbow connectors are re-routed too",
         {shape(ShapeKind::rectangle, 0, 0, 10, 10, 1),
          connector(100, 100, 10, 10, ConnEnd{1, 3}, std::nullopt, ShapeKind::elbowConnector)},
         1,
         {10, 5, 100, 105, false, false}},
        {"positions are those before any child moved",
         {connector(0, 0, 10, 10, ConnEnd{5, 0}, std::nullopt),
          [] {
              // This connector serves as a target and is moved in the same pass. The first child
              // takes its start from (40, 40), where this one was before. Afterwards this one
              // starts at (100, 110), so a second pass moves the first child again, which is why
              // settles is false here.
              auto b = connector(40, 40, 10, 10, ConnEnd{1, 1}, std::nullopt);
              shape_of(b).extra.id = 5;
              return b;
          }(),
          shape(ShapeKind::rectangle, 100, 100, 20, 20, 1)},
         0,
         {10, 10, 30, 30, true, true},
         true,
         false},
        {"end glued to a missing id stays",
         {shape(ShapeKind::rectangle, 0, 0, 10, 10, 1), connector(100, 100, 50, 20, ConnEnd{1, 2}, ConnEnd{99, 0})},
         1,
         {5, 10, 145, 110, false, false}},
        {"end glued past the target's sites stays",
         {shape(ShapeKind::rectangle, 0, 0, 10, 10, 1), connector(100, 100, 50, 20, ConnEnd{1, 2}, ConnEnd{1, 4})},
         1,
         {5, 10, 145, 110, false, false}},
        {"a target placed out of range gives no point",
         {shape(ShapeKind::rectangle, kNaN, 0, 10, 10, 1), connector(100, 100, 50, 20, ConnEnd{1, 2}, std::nullopt)},
         1,
         {100, 100, 50, 20, false, false},
         false},
    };
    for (auto& c : cases) {
        // Must run before the placement check, since it edits the children in place and its result
        // is the change flag being tested.
        EXPECT_EQ(reroute_group(c.children), c.moves) << c.what;
        expect_placement(c.children[c.connector], c.want, c.what);
        if (c.settles) {
            EXPECT_FALSE(reroute_group(c.children)) << c.what << ": a second pass changes nothing";
        }
    }
}

TEST(ConnectorReroute, ReportsWhetherAnythingChanged) {
    // Already in place.
    std::vector<para::GroupChild> settled{shape(ShapeKind::rectangle, 0, 0, 10, 10, 1),
                                          connector(10, 5, 90, 95, ConnEnd{1, 3}, std::nullopt)};
    // Site 3 of the target is (10, 5), which is where the connector already starts.
    EXPECT_FALSE(reroute_group(settled));

    // Moving the target moves the end and reports it.
    settled[0].x = 20;
    // Site 3 is now at (30, 5) while the free end stays at x = 100, so the width shrinks from 90
    // to 70.
    EXPECT_TRUE(reroute_group(settled));
    EXPECT_EQ(settled[1].x, 30);
    EXPECT_EQ(shape_of(settled[1]).w, 70);

    // Glue only to a missing id: nothing moves.
    std::vector<para::GroupChild> orphan{connector(10, 10, 40, 30, ConnEnd{42, 0}, ConnEnd{43, 1})};
    EXPECT_FALSE(reroute_group(orphan));
    expect_placement(orphan[0], {10, 10, 40, 30, false, false}, "orphan");

    // A damaged connector is repaired once: non-finite ends become 0.
    std::vector<para::GroupChild> damaged{connector(kNaN, 10, 40, kInf, ConnEnd{42, 0}, std::nullopt)};
    // The glue finds no target, but the ends still pass through the frame calculation: the start
    // becomes (0, 10) and the end (0, 0). That gives a height of 10 with a vertical flip, which
    // the second pass reproduces unchanged.
    EXPECT_TRUE(reroute_group(damaged));
    expect_placement(damaged[0], {0, 0, 0, 10, false, true}, "damaged");
    EXPECT_FALSE(reroute_group(damaged));
}

TEST(ConnectorReroute, LeavesOtherChildrenAlone) {
    para::obj::Image picture;
    picture.w = 10;
    picture.h = 10;
    std::vector<para::GroupChild> children{
        shape(ShapeKind::rectangle, 0, 0, 10, 10, 1),
        // Not a connector kind, though it carries glue.
        [] {
            // The target and its site 0 both exist, so the kind alone keeps this child in place.
            auto c = connector(100, 100, 10, 10, ConnEnd{1, 0}, std::nullopt, ShapeKind::line);
            return c;
        }(),
        // A connector without glue, turned.
        [] {
            auto c = connector(200, 200, 10, 10, std::nullopt, std::nullopt);
            // Glue is what makes a connector eligible: without it even the rotation stays, unlike
            // in the glued case above.
            shape_of(c).float_.rot = 30;
            return c;
        }(),
        para::GroupChild{50, 50, para::InlineObject(picture)},
        // A group child is not looked into.
        para::GroupChild{60, 60, para::InlineObject(para::obj::Group{})},
    };
    // A full copy, so that a change to any compared field shows up, not just a change of position.
    const auto before = children;
    EXPECT_FALSE(reroute_group(children));
    EXPECT_EQ(children, before);

    std::vector<para::GroupChild> none;
    EXPECT_FALSE(reroute_group(none));
}

TEST(ShapeExtras, EmptinessDecidesWhetherAnExtraIsKept) {
    EXPECT_TRUE(ShapeExtra{}.is_empty());
    ShapeExtra arrow;
    arrow.arrowEnd = true;
    EXPECT_FALSE(arrow.is_empty());
    ShapeExtra glued;
    // Glue to id 0 and site 0 still counts: what matters is that an end is present, not its
    // numbers.
    glued.start = ConnEnd{0, 0};
    EXPECT_FALSE(glued.is_empty());
    ShapeExtra with_id;
    with_id.id = 3;
    EXPECT_FALSE(with_id.is_empty());
}

}  // namespace
}  // namespace connector_test
