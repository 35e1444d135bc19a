// Where floating objects stand against their frames, the room they keep free around them, and
// the rules a section's page borders draw.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "layout/page/borders.hpp"
#include "layout/page/floats.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace {

using doc::para::Anchor;
using doc::para::FloatAlign;

// With the default margins the text runs from x = 72 to 540, so it is 612 - 72 - 72 = 468 wide.
// The tests below pass 72 and 468 to float_rect as the column's left edge and width. The gutter is
// set to 0 so that the margins alone decide these numbers.
doc::section::SectionProps page_612(float left = 72, float right = 72) {
    doc::section::SectionProps s;
    s.pageW = 612;
    s.pageH = 792;
    s.marginLeft = left;
    s.marginRight = right;
    s.marginTop = s.marginBottom = 72;
    s.gutter = 0;
    return s;
}

// Without an alignment the object stands at the offset x from its horizontal anchor. The cases
// that give an alignment leave x at 0, so the alignment alone decides their place.
doc::para::Float placed_by(Anchor h, std::optional<FloatAlign> align, float x = 0) {
    doc::para::Float f;
    f.wrap = doc::para::Wrap::square;
    f.hRel = h;
    f.vRel = Anchor::paragraph;
    f.hAlign = align;
    f.x = x;
    return f;
}

TEST(Floats, HorizontalPlaceAgainstTheFrames) {
    // Both pairs of margins add up to 144, so the text is 468 wide on either page and one column
    // width serves every case.
    const auto plain = page_612(), mirrored = page_612(90, 54);
    struct Case {
        const char* what;
        const doc::section::SectionProps* page;
        bool mirror;
        // The parity of this number decides which side is inside, even where mirror is false:
        // inside is the left edge of the text (72) on page 3 and the right one (540 - 100 = 440)
        // on page 2.
        std::uint32_t number;
        doc::para::Float fl;
        float w;
        float x;
    };
    // Centring gives (612 - 100) / 2 = 256, and the end of the margin frame gives 72 + 468 - 100 =
    // 440. On the mirrored even page the 54 pt margin spans 36 to 90, so an object 10 wide ends it
    // at 90 - 10 = 80. On the odd page the margin spans 0 to 90, which gives the same 80 but a
    // start of 0.
    const Case cases[] = {
        {"centred on the page", &plain, false, 1, placed_by(Anchor::page, FloatAlign::center), 100, 256},
        {"offset clamped", &plain, false, 1, placed_by(Anchor::page, std::nullopt, 50000), 100, 31680},
        {"end of the margin", &plain, false, 1, placed_by(Anchor::margin, FloatAlign::end), 100, 440},
        // Mirrored even page: the left margin is the outside one, 54 wide, the page shifted by -36.
        {"left margin, even page", &mirrored, true, 2, placed_by(Anchor::leftMargin, FloatAlign::start), 10, 36},
        {"left margin end, even", &mirrored, true, 2, placed_by(Anchor::leftMargin, FloatAlign::end), 10, 80},
        {"left margin end, odd", &mirrored, true, 3, placed_by(Anchor::leftMargin, FloatAlign::end), 10, 80},
        {"left margin start, odd", &mirrored, true, 3, placed_by(Anchor::leftMargin, FloatAlign::start), 10, 0},
        {"inside on an odd page", &plain, false, 3, placed_by(Anchor::margin, FloatAlign::inside), 100, 72},
        {"inside on an even page", &plain, false, 2, placed_by(Anchor::margin, FloatAlign::inside), 100, 440},
        {"outside on an odd page", &plain, false, 3, placed_by(Anchor::margin, FloatAlign::outside), 100, 440},
        {"outside on an even page", &plain, false, 2, placed_by(Anchor::margin, FloatAlign::outside), 100, 72},
    };
    for (const auto& c : cases) {
        PageFrame frame{c.page, 0, 0, c.number, c.mirror};
        // The arguments after the float are the column's left edge and width, the paragraph's top,
        // then the object's own width and height.
        Rect r = float_rect(frame, c.fl, 72, 468, 100, c.w, 20);
        EXPECT_FLOAT_EQ(r.x, c.x) << c.what;
    }
}

