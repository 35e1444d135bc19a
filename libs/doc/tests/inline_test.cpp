/*
 * Tests inline objects as a document holds them: the rectangles of a group's children, plain text,
 * text box references, alternative text, float geometry, and copying and equality. The helpers
 * build groups and pictures with just the numbers a case needs. Objects are wrapped in
 * InlineObject and reached again through as<>, which gives access to the stored value, so a write
 * through it changes that object. Copies may share drawing records but not control records.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing/graphic.hpp"
#include "doc/drawing/wrap.hpp"
#include "doc/model/inline_object.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::para;
namespace base = quirewell::base;

namespace {

// Both the group and its child space are square, so one scale, w / ch_w, holds for both axes: 200
// over 100 doubles positions and sizes.
InlineObject group_of(float w, float ch_w, std::vector<GroupChild> children) {
    obj::Group g;
    g.w = w;
    g.h = w;
    g.ch_w = ch_w;
    g.ch_h = ch_w;
    g.children = std::move(children);
    return g;
}

GroupChild picture_at(float x, float w) {
    obj::Image img;
    img.w = w;
    img.h = 10;
    return GroupChild{x, 0, img};
}

}  // namespace

TEST(InlineObject, GroupRectsScaleIntoTheGroup) {
    auto g = group_of(200, 100, {picture_at(10, 50)});
    auto rects = g.group_rects({72, 0});
    ASSERT_EQ(rects.size(), 1u);
    // The child's x is scaled and then added to the group's origin: 72 + 10 * 2 = 92. Its width
    // becomes 50 * 2 = 100.
    EXPECT_FLOAT_EQ(rects[0].first.x, 92);
    EXPECT_FLOAT_EQ(rects[0].first.w, 100);
    // The second member points at the child inside g, not at a copy, so it is usable only while g
    // and its list of children stay in place.
    EXPECT_EQ(rects[0].second, &g.as<obj::Group>()->children[0].obj);

    // A child space that is zero, negative or not finite can't give a scale, so children keep
    // their own size and 50 stays 50.
    for (float bad : {0.0f, -5.0f, INFINITY, NAN}) {
        auto b = group_of(200, bad, {picture_at(10, 50)});
        EXPECT_FLOAT_EQ(b.group_rects({0, 0})[0].first.w, 50) << bad;
    }
    // Sizes are limited after scaling: 3000 * 2 = 6000 is cut to 4000, and -2.5 * 2 becomes 0. NaN
    // counts as 0 for position and size alike.
    auto big = group_of(200, 100, {picture_at(0, 3000), picture_at(0, -2.5f), picture_at(NAN, NAN)});
    auto r = big.group_rects({0, 0});
    EXPECT_EQ(r[0].first.w, 4000);
    EXPECT_EQ(r[1].first.w, 0);
    EXPECT_EQ(r[2].first.x, 0);
    EXPECT_EQ(r[2].first.w, 0);

    // A child space so small that the scale overflows: a side of 0 stays 0, any other is cut
    // to 4000, never NaN.
    auto tiny = group_of(3e38f, 1e-38f, {picture_at(0, 0), picture_at(0, 2)});
    // 3e38 / 1e-38 overflows to infinity, and 0 times infinity would be NaN. The first picture has
    // width 0 but the helper's height of 10, so it shows both outcomes.
    auto t = tiny.group_rects({0, 0});
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].first.x, 0);
    EXPECT_EQ(t[0].first.w, 0);
    EXPECT_EQ(t[0].first.y, 0);
    EXPECT_EQ(t[0].first.h, 4000);
    EXPECT_EQ(t[1].first.w, 4000);
}

TEST(InlineObject, GroupRectsLookAtDrawableChildrenOnly) {
    std::vector<GroupChild> many(1500, picture_at(1, 1));
    // At most 1000 rectangles come back, however many children the group has.
    EXPECT_EQ(group_of(10, 10, many).group_rects({0, 0}).size(), 1000u);
    // A group inside the group gets no rectangle and its picture isn't reached either; a field has
    // nothing to draw.
    std::vector<GroupChild> nested{GroupChild{0, 0, group_of(5, 5, {picture_at(0, 1)})},
                                   GroupChild{0, 0, obj::Field{}}};
    EXPECT_TRUE(group_of(10, 10, nested).group_rects({0, 0}).empty());
    EXPECT_TRUE(InlineObject(obj::Field{}).group_rects({0, 0}).empty());
}

// A field shows its stored result "12" rather than its instruction "PAGE", and a ruby gives its
// base without the annotation.
TEST(InlineObject, PlainText) {
    EXPECT_EQ(InlineObject(obj::Field{"PAGE", "12", false, false, ""}).plain_text(), "12");
    EXPECT_EQ(InlineObject(obj::BookmarkStart{"b"}).plain_text(), "");
    obj::Ruby r;
    r.base = "kanji";
    r.ruby = "kana";
    EXPECT_EQ(InlineObject(r).plain_text(), "kanji");
}

TEST(InlineObject, TextBoxesAndSlots) {
    obj::Shape s;
    s.story = 4;
    obj::Shape plain;
    obj::Shape other;
    other.story = 9;
    auto g = group_of(10, 10,
                      {GroupChild{0, 0, s}, GroupChild{0, 0, plain}, GroupChild{0, 0, other},
                       GroupChild{0, 0, group_of(1, 1, {GroupChild{0, 0, s}})}});
    EXPECT_EQ(g.text_boxes(), (std::vector<std::uint32_t>{4, 9}));
    auto slots = g.text_box_slots();
    // The three shapes directly in the group each give a slot, including the one without a story,
    // while the shape in the nested group gives none. Writing 5 through slots[1] therefore gives
    // the empty shape a story, and 5 appears between 4 and 9.
    ASSERT_EQ(slots.size(), 3u);
    *slots[1] = 5;
    EXPECT_EQ(g.text_boxes(), (std::vector<std::uint32_t>{4, 5, 9}));
    EXPECT_EQ(InlineObject(s).text_boxes(), (std::vector<std::uint32_t>{4}));
    EXPECT_TRUE(InlineObject(obj::NoteRef{}).text_boxes().empty());
}

TEST(InlineObject, SetAltText) {
    InlineObject img = obj::Image{};
    EXPECT_TRUE(img.set_alt_text("a cat"));
    EXPECT_EQ(img.as<obj::Image>()->alt, "a cat");
    InlineObject shape = obj::Shape{};
    EXPECT_TRUE(shape.set_alt_text("box"));
    EXPECT_EQ(shape.as<obj::Shape>()->float_.alt.text, "box");
    InlineObject field = obj::Field{};
    EXPECT_FALSE(field.set_alt_text("x"));
    EXPECT_EQ(field, InlineObject(obj::Field{}));
    std::string longer;
    // Each round adds one character of two bytes, 20,010 bytes in all, so a limit counted in bytes
    // would give a different size.
    for (int i = 0; i < 10005; ++i) longer += "\xC3\xA9";
    InlineObject g = obj::Graphic{};
    EXPECT_TRUE(g.set_alt_text(longer));
    EXPECT_EQ(g.as<obj::Graphic>()->alt.size(), 20000u);  // 10,000 two-byte characters
}

TEST(InlineObject, NoteSeparator) {
    // The object needs a name because s refers to the value stored inside it and is used in the
    // lines that follow.
    auto sep = InlineObject::note_separator(false);
    auto s = sep.as<obj::Opaque>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->format, "docx");
    EXPECT_EQ(s->xml, "<w:r><w:separator/></w:r>");
    EXPECT_EQ(s->text, "");
    EXPECT_EQ(InlineObject::note_separator(true).as<obj::Opaque>()->xml, "<w:r><w:continuationSeparator/></w:r>");
}

TEST(Float, DefaultsAndExtents) {
    Float f;
    EXPECT_EQ(f.wrap, Wrap::inline_);
    EXPECT_EQ(f.wrapText, WrapText::bothSides);
    EXPECT_EQ(f.hRel, Anchor::column);
    EXPECT_FALSE(f.hAlign || f.vAlign || f.flipH || f.flipV || f.hidden);
    EXPECT_TRUE(f.alt.is_empty());
    f.effect = {NAN, -3, 2000, 5};
    EXPECT_EQ(f.effect_extent(), (std::array<float, 4>{0, 0, 1584, 5}));
}

// Padding is half the growth of the turned box on each axis. For 9000 by 50 at 90 degrees the
// width is first cut to 4000, so x is (50 - 4000) / 2 = -1975. A square of 100 at 45 degrees spans
// 141.4214, which gives 20.7107 on both axes.
TEST(Float, SpinPad) {
    struct Case {
        float rot, w, h, px, py;
    } cases[] = {
        {0, 100, 50, 0, 0},   {90, 100, 50, -25, 25},      {-270, 100, 50, -25, 25},           {NAN, 100, 50, 0, 0},
        {180, 100, 50, 0, 0}, {90, 9000, 50, -1975, 1975}, {45, 100, 100, 20.7107f, 20.7107f},
    };
    for (const auto& c : cases) {
        Float f;
        f.rot = c.rot;
        auto [x, y] = f.spin_pad(c.w, c.h);
        EXPECT_NEAR(x, c.px, 1e-3) << c.rot;
        EXPECT_NEAR(y, c.py, 1e-3) << c.rot;
    }
}

TEST(InlineObject, EqualityAndRubyProps) {
    obj::Shape a;
    obj::Shape b = a;
    b.float_.rot = 90;
    EXPECT_NE(InlineObject(a), InlineObject(b));
    EXPECT_EQ(InlineObject(a), InlineObject(a));
    obj::Ruby r1, r2;
    r2.props.emplace();
    EXPECT_EQ(r1, r2);  // an absent record equals an empty one
    r2.props->bold = true;
    EXPECT_NE(r1, r2);
    obj::Ruby n;
    // NaN differs from itself, so even an object compared with itself is unequal; equality must
    // not take a shortcut through the address.
    n.size = NAN;
    EXPECT_NE(n, n);
    EXPECT_EQ(ruby_align_from_ooxml("rightVertical"), RubyAlign::rightVertical);
    EXPECT_FALSE(ruby_align_from_ooxml("Center"));
    EXPECT_EQ(keyword(InlineObject(obj::PermEnd{}).kind()), "permEnd");
}

TEST(InlineObject, ControlStartCopiesItsRecordDeeply) {
    obj::ControlStart cs;
    cs.control.emplace(control::ControlKind::comboBox);
    InlineObject a = cs;
    InlineObject b = a;
    // If the two objects shared the record, this write would show up in a as well.
    b.as<obj::ControlStart>()->control->tag = "t";
    EXPECT_EQ(a.as<obj::ControlStart>()->control->tag, "");
    // The test never sets this text; it comes from constructing the record for a combo box.
    EXPECT_EQ(a.as<obj::ControlStart>()->control->placeholderText, "Pick an option.");
    EXPECT_NE(a, b);
}

TEST(InlineObject, CopiesShareDrawingsAndCompareThemByContent) {
    obj::Graphic g;
    g.w = 10;
    graphic::Graphic content;
    content.w = 42;
    g.graphic = base::Shared<graphic::Graphic>(content);
    InlineObject a = g;
    InlineObject b = a;
    // Drawings are shared by copies, unlike the control record above.
    EXPECT_TRUE(base::Shared<graphic::Graphic>::ptr_eq(a.as<obj::Graphic>()->graphic, b.as<obj::Graphic>()->graphic));
    EXPECT_EQ(a, b);
    obj::Graphic other = g;
    other.graphic = base::Shared<graphic::Graphic>(content);  // equal content, another allocation
    EXPECT_EQ(a, InlineObject(other));
    content.w = 43;
    // This handle holds width 43 while a still holds 42. The outer objects are otherwise the same,
    // so the difference must be found inside the drawing.
    other.graphic = base::Shared<graphic::Graphic>(content);
    EXPECT_NE(a, InlineObject(other));

    Float f;
    wrap::WrapPolygon poly;
    poly.points = {{0, 0}, {10, 0}, {0, 10}};
    f.wrapPolygon = base::Shared<wrap::WrapPolygon>(poly);
    Float f2 = f;
    // The polygon is optional in a float, so the handles are dereferenced before their allocations
    // are compared.
    EXPECT_TRUE(base::Shared<wrap::WrapPolygon>::ptr_eq(*f.wrapPolygon, *f2.wrapPolygon));
    EXPECT_EQ(f, f2);
    EXPECT_NE(f, Float{});
}
