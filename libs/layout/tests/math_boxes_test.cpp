// The equation boxes' shared operations: spacing classes after demotion, putting one box into
// another, and the editor's two questions of a finished layout (the slot under a point, the slot
// of a caret position).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "layout/math/boxes.hpp"
#include "layout/math/math_layout.hpp"

namespace quirewell::layout::math {
namespace {

using typeset::AtomClass;
using typeset::Bx;
using typeset::classes;

Bx atom(AtomClass left, AtomClass right, bool transparent = false) {
    Bx b;
    b.left_class = left;
    b.right_class = right;
    b.transparent = transparent;
    b.width = 5;
    return b;
}

TEST(MathClasses, BinaryOperatorsWithNothingToCombineBecomeOrdinary) {
    using C = AtomClass;
    struct Case {
        const char* what;
        std::vector<Bx> atoms;
        std::vector<std::pair<C, C>> want;
    };
    const Case cases[] = {
        {"leading binary", {atom(C::Bin, C::Bin), atom(C::Ord, C::Ord)}, {{C::Ord, C::Ord}, {C::Ord, C::Ord}}},
        {"between ordinaries",
         {atom(C::Ord, C::Ord), atom(C::Bin, C::Bin), atom(C::Ord, C::Ord)},
         {{C::Ord, C::Ord}, {C::Bin, C::Bin}, {C::Ord, C::Ord}}},
        {"after a relation",
         {atom(C::Ord, C::Ord), atom(C::Rel, C::Rel), atom(C::Bin, C::Bin), atom(C::Ord, C::Ord)},
         {{C::Ord, C::Ord}, {C::Rel, C::Rel}, {C::Ord, C::Ord}, {C::Ord, C::Ord}}},
        {"trailing", {atom(C::Ord, C::Ord), atom(C::Bin, C::Bin)}, {{C::Ord, C::Ord}, {C::Ord, C::Ord}}},
        {"before a relation",
         {atom(C::Ord, C::Ord), atom(C::Bin, C::Bin), atom(C::Rel, C::Rel)},
         {{C::Ord, C::Ord}, {C::Ord, C::Ord}, {C::Rel, C::Rel}}},
        {"before a closing fence",
         {atom(C::Open, C::Open), atom(C::Ord, C::Ord), atom(C::Bin, C::Bin), atom(C::Close, C::Close)},
         {{C::Open, C::Open}, {C::Ord, C::Ord}, {C::Ord, C::Ord}, {C::Close, C::Close}}},
        {"after an opening fence",
         {atom(C::Open, C::Open), atom(C::Bin, C::Bin), atom(C::Ord, C::Ord)},
         {{C::Open, C::Open}, {C::Ord, C::Ord}, {C::Ord, C::Ord}}},
        // A transparent box is passed over: the binary operator still has an ordinary before it.
        {"transparent neighbour",
         {atom(C::Ord, C::Ord), atom(C::Punct, C::Punct, true), atom(C::Bin, C::Bin), atom(C::Ord, C::Ord)},
         {{C::Ord, C::Ord}, {C::Punct, C::Punct}, {C::Bin, C::Bin}, {C::Ord, C::Ord}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(classes(c.atoms), c.want) << c.what;
}

TEST(MathClasses, GapsAreEighteenthsOfTheSizeAndOnlyThePositiveOnesStayInScripts) {
    using C = AtomClass;
    typeset::Ctx ctx;
    ctx.size = 18;  // 1 mu = 1 pt in text style; no MATH table: scripts at 70 %, 0.7 pt a mu
    const typeset::MathStyle text{}, script{false, false, false, 1};
    struct Case {
        const char* what;
        std::vector<Bx> atoms;
        typeset::MathStyle st;
        std::vector<float> want;
    };
    const Case cases[] = {
        {"binary between ordinaries",
         {atom(C::Ord, C::Ord), atom(C::Bin, C::Bin), atom(C::Ord, C::Ord)},
         text,
         {0, 4, 4}},
        {"binary after a relation",
         {atom(C::Ord, C::Ord), atom(C::Rel, C::Rel), atom(C::Bin, C::Bin), atom(C::Ord, C::Ord)},
         text,
         {0, 5, 5, 0}},
        {"leading binary", {atom(C::Bin, C::Bin), atom(C::Ord, C::Ord)}, text, {0, 0}},
        {"binary in a script", {atom(C::Ord, C::Ord), atom(C::Bin, C::Bin), atom(C::Ord, C::Ord)}, script, {0, 0, 0}},
        {"operator in a script", {atom(C::Ord, C::Ord), atom(C::Op, C::Op)}, script, {0, 3 * 0.7f}},
        {"transparent box between",
         {atom(C::Ord, C::Ord), atom(C::Punct, C::Punct, true), atom(C::Rel, C::Rel)},
         text,
         {0, 0, 5}},
    };
    for (const auto& c : cases) {
        const std::vector<float> got = gaps_between(c.atoms, c.st, ctx.size_at(c.st));
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-4) << c.what << " gap " << i;
    }
}

TEST(MathBoxes, PuttingAChildGrowsTheExtentsButNeverBelowZero) {
    Bx parent;
    Bx child;
    child.ascent = 2;
    child.descent = 1;
    child.width = 4;
    child.slots.push_back(Slot{{}, 0, 1, 1, 2, 1});
    parent.put(std::move(child), 3, 2);
    EXPECT_FLOAT_EQ(parent.ascent, 4);
    EXPECT_FLOAT_EQ(parent.descent, 0) << "a child raised past its descent leaves no descent";
    EXPECT_FLOAT_EQ(parent.width, 0) << "the caller sets the width";
    ASSERT_EQ(parent.slots.size(), 1u);
    EXPECT_FLOAT_EQ(parent.slots[0].x, 4);
    EXPECT_FLOAT_EQ(parent.slots[0].y, 3);
    Bx nan_child;
    nan_child.ascent = std::numeric_limits<float>::quiet_NaN();
    parent.put(std::move(nan_child), 0, 0);
    EXPECT_FLOAT_EQ(parent.ascent, 4) << "a value that is not a number keeps the old extent";
}

// A screen-only item moves with its box like any other, the item it holds shifted.
TEST(MathBoxes, PuttingShiftsTheItemsHeldForTheScreen) {
    Bx child;
    child.items.push_back(ScreenOnly(Line{0, 0, 4, 1, 0.5f, {}, true}));
    child.items.push_back(Rect{1, 1, 2, 2, {}});
    Bx parent;
    parent.put(std::move(child), 3, 2);
    ASSERT_EQ(parent.items.size(), 2u);
    const auto* held = std::get_if<ScreenOnly>(&parent.items[0]);
    ASSERT_TRUE(held && held->item);
    const auto* line = std::get_if<Line>(held->item.get());
    ASSERT_TRUE(line);
    EXPECT_EQ((std::array{line->x0, line->y0, line->x1, line->y1}), (std::array{3.0f, 2.0f, 7.0f, 3.0f}));
    EXPECT_TRUE(line->dotted);
    EXPECT_FLOAT_EQ(std::get<Rect>(parent.items[1]).x, 4);
    const ScreenOnly copy = *held;
    EXPECT_EQ(copy, *held) << "a copy holds an equal item of its own";
    EXPECT_NE(copy.item.get(), held->item.get());
}

// Shaped text gives its box a caret stop before each character and one at the end, and one
// item of the glyphs with the text shaped; an atom takes the stops as its slots.
TEST(MathGlyphs, ShapedTextKeepsItsCaretsOnTheBox) {
    typeset::Ctx ctx;
    Bx two = typeset::Ctx::glyphs(ctx.face, nullptr, ctx.face, "a\u00E9", 10, 0, {}, false, false);
    ASSERT_EQ(two.carets.size(), 3u) << "two characters, three stops (byte length does not count)";
    EXPECT_FLOAT_EQ(two.carets[0], 0);
    EXPECT_GT(two.carets[1], 0);
    EXPECT_LT(two.carets[1], two.width);
    EXPECT_FLOAT_EQ(two.carets[2], two.width);
    ASSERT_EQ(two.items.size(), 1u);
    EXPECT_EQ(std::get<Glyphs>(two.items[0]).text, "a\u00E9");
    EXPECT_EQ(std::get<Glyphs>(two.items[0]).glyphs.size(), 2u);
    EXPECT_FALSE(two.glyph) << "two glyphs are no single glyph";

    Bx none = typeset::Ctx::glyphs(ctx.face, nullptr, ctx.face, "", 10, 0, {}, false, false);
    EXPECT_FLOAT_EQ(none.width, 0);
    EXPECT_TRUE(none.items.empty());
    EXPECT_EQ(none.carets, std::vector<float>{0});

    Bx one = typeset::Ctx::glyphs(ctx.face, nullptr, ctx.face, "x", 10, 0, {}, false, false);
    ASSERT_TRUE(one.glyph);
    EXPECT_EQ(one.carets, (std::vector<float>{0, one.width}));

    Bx atom = typeset::Ctx::text_atom(ctx.face, nullptr, ctx.face, "a\u00E9", 10, 0, {}, false, false, {}, 4);
    EXPECT_TRUE(atom.carets.empty()) << "the atom's stops are its slots";
    ASSERT_EQ(atom.slots.size(), 3u);
    EXPECT_EQ(atom.slots[2].off, 6u);
    EXPECT_FLOAT_EQ(atom.slots[1].x, two.carets[1]);
}

TEST(MathLayoutQueries, TheSlotUnderAPointAndTheSlotOfAPosition) {
    MathLayout none;
    EXPECT_FALSE(none.hit(0, 0));
    EXPECT_EQ(none.slot({}, 0), nullptr);

    MathLayout one;
    one.slots = {Slot{{{0, 1}}, 2, 10, 0, 5, 2}};
    EXPECT_EQ(one.hit(500, -300), &one.slots[0]) << "one slot answers wherever";

    MathLayout l;
    // Two slots at the same x, one inside the other: the point inside both finds the shorter.
    l.slots = {Slot{{}, 0, 10, 0, 10, 4}, Slot{{{0, 0}}, 0, 10, 0, 3, 1}, Slot{{}, 1, 30, 0, 10, 4},
               Slot{{}, 2, 40, 20, 10, 4}};
    EXPECT_EQ(l.hit(10, 1), &l.slots[1]);
    // A vertical miss weighs three times a horizontal one: 5 pt below the slot at x 30 scores 15
    // against 35 for the one at x 10; 8 pt above it scores 24 against 10.7 for the slot at x 40,
    // whose height holds the point 10 pt to its left.
    EXPECT_EQ(l.hit(30, -9), &l.slots[2]);
    EXPECT_EQ(l.hit(30, 18), &l.slots[3]);
    // Equal scores: the earlier slot.
    MathLayout tie;
    tie.slots = {Slot{{}, 0, 0, 0, 1, 1}, Slot{{}, 1, 10, 0, 1, 1}};
    EXPECT_EQ(tie.hit(5, 0), &tie.slots[0]);
    // A slot whose score is not a number loses even to an infinite score.
    MathLayout odd;
    odd.slots = {Slot{{}, 0, std::numeric_limits<float>::quiet_NaN(), 0, 1, 1}, Slot{{}, 1, 10, 0, 1, 1}};
    EXPECT_EQ(odd.hit(std::numeric_limits<float>::infinity(), 0), &odd.slots[1]);
    EXPECT_EQ(odd.hit(0, 0), &odd.slots[1]);

    ASSERT_NE(l.slot({}, 1), nullptr);
    EXPECT_FLOAT_EQ(l.slot({}, 1)->x, 30);
    ASSERT_NE(l.slot({}, 99), nullptr) << "past the last offset: the highest of the path";
    EXPECT_EQ(l.slot({}, 99)->off, 2u);
    EXPECT_EQ(l.slot({{0, 0}}, 7)->off, 0u);
    EXPECT_EQ(l.slot({{5, 5}}, 0), nullptr) << "a path no slot has";
}

// Stretchy glyphs from a construction of the font: the first size variant long enough (within a
// font unit), else an assembly whose extenders repeat until the target is reached and whose
// joints overlap more to shrink it back, but never past what their connectors allow. The
// measuring face (no font file) gives every glyph an advance of 500 and ink from -250 to 750;
// at a size of 1000 points and 1000 units per em a font unit is a point.
// Scripts and limits without a MATH table, at 10 pt: every shift comes from the fallback shares
// of the size. Each box carries one caret slot (base 0, subscript 1, superscript 2) to show
// where it was put.
Bx piece(float w, float a, float d, std::size_t off) {
    Bx b;
    b.width = w, b.ascent = a, b.descent = d;
    b.slots.push_back(Slot{{}, off, 0, 0, 0, 0});
    return b;
}
const Slot& at(const Bx& b, std::size_t off) {
    for (const auto& s : b.slots)
        if (s.off == off) return s;
    ADD_FAILURE() << "no slot " << off;
    return b.slots.at(0);
}

TEST(MathScripts, ShiftsClearancesAndLimitsFromTheFallbackShares) {
    typeset::Ctx ctx;
    ctx.size = 10;
    const typeset::MathStyle text{}, cramped{false, true, false, 0};
    struct Case {
        const char* what;
        Bx base;
        std::optional<Bx> sub, sup;
        typeset::MathStyle st;
        bool single;
        float sup_x, sup_y, sub_x, sub_y, width;
    };
    const Case cases[] = {
        {"superscript on a glyph", piece(5, 7, 0, 0), std::nullopt, piece(3, 2, 0, 2), text, true, 5, 3.6f, 0, 0, 8.5f},
        {"cramped", piece(5, 7, 0, 0), std::nullopt, piece(3, 2, 0, 2), cramped, true, 5, 2.9f, 0, 0, 8.5f},
        {"compound base", piece(5, 8, 0, 0), std::nullopt, piece(3, 2, 0, 2), text, false, 5, 5.5f, 0, 0, 8.5f},
        // The gap is 1 pt short with 2.5 pt of room: only the superscript moves, up by 1 pt.
        {"superscript rises", piece(5, 7, 0, 0), piece(3, 2.1f, 0, 1), piece(3, 2, 3, 2), text, true, 5, 5.1f, 5, -2,
         8.5f},
        // Its bottom already at the limit: the subscript drops by the whole 2 pt.
        {"subscript drops", piece(5, 7, 0, 0), piece(3, 5.6f, 0, 1), piece(3, 2, 0, 2), text, true, 5, 3.6f, 5, -4,
         8.5f},
        {"italic base",
         [] {
             Bx b = piece(5, 7, 0, 0);
             b.italic = 2;
             return b;
         }(),
         piece(4, 1, 0, 1), piece(3, 1, 0, 2), text, true, 7, 3.6f, 5, -2, 10.5f},
    };
    for (const Case& c : cases) {
        Bx out = ctx.attach(c.base, c.sub, c.sup, c.st, c.single);
        if (c.sup) {
            EXPECT_NEAR(at(out, 2).x, c.sup_x, 1e-4) << c.what;
            EXPECT_NEAR(at(out, 2).y, c.sup_y, 1e-4) << c.what;
        }
        if (c.sub) {
            EXPECT_NEAR(at(out, 1).x, c.sub_x, 1e-4) << c.what;
            EXPECT_NEAR(at(out, 1).y, c.sub_y, 1e-4) << c.what;
        }
        EXPECT_NEAR(out.width, c.width, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(out.italic, 0) << c.what;
    }
    Bx bare = piece(5, 7, 0, 0);
    bare.italic = 2;
    EXPECT_FLOAT_EQ(ctx.attach(bare, std::nullopt, std::nullopt, text, true).width, 5) << "no scripts, no space";

    // Limits wider than the base: the base centred in the widest; a 2 pt kern moves the upper
    // limit 1 pt right and the lower one 1 pt left. Without operator limits the gaps are 1 pt
    // exactly; with them the baselines rise and drop at least 2 pt and 6 pt.
    for (bool op : {false, true}) {
        Bx out = ctx.limits(piece(4, 7, 1, 0), piece(8, 1, 0.5f, 1), piece(10, 2, 0.5f, 2), text, 2, op);
        EXPECT_FLOAT_EQ(out.width, 10);
        EXPECT_NEAR(at(out, 0).x, 3, 1e-4);
        EXPECT_NEAR(at(out, 2).x, 1, 1e-4);
        EXPECT_NEAR(at(out, 1).x, 0, 1e-4);
        EXPECT_NEAR(at(out, 2).y, 7 + (op ? 2.0f : 1.5f), 1e-4) << op;
        EXPECT_NEAR(at(out, 1).y, -(1 + (op ? 6.0f : 2.0f)), 1e-4) << op;
        EXPECT_EQ(out.left_class, AtomClass::Ord);
    }
}

TEST(MathStretch, VariantsThenAssembliesOfRepeatedExtenders) {
    using fonts::math::Construction;
    using fonts::math::GlyphPart;
    auto table = std::make_shared<fonts::math::MathTable>();
    table->min_connector_overlap = 100;
    typeset::Ctx ctx;
    ctx.math = table;
    constexpr float kSize = 1000;
    auto ids = [](const Bx& b) {
        std::vector<std::uint32_t> out;
        for (const auto& g : std::get<Glyphs>(b.items.at(0)).glyphs) out.push_back(g.id);
        return out;
    };
    auto ys = [](const Bx& b) {
        std::vector<float> out;
        for (const auto& g : std::get<Glyphs>(b.items.at(0)).glyphs) out.push_back(g.y);
        return out;
    };

    const Construction sizes{{{11, 1000}, {12, 1500}, {13, 2000}}, {}};
    struct VariantCase {
        float target;
        std::uint32_t want;
    };
    for (const VariantCase& c : {VariantCase{1500.8f, 12}, {1501.5f, 13}, {2500, 13}, {10, 11}}) {
        auto b = ctx.stretch(sizes, true, 100, c.target, kSize, U'(');
        ASSERT_TRUE(b) << c.target;
        EXPECT_EQ(ids(*b), std::vector<std::uint32_t>{c.want}) << c.target;
        ASSERT_EQ(b->items.size(), 1u);
    }
    EXPECT_FALSE(ctx.stretch(Construction{}, true, 100, 100, kSize, U'(')) << "neither variants nor parts";

    // Bottom hook, extender, top hook: 600, 500, 600 units, connectors of 200.
    const Construction hooks{{{11, 400}},
                             {{21, 200, 200, 600, false}, {22, 200, 200, 500, true}, {23, 200, 200, 600, false}}};
    struct AssemblyCase {
        const char* what;
        float target;
        std::vector<std::uint32_t> glyphs;
        float length;
    };
    const std::vector<std::uint32_t> hundred = [] {
        std::vector<std::uint32_t> v{21};
        v.insert(v.end(), 100, 22);
        v.push_back(23);
        return v;
    }();
    const AssemblyCase cases[] = {
        // 1200 + 500r - (r + 1) × 100 reaches 2000 at r = 3; the five parts overlap by 175 each.
        {"three extenders", 2000, {21, 22, 22, 22, 23}, 2000},
        // The hooks alone reach 1000: no extender; their one joint overlaps by its connectors.
        {"no extender", 1000, {21, 23}, 1000},
        // A joint overlaps by at most its connectors: 1200 - 200 = 1000 is as short as it gets.
        {"connectors stop the shrinking", 900, {21, 23}, 1000},
        // A hundred extenders at the minimum overlap fall short of the target.
        {"a hundred repetitions at most", 1e6f, hundred, 1200 + 100 * 500 - 101 * 100},
    };
    for (const AssemblyCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto up = ctx.stretch(hooks, true, 100, c.target, kSize, U'(');
        ASSERT_TRUE(up);
        EXPECT_EQ(ids(*up), c.glyphs);
        EXPECT_FLOAT_EQ(up->ascent, c.length) << "a vertical assembly stands on the baseline";
        EXPECT_FLOAT_EQ(up->descent, 0);
        EXPECT_FLOAT_EQ(up->width, 500);
        const std::vector<float> y = ys(*up);
        EXPECT_FLOAT_EQ(y.front(), 250) << "the bottom part's ink rests on the baseline";
        EXPECT_TRUE(std::is_sorted(y.begin(), y.end())) << "parts go upwards in table order";
        auto across = ctx.stretch(hooks, false, 100, c.target, kSize, U'(');
        ASSERT_TRUE(across);
        EXPECT_EQ(ids(*across), c.glyphs);
        EXPECT_FLOAT_EQ(across->width, c.length);
        EXPECT_FLOAT_EQ(across->ascent, 750);
        EXPECT_FLOAT_EQ(across->descent, 250);
    }
    auto three = ctx.stretch(hooks, false, 100, 2000, kSize, U'(');
    ASSERT_TRUE(three);
    std::vector<float> xs;
    for (const auto& g : std::get<Glyphs>(three->items.at(0)).glyphs) xs.push_back(g.x);
    EXPECT_EQ(xs, (std::vector<float>{0, 425, 750, 1075, 1400}));

    // Connectors shorter than the minimum overlap still overlap by the minimum.
    const Construction thin{{}, {{21, 50, 50, 600, false}, {22, 50, 50, 500, true}, {23, 50, 50, 600, false}}};
    auto short_joints = ctx.stretch(thin, false, 100, 1450, kSize, U'(');
    ASSERT_TRUE(short_joints);
    EXPECT_EQ(ids(*short_joints), (std::vector<std::uint32_t>{21, 22, 23}));
    EXPECT_FLOAT_EQ(short_joints->width, 1500);

    const Construction one{{}, {{21, 200, 200, 700, false}}};
    auto single = ctx.stretch(one, false, 100, 3000, kSize, U'(');
    ASSERT_TRUE(single);
    EXPECT_FLOAT_EQ(single->width, 700) << "one part has no joint";

    const Construction extenders_only{{}, {{22, 200, 200, 500, true}}};
    auto none = ctx.stretch(extenders_only, false, 100, 100, kSize, U'(');
    ASSERT_TRUE(none) << "one extender reaches 100";
    EXPECT_EQ(ids(*none), std::vector<std::uint32_t>{22});
    EXPECT_FALSE(ctx.stretch(extenders_only, false, 100, 0, kSize, U'(')) << "no repetition leaves no part";

    typeset::Ctx plain;
    EXPECT_FALSE(plain.stretch_h(1, 100, 12, U'\u2192')) << "no MATH table, no stretching";
}

}  // namespace
}  // namespace quirewell::layout::math
