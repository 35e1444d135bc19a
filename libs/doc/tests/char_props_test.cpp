/*
 * Pins down how sets of optional character properties are overlaid, subtracted, split, compared
 * and copied. Throughout, a member that is not set differs from one set to false, zero or none.
 * The last two tests map OOXML names to the enums, including what an unknown name becomes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing/wordart.hpp"
#include "doc/props/char_props.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::props;

TEST(CharProps, EmptyUntilAnyMemberIsSet) {
    EXPECT_TRUE(CharProps{}.is_empty());
    // Several setters store what could pass for a default, such as false, 0 or none, or just
    // create an empty record: being set is what counts, not the value.
    std::vector<void (*)(CharProps&)> setters = {
        [](CharProps& c) { c.link = ""; },
        [](CharProps& c) { c.ins = 0; },
        [](CharProps& c) { c.bold = false; },
        [](CharProps& c) { c.font_ea = "X"; },
        [](CharProps& c) { c.text_effects.get_or_insert(); },
        [](CharProps& c) { c.fmt_change.get_or_insert(); },
        [](CharProps& c) { c.underline = Underline::none; },
        [](CharProps& c) { c.font_hint = FontHint::default_; },
        [](CharProps& c) { c.lang_ea = "ja-JP"; },
    };
    for (auto set : setters) {
        CharProps c;
        set(c);
        EXPECT_FALSE(c.is_empty());
        EXPECT_NE(c, CharProps{});
    }
}

TEST(CharProps, OverlayExplicitFalseOverrides) {
    CharProps base;
    base.bold = true;
    base.italic = true;
    CharProps top;
    top.bold = false;
    base.overlay(top);
    // Compared with false rather than tested with EXPECT_FALSE, which a member that is not set
    // would pass as well.
    EXPECT_EQ(base.bold, false);
    EXPECT_EQ(base.italic, true);
}

TEST(CharProps, OverlayMergesTextEffectsMemberByMember) {
    CharProps withFill;
    withFill.text_effects.get_or_insert().fill = (wordart::TextFill{wordart::TextFill::Solid{Rgb{1, 2, 3}}});
    CharProps withOutline;
    withOutline.text_effects.get_or_insert().outline = wordart::TextOutline{Rgb{4, 5, 6}, 1, 0};

    // The effects records are merged: the fill comes from the left side and the outline from the
    // right, where replacing the whole record would lose the fill.
    auto both = withFill.overlaid(withOutline);
    ASSERT_TRUE(both.text_effects);
    EXPECT_TRUE(both.text_effects->fill);
    EXPECT_TRUE(both.text_effects->outline);

    // A base without any effects record gets one that holds just the outline.
    auto only = CharProps{}.overlaid(withOutline);
    ASSERT_TRUE(only.text_effects);
    EXPECT_FALSE(only.text_effects->fill);
    EXPECT_TRUE(only.text_effects->outline);
    // The source of an overlay is never changed.
    EXPECT_FALSE(withFill.text_effects->outline);
}

TEST(CharProps, OverlayReplacesOrKeepsFormatChange) {
    CharProps target;
    target.fmt_change.emplace();
    target.fmt_change->rev = 1;
    target.fmt_change->old.bold = true;
    CharProps none;
    // An overlay that carries no change record leaves the existing one in place.
    target.overlay(none);
    ASSERT_TRUE(target.fmt_change);
    EXPECT_EQ(target.fmt_change->rev, 1u);

    CharProps other;
    other.fmt_change.emplace();
    other.fmt_change->rev = 7;
    other.fmt_change->old.italic = true;
    // Unlike text effects, a change record is replaced whole: the old bold is gone afterwards, not
    // merged with the new italic.
    target.overlay(other);
    EXPECT_EQ(target.fmt_change->rev, 7u);
    EXPECT_FALSE(target.fmt_change->old.bold);
    EXPECT_EQ(target.fmt_change->old.italic, true);
    // Deep copy: changing the target's change record leaves the other's alone.
    target.fmt_change->old.size = 3;
    EXPECT_FALSE(other.fmt_change->old.size);
}

TEST(CharProps, MinusKeepsEastAsianFontEffectsAndChanges) {
    CharProps a;
    a.font = "Arial";
    a.font_ea = "Yu Gothic";
    a.size = 12;
    a.text_effects.get_or_insert();
    CharProps b;
    b.font = "Arial";
    b.font_ea = "Yu Gothic";
    b.size = 11;
    b.text_effects.get_or_insert();
    // Members equal on both sides are dropped, so font goes and size 12 stays against 11. The East
    // Asian font and the effects stay even when equal, so subtracting a set from itself need not
    // give an empty one.
    auto m = a.minus(b);
    EXPECT_FALSE(m.font);
    EXPECT_EQ(m.font_ea, "Yu Gothic");
    EXPECT_EQ(m.size, 12.0f);
    EXPECT_TRUE(m.text_effects);

    CharProps full = a;
    full.link = "x";
    full.ins = 2;
    // Subtracting an empty set removes nothing, link and insertion mark included.
    EXPECT_EQ(full.minus(CharProps{}), full);
    // A NaN is never equal, so it is never removed.
    CharProps n;
    n.size = NAN;
    EXPECT_TRUE(n.minus(n).size);
}

TEST(CharProps, FormattingAndClearedSplitAnnotations) {
    CharProps c;
    c.bold = true;
    c.link = "https://example.org";
    c.ins = 1;
    c.del = 2;
    c.fmt_change.emplace();
    // formatting() and cleared() divide the set in two. The change record goes with link, ins and
    // del into the cleared() half, although what it holds is formatting.
    auto f = c.formatting();
    EXPECT_EQ(f.bold, true);
    EXPECT_FALSE(f.link || f.ins || f.del || f.fmt_change);
    auto k = c.cleared();
    EXPECT_FALSE(k.bold);
    EXPECT_EQ(k.link, c.link);
    EXPECT_EQ(k.ins, 1u);
    EXPECT_EQ(k.del, 2u);
    EXPECT_TRUE(k.fmt_change);
    // The halves do not overlap, so nothing survives both calls.
    EXPECT_TRUE(c.formatting().cleared().is_empty());
    CharProps onlyFormatting;
    onlyFormatting.size = 9;
    onlyFormatting.color = TextColor::automatic();
    EXPECT_TRUE(onlyFormatting.cleared().is_empty());
}

TEST(CharProps, EqualityFollowsFloatRules) {
    CharProps a, b;
    a.size = 0.0f;
    b.size = -0.0f;
    EXPECT_EQ(a, b);
    a.size = NAN;
    b.size = NAN;
    EXPECT_NE(a, b);
    // A set holding a NaN differs even from itself, so equality cannot take a shortcut when both
    // sides are the same object.
    EXPECT_NE(a, a);
    CharProps x, y;
    x.fmt_change.emplace();
    y.fmt_change.emplace();
    // The two records are separate allocations or copies, so they must be compared by content.
    EXPECT_EQ(x, y);
    y.fmt_change->old.bold = true;
    EXPECT_NE(x, y);
}

TEST(CharProps, CopiesAreDeep) {
    CharProps a;
    a.text_effects.get_or_insert().glow = effects::Glow{};
    // The nesting checks that copying goes down every level and not just the first.
    a.fmt_change.emplace().old.fmt_change.emplace().old.bold = true;  // nested change records
    CharProps b = a;
    EXPECT_EQ(a, b);
    b.text_effects->glow->size = 9;
    b.fmt_change->old.fmt_change->old.bold = false;
    // 5 is the size a new Glow starts with, so the 9 written through b did not reach a.
    EXPECT_EQ(a.text_effects->glow->size, 5);
    EXPECT_EQ(a.fmt_change->old.fmt_change->old.bold, true);
    EXPECT_NE(a, b);
}

TEST(Underline, FromOoxml) {
    // Names that are not recognised give single. "doubleWave" is such a case: it spells the
    // enumerator, while the OOXML name is "wavyDouble". Heavy and long variants fold into the
    // plain style, as "dashLongHeavy" into dash.
    struct Case {
        const char* k;
        Underline want;
    } cases[] = {
        {"Single", Underline::single},        {"none", Underline::none},
        {"words", Underline::words},          {"double", Underline::double_},
        {"thick", Underline::thick},          {"dottedHeavy", Underline::dotted},
        {"dashLong", Underline::dash},        {"dashedHeavy", Underline::dash},
        {"dashLongHeavy", Underline::dash},   {"thickDash", Underline::dash},
        {"dashDotHeavy", Underline::dotDash}, {"dashDotDotHeavy", Underline::dotDotDash},
        {"wavyHeavy", Underline::wave},       {"wavyDouble", Underline::doubleWave},
        {"doubleWave", Underline::single},    {"", Underline::single},
    };
    for (const auto& c : cases) EXPECT_EQ(underline_from_ooxml(c.k), c.want) << c.k;
}

TEST(Highlight, FromOoxml) {
    // The names are shifted against the enum: OOXML "green" is brightGreen and "darkGreen" is
    // green. Matching is case-sensitive and an unknown name gives none, as "Yellow" shows.
    struct Case {
        const char* k;
        Highlight want;
    } cases[] = {
        {"green", Highlight::brightGreen},  {"darkGreen", Highlight::green}, {"Yellow", Highlight::none},
        {"cyan", Highlight::turquoise},     {"magenta", Highlight::pink},    {"darkCyan", Highlight::teal},
        {"darkMagenta", Highlight::violet}, {"darkGray", Highlight::gray50}, {"lightGray", Highlight::gray25},
        {"white", Highlight::white},        {"yellow", Highlight::yellow},   {"brightGreen", Highlight::none},
    };
    for (const auto& c : cases) EXPECT_EQ(highlight_from_ooxml(c.k), c.want) << c.k;
    EXPECT_EQ(keyword(Highlight::gray25), "gray25");
    // The model's own keywords are a separate vocabulary: "brightGreen" is read here but gives
    // none through highlight_from_ooxml.
    EXPECT_EQ(from_keyword<Highlight>("brightGreen"), Highlight::brightGreen);
}