TEST(Floats, VerticalPlaceSizesAndPagelessBoxes) {
    const auto page = page_612();
    PageFrame frame{&page, 0, 0, 1, false};
    doc::para::Float f = placed_by(Anchor::column, std::nullopt);
    f.vAlign = FloatAlign::end;
    // The paragraph frame has no height: an object aligned to its end ends at the paragraph.
    Rect r = float_rect(frame, f, 72, 468, 300, 40, 50);
    // The paragraph's top is 300 and its frame has no height, so the object's top is 300 - 50 =
    // 250.
    EXPECT_FLOAT_EQ(r.y, 250);
    // The width of 0 and the height of 5000 lie past opposite limits, so one call shows both the
    // lower and the upper bound at work.
    r = float_rect(frame, f, 72, 468, 300, 0, 5000);
    EXPECT_FLOAT_EQ(r.w, 1) << "no object is narrower than a point";
    EXPECT_FLOAT_EQ(r.h, 4000) << "nor taller than 4,000 points";
    // In a text box there is no page: a page-anchored object stands against the paragraph.
    f.vRel = Anchor::page;
    // The alignment has to go first, since the next checks are about the plain offset y.
    f.vAlign.reset();
    f.y = 30;
    // Without a page frame the offset counts from the paragraph: 80 + 30 = 110. With one it counts
    // from the top of the page, and the paragraph's 80 plays no part.
    EXPECT_FLOAT_EQ(float_rect(std::nullopt, f, 0, 200, 80, 10, 10).y, 110);
    EXPECT_FLOAT_EQ(float_rect(frame, f, 0, 200, 80, 10, 10).y, 30);
}

// Sizes, offsets and distances out of range are held to their limits, an infinite one too; only
// a NaN one counts as no value (a point for a size, 0 for an offset or a distance).
TEST(Floats, OutOfRangeValuesAreHeldToTheirLimits) {
    const auto page = page_612();
    PageFrame frame{&page, 0, 0, 1, false};
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        // One input has three different ranges: sizes are held to 1..4000, offsets to
        // -31680..31680 and distances to 0..1584. That is why -5 becomes 1 as a size, stays -5 as
        // an offset and becomes 0 as a distance.
        float size, offset, distance;
    };
    const Case cases[] = {
        {inf, 4000, 31680, 1584},   {-inf, 1, -31680, 0}, {nan, 1, 0, 0},
        {50000, 4000, 31680, 1584}, {-5, 1, -5, 0},       {12, 12, 12, 12},
    };
    for (const auto& c : cases) {
        doc::para::Float f = placed_by(Anchor::page, std::nullopt, c.value);
        // The value under test goes in twice, as the float's x offset and as the object's width,
        // so one rectangle answers for both limits.
        Rect r = float_rect(frame, f, 72, 468, 300, c.value, 10);
        // The comparisons are exact, since a held value has to be the limit itself and not merely
        // close to it.
        EXPECT_EQ(r.w, c.size) << c.value;
        EXPECT_EQ(r.x, c.offset) << c.value;
        f.x = 0;
        f.dist = f.distTop = f.distBottom = c.value;
        // The area is computed from a fixed rectangle rather than from r, so only the distances
        // can move its edges. For an infinite distance the left edge is 100 - 1584 = -1484 and the
        // height 20 + 2 * 1584 = 3188.
        auto area = wrap_area(Rect{100, 200, 100, 20}, f, std::nullopt);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->rect.x, 100 - c.distance) << c.value;
        EXPECT_EQ(area->rect.h, 20 + 2 * c.distance) << c.value;
    }
}

