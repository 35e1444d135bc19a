// Editing an equation at its caret: moving, typing, inserting, deleting, build-up and
// keyword autocorrect.
#include <gtest/gtest.h>

#include "doc/eq/math.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/eq/math_linear.hpp"
#include "math_test_trees.hpp"

namespace quirewell::doc::math_edit {
namespace {

using math::MNode;
using math::MRun;
using math::Row;
using math::test::dump;

using math::test::frac;
using math::test::run;
// A path is a list of {node, argument} pairs from the outermost list inwards. The offset counts
// caret stops in the list it reaches: one for each code point of a run and one for a whole
// structure.
MathPos at(Path path, std::size_t off) { return MathPos{std::move(path), off}; }

TEST(MathCaret, CountsStopsAndClamps) {
    // Stops are code points, not bytes: the text has 3 stops in 2 + 2 + 1 = 5 bytes. byte_at maps
    // stop 1 to byte 2 and holds a stop past the end at the text's length.
    EXPECT_EQ(units({run("\u03B1\u03B2x")}), 3u);
    EXPECT_EQ(byte_at("\u03B1\u03B2x", 1), 2u);
    EXPECT_EQ(byte_at("\u03B1\u03B2x", 5), 5u);
    Row empty;
    EXPECT_EQ(clamp(empty, at({{3, 1}}, 7)), MathPos{});
    EXPECT_FALSE(move_left(empty, {}));
    EXPECT_FALSE(move_right(empty, {}));
    EXPECT_EQ(home_end(empty, {}, true), MathPos{});
    EXPECT_FALSE(next_placeholder(empty, {}, false));

    Row row{run("ab"), frac({run("x")}, {run("y")})};
    // The row has 2 stops for "ab" and 1 for the fraction, so its end is offset 3 and the place
    // just before the fraction is offset 2.
    EXPECT_EQ(clamp(row, at({{5, 0}}, 1)), at({}, 3)) << "a node past the end: the end of the list";
    EXPECT_EQ(clamp(row, at({{1, 2}}, 1)), at({}, 2)) << "an argument the node lacks: just before it";
    EXPECT_EQ(clamp(row, at({{1, 1}}, 9)), at({{1, 1}}, 1));

    Row deep{run("x")};
    for (int i = 0; i < 70; ++i) deep = {MNode{math::Boxed{std::move(deep)}}};
    // Parentheses matter here: they make 70 copies of the step {0, 0}. The path is valid for the
    // tree, so it is cut to 64 steps by the depth limit and not by a missing node.
    Path seventy(70, {0, 0});
    MathPos cut = clamp(deep, at(seventy, 1));
    EXPECT_EQ(cut.path.size(), 64u);
    EXPECT_EQ(cut.off, 1u);
}

TEST(MathCaret, MovesThroughStructures) {
    // In a fraction, argument 0 is the numerator and argument 1 the denominator. Moving right
    // visits before, numerator, denominator, after; moving left retraces the same stops.
    Row row{frac({run("a")}, {run("b")})};
    EXPECT_EQ(move_right(row, at({}, 0)), at({{0, 0}}, 0));
    EXPECT_EQ(move_right(row, at({{0, 0}}, 1)), at({{0, 1}}, 0));
    EXPECT_EQ(move_right(row, at({{0, 1}}, 1)), at({}, 1));
    EXPECT_FALSE(move_right(row, at({}, 1)));
    EXPECT_EQ(move_left(row, at({}, 1)), at({{0, 1}}, 1));
    EXPECT_EQ(move_left(row, at({{0, 1}}, 0)), at({{0, 0}}, 1));
    EXPECT_EQ(move_left(row, at({{0, 0}}, 0)), at({}, 0));
    EXPECT_FALSE(move_left(row, at({}, 0)));

    // Argument numbers follow storage: 0 is the base, 1 the subscript, 2 the superscript. A
    // pre-script shows its scripts ahead of the base, so the caret enters at argument 1 and leaves
    // from argument 0.
    Row pre{MNode{math::Script{math::ScriptKind::pre, {run("x")}, {run("i")}, {run("2")}}}};
    EXPECT_EQ(move_right(pre, at({}, 0)), at({{0, 1}}, 0));
    EXPECT_EQ(move_right(pre, at({{0, 0}}, 1)), at({}, 1));

    // Argument 0 is the degree and argument 1 the radicand. With the degree hidden, entry from the
    // left goes straight to the radicand.
    Row root{MNode{math::Rad{{run("3")}, true, {run("x")}}}};
    EXPECT_EQ(move_right(root, at({}, 0)), at({{0, 1}}, 0));
    EXPECT_EQ(move_right(root, at({{0, 0}}, 1)), at({}, 1)) << "a hidden degree is left at either end";
    EXPECT_EQ(move_left(root, at({{0, 0}}, 0)), at({}, 0));

    // These structures have no arguments to enter, so the caret steps over each as a single stop.
    Row empty_structures{MNode{math::Delim{}}, MNode{math::EqArr{}}, MNode{math::Matrix{}}};
    EXPECT_EQ(move_right(empty_structures, at({}, 0)), at({}, 1));
    EXPECT_EQ(move_left(empty_structures, at({}, 3)), at({}, 2));
}

TEST(MathCaret, MovesUpDownHomeEndAndBetweenPlaceholders) {
    Row row{frac({run("abc")}, {MNode{math::Script{math::ScriptKind::sup, {run("y")}, {}, {run("2")}}}, run("q")})};
    // Offset 3 does not fit the denominator, which has 2 stops: the script and "q".
    EXPECT_EQ(move_vertical(row, at({{0, 0}}, 3), false), at({{0, 1}}, 2)) << "offset kept, clamped";
    EXPECT_EQ(move_vertical(row, at({{0, 1}, {0, 2}}, 0), true), at({{0, 0}}, 3))
        << "the superscript has nothing above: the fraction's numerator, at its end";
    EXPECT_FALSE(move_vertical(row, at({}, 0), true));

    math::Matrix m;
    // Cells are numbered row by row over rows of unequal length: 0 to 2 in the first, 3 and 4 in
    // the second. Moving down from column 2 therefore lands on the last cell of the shorter row,
    // number 4.
    m.rows = {{{run("a")}, {run("b")}, {run("c")}}, {{run("d")}, {run("e")}}};
    Row grid{MNode{m}};
    EXPECT_EQ(move_vertical(grid, at({{0, 2}}, 0), false), at({{0, 4}}, 0));
    EXPECT_FALSE(move_vertical(grid, at({{0, 1}}, 0), true));

    // End first goes to the end of the current list; pressed again there, it goes out to the
    // enclosing list. Home does the same at the start. At the outer end the caret stays put.
    EXPECT_EQ(home_end(row, at({{0, 0}}, 1), true), at({{0, 0}}, 3));
    EXPECT_EQ(home_end(row, at({{0, 0}}, 3), true), at({}, 1));
    EXPECT_EQ(home_end(row, at({}, 1), true), at({}, 1));
    EXPECT_EQ(home_end(row, at({{0, 0}}, 0), false), at({}, 0));

    Row holes{frac({run("a")}, {})};
    // The last argument selects the backward direction. The search wraps round, so a lone
    // placeholder finds itself in both directions.
    EXPECT_EQ(next_placeholder(holes, at({}, 0), false), at({{0, 1}}, 0));
    EXPECT_EQ(next_placeholder(holes, at({{0, 1}}, 0), false), at({{0, 1}}, 0));
    EXPECT_EQ(next_placeholder(holes, at({{0, 1}}, 0), true), at({{0, 1}}, 0));
    Row two{frac({}, {}), run("+"), frac({}, {})};
    // Forward from the first denominator skips "+" to the next fraction; backward from the first
    // hole wraps to the last one, in node 2.
    EXPECT_EQ(next_placeholder(two, at({{0, 1}}, 0), false), at({{2, 0}}, 0));
    EXPECT_EQ(next_placeholder(two, at({{0, 0}}, 0), true), at({{2, 1}}, 0));
}

TEST(MathInsert, TypesIntoRunsAndNewRuns) {
    MRun bold("ab");
    bold.sty = math::MSty::bold;
    Row row{MNode{bold}};
    // Text typed inside a run joins it and takes its style.
    EXPECT_EQ(insert_text(row, at({}, 1), "x", false), at({}, 2));
    EXPECT_EQ(dump(row), "'axb'");
    EXPECT_EQ(std::get<MRun>(row[0].v).sty, math::MSty::bold);

    Row math_run{run("ab")};
    // The last argument asks for normal text. That differs from the math run around the caret, so
    // "ab" is split into "a", "tt" and "b", with nor set on the middle run.
    EXPECT_EQ(insert_text(math_run, at({}, 1), "tt", true), at({}, 3));
    ASSERT_EQ(math_run.size(), 3u);
    EXPECT_TRUE(std::get<MRun>(math_run[1].v).nor);
    EXPECT_EQ(std::get<MRun>(math_run[1].v).text, "tt");

    MRun lit("L");
    lit.lit = true;
    Row boundary{MNode{lit}, run("m")};
    // At a boundary between two runs, the typed text joins the plain run on the right and not the
    // literal one on the left.
    insert_text(boundary, at({}, 1), "z", false);
    EXPECT_EQ(std::get<MRun>(boundary[1].v).text, "zm");

    Row holes{frac({}, {})};
    EXPECT_EQ(insert_text(holes, at({{0, 0}}, 0), "12", false), at({{0, 0}}, 2));
    EXPECT_EQ(dump(holes), "frac('12',)");
}

TEST(MathInsert, InsertsNodesAndPutsTheCaretInTheirFirstHole) {
    Row row{run("abc")};
    // Splitting "abc" at 1 leaves "a" as node 0, so the new fraction is node 1 and its empty
    // numerator is {1, 0}.
    EXPECT_EQ(insert_nodes(row, at({}, 1), {frac({}, {})}), at({{1, 0}}, 0));
    EXPECT_EQ(dump(row), "'a' frac(,) 'bc'");
    Row plain{run("x"), run("y")};
    // With no hole to fill, the caret goes after the inserted node. The three runs are alike and
    // merge into one, which leaves the offset unaffected because it counts stops and not nodes.
    EXPECT_EQ(insert_nodes(plain, at({}, 1), {run("z")}), at({}, 2));
    EXPECT_EQ(dump(plain), "'xzy'");
}

TEST(MathDelete, DeletesCharactersStructuresAndDissolves) {
    Row row{run("x"), frac({run("a")}, {run("1")})};
    // Deleting a filled structure takes several presses: the first only enters it, the second
    // removes the "1", the third crosses to the numerator.
    MathPos c = delete_back(row, at({}, 2));
    EXPECT_EQ(c, at({{1, 1}}, 1)) << "into the denominator, nothing deleted";
    c = delete_back(row, c);
    EXPECT_EQ(dump(row), "'x' frac('a',)");
    EXPECT_EQ(c, at({{1, 1}}, 0));
    EXPECT_EQ(delete_back(row, c), at({{1, 0}}, 1)) << "from the start of the denominator to the numerator's end";

    Row dissolve_me{run("p"), frac({run("a")}, {run("b")})};
    // At the start of the first argument there is nothing further back to enter, so the fraction
    // dissolves: its arguments are spliced into the parent in order and merge with "p". The caret
    // keeps its place before "a".
    EXPECT_EQ(delete_back(dissolve_me, at({{1, 0}}, 0)), at({}, 1));
    EXPECT_EQ(dump(dissolve_me), "'pab'");

    Row pre{MNode{math::Script{math::ScriptKind::pre, {run("x")}, {run("i")}, {run("2")}}}};
    // Deleting back follows the caret order and not the storage order: from the base it goes to
    // the superscript. The subscript comes first, so deleting at its start is what dissolves the
    // script, and the pieces come out as "i2x".
    EXPECT_EQ(delete_back(pre, at({{0, 0}}, 0)), at({{0, 2}}, 1));
    delete_back(pre, at({{0, 1}}, 0));
    EXPECT_EQ(dump(pre), "'i2x'");

    Row arr{MNode{math::EqArr{{{run("a")}, {run("b")}}}}};
    EXPECT_EQ(delete_back(arr, at({{0, 1}}, 0)), at({{0, 0}}, 1));
    delete_back(arr, at({{0, 0}}, 0));
    EXPECT_EQ(dump(arr), "'ab'");

    Row empty_frac{run("a"), frac({}, {})};
    // A structure with nothing in it is removed whole at the first press instead of being entered.
    EXPECT_EQ(delete_back(empty_frac, at({}, 2)), at({}, 1));
    EXPECT_EQ(dump(empty_frac), "'a'");
    Row hidden_root{MNode{math::Rad{{run("3")}, true, {}}}};
    // The hidden degree still holds "3", but it does not count as content: the empty radicand is
    // enough for the root to go.
    delete_back(hidden_root, at({}, 1));
    EXPECT_TRUE(hidden_root.empty());

    Row fwd{frac({run("a")}, {run("b")})};
    // Deleting forward at the end of an argument only moves the caret, to the next argument or out
    // of the fraction.
    EXPECT_EQ(delete_forward(fwd, at({{0, 0}}, 1)), at({{0, 1}}, 0));
    EXPECT_EQ(delete_forward(fwd, at({{0, 1}}, 1)), at({}, 1));
    EXPECT_EQ(dump(fwd), "frac('a','b')");

    Row merge_after{run("a"), run("b"), run("c")};
    std::get<MRun>(merge_after[1].v).sty = math::MSty::bold;
    // Removing the bold run makes "a" and "c" neighbours, and they must then merge into one run.
    delete_back(merge_after, at({}, 2));
    EXPECT_EQ(dump(merge_after), "'ac'");

    Row top{run("ab")};
    EXPECT_EQ(delete_back(top, at({}, 0)), at({}, 0));
    EXPECT_EQ(delete_forward(top, at({}, 2)), at({}, 2));
    EXPECT_EQ(dump(top), "'ab'");
}

TEST(MathTidy, KeepsRunsWithABreakApart) {
    MRun broken("b");
    broken.brk = 1;
    // The run with a break does not join the run before it, but it does take in the one after it.
    // The empty run is dropped and so does not keep "b" and "c" apart.
    Row row{run("a"), MNode{broken}, run(""), run("c")};
    tidy(row);
    EXPECT_EQ(dump(row), "'a' 'bc'");
    EXPECT_EQ(std::get<MRun>(row[1].v).brk, 1);
    int runs = 0;
    each_run_mut(row, [&](MRun&) { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(MathBuildUp, BuildsTypedTextBeforeTheCaret) {
    Row row{run("a/b")};
    // An empty result means that nothing was built and the row is unchanged; otherwise it is the
    // new caret. Here three typed stops become one structure, so the caret moves from 3 to 1.
    EXPECT_EQ(build_up(row, at({}, 3), false), at({}, 1));
    EXPECT_EQ(dump(row), "frac('a','b')");

    Row plain{run("x+y=2")};
    EXPECT_FALSE(build_up(plain, at({}, 5), false));
    EXPECT_EQ(dump(plain), "'x+y=2'");

    Row open{run("(a+b")};
    // An unclosed bracket and an unresolved backslash keyword both hold the build-up back, even
    // though "\\foo/2" contains a slash that could form a fraction.
    EXPECT_FALSE(build_up(open, at({}, 4), false));
    Row keyword{run("\\foo/2")};
    EXPECT_FALSE(build_up(keyword, at({}, 6), false));

    MRun coloured("k");
    // A coloured run is a barrier: reading stops there, and the run keeps its formatting. With the
    // caret right after it, there is no text left to read.
    coloured.color = props::Rgb{200, 0, 0};
    Row after_barrier{MNode{coloured}, run("a/b")};
    EXPECT_EQ(build_up(after_barrier, at({}, 4), false), at({}, 2));
    EXPECT_EQ(dump(after_barrier), "'k' frac('a','b')");
    EXPECT_FALSE(build_up(after_barrier, at({}, 1), false)) << "directly after a barrier";

    Row again{frac({run("a")}, {run("b")}), run("^2")};
    // The fraction before the caret is read again together with the new text, as a/b^2, so the
    // exponent binds to the denominator and not to the whole fraction.
    EXPECT_EQ(build_up(again, at({}, 3), false), at({}, 1));
    EXPECT_EQ(dump(again), "frac('a',sup('b',,'2'))");

    math::Delim parens;
    parens.beg = U'(';
    parens.end = U')';
    parens.elems = {{run("a+b")}};
    Row bracketed{frac({MNode{parens}}, {run("c")}), run("^2")};
    EXPECT_EQ(build_up(bracketed, at({}, 3), false), at({}, 1));
    EXPECT_EQ(dump(bracketed), "frac(delim()('a+b'),sup('c',,'2'))") << "the numerator keeps its brackets";

    Row numbered{run("E=mc^2#(1)")};
    ASSERT_TRUE(build_up(numbered, at({}, 10), false));
    EXPECT_FALSE(std::holds_alternative<math::EqArr>(numbered[0].v)) << "spliced in unwrapped";

    Row split{run("a/b"), run("xy")};
    // The caret sits between the two runs, and text beyond it takes no part in the build-up.
    EXPECT_EQ(build_up(split, at({}, 3), false), at({}, 1));
    EXPECT_EQ(dump(split), "frac('a','b') 'xy'");

    Row latex{run("\\frac{a}{b")};
    // The last argument switches to LaTeX input, where an open brace holds the build-up back just
    // as an open bracket does in the linear form.
    EXPECT_FALSE(build_up(latex, at({}, 10), true));
    Row latex_done{run("\\frac{a}{b}")};
    EXPECT_EQ(build_up(latex_done, at({}, 11), true), at({}, 1));
    EXPECT_EQ(dump(latex_done), "frac('a','b')");
    Row spaced{run("a b")};
    // A space is dropped in LaTeX input, so this counts as a change although no structure results:
    // 3 stops become 2.
    EXPECT_EQ(build_up(spaced, at({}, 3), true), at({}, 2));
    EXPECT_EQ(dump(spaced), "'ab'");
}

// Which nodes before the caret are read again: runs that only carry a style or a break belong to
// the typed text, an equation array stops it; a function name alone is reason enough to read it.
TEST(MathBuildUp, TheSegmentBeforeTheCaret) {
    MRun styled("a/b");
    styled.sty = math::MSty::plain;
    MRun broken("a/");
    broken.brk = 1;
    math::EqArr arr;
    arr.rows = {{run("x")}, {run("y")}};
    // The caret and the wanted offset are both stops of the outer list. In the number mark row, 10
    // typed stops become 3 for "E=m" and one each for the script, "#" and the brackets, which
    // gives 6.
    struct Case {
        const char* name;
        Row row;
        std::size_t caret;
        std::optional<std::size_t> want;
        const char* tree;
    };
    const Case cases[] = {
        {"a styled run", {MNode{styled}}, 3, 1, "frac('a','b')"},
        {"a run with a break", {MNode{broken}, run("b")}, 3, 1, "frac('a','b')"},
        {"after an equation array", {MNode{arr}, run("a/b")}, 4, 2, "eqarr('x','y') frac('a','b')"},
        {"directly after an equation array", {MNode{arr}, run("a/b")}, 1, std::nullopt, "eqarr('x','y') 'a/b'"},
        {"a function name", {run("cos x")}, 5, 1, "func('cos'!,'x')"},
        {"a number mark", {run("E=mc^2#(1)")}, 10, 6, "'E=m' sup('c',,'2') '#' delim()('1')"},
        {"text after the caret stays", {run("a/bcd")}, 3, 1, "frac('a','b') 'cd'"},
    };
    for (const auto& c : cases) {
        // The table is const and build_up edits its row in place, so it works on a copy.
        Row row = c.row;
        const auto got = build_up(row, at({}, c.caret), false);
        EXPECT_EQ(got ? std::optional<std::size_t>(got->off) : std::nullopt, c.want) << c.name;
        EXPECT_EQ(dump(row), c.tree) << c.name;
    }
}

// An operator whose operand is still to be typed (a root sign, an n-ary operator with or without
// its limits, a bar or a box just typed or just made by autocorrect) is left as text until the
// operand follows; once it has, the structure is built around it.
TEST(MathBuildUp, WaitsForTheOperandOfAnOperatorJustTyped) {
    struct Case {
        const char* typed;
        std::optional<std::size_t> want;
        const char* tree;
    };
    // A space after the limits completes the operator with an empty operand, so "x" stays outside
    // and the caret is at 2. A combining accent follows its operand, so it has nothing to wait
    // for.
    const Case cases[] = {
        {"\u221A", std::nullopt, "'\u221A'"},
        {"x+\u221A", std::nullopt, "'x+\u221A'"},
        {"\u2211", std::nullopt, "'\u2211'"},
        {"\u2211_(k=0)^n", std::nullopt, "'\u2211_(k=0)^n'"},
        {"\u222B_0^1", std::nullopt, "'\u222B_0^1'"},
        {"\u00AF", std::nullopt, "'\u00AF'"},
        {"\u25A1", std::nullopt, "'\u25A1'"},
        {"\u23DE", std::nullopt, "'\u23DE'"},
        {"\u221A(a+b)", 1, "rad(,'a+b')"},
        {"\u221Ax", 1, "rad(,'x')"},
        {"\u2211_(k=0)^n\u2592k", 1, "nary\u2211('k=0','n','k')"},
        {"\u2211_i x", 2, "nary\u2211-('i',,) 'x'"},
        {"\u221A(3&x)", 1, "rad*('3','x')"},
        {"x\u0302", 1, "acc\u0302('x')"},
    };
    for (const auto& c : cases) {
        Row row{run(c.typed)};
        // The caret is given in stops; the byte length of the typed text would be too large for
        // these multi-byte symbols.
        const std::size_t caret = units(row);
        const auto got = build_up(row, at({}, caret), false);
        EXPECT_EQ(got ? std::optional<std::size_t>(got->off) : std::nullopt, c.want) << c.typed;
        EXPECT_EQ(dump(row), c.tree) << c.typed;
    }
}

TEST(MathAutocorrect, ReplacesBackslashKeywords) {
    Row row{run("x+\\alpha")};
    // The keyword's 6 stops become 1, which moves the caret from 8 to 3.
    EXPECT_EQ(autocorrect(row, at({}, 8)), at({}, 3));
    EXPECT_EQ(dump(row), "'x+\u03B1'");

    Row inside{run("\\alpha")};
    EXPECT_FALSE(autocorrect(inside, at({}, 3))) << "\\al names nothing";
    Row digits{run("\\double1")};
    // Digits can belong to a keyword, but an underscore ends one, so "\\a_b" below finds no name.
    EXPECT_EQ(autocorrect(digits, at({}, 8)), at({}, 1));
    EXPECT_EQ(dump(digits), "'\U0001D7D9'");
    Row underscore{run("\\a_b")};
    EXPECT_FALSE(autocorrect(underscore, at({}, 4)));
    Row twice{run("\\\\beta")};
    // The keyword starts at the nearest backslash; the one before it stays as text, hence 2 stops.
    EXPECT_EQ(autocorrect(twice, at({}, 6)), at({}, 2));
    EXPECT_EQ(dump(twice), "'\\\u03B2'");
    MRun normal("\\alpha");
    normal.nor = true;
    Row text{MNode{normal}};
    // Normal text is left as typed, even where the keyword is known.
    EXPECT_FALSE(autocorrect(text, at({}, 6)));
    Row after_structure{frac({run("a")}, {run("b")})};
    EXPECT_FALSE(autocorrect(after_structure, at({}, 1)));
    MRun other("pha");
    other.sty = math::MSty::bold;
    Row across{run("\\al"), MNode{other}};
    // The letters before the caret spell a known keyword, but it is not put together across two
    // runs of different style.
    EXPECT_FALSE(autocorrect(across, at({}, 6)));
}

}  // namespace
}  // namespace quirewell::doc::math_edit
