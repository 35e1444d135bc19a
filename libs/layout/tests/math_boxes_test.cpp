// The equation boxes' shared operations: spacing classes after demotion, putting one box into
// another, and the editor's two questions of a finished layout (the slot under a point, the slot
// of a caret position).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "layout/math/boxes.hpp"
#include "layout/math/math_layout.hpp"

namespace quirewell::layout::math {
namespace {

using typeset::Box;
using typeset::classes;
using typeset::Cls;

Box atom(Cls left, Cls right, bool transparent = false) {
    Box b;
    b.left = left;
    b.right = right;
    b.transparent = transparent;
    b.width = 5;
    return b;
}

TEST(MathClasses, BinaryOperatorsWithNothingToCombineBecomeOrdinary) {
    using C = Cls;
    struct Case {
        const char* what;
        std::vector<Box> atoms;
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
    using C = Cls;
    typeset::Ctx ctx;
    ctx.size = 18;  // 1 mu = 1 pt in text style; no MATH table: scripts at 70 %, 0.7 pt a mu
    const typeset::Style text{}, script{false, false, false, 1};
    struct Case {
        const char* what;
        std::vector<Box> atoms;
        typeset::Style st;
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
        const std::vector<float> got = ctx.gaps(c.atoms, c.st);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-4) << c.what << " gap " << i;
    }
}

TEST(MathBoxes, PuttingAChildGrowsTheExtentsButNeverBelowZero) {
    Box parent;
    Box child;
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
    Box nan_child;
    nan_child.ascent = std::numeric_limits<float>::quiet_NaN();
    parent.put(std::move(nan_child), 0, 0);
    EXPECT_FLOAT_EQ(parent.ascent, 4) << "a value that is not a number keeps the old extent";
}

TEST(MathLayoutQueries, TheSlotUnderAPointAndTheSlotOfAPosition) {
    MathLayout none;
    EXPECT_FALSE(none.hit(0, 0));
    EXPECT_EQ(none.slot({}, 0), nullptr);

    MathLayout one;
    one.slots = {Slot{{{0, 1}}, 2, 10, 0, 5, 2}};
    EXPECT_EQ(one.hit(500, -300), (doc::math_edit::MathPos{{{0, 1}}, 2})) << "one slot answers wherever";

    MathLayout l;
    // Two slots at the same x, one inside the other: the point inside both finds the shorter.
    l.slots = {Slot{{}, 0, 10, 0, 10, 4}, Slot{{{0, 0}}, 0, 10, 0, 3, 1}, Slot{{}, 1, 30, 0, 10, 4},
               Slot{{}, 2, 40, 20, 10, 4}};
    EXPECT_EQ(l.hit(10, 1), (doc::math_edit::MathPos{{{0, 0}}, 0}));
    // A vertical miss weighs three times a horizontal one: 5 pt below the slot at x 30 scores 15
    // against 35 for the one at x 10; 8 pt above it scores 24 against 10.7 for the slot at x 40,
    // whose height holds the point 10 pt to its left.
    EXPECT_EQ(l.hit(30, -9), (doc::math_edit::MathPos{{}, 1}));
    EXPECT_EQ(l.hit(30, 18), (doc::math_edit::MathPos{{}, 2}));
    // Equal scores: the earlier slot.
    MathLayout tie;
    tie.slots = {Slot{{}, 0, 0, 0, 1, 1}, Slot{{}, 1, 10, 0, 1, 1}};
    EXPECT_EQ(tie.hit(5, 0), (doc::math_edit::MathPos{{}, 0}));
    // A slot whose score is not a number loses even to an infinite score.
    MathLayout odd;
    odd.slots = {Slot{{}, 0, std::numeric_limits<float>::quiet_NaN(), 0, 1, 1}, Slot{{}, 1, 10, 0, 1, 1}};
    EXPECT_EQ(odd.hit(std::numeric_limits<float>::infinity(), 0), (doc::math_edit::MathPos{{}, 1}));
    EXPECT_EQ(odd.hit(0, 0), (doc::math_edit::MathPos{{}, 1}));

    ASSERT_NE(l.slot({}, 1), nullptr);
    EXPECT_FLOAT_EQ(l.slot({}, 1)->x, 30);
    ASSERT_NE(l.slot({}, 99), nullptr) << "past the last offset: the highest of the path";
    EXPECT_EQ(l.slot({}, 99)->off, 2u);
    EXPECT_EQ(l.slot({{0, 0}}, 7)->off, 0u);
    EXPECT_EQ(l.slot({{5, 5}}, 0), nullptr) << "a path no slot has";
}

}  // namespace
}  // namespace quirewell::layout::math