TEST(Floats, WrapAreasOfTurnedObjectsAndTheirExclusions) {
    doc::para::Float f = placed_by(Anchor::column, std::nullopt);
    // A quarter turn swaps the 100 by 20 box to 20 by 100, and the 9 pt distance is then added on
    // every side: 20 + 18 = 38 wide and 100 + 18 = 118 high. The centre stays at (100 + 50, 200 +
    // 10).
    f.rot = 90;
    f.dist = f.distTop = f.distBottom = 9;
    auto area = wrap_area(Rect{100, 200, 100, 20}, f, std::nullopt);
    ASSERT_TRUE(area);
    EXPECT_NEAR(area->rect.w, 38, 0.01);
    EXPECT_NEAR(area->rect.h, 118, 0.01);
    EXPECT_NEAR(area->rect.x + area->rect.w / 2, 150, 0.01) << "centred on the object";
    EXPECT_NEAR(area->rect.y + area->rect.h / 2, 210, 0.01);
    f.wrap = doc::para::Wrap::inFrontOfText;
    EXPECT_FALSE(wrap_area(Rect{0, 0, 10, 10}, f, std::nullopt)) << "objects in front keep no room";

    const std::vector<WrapArea> above{WrapArea{Rect{0, 0, 50, 99}, nullptr}};
    EXPECT_TRUE(rel_exclusions(above, 0, 100).empty()) << "an area ending above the paragraph";
    const std::vector<WrapArea> into{WrapArea{Rect{0, 0, 50, 101}, nullptr}};
    // Exclusions are measured from the paragraph's top, here 100, so an area that reaches down to
    // 101 takes up only the first 101 - 100 = 1 pt of the paragraph.
    auto ex = rel_exclusions(into, 0, 100);
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_NEAR(ex[0].bottom, 1, 0.001);
}

// The defaults give a side that draws a line. A width of 0 or the style none stops the drawing,
// while the space still counts for where the neighbouring sides begin and end.
doc::props::Border side(float space, float width = 1, doc::props::BorderStyle style = doc::props::BorderStyle::single) {
    doc::props::Border b;
    b.style = style;
    b.width = width;
    b.space = space;
    return b;
}

TEST(PageBorders, RulesFromThePageEdges) {
    auto s = page_612();
    EXPECT_TRUE(page_border_rules(s).empty()) << "no borders";
    // A set of borders with no side in it is a different state from no borders at all, and both
    // have to give an empty list.
    s.pageBorders = doc::props::Borders{};
    EXPECT_TRUE(page_border_rules(s).empty()) << "no sides";

    s.pageBorders->top = side(20);
    auto rules = page_border_rules(s);
    ASSERT_EQ(rules.size(), 1u);
    // This points into rules, so it has to be fetched again once rules is assigned a new result
    // further down.
    const auto* top = rules[0].get<placed::Rule>();
    ASSERT_TRUE(top);
    EXPECT_FLOAT_EQ(top->x0, 24) << "an absent side insets by 24 pt";
    EXPECT_FLOAT_EQ(top->y0, 20);
    // The absent right side insets by the same 24 pt as the left one: 612 - 24 = 588.
    EXPECT_FLOAT_EQ(top->x1, 588);
    EXPECT_FLOAT_EQ(top->y1, 20);

    // Sides that draw nothing still place their neighbours; the order is top, bottom, left, right.
    s.pageBorders->right = side(30);
    s.pageBorders->left = side(10, 0);
    s.pageBorders->bottom = side(40, 2, doc::props::BorderStyle::none);
    rules = page_border_rules(s);
    // Four sides are set but two rules come back: the left side has no width and the bottom one no
    // style. With those gone, top is followed directly by right.
    ASSERT_EQ(rules.size(), 2u);
    top = rules[0].get<placed::Rule>();
    const auto* right = rules[1].get<placed::Rule>();
    ASSERT_TRUE(top && right);
    // The undrawn left side still starts the top rule at its space of 10. The right side ends it
    // at 612 - 30 = 582, and the undrawn bottom side ends the right rule at 792 - 40 = 752.
    EXPECT_FLOAT_EQ(top->x0, 10);
    EXPECT_FLOAT_EQ(top->x1, 582);
    EXPECT_FLOAT_EQ(right->x0, 582);
    EXPECT_FLOAT_EQ(right->y0, 20);
    EXPECT_FLOAT_EQ(right->y1, 752);

    // Spaces past half the page are drawn as computed, ends not swapped.
    s.pageBorders = doc::props::Borders{};
    s.pageBorders->left = side(400);
    s.pageBorders->right = side(400);
    rules = page_border_rules(s);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_FLOAT_EQ(rules[0].get<placed::Rule>()->x0, 400);
    // The right rule stands at 612 - 400 = 212, which is left of the left rule at 400.
    EXPECT_FLOAT_EQ(rules[1].get<placed::Rule>()->x0, 212);
}

