// Context actions of the structures around the equation caret, and numbering.
#include <gtest/gtest.h>

#include "doc/eq/math.hpp"
#include "doc/eq/math_edit.hpp"
#include "math_test_trees.hpp"

namespace quirewell::doc::math_edit {
namespace {

using math::MNode;
using math::MRun;
using math::Row;
using math::test::dump;

using math::test::frac;
using math::test::run;

// Joins the actions as "level:id" in the order they are offered. The level is an index into the
// path of the position, with 0 the outermost structure, and is the number apply_structure takes to
// pick the structure to change.
std::string listed(const Row& nodes, const MathPos& pos) {
    std::string out;
    for (const StructureAction& a : structure_actions(nodes, pos))
        out += (out.empty() ? "" : " ") + std::to_string(a.level) + ":" + a.id;
    return out;
}

TEST(MathStructureActions, ListsTheActionsAroundTheCaret) {
    Row row{MNode{math::Rad{{}, true, {frac({run("a")}, {run("b")})}}}};
    // Each pair in the path is a node index and an argument index: {0, 1} enters the radicand of
    // the root, {0, 0} the numerator of the fraction in it, and the last 0 is the offset there.
    // The innermost structure is listed first. The fraction has a bar already, so frac.bar is not
    // offered.
    EXPECT_EQ(listed(row, MathPos{{{0, 1}, {0, 0}}, 0}),
              "1:frac.skewed 1:frac.linear 1:frac.noBar 1:remove 0:rad.toggleDegree 0:remove");
    auto actions = structure_actions(row, MathPos{{{0, 1}, {0, 0}}, 0});
    EXPECT_EQ(actions[3].title, "Remove Fraction");
    EXPECT_EQ(actions[4].title, "Show Degree");
    EXPECT_EQ(actions[5].title, "Remove Radical");
    // With an empty path the caret is in the outermost row, inside no structure, so there is
    // nothing to list.
    EXPECT_EQ(listed(row, MathPos{}), "");

    Row pre{MNode{math::Script{math::ScriptKind::pre, {run("x")}, {run("i")}, {run("2")}}}};
    EXPECT_EQ(listed(pre, MathPos{{{0, 0}}, 0}), "0:remove");

    math::Delim one;
    one.elems = {{run("x")}};
    Row delim{MNode{one}};
    EXPECT_EQ(listed(delim, MathPos{{{0, 0}}, 0}), "0:delim.addSeparator 0:delim.toggleGrow 0:remove");
    // Deleting an argument is not offered while there is just one, and asking for it by id all the
    // same gives no position.
    EXPECT_FALSE(apply_structure(delim, MathPos{{{0, 0}}, 0}, 0, "delim.deleteArgument"));

    math::Nary sum;
    sum.chr = U'\u2211';
    math::Nary integral;
    integral.chr = U'\u222B';
    // Neither operator sets a limit location, so the defaults decide: the sum has its limits under
    // and over and is offered the side, the integral the other way round.
    Row ops{MNode{sum}, MNode{integral}};
    EXPECT_EQ(structure_actions(ops, MathPos{{{0, 2}}, 0})[0].id, "nary.limitsSide");
    EXPECT_EQ(structure_actions(ops, MathPos{{{1, 2}}, 0})[0].id, "nary.limitsUnder");
}

TEST(MathStructureActions, AppliesThem) {
    Row skewed{frac({run("a")}, {run("b")}, math::FracKind::skewed)};
    MathPos in_num{{{0, 0}}, 1};
    EXPECT_EQ(apply_structure(skewed, in_num, 0, "frac.bar"), in_num);
    EXPECT_EQ(std::get<math::Frac>(skewed[0].v).kind, math::FracKind::bar);
    apply_structure(skewed, in_num, 0, "frac.linear");
    // An id under frac. that names no kind falls back to the bar, so the kind goes from linear to
    // bar here and does not stay as it was.
    apply_structure(skewed, in_num, 0, "frac.whatever");
    EXPECT_EQ(std::get<math::Frac>(skewed[0].v).kind, math::FracKind::bar);

    Row root{MNode{math::Rad{{run("3")}, false, {run("x")}}}};
    // An action of another structure yields no position and leaves the tree alone, as the dump
    // below confirms.
    EXPECT_FALSE(apply_structure(root, MathPos{{{0, 1}}, 0}, 0, "bar.flip"));
    EXPECT_EQ(dump(root), "rad*('3','x')");
    EXPECT_EQ(apply_structure(root, MathPos{{{0, 1}}, 0}, 0, "rad.toggleDegree"), (MathPos{{{0, 1}}, 0}));
    EXPECT_EQ(dump(root), "rad(,'x')");

    Row removed{run("p"), frac({run("a")}, {run("b")})};
    // The contents of both arguments take the place of the fraction. The caret goes to where the
    // fraction began, after p, and not to the b it stood before.
    EXPECT_EQ(apply_structure(removed, MathPos{{{1, 1}}, 0}, 0, "remove"), (MathPos{{}, 1}));
    EXPECT_EQ(dump(removed), "'pab'");

    math::Delim paren;
    paren.beg = U'(';
    paren.end = U')';
    paren.elems = {{run("x")}};
    Row delim{MNode{paren}};
    // The new empty argument comes after the one holding the caret, and the caret moves into it.
    EXPECT_EQ(apply_structure(delim, MathPos{{{0, 0}}, 1}, 0, "delim.addSeparator"), (MathPos{{{0, 1}}, 0}));
    EXPECT_EQ(std::get<math::Delim>(delim[0].v).sep, U'|');
    EXPECT_EQ(std::get<math::Delim>(delim[0].v).elems.size(), 2u);

    math::EqArr full;
    full.rows.assign(1000, Row{run("r")});
    Row arr{MNode{full}};
    MathPos in_row{{{0, 3}}, 1};
    // An array at 1000 rows takes no more: the caret comes back unchanged, offset included, and
    // the count stays.
    EXPECT_EQ(apply_structure(arr, in_row, 0, "eqarr.rowBelow"), in_row);
    EXPECT_EQ(std::get<math::EqArr>(arr[0].v).rows.size(), 1000u);

    math::Matrix wide;
    wide.rows = {std::vector<Row>(64, Row{run("c")})};
    Row grid{MNode{wide}};
    // At 64 columns the matrix does not grow either, but here the caret goes to the start of its
    // cell, from offset 1 to 0.
    EXPECT_EQ(apply_structure(grid, MathPos{{{0, 5}}, 1}, 0, "matrix.colAfter"), (MathPos{{{0, 5}}, 0}));
    EXPECT_EQ(std::get<math::Matrix>(grid[0].v).rows[0].size(), 64u);

    math::Matrix ragged;
    ragged.rows = {{{run("a")}, {run("b")}, {run("c")}}, {{run("d")}}};
    Row rag{MNode{ragged}};
    // Only the first row has a third cell, so the shorter row must pass through the deletion
    // untouched. The caret moves to the cell on the left.
    EXPECT_EQ(apply_structure(rag, MathPos{{{0, 2}}, 0}, 0, "matrix.deleteCol"), (MathPos{{{0, 1}}, 0}));
    EXPECT_EQ(dump(rag), "matrix('a','b';'d')");
    apply_structure(rag, MathPos{{{0, 0}}, 0}, 0, "matrix.rowBelow");
    // The added row has two empty cells, as wide as the row above it, and the short last row is
    // not filled up.
    EXPECT_EQ(dump(rag), "matrix('a','b';,;'d')");

    math::GroupChr brace{U'\u23DE', true, {run("x")}};
    Row group{MNode{brace}};
    apply_structure(group, MathPos{{{0, 0}}, 0}, 0, "group.flip");
    // Flipping changes both the brace character and the side it is drawn on; the dump shows the
    // side as ^ or _.
    EXPECT_EQ(dump(group), "group\u23DF_('x')");
}

// The actions that move the caret: each puts it at the start of the argument it names, and the
// structure changes as the action says.
TEST(MathStructureActions, CaretTargetsOfTheActions) {
    using math::ScriptKind;
    math::Nary sum;
    sum.chr = U'\u2211';
    sum.sub = {run("i")};
    sum.sup = {run("n")};
    sum.e = {run("x")};
    math::Nary hidden = sum;
    hidden.sub_hide = true;
    // The hidden limit is emptied as well, so showing it again gives an empty argument for the
    // caret to enter.
    hidden.sub.clear();
    math::EqArr three;
    three.rows = {{run("a")}, {run("b")}, {run("c")}};
    math::Matrix two{{{{run("a")}, {run("b")}}, {{run("c")}, {run("d")}}}, {}};
    struct Case {
        const char* id;
        MNode node;
        std::size_t arg;  // the argument holding the caret
        std::optional<MathPos> want;
        const char* tree;
    };
    // Arguments are counted anew after the change. In the 2 by 2 matrix argument 3 is row 1,
    // column 1; a column before it makes rows of three, so the new cell is 1 * 3 + 1 = 4. A script
    // keeps the numbers 0, 1 and 2 for base, sub and sup even when one is absent. An unknown
    // matrix id returns the caret's place, an unknown nary id no position.
    const Case cases[] = {
        {"script.addSub", MNode{math::Script{ScriptKind::sup, {run("x")}, {}, {run("2")}}}, 2, MathPos{{{0, 1}}, 0},
         "subsup('x',,'2')"},
        {"script.addSup", MNode{math::Script{ScriptKind::sub, {run("x")}, {run("i")}, {}}}, 1, MathPos{{{0, 2}}, 0},
         "subsup('x','i',)"},
        {"script.removeSub", MNode{math::Script{ScriptKind::subSup, {run("x")}, {run("i")}, {run("2")}}}, 1,
         MathPos{{{0, 2}}, 0}, "sup('x',,'2')"},
        {"script.removeSup", MNode{math::Script{ScriptKind::subSup, {run("x")}, {run("i")}, {run("2")}}}, 2,
         MathPos{{{0, 1}}, 0}, "sub('x','i',)"},
        {"nary.toggleLower", MNode{sum}, 0, MathPos{{{0, 2}}, 0}, "nary\u2211-(,'n','x')"},
        {"nary.toggleLower", MNode{hidden}, 2, MathPos{{{0, 0}}, 0}, "nary\u2211(,'n','x')"},
        {"nary.toggleUpper", MNode{sum}, 1, MathPos{{{0, 2}}, 0}, "nary\u2211-('i',,'x')"},
        {"eqarr.rowAbove", MNode{three}, 1, MathPos{{{0, 1}}, 0}, "eqarr('a',,'b','c')"},
        {"eqarr.rowBelow", MNode{three}, 2, MathPos{{{0, 3}}, 0}, "eqarr('a','b','c',)"},
        {"eqarr.deleteRow", MNode{three}, 2, MathPos{{{0, 1}}, 0}, "eqarr('a','b')"},
        {"matrix.rowAbove", MNode{two}, 3, MathPos{{{0, 3}}, 0}, "matrix('a','b';,;'c','d')"},
        {"matrix.colBefore", MNode{two}, 3, MathPos{{{0, 4}}, 0}, "matrix('a',,'b';'c',,'d')"},
        {"matrix.deleteRow", MNode{two}, 3, MathPos{{{0, 1}}, 0}, "matrix('a','b')"},
        {"matrix.nothing", MNode{two}, 3, MathPos{{{0, 3}}, 0}, "matrix('a','b';'c','d')"},
        {"nary.nothing", MNode{sum}, 2, std::nullopt, "nary\u2211('i','n','x')"},
    };
    for (const Case& c : cases) {
        // Each case works on a copy of its node, since apply_structure edits the row in place.
        Row row{c.node};
        EXPECT_EQ(apply_structure(row, MathPos{{{0, c.arg}}, 0}, 0, c.id), c.want) << c.id;
        EXPECT_EQ(dump(row), c.tree) << c.id;
    }
}

TEST(MathNumbering, WrapsNumberedEquationsOnce) {
    Row plain{run("E=mc")};
    EXPECT_FALSE(number_equation(plain));
    Row numbered{run("E=mc#(1)")};
    EXPECT_TRUE(number_equation(numbered));
    EXPECT_EQ(dump(numbered), "eqarr('E=mc#(1)')");
    // The result tells whether the row was changed: after the first call the equation is already
    // inside an array, so a repeated call must not wrap it again.
    EXPECT_FALSE(number_equation(numbered));
}

}  // namespace
}  // namespace quirewell::doc::math_edit
