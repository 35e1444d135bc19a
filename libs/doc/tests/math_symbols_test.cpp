// Keyword names of math characters, the function-name list, and the whole-tree operations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "doc/eq/math.hpp"
#include "doc/eq/math_symbols.hpp"
#include "math_test_trees.hpp"

namespace quirewell::doc::math {
namespace {

using math_symbols::symbol;
using math_symbols::symbol_name;

// Names are case-sensitive, and an unknown one gives nullopt. The prefixes double, script and
// fraktur need exactly one more character: doubleR gives a character, while double alone and
// doubleRR give none.
TEST(MathSymbols, NamesAndCharacters) {
    // A ch of nullopt means the name must not be found. The prefix double takes digits too, but
    // script1 and fraktur1 are refused, as Unicode has no digits in those alphabets. Some letters
    // lie outside the main block: scriptA is 0x1D49C, but counting on to L would give 0x1D4A7,
    // which is unassigned, so scriptL is 0x2112.
    struct Case {
        const char* name;
        std::optional<char32_t> ch;
    } cases[] = {
        {"alpha", 0x3B1},
        {"Alpha", 0x391},
        {"ALPHA", std::nullopt},
        {"epsilon", 0x3F5},
        {"varepsilon", 0x3B5},
        {"phi", 0x3D5},
        {"varphi", 0x3C6},
        {"le", 0x2264},
        {"leq", 0x2264},
        {"over", U'/'},
        {"eqno", U'#'},
        {"doubleR", 0x211D},
        {"doublea", 0x1D552},
        {"double0", 0x1D7D8},
        {"scriptA", 0x1D49C},
        {"scriptL", 0x2112},
        {"frakturg", 0x1D524},
        {"frakturC", 0x212D},
        {"double", std::nullopt},
        {"script", std::nullopt},
        {"fraktur", std::nullopt},
        {"doubleRR", std::nullopt},
        {"double-", std::nullopt},
        {"double\u00E9", std::nullopt},
        {"script1", std::nullopt},
        {"fraktur1", std::nullopt},
        {"", std::nullopt},
        {"xyz", std::nullopt},
        {"placeholder", 0x2B1A},
        {"hvec", 0x20D1},
    };
    for (const Case& c : cases) EXPECT_EQ(symbol(c.name), c.ch) << c.name;
    // Both le and leq map to 0x2264, so the reverse lookup has to pick one; it gives le, which
    // stands before leq in the table.
    EXPECT_EQ(symbol_name(0x2264), "le");
    EXPECT_EQ(symbol_name(0x2260), "ne");
    EXPECT_EQ(symbol_name(0x27F9), "Longrightarrow");
    EXPECT_EQ(symbol_name(0x25A0), "blacksquare");
    EXPECT_EQ(symbol_name(0x25A1), "square");
    EXPECT_EQ(symbol_name(0x2592), "of");
    EXPECT_EQ(symbol_name(0x2192), "rightarrow");
    EXPECT_EQ(symbol_name(0x2A0C), std::nullopt);
    // Function names match whole and by case, so sinx is not taken for sin followed by x.
    EXPECT_TRUE(math_symbols::is_function_name("sin"));
    EXPECT_TRUE(math_symbols::is_function_name("Pr"));
    EXPECT_FALSE(math_symbols::is_function_name("pr"));
    EXPECT_FALSE(math_symbols::is_function_name("sinx"));
}

// Joins the names of the table into one string, so that a name added, dropped, renamed or moved
// fails a single comparison. A new keyword needs its place in the string and a higher count below.
TEST(MathSymbols, TheKeywordTableKeepsItsNamesInOrder) {
    // The Math AutoCorrect page lists the table as it stands: these names, in this order.
    const std::string expected =
        "alpha beta gamma delta epsilon varepsilon zeta eta theta vartheta iota kappa varkappa lambda mu nu "
        "xi omicron pi varpi rho varrho sigma varsigma tau upsilon phi varphi chi psi omega Alpha Beta Gamma "
        "Delta Epsilon Zeta Eta Theta Iota Kappa Lambda Mu Nu Xi Omicron Pi Rho Sigma Tau Upsilon Phi Chi Psi "
        "Omega digamma pm mp times div cdot bullet ast star circ oplus ominus otimes oslash odot cup cap "
        "uplus sqcup sqcap vee wedge setminus backslash wr diamond dagger ddagger amalg dotplus ltimes rtimes "
        "le leq ge geq ne neq approx equiv sim simeq cong propto ll gg prec succ preceq succeq subset supset "
        "subseteq supseteq sqsubseteq sqsupseteq in ni notin perp parallel mid nmid asymp doteq models vdash "
        "dashv bowtie coloneq defeq triangleq nless ngtr nleq ngeq nsim ncong nequiv nsubset nsupset "
        "nsubseteq nsupseteq subsetneq supsetneq lesssim gtrsim therefore because rightarrow to leftarrow "
        "gets leftrightarrow uparrow downarrow updownarrow Rightarrow Leftarrow Leftrightarrow Uparrow "
        "Downarrow Updownarrow longrightarrow longleftarrow longleftrightarrow Longrightarrow Longleftarrow "
        "Longleftrightarrow implies iff mapsto longmapsto nearrow searrow swarrow nwarrow hookleftarrow "
        "hookrightarrow leftharpoonup leftharpoondown rightharpoonup rightharpoondown rightleftharpoons "
        "leftrightharpoons circlearrowleft circlearrowright sum prod coprod int iint iiint oint oiint oiiint "
        "bigcup bigcap bigvee bigwedge bigoplus bigotimes bigodot biguplus bigsqcup langle rangle lceil rceil "
        "lfloor rfloor lbrack rbrack lbrace rbrace Vert norm vert lbbrack rbbrack infty partial nabla forall "
        "exists nexists neg lnot emptyset varnothing hbar ell Re Im wp aleph beth gimel daleth degree angle "
        "measuredangle sphericalangle rightangle triangle square blacksquare qed top bot cdots ldots dots "
        "vdots ddots adots prime dprime trprime dd Dd ee ii jj imath jmath complement Angstrom mho eth flat "
        "natural sharp clubsuit diamondsuit heartsuit spadesuit quad emsp ensp thicksp medsp thinsp hairsp "
        "nbsp zwsp sqrt cbrt qdrt matrix eqarray above below of naryand funcapply box rect overbar underbar "
        "phantom overbrace underbrace overparen underparen atop over ldiv sdiv begin end left right eqno "
        "placeholder hat check tilde acute grave dot ddot dddot breve bar Bar vec tvec lhvec hvec";
    std::string names;
    for (const math_symbols::SymbolEntry& e : math_symbols::symbols()) {
        if (!names.empty()) names += ' ';
        names += e.name;
        // This also catches a duplicate: if two entries shared a name but had different
        // characters, the lookup could match only one of them.
        EXPECT_EQ(symbol(e.name), e.ch) << e.name << " is found by its name";
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(math_symbols::symbols().size(), 325u);
}

// The arguments after the character are bold, italic and the alphabet. A combination without a
// styled form hands the character back unchanged, as for a digit in fraktur or a Greek letter in
// script.
TEST(MathAlphabets, MapsLettersDigitsAndGreek) {
    // Counting on from italic a gives 0x1D44E + 7 = 0x1D455, which Unicode leaves unassigned;
    // italic h is 0x210E instead.
    EXPECT_EQ(math_alnum(U'h', false, true, MScr::roman), 0x210Eu);
    EXPECT_EQ(math_alnum(U'a', false, true, MScr::roman), 0x1D44Eu);
    EXPECT_EQ(math_alnum(U'A', true, true, MScr::script), 0x1D4D0u);
    EXPECT_EQ(math_alnum(U'7', false, false, MScr::fraktur), U'7');
    EXPECT_EQ(math_alnum(U'7', true, false, MScr::roman), 0x1D7D5u);
    EXPECT_EQ(math_alnum(0x2202, true, false, MScr::roman), 0x2202u);
    EXPECT_EQ(math_alnum(0x2202, false, true, MScr::roman), 0x1D715u);
    // 0x3A2 is the unassigned gap between capital rho and capital sigma, so a plain offset within
    // the Greek range would be wrong for it.
    EXPECT_EQ(math_alnum(0x3A2, true, false, MScr::roman), 0x3A2u);
    EXPECT_EQ(math_alnum(0x3B1, false, true, MScr::roman), 0x1D6FCu);
    EXPECT_EQ(math_alnum(0x3B1, false, true, MScr::script), 0x3B1u);
    EXPECT_EQ(math_alnum(U'Z', false, false, MScr::doubleStruck), 0x2124u);
    EXPECT_EQ(math_alnum(U'b', true, true, MScr::sansSerif), 0x1D657u);
    EXPECT_EQ(math_alnum(U'x', false, false, MScr::roman), U'x');
}

using test::run;

TEST(MathTree, MergesEqualNeighbouringRuns) {
    MRun b("b");
    b.brk = 0;
    MRun a("a");
    a.brk = 1;
    MRun sized("c");
    sized.size = 12;
    MRun nan("d");
    nan.size = NAN;
    // x stays alone because b has brk set, if only to 0. The run a starts anew for the same reason
    // but takes in y, giving ay with brk 1. Then c and z differ in size, and the two d runs stay
    // apart because NaN is unequal to itself: seven nodes from eight.
    Row merged = merge_runs({run("x"), MNode{b}, MNode{a}, run("y"), MNode{sized}, run("z"), MNode{nan}, MNode{nan}});
    ASSERT_EQ(merged.size(), 7u);
    EXPECT_EQ(std::get<MRun>(merged[0].v).text, "x");
    EXPECT_EQ(std::get<MRun>(merged[1].v).text, "b");
    EXPECT_EQ(std::get<MRun>(merged[2].v).text, "ay");
    EXPECT_EQ(std::get<MRun>(merged[2].v).brk, 1);

    // The fraction keeps p and q apart, and the merge also goes into its rows, where 1 and 2
    // become 12.
    Row around = merge_runs({run("p"), MNode{Frac{FracKind::bar, {run("1"), run("2")}, {}}}, run("q")});
    ASSERT_EQ(around.size(), 3u);
    EXPECT_EQ(std::get<Frac>(around[1].v).num, (Row{run("12")}));
}

TEST(MathTree, DepthTestAndNumberMark) {
    EXPECT_FALSE(too_deep(run("x")));
    MNode empty_inner{Boxed{}};
    // One box plus thirty more makes 31 nested boxes with nothing in the innermost, which still
    // passes. The tree below has the same 31 boxes around a run, and that one further level makes
    // it too deep.
    for (int i = 1; i < 31; ++i) empty_inner = MNode{Boxed{{empty_inner}}};
    EXPECT_FALSE(too_deep(empty_inner));
    MNode around_run{Boxed{{run("x")}}};
    for (int i = 1; i < 31; ++i) around_run = MNode{Boxed{{around_run}}};
    EXPECT_TRUE(too_deep(around_run));

    // A mark counts in the text of a run at the top of the row, but not inside a fraction, nor in
    // a run flagged nor or lit.
    EXPECT_TRUE(has_number_mark({run("x#1")}));
    EXPECT_FALSE(has_number_mark({MNode{Frac{FracKind::bar, {run("#")}, {}}}}));
    MRun normal("#1");
    normal.nor = true;
    MRun literal("#1");
    literal.lit = true;
    EXPECT_FALSE(has_number_mark({MNode{normal}, MNode{literal}}));

    // The two scripts hold the same rows and differ only in kind, which is enough to make them
    // unequal.
    Script sup{ScriptKind::sup, {run("x")}, {}, {run("2")}};
    Script both = sup;
    both.kind = ScriptKind::subSup;
    EXPECT_NE(MNode{sup}, MNode{both});
}

}  // namespace
}  // namespace quirewell::doc::math