doc::para::InlineObject shape_of(float w, float h, float rot) {
    doc::para::obj::Shape sh;
    sh.w = w;
    sh.h = h;
    sh.float_.rot = rot;
    return doc::para::InlineObject(std::move(sh));
}

// The group itself measures 100 by 100, and ch_w and ch_h give the extent of the space its members
// are placed in. With the default 100 by 100 a member's numbers are points of the group, so tests
// about turning need no scaling.
doc::para::InlineObject group_of(std::vector<doc::para::GroupChild> children, float rot, bool flip_h, float ch_w = 100,
                                 float ch_h = 100) {
    doc::para::obj::Group g;
    g.w = 100;
    g.h = 100;
    g.ch_w = ch_w;
    g.ch_h = ch_h;
    g.float_.wrap = doc::para::Wrap::square;
    g.float_.rot = rot;
    g.float_.flipH = flip_h;
    g.children = std::move(children);
    return doc::para::InlineObject(std::move(g));
}

// x and y are the member's top left corner in the group's child space. Its size and its own turn
// are carried by the shape inside it.
doc::para::GroupChild child(float x, float y, float w, float h, float rot) {
    doc::para::GroupChild c;
    c.x = x;
    c.y = y;
    c.obj = shape_of(w, h, rot);
    return c;
}

// The pointer refers to an element of items, so it is valid only while that vector lives
// unchanged, and callers fetch it again after each new float_items result. It is null when there
// is no shape at the top level, as nested items are not searched.
const placed::Shape* first_shape(const std::vector<Placed>& items) {
    for (const auto& it : items)
        if (const auto* s = it.get<placed::Shape>()) return s;
    return nullptr;
}

// Members of a turned or flipped group turn with it about the group's centre.
TEST(Floats, GroupMembersTurnWithTheirGroup) {
    const Rect box{0, 0, 100, 100};
    auto items = float_items(group_of({child(40, 40, 20, 20, 30)}, 60, false), box, {}, {0, 0}, doc::StoryRef::Body(),
                             doc::Path::top(0), 0);
    const auto* s = first_shape(items);
    ASSERT_TRUE(s);
    // The group's turn adds to the member's own: 30 + 60 = 90.
    EXPECT_NEAR(s->spin.deg, 90, 1e-3);
    EXPECT_NEAR(s->rect.x + s->rect.w / 2, 50, 1e-3) << "a member at the centre keeps its centre";
    EXPECT_NEAR(s->rect.y + s->rect.h / 2, 50, 1e-3);

    items = float_items(group_of({child(40, 40, 20, 20, 30)}, 60, true), box, {}, {0, 0}, doc::StoryRef::Body(),
                        doc::Path::top(0), 0);
    s = first_shape(items);
    ASSERT_TRUE(s);
    // Under the flip the member's own turn counts the other way: 60 - 30 = 30.
    EXPECT_NEAR(s->spin.deg, 30, 1e-3) << "a flipped group turns its members the other way";
    EXPECT_TRUE(s->spin.flip_h);

    // 10 pt right of the centre in a group turned by 90 degrees: 10 pt below it.
    items = float_items(group_of({child(50, 45, 10, 10, 0)}, 90, false), box, {}, {0, 0}, doc::StoryRef::Body(),
                        doc::Path::top(0), 0);
    s = first_shape(items);
    ASSERT_TRUE(s);
    // The member's centre is (55, 50), to the right of the group's centre (50, 50). A clockwise
    // quarter turn with y running down carries it to (50, 55).
    EXPECT_NEAR(s->rect.x + s->rect.w / 2, 50, 1e-3);
    EXPECT_NEAR(s->rect.y + s->rect.h / 2, 55, 1e-3);

    // A group without a child extent places its members unscaled across.
    items = float_items(group_of({child(10, 10, 20, 20, 0)}, 0, false, 0, 50), box, {}, {0, 0}, doc::StoryRef::Body(),
                        doc::Path::top(0), 0);
    s = first_shape(items);
    ASSERT_TRUE(s);
    // A child width of 0 gives no ratio, so the scale across is 1 and the width stays 20. Down the
    // page the scale is 100 / 50 = 2, which makes the height 40.
    EXPECT_NEAR(s->rect.w, 20, 1e-3);
    EXPECT_NEAR(s->rect.h, 40, 1e-3);
}

