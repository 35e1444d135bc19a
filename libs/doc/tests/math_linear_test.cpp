// The linear format: writing trees, reading text back, and the round trip of the two.
#include <gtest/gtest.h>

#include "doc/eq/math.hpp"
#include "doc/eq/math_linear.hpp"
#include "math_test_trees.hpp"

namespace quirewell::doc::math {
namespace {

using test::dump;

using test::run;

// The rows come in the order base, sub, sup for every kind. A script that lacks one of them passes
// an empty row in its place.
Script script(ScriptKind k, Row base, Row sub, Row sup) {
    return Script{k, std::move(base), std::move(sub), std::move(sup)};
}

Delim delim(std::optional<char32_t> b, std::optional<char32_t> e, std::vector<Row> elems) {
    Delim d;
    d.beg = b;
    d.end = e;
    d.elems = std::move(elems);
    return d;
}

TEST(MathLinearWriter, WritesEachStructure) {
    Nary sum;
    sum.chr = U'\u2211';
    sum.sub = {run("i=1")};
    sum.sup = {run("n")};
    sum.e = {run("i")};
    // The copy keeps its lower limit "i=1" and sets just the flag, so the expected text without a
    // subscript shows that the writer goes by sub_hide and not by whether the row is empty.
    Nary hidden = sum;
    hidden.sub_hide = true;
    Rad root{{run("3")}, false, {run("x")}};
    // Likewise the degree 3 is still stored here, and deg_hide alone must keep it out of the text.
    Rad hidden_root = root;
    hidden_root.deg_hide = true;
    MRun sin("sin");
    sin.sty = MSty::plain;
    Matrix m{{{{run("a")}, {run("b")}}, {{run("c")}, {run("d")}}}, {}};
    struct Case {
        Row row;
        const char* want;
    } cases[] = {
        {{}, ""},
        {{MNode{Frac{}}}, "()/()"},
        {{MNode{Frac{FracKind::bar, {run("a")}, {run("b")}}}}, "a/b"},
        {{MNode{Frac{FracKind::bar, {run("a+b")}, {run("b")}}}}, "(a+b)/b"},
        {{MNode{Frac{FracKind::skewed, {run("a")}, {run("b")}}}}, "a\u2044b"},
        {{MNode{script(ScriptKind::sup, {run("x")}, {}, {run("2")})}}, "x^2"},
        {{MNode{script(ScriptKind::sup, {run("x")}, {}, {run("10")})}}, "x^10"},
        {{MNode{script(ScriptKind::sup, {run("x")}, {}, {run("1.5")})}}, "x^1.5"},
        {{MNode{script(ScriptKind::sup, {run("x")}, {}, {run(".5")})}}, "x^(.5)"},
        {{MNode{script(ScriptKind::sup, {run("x")}, {}, {run("ab")})}}, "x^(ab)"},
        {{MNode{script(ScriptKind::sup, {run("x")}, {}, {run("\u2212")})}}, "x^(\u2212)"},
        {{MNode{script(ScriptKind::sup, {run("x")}, {}, {MNode{Frac{FracKind::bar, {run("a")}, {run("b")}}}})}},
         "x^(a/b)"},
        {{MNode{script(ScriptKind::subSup, {run("x")}, {run("i")}, {run("2")})}}, "x_i^2"},
        {{MNode{script(ScriptKind::pre, {run("x")}, {run("i")}, {run("2")})}}, "_i^2\u2592x"},
        {{MNode{Rad{{}, true, {run("x")}}}}, "\u221Ax"},
        {{MNode{root}}, "\u221A(3&x)"},
        {{MNode{hidden_root}}, "\u221Ax"},
        {{MNode{sum}}, "\u2211_(i=1)^n\u2592i"},
        {{MNode{hidden}}, "\u2211^n\u2592i"},
        {{MNode{delim(U'(', U')', {{run("a")}})}}, "(a)"},
        {{MNode{delim(U'(', U')', {{run("a")}, {run("b")}})}}, "(a\u2502b)"},
        {{MNode{delim(U'[', U')', {{run("a")}})}}, "\u251C[a)\u2524"},
        {{MNode{delim(U'|', U'|', {{run("a")}})}}, "\u251C|a|\u2524"},
        {{MNode{delim(std::nullopt, std::nullopt, {{run("a")}})}}, "\u3016a\u3017"},
        {{MNode{delim(U'(', std::nullopt, {{run("a")}})}}, "\u251C(a\u2524"},
        {{MNode{Func{{MNode{sin}}, {run("x")}}}}, "sin\u2061x"},
        {{MNode{Lim{false, {MNode{sin}}, {run("n\u2192\u221E")}}}}, "sin\u252C(n\u2192\u221E)"},
        {{MNode{EqArr{{{run("a")}, {run("b")}}}}}, "\u2588(a@b)"},
        {{MNode{m}}, "\u25A0(a&b@c&d)"},
        {{MNode{EqArr{{{run("E=mc^2#(1)")}}}}}, "E=mc^2#(1)"},
        {{run("/")}, "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(to_linear(c.row), c.want) << dump(c.row);
}

TEST(MathLinearWriter, OperandAndScriptBracketing) {
    // The calls append to one string, so the expected text is their outputs in order: xy, (a b),
    // (+), [a], (ab), ab. Two letters stay bare as an operand but are bracketed as a script, and
    // an argument gets no brackets even with two runs.
    std::string s;
    lin_operand({run("xy")}, s);
    lin_operand({run("a b")}, s);
    lin_operand({run("+")}, s);
    lin_operand({MNode{delim(U'[', U']', {{run("a")}})}}, s);
    lin_script({run("ab")}, s);
    lin_arg({run("a"), run("b")}, s);
    EXPECT_EQ(s, "xy(a b)(+)[a](ab)ab");
}

TEST(MathLinearWriter, RowsBelowSixtyFourLevelsAreLeftOut) {
    Row row{run("x")};
    // Each pass moves the row into a box and makes that box the whole row. After 66 passes the x
    // lies below the 64 levels that are written, so it disappears and the deepest box written
    // shows empty parentheses.
    for (int i = 0; i < 66; ++i) row = {MNode{Boxed{std::move(row)}}};
    std::string text = to_linear(row);
    EXPECT_EQ(text.find('x'), std::string::npos);
    EXPECT_NE(text.find("()"), std::string::npos);
}

// The tree is in the notation of dump: commas separate arguments, with nothing between them for an
// empty one, and semicolons separate matrix rows. A dash after nary marks a hidden limit, a dash
// after delim a missing bracket, and rad* a root whose degree is shown. The exclamation mark
// follows an upright run such as 'sin'!.
struct ReadCase {
    const char* text;
    const char* tree;
};

TEST(MathLinearReader, ReadsTheNotation) {
    // Fractions group from the left, so a/b/c has a/b as its numerator. Parentheses around a whole
    // numerator, denominator or script only group and vanish, while in (a+b)^2 they stay as a
    // delimiter. In x/(a+b)^2 they group the base of a script inside the denominator and leave a
    // delimiter without brackets.
    const ReadCase cases[] = {
        {"a/b", "frac('a','b')"},
        {"a+b/c", "'a+' frac('b','c')"},
        {"(a+b)/c", "frac('a+b','c')"},
        {"a/b/c", "frac(frac('a','b'),'c')"},
        {"x^2", "sup('x',,'2')"},
        {"x^10", "sup('x',,'10')"},
        {"x^1.5", "sup('x',,'1.5')"},
        {"x^ab", "sup('x',,'a') 'b'"},
        {"x_i^2", "subsup('x','i','2')"},
        {"x^2_i", "subsup('x','i','2')"},
        {"_a^b\u2592x", "pre('x','a','b')"},
        {"y=_a^b\u2592x", "'y=' pre('x','a','b')"},
        {"^b\u2592x", "pre('x',,'b')"},
        {"\u221Ax", "rad(,'x')"},
        {"\u221A(3&x)", "rad*('3','x')"},
        {"\u221Bx", "rad*('3','x')"},
        {"\u2211_(i=1)^n\u2592i", "nary\u2211('i=1','n','i')"},
        {"\u2211_i x", "nary\u2211-('i',,) 'x'"},
        {"sin x", "func('sin'!,'x')"},
        {"sin(x)", "func('sin'!,'x')"},
        {"sinx", "'sinx'"},
        {"lim_(n\u2192\u221E)a_n", "func(limlow('lim'!,'n\u2192\u221E'),sub('a','n',))"},
        {"x/(a+b)^2", "frac('x',sup(delim--('a+b'),,'2'))"},
        {"(a+b)^2", "sup(delim()('a+b'),,'2')"},
        {"(a\u2502b)", "delim()('a','b')"},
        {"(a", "delim(-('a')"},
        {"a)", "'a)'"},
        {"\u251C[a)\u2524", "delim[)('a')"},
        {"\u3016a\u3017", "delim--('a')"},
        {"|x|", "delim||('x')"},
        {"|", "'|'"},
        {"\u23DE(a+b)\u2534n", "limupp(group\u23DE^('a+b'),'n')"},
        {"\u23DEa\u2534b", "group\u23DE^('a\u2534b')"},
        {"\u2211_(k=0)^\u221E\u2592(x^k)/k!", "frac(nary\u2211('k=0','\u221E',sup('x',,'k')),'k!')"},
        {"2/3^4", "frac('2',sup('3',,'4'))"},
        {"\u25A0(a&b@c&d)", "matrix('a','b';'c','d')"},
        {"\u2588(a&b@c)", "eqarr('a&b','c')"},
        {"E=mc^2#(1)", "eqarr('E=m' sup('c',,'2') '#' delim()('1'))"},
        {"x+\u2B1A", "'x+'"},
        {"a\\b \"c\"", "'a\\b\"c\"'"},
        // A function name takes a signed operand, but not one after a relation.
        {"sin -x", "func('sin'!,'-x')"},
        {"sin=x", "'sin'! '=x'"},
        // A space is where a numerator starts; a second fraction operator finds an empty denominator.
        {"a b/c", "'a' frac('b','c')"},
        {"a//b", "frac(frac('a',),'b')"},
        // Signs and stray operators as scripts.
        {"2^-3", "sup('2',,'-3')"},
        {"e^-x^2", "sup(sup('e',,'-x'),,'2')"},
        {"x^^2", "sup('x',,'^') '2'"},
        {"x_1^2_3", "sub(subsup('x','1','2'),'3',)"},
        // An accent over parentheses that only group takes their content.
        {"(x)\u0302", "acc\u0302('x')"},
        {"\u2211\u2592x", "nary\u2211--(,,'x')"},
        {"|a|b", "delim||('a') 'b'"},
        // An explicit group keeps a closing bracket that closes an opener inside it.
        {"\u251C(a(b)\u2524", "delim(-('a' delim()('b'))"},
        {"\u251C)a(\u2524", "delim)(('a')"},
        {"\u251C\u2524", "delim--()"},
        {"\u221A(&x)", "rad(,'x')"},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(dump(math_linear::parse(c.text)), c.tree) << c.text;
}

TEST(MathLinearReader, CutsTextAtTheLimits) {
    // One character more than the reader takes: the last x is dropped and the other 20,000 arrive
    // as a single run.
    std::string long_text(20'001, 'x');
    Row row = math_linear::parse(long_text);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(std::get<MRun>(row[0].v).text.size(), 20'000u);

    // One parenthesis more than the nesting limit. The first 64 open delimiters; the 65th is read
    // as plain text.
    std::string nested = std::string(65, '(') + "x" + std::string(65, ')');
    row = math_linear::parse(nested);
    int delims = 0;
    // The pointer walks inside row, so row must not be assigned again until the walk is over.
    const Row* at = &row;
    while (at->size() == 1 && std::holds_alternative<Delim>((*at)[0].v)) {
        const Delim& d = std::get<Delim>((*at)[0].v);
        // No level has a closing bracket, because the innermost text takes in all 65 closing
        // parentheses, as the last check of this test shows.
        EXPECT_FALSE(d.end);
        ++delims;
        at = &d.elems[0];
    }
    EXPECT_EQ(delims, 64);
    ASSERT_EQ(at->size(), 1u);
    EXPECT_EQ(std::get<MRun>((*at)[0].v).text, "(x" + std::string(65, ')'));
}

TEST(MathLinearReader, DeepOrLongTextEndsWithoutRecursingWithoutBound) {
    // Each unit is something that opens a structure or awaits an operand, so repeating it would
    // nest without end. The text stops just past 19,000 bytes, below the 20,000 character cut, so
    // the reader gets all of it. Returning at all is the main result; the tree just has to hold
    // something.
    for (const char* unit : {"(", "\u221A", "x^", "\u251C", "\u2211_", "a/", "\u25A0(", "\u23DE", "|(", "sin "}) {
        std::string text;
        while (text.size() < 19'000) text += unit;
        Row row = math_linear::parse(text);
        EXPECT_FALSE(row.empty()) << unit;
    }
}

// Text that reads back to itself: the writer's form of every structure it knows.
TEST(MathLinear, RoundTripsTextThroughTheTree) {
    for (const char* t : test::kStructureTexts)
        EXPECT_EQ(to_linear(math_linear::parse(t)), t) << dump(math_linear::parse(t));
}

// Every gallery structure reads into a tree, with its empty arguments as they are and filled with
// a letter; written out, the filled tree's text reads back to a tree that writes the same text.
TEST(MathLinear, GalleryStructuresRoundTripThroughTheirText) {
    auto gallery = test::gallery_texts();
    // The lower bound stops the test from passing on a gallery that came out empty or cut short,
    // where the loop would check little or nothing.
    ASSERT_GE(gallery.size(), 222u);
    for (const auto& [id, text] : gallery) {
        EXPECT_FALSE(math_linear::parse(text).empty()) << id;
        std::string filled = text;
        for (std::size_t at; (at = filled.find("\u2B1A")) != std::string::npos;) filled.replace(at, 3, "q");
        std::string written = to_linear(math_linear::parse(filled));
        // The comparison is with the text written first and not with the gallery's own text, since
        // the writer may spell the same structure differently. What must hold is that its own
        // spelling is stable from then on.
        EXPECT_EQ(to_linear(math_linear::parse(written)), written) << id << ": " << filled;
    }
}

// Trees that come back from their own text.
// Parentheses around one element in an operand, a numerator, a script or under an accent are
// brackets of the equation; its text must not let the reader take them for grouping.
TEST(MathLinear, ParenthesesInOperandsSurviveTheText) {
    auto parens = [](Row inner) { return MNode{delim(U'(', U')', {std::move(inner)})}; };
    Nary sum;
    sum.chr = U'\u2211';
    sum.sub = {run("k")};
    // The reader marks a limit that the text does not give as hidden, so the tree must do so too
    // or the dumps would differ by a dash.
    sum.sup_hide = true;
    // A fraction without a bar inside real parentheses, as in a binomial: if the reader took these
    // parentheses as mere grouping of the operand, the delimiter would be lost.
    sum.e = {parens({MNode{Frac{FracKind::noBar, {run("n")}, {run("k")}}}})};
    Row trees[] = {
        {MNode{sum}},
        {MNode{Frac{FracKind::bar, {parens({run("a+b")})}, {run("c")}}}},
        {MNode{Frac{FracKind::bar, {run("c")}, {parens({run("a+b")})}}}},
        {MNode{script(ScriptKind::sup, {run("x")}, {}, {parens({run("a")})})}},
        {MNode{Acc{U'\u0302', {parens({run("a")})}}}},
        {MNode{Rad{{}, true, {parens({run("a")})}}}},
        {MNode{script(ScriptKind::sup, {parens({run("a+b")})}, {}, {run("2")})}},
    };
    for (const Row& t : trees) {
        // The dump tells delim() from a bare row and from delim--, so it shows whether the
        // parentheses were lost, doubled or turned into grouping.
        Row back = math_linear::parse(to_linear(t));
        EXPECT_EQ(dump(back), dump(t)) << to_linear(t);
    }
}

TEST(MathLinear, RoundTripsTreesThroughTheText) {
    MRun sin("sin");
    // The reader gives a function name the plain style, so the tree needs it to compare equal.
    sin.sty = MSty::plain;
    Nary integral;
    integral.chr = U'\u222B';
    integral.sub = {run("0")};
    integral.sup = {run("1")};
    integral.e = {run("x")};
    Row trees[] = {
        {MNode{Frac{FracKind::bar, {run("a")}, {run("b")}}}},
        {MNode{Frac{FracKind::noBar, {run("n")}, {run("k")}}}},
        {MNode{script(ScriptKind::subSup, {run("x")}, {run("i")}, {run("2")})}},
        {MNode{Rad{{run("3")}, false, {run("x")}}}},
        {MNode{integral}},
        {MNode{Func{{MNode{sin}}, {run("x")}}}},
        {MNode{Matrix{{{{run("a")}, {run("b")}}, {{run("c")}, {run("d")}}}, {}}}},
        {MNode{EqArr{{{run("a")}, {run("b")}}}}},
        {MNode{Bar{true, {run("x")}}}},
    };
    for (const Row& t : trees) {
        Row back = math_linear::parse(to_linear(t));
        // The trees themselves are compared here, which is stricter than comparing dumps: a dump
        // does not show every property, for example a bold style.
        EXPECT_EQ(back, t) << dump(t) << " came back as " << dump(back);
    }
}

}  // namespace
}  // namespace quirewell::doc::math
