/*
 * Checks how text effects, warps and shape extras are limited, combined and looked up by name. A
 * sanitized() call returns a repaired value, or nothing where no usable value can be made, and the
 * expected numbers show whether a bad input is clamped, wrapped round or replaced by a default.
 * TextWarp::set_adj applies its limits on entry instead, while art_style builds a complete set of
 * effects from a style name and a list of theme colours.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing/shape_extra.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/drawing/wordart.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::wordart;
using props::Rgb;

TEST(TextFill, GradientWithoutStopsBecomesUnset) {
    TextEffects e;
    // A gradient without stops has no colour to draw, so the fill becomes unset. The default
    // TextFill{} below is a value in its own right and survives, so callers must keep the two
    // apart.
    e.fill = (TextFill{TextFill::Gradient{{}, 0}});
    EXPECT_FALSE(e.sanitized().fill.has_value());
    e.fill = TextFill{};
    EXPECT_EQ(e.sanitized().fill, TextFill{});
}

TEST(TextFill, GradientKeepsTenStopsSortedStably) {
    std::vector<GradStop> stops;
    // Positions fall from 90 to -20 and the red channel records each stop's index, so the final
    // order can be read from the colours.
    for (int i = 0; i < 12; ++i) stops.push_back({float(90 - i * 10), Rgb{std::uint8_t(i), 0, 0}, 0});
    stops[3].pos = 50;  // two stops at 50 keep their stored order: index 3 before index 4
    auto f = (TextFill{TextFill::Gradient{stops, 0}}).sanitized();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->as<TextFill::Gradient>()->stops.size(), 10u);
    for (std::size_t i = 1; i < f->as<TextFill::Gradient>()->stops.size(); ++i)
        EXPECT_LE(f->as<TextFill::Gradient>()->stops[i - 1].pos, f->as<TextFill::Gradient>()->stops[i].pos);
    std::vector<int> order;
    for (auto& s : f->as<TextFill::Gradient>()->stops) order.push_back(s.color.r);
    // Indices 10 and 11 are missing although they have the lowest positions: the list is cut to
    // its first ten stops before it is sorted. Sorting first would have kept them and dropped
    // others.
    EXPECT_EQ(order, (std::vector<int>{9, 8, 7, 6, 5, 3, 4, 2, 1, 0}));
}

TEST(TextFill, GradientAngles) {
    struct Case {
        // Angles wrap into 0 up to but not including 360: -90 becomes 270 and 725 becomes 5. For
        // 1e9 the remainder is 280, and the negative input gives 360 - 280 = 80. NaN becomes 0.
        float in, want;
    } cases[] = {{-90, 270}, {360, 0}, {725, 5}, {NAN, 0}, {1e9f, 280}, {-1e9f, 80}};
    for (const auto& c : cases) {
        auto f = (TextFill{TextFill::Gradient{{{0, Rgb{}, 0}}, c.in}}).sanitized();
        EXPECT_FLOAT_EQ(f->as<TextFill::Gradient>()->angle, c.want) << c.in;
    }
}

TEST(TextFill, SolidTransparency) {
    struct Case {
        float in, want;
    } cases[] = {{150, 100}, {-5, 0}, {NAN, 0}, {30, 30}};
    for (const auto& c : cases)
        EXPECT_EQ((TextFill{TextFill::Solid{Rgb{}, c.in}}).sanitized()->as<TextFill::Solid>()->transparency, c.want)
            << c.in;
}

TEST(TextEffects, SanitizedClampsEachMember) {
    TextEffects e;
    e.outline = TextOutline{};
    e.outline->width = NAN;
    e.glow = effects::Glow{};
    e.glow->size = -1;
    e.shadow = effects::Shadow{};
    e.shadow->angle = NAN;
    e.shadow->transparency = NAN;
    // Each member has its own repair: NaN becomes 50 in the first place but 0 in the last, 200 is
    // cut to 100 and -4 is raised to 0.
    e.reflection = Reflection{NAN, 200, -4, NAN};
    auto s = e.sanitized();
    EXPECT_EQ(s.outline->width, 0.75f);
    // A glow of negative size is removed altogether, unlike the outline, whose bad width is
    // replaced by 0.75 and whose large width is cut to 20.
    EXPECT_FALSE(s.glow);
    EXPECT_EQ(s.shadow->angle, 45);
    EXPECT_EQ(s.shadow->transparency, 60);
    EXPECT_EQ(*s.reflection, (Reflection{50, 100, 0, 0}));
    e.outline->width = 25;
    EXPECT_EQ(e.sanitized().outline->width, 20);
}

TEST(TextEffects, OverlayReplacesMembersWhole) {
    TextEffects base;
    base.fill = (TextFill{TextFill::Solid{Rgb{1, 1, 1}}});
    base.outline = TextOutline{Rgb{2, 2, 2}, 3, 10};
    base.glow = effects::Glow{Rgb{3, 3, 3}, 4, 0};
    TextEffects top;
    // The new glow differs in colour, size and transparency, so any member merged from the old one
    // would show. Fill and outline are unset in top and therefore keep the base's values.
    top.glow = effects::Glow{Rgb{9, 9, 9}, 1, 50};
    base.overlay(top);
    EXPECT_EQ(base.fill, (TextFill{TextFill::Solid{Rgb{1, 1, 1}}}));
    EXPECT_EQ(base.outline->width, 3);
    EXPECT_EQ(base.glow, top.glow);
}

TEST(TextWarp, SetAdjValidatesAndLimits) {
    TextWarp w{"textArchUp", {}};
    w.set_adj("adj", 500000000);
    EXPECT_EQ(w.adj_value("adj"), 100000000);
    // Rejected names leave the list as it was; among them are one of 17 letters, one with a hyphen
    // and one with a non-ASCII letter.
    for (auto bad : {"", "abcdefghijklmnopq", "ad-j", "adj\xC3\xA9"}) {
        w.set_adj(bad, 1);
        EXPECT_EQ(w.adj.size(), 1u) << bad;
    }
    // With "adj" already present, a1 to a7 fill the list to its limit of eight. A new name is then
    // ignored without an error, but an existing one such as a3 can still be changed.
    for (int i = 1; i < 8; ++i) w.set_adj("a" + std::to_string(i), i);
    ASSERT_EQ(w.adj.size(), 8u);
    w.set_adj("ninth", 9);
    EXPECT_EQ(w.adj.size(), 8u);
    EXPECT_FALSE(w.adj_value("ninth"));
    w.set_adj("a3", -200000000);
    EXPECT_EQ(w.adj_value("a3"), -100000000);
    EXPECT_FALSE(w.adj_value("ADJ"));
}

TEST(TextWarp, SanitizedNeedsAKnownPreset) {
    TextWarp w{"TextArchUp", {{"adj", 1}}};
    EXPECT_FALSE(w.sanitized());
    w.preset = "textArchUp";
    // Of two entries with the same name the later value wins, and the name with a space is
    // dropped, which leaves adj = 2.
    w.adj = {{"adj", 1}, {"adj", 2}, {"bad name", 3}};
    auto s = w.sanitized();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->adj, (std::vector<std::pair<std::string, std::int64_t>>{{"adj", 2}}));
    for (auto p : kWarpPresets) EXPECT_TRUE((TextWarp{std::string(p), {}}).sanitized()) << p;
}

TEST(ArtStyle, UsesThemeColoursWhereGiven) {
    auto solid = art_style("solid", {});
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->fill, TextFill{TextFill::Solid{Rgb::from_u32(0x156082)}});

    std::vector<Rgb> six{Rgb{1, 0, 0}, Rgb{2, 0, 0}, Rgb{3, 0, 0}, Rgb{4, 0, 0}, Rgb{5, 0, 0}, Rgb{6, 0, 0}};
    auto g = art_style("gradient", six);
    ASSERT_TRUE(g);
    // Six colours cover the list only up to index 5. Accent 1 sits at index 4 and is taken from
    // the list; accent 4 would be index 7, past its end, so the built-in colour stands in.
    EXPECT_EQ(g->fill->as<TextFill::Gradient>()->stops[0].color, (Rgb{5, 0, 0}));           // accent 1 from the list
    EXPECT_EQ(g->fill->as<TextFill::Gradient>()->stops[1].color, Rgb::from_u32(0x0F9ED5));  // accent 4 built in
    EXPECT_EQ(g->fill->as<TextFill::Gradient>()->angle, 90);
    auto sunset = art_style("sunset", six);
    EXPECT_EQ(sunset->fill->as<TextFill::Gradient>()->stops[0].color, (Rgb{6, 0, 0}));
    EXPECT_EQ(sunset->fill->as<TextFill::Gradient>()->stops[1].color, Rgb::from_u32(0xA02B93));
    EXPECT_EQ(sunset->outline->color, (Rgb{3, 0, 0}));

    auto hollow = art_style("hollow", {});
    // Hollow sets its fill to TextFill{} explicitly; the fill is present, not unset.
    EXPECT_EQ(hollow->fill, TextFill{});
    EXPECT_EQ(hollow->outline->width, 1);
    auto sh = art_style("shadowed", {});
    EXPECT_EQ(sh->shadow->transparency, 55);
    EXPECT_EQ(sh->shadow->blur, 3);
    EXPECT_EQ(art_style("glowing", {})->glow->size, 6);
    EXPECT_EQ(art_style("reflected", {})->reflection, (Reflection{50, 50, 0, 0.5f}));
    EXPECT_FALSE(art_style("Solid", {}));
    for (std::string_view s : {"solid", "outlined", "hollow", "gradient", "shadowed", "glowing", "reflected", "sunset"})
        EXPECT_TRUE(art_style(s, {})) << s;
}

TEST(ShapeExtra, EmptyOnlyWhenNothingIsSet) {
    using connector::ShapeExtra;
    EXPECT_TRUE(ShapeExtra{}.is_empty());
    ShapeExtra a;
    a.arrowEnd = true;
    EXPECT_FALSE(a.is_empty());
    ShapeExtra c;
    // A corner of 0 still counts as set, because emptiness depends on whether a value is present
    // and not on its size.
    c.corner = 0;
    EXPECT_FALSE(c.is_empty());
    ShapeExtra w;
    w.warp = TextWarp{"textPlain", {}};
    EXPECT_FALSE(w.is_empty());
    ShapeExtra s;
    s.start = connector::ConnEnd{3, 1};
    EXPECT_FALSE(s.is_empty());
    EXPECT_NE(s, ShapeExtra{});
}

TEST(ShapeKinds, KeywordsRoundTrip) {
    using para::ShapeKind;
    EXPECT_EQ(keyword(para::Wrap::inline_), "inline");
    EXPECT_EQ(from_keyword<para::Wrap>("inFrontOfText"), para::Wrap::inFrontOfText);
    EXPECT_EQ(keyword(para::Anchor::outsideMargin), "outsideMargin");
    EXPECT_EQ(keyword_count<ShapeKind>(), 15u);
    // The cast from an index relies on the enumerators being numbered from 0 without gaps. A new
    // kind also changes the count of 15 checked above.
    for (std::size_t i = 0; i < keyword_count<ShapeKind>(); ++i)
        EXPECT_EQ(from_keyword<ShapeKind>(keyword(ShapeKind(i))), ShapeKind(i));
}