// A group drawn into a rectangle other than its own size (an inline group shrunk to its line)
// scales its members to that rectangle: offsets and sizes alike, text boxes too.
TEST(Floats, GroupMembersScaleToThePlacedRectangle) {
    struct Case {
        Rect box;
        Rect member;  // where the member at (10, 20) of size 40 × 30 in a 100 × 100 child space lands
    };
    // The scales are the box's sides over 100, taken separately for each axis. In the 50 by 25
    // box, x is 10 * 0.5 = 5, y is 20 * 0.25 = 5 and the height 30 * 0.25 = 7.5. In the last box
    // the member also moves with the box's corner: 100 + 10 * 2 = 120.
    for (const Case c : {Case{{0, 0, 100, 100}, {10, 20, 40, 30}}, Case{{0, 0, 50, 25}, {5, 5, 20, 7.5f}},
                         Case{{100, 200, 200, 100}, {120, 220, 80, 30}}}) {
        SCOPED_TRACE(std::to_string(c.box.w) + " x " + std::to_string(c.box.h));
        const auto items = float_items(group_of({child(10, 20, 40, 30, 0)}, 0, false), c.box, {}, {0, 0},
                                       doc::StoryRef::Body(), doc::Path::top(0), 0);
        const auto* s = first_shape(items);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->rect.x, c.member.x, 1e-3);
        EXPECT_NEAR(s->rect.y, c.member.y, 1e-3);
        EXPECT_NEAR(s->rect.w, c.member.w, 1e-3);
        EXPECT_NEAR(s->rect.h, c.member.h, 1e-3);
    }
}

}  // namespace
}  // namespace quirewell::layout::test

namespace quirewell::layout::test {
namespace {

// Legacy frames become floats: their wrap, anchors and alignment keywords, and their spacing.
TEST(Floats, LegacyFramesBecomeFloats) {
    using doc::para::Wrap;
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(doc::props::TextFrame&);
        Wrap wrap;
        Anchor h, v;
        // The empty defaults let a case leave out both alignments, which then means that none is
        // expected.
        std::optional<FloatAlign> ha{}, va{};
    };
    // Each case changes only what it names, so the rest of its expectations show the defaults:
    // square wrapping, and the page as the anchor on both axes.
    const Case cases[] = {
        {"around", [](doc::props::TextFrame& f) { f.wrap = "around"; }, Wrap::square, Anchor::page, Anchor::page},
        {"none", [](doc::props::TextFrame& f) { f.wrap = "none"; }, Wrap::inFrontOfText, Anchor::page, Anchor::page},
        {"tight", [](doc::props::TextFrame& f) { f.wrap = "tight"; }, Wrap::tight, Anchor::page, Anchor::page},
        {"through", [](doc::props::TextFrame& f) { f.wrap = "through"; }, Wrap::through, Anchor::page, Anchor::page},
        {"not beside", [](doc::props::TextFrame& f) { f.wrap = "notBeside"; }, Wrap::topAndBottom, Anchor::page,
         Anchor::page},
        {"from the text",
         [](doc::props::TextFrame& f) {
             // The same keyword means a different anchor on each axis: the column across and the
             // paragraph down.
             f.hAnchor = "text";
             f.vAnchor = "text";
         },
         Wrap::square, Anchor::column, Anchor::paragraph},
        {"from the margins",
         [](doc::props::TextFrame& f) {
             f.hAnchor = "margin";
             f.vAnchor = "margin";
         },
         Wrap::square, Anchor::margin, Anchor::margin},
        {"centred and at the bottom",
         [](doc::props::TextFrame& f) {
             // Sides are turned into start and end: left out of the way of the axis, "bottom" and
             // "right" both become end and "top" becomes start.
             f.xAlign = "center";
             f.yAlign = "bottom";
         },
         Wrap::square, Anchor::page, Anchor::page, FloatAlign::center, FloatAlign::end},
        {"right and top",
         [](doc::props::TextFrame& f) {
             f.xAlign = "right";
             f.yAlign = "top";
         },
         Wrap::square, Anchor::page, Anchor::page, FloatAlign::end, FloatAlign::start},
        {"inside and outside",
         [](doc::props::TextFrame& f) {
             f.xAlign = "inside";
             f.yAlign = "outside";
         },
         Wrap::square, Anchor::page, Anchor::page, FloatAlign::inside, FloatAlign::outside},
        {"unknown keywords",
         [](doc::props::TextFrame& f) {
             // Keywords are matched by exact case, so "Left" sets no alignment, and neither does
             // "middle". The frame then keeps its plain offsets.
             f.xAlign = "Left";
             f.yAlign = "middle";
         },
         Wrap::square, Anchor::page, Anchor::page},
    };
    for (const Case& c : cases) {
        doc::props::TextFrame f;
        f.x = 12;
        f.y = -4;
        f.hSpace = 5;
        f.vSpace = 7;
        // The case is applied after the shared offsets and spacing, none of which it touches, so
        // the checks on those values hold for every case.
        c.set(f);
        const doc::para::Float fl = frame_float(f);
        EXPECT_EQ(fl.wrap, c.wrap) << c.what;
        EXPECT_EQ(fl.hRel, c.h) << c.what;
        EXPECT_EQ(fl.vRel, c.v) << c.what;
        EXPECT_EQ(fl.hAlign, c.ha) << c.what;
        EXPECT_EQ(fl.vAlign, c.va) << c.what;
        EXPECT_EQ(fl.x, 12) << c.what;
        // A negative offset is passed on as it is.
        EXPECT_EQ(fl.y, -4) << c.what;
        EXPECT_EQ(fl.dist, 5) << c.what;
        // The single vertical spacing fills the distance above and the one below alike.
        EXPECT_EQ(fl.distTop, 7) << c.what;
        EXPECT_EQ(fl.distBottom, 7) << c.what;
        EXPECT_EQ(fl.wrapText, doc::para::WrapText::bothSides) << c.what;
    }
}

// Objects in hidden text are left out unless hidden text shows; objects in deleted text when
// deletions are hidden. An object past the last run takes the paragraph mark's formatting.
TEST(Floats, ObjectsInHiddenOrDeletedTextAreLeftOut) {
    doc::Document d;
    doc::para::Paragraph p;
    // Each object is held in the text by the three-byte character U+FFFC, and runs are measured in
    // bytes: the first run's 6 bytes cover two objects, the second's 4 cover "a" and the third.
    // The literal is split before "a" because the letter would otherwise be read as one more digit
    // of the hex escape.
    p.text =
        "\xEF\xBF\xBC\xEF\xBF\xBC"
        "a\xEF\xBF\xBC\xEF\xBF\xBC";
    doc::props::CharProps hidden, deleted, plain;
    hidden.hidden = true;
    // A value of 0 still marks the text as deleted; what counts is that del is set.
    deleted.del = 0;
    p.runs = std::vector<doc::para::Run>{{6, hidden}, {4, deleted}};  // the fourth object lies past them
    p.mark = plain;
    // There is one object for each placeholder character in the text, in the same order.
    p.objects.assign(4, doc::para::InlineObject(doc::para::obj::Image{}));
    struct Case {
        bool show_hidden, hide_deleted;
        std::vector<bool> left;
    };
    // When both kinds of text are shown the answer is an empty list rather than four false
    // entries, so code that indexes it has to allow for that.
    const Case cases[] = {
        {true, false, {}},
        {false, false, {true, true, false, false}},
        {false, true, {true, true, true, false}},
        {true, true, {false, false, true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(left_out_objects(d, p, nullptr, c.show_hidden, c.hide_deleted), c.left)
            << c.show_hidden << c.hide_deleted;
    // The mark's formatting reaches an object past the runs.
    p.mark = hidden;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(left_out_objects(d, p, nullptr, false, false), (std::vector<bool>{true, true, false, true}));
}

}  // namespace
}  // namespace quirewell::layout::test
