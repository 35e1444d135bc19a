// MathML read into equations: the collection of a math element from the HTML tokens, the
// choice between annotations and presentation markup, the element mapping onto equation nodes,
// the limits on hostile input, and MathML as other tools write it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "doc/eq/math_linear.hpp"
#include "formats/html/html.hpp"
#include "formats/html/mathml_internal.hpp"
#include "formats/html/reader.hpp"
#include "formats/tests/flow_text.hpp"
#include "testing/testdata.hpp"

namespace quirewell::formats::mathml::read_test {
namespace {

namespace dm = doc::math;
using dm::MNode;
using dm::MRun;
using dm::Row;

// The tree of the first math element of the markup, as the HTML reader collects it.
El tree_of(std::string_view markup) {
    html::Lexer lexer(markup);
    while (auto tok = lexer.next())
        if (auto* s = std::get_if<html::StartTag>(&*tok); s && local_name(s->name) == "math") return collect(lexer, *s);
    ADD_FAILURE() << "no math element in " << markup;
    return {};
}

std::optional<std::string> linear(std::string_view markup) {
    auto r = read(tree_of(markup));
    if (!r) return std::nullopt;
    return r->first;
}

// The merged nodes of the presentation markup inside a math element.
Row nodes_of(std::string_view inner) {
    unsigned budget = kElementBudget;
    const El math = tree_of("<math>" + std::string(inner) + "</math>");
    return dm::merge_runs(seq(math.els(), 0, budget));
}

MNode run(std::string text) { return MNode{MRun{std::move(text)}}; }
Row row(std::string text) { return Row{run(std::move(text))}; }

// The equations and texts of the paragraphs of HTML.
std::vector<std::string> paras(std::string_view html) {
    std::vector<std::string> out;
    for (const auto& b : html::parse(html).blocks)
        if (const auto* p = b.para()) {
            std::string s = flow_text::describe(p->inlines);
            for (const auto& in : p->inlines)
                if (const auto* e = std::get_if<model::Equation>(&in); e && e->display) s += " [display]";
            out.push_back(s);
        }
    return out;
}

using V = std::vector<std::string>;

struct LinearCase {
    const char* markup;
    std::optional<const char*> want;
};

TEST(MathmlRead, ElementsToLinearText) {
    const LinearCase cases[] = {
        {"<math><mi>x</mi><mo>+</mo><mn>1</mn></math>", "x+1"},
        {"<math><mrow><mi> x </mi><mo>=</mo><mn>2</mn></mrow></math>", "x=2"},
        {"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>", "a/b"},
        {"<math><mfrac><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mn>2</mn></mfrac></math>", "(a+b)/2"},
        {"<math><mfrac><mi>a</mi></mfrac></math>", "a/()"},
        {"<math><msup><mi>x</mi><mn>2</mn></msup></math>", "x^2"},
        {"<math><msub><mi>x</mi><mi>i</mi></msub></math>", "x_i"},
        {"<math><msubsup><mi>x</mi><mi>i</mi><mn>2</mn></msubsup></math>", "x_i^2"},
        {"<math><msqrt><mi>x</mi><mo>+</mo><mn>1</mn></msqrt></math>", "\u221A(x+1)"},
        {"<math><mroot><mi>x</mi><mn>3</mn></mroot></math>", "\u221A(3&x)"},
        {"<math><mfenced><mi>a</mi><mi>b</mi></mfenced></math>", "(a\u2502b)"},
        {"<math><mfenced open=\"[\" close=\"]\"><mi>a</mi></mfenced></math>", "[a]"},
        {"<math><mtext>if x</mtext></math>", "if x"},
        {"<math><mtext>a\nb\tc</mtext></math>", "abc"},
        {"<math><mi>a</mi><mspace width=\"1em\"/><mi>b</mi></math>", "ab"},
        {"<math><mmultiscripts><mi>F</mi><mn>1</mn><none/></mmultiscripts></math>", "F_1"},
        {"<math><mmultiscripts><mi>F</mi><none/><none/></mmultiscripts></math>", "F"},
        {"<math><mmultiscripts><mi>C</mi><mi>x</mi><mi>y</mi><mprescripts/><mn>1</mn><mn>2</mn></mmultiscripts></math>",
         "_1^2\u2592C"},
        {"<math><menclose notation=\"box\"><mi>x</mi></menclose></math>", "\u25ADx"},
        {"<math><menclose><mi>x</mi></menclose></math>", "x"},
        {"<math><mphantom><mi>x</mi></mphantom></math>", "\u27E1x"},
        {"<math><mrow>stray<mi>x</mi></mrow></math>", "x"},
        {"<math><munder><mo>lim</mo><mrow><mi>n</mi><mo>\u2192</mo><mi>\u221E</mi></mrow></munder></math>",
         "lim\u252C(n\u2192\u221E)"},
        {"<math><mtable><mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr>"
         "<mtr><mtd><mi>c</mi></mtd><mtd><mi>d</mi></mtd></mtr></mtable></math>",
         "\u25A0(a&b@c&d)"},
        {"<math><mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd></mtr></mtable></math>",
         "\u2588(a@b)"},
        // Nothing to show gives no equation.
        {"<math> \n </math>", std::nullopt},
        {"<math><mspace width=\"2em\"/></math>", std::nullopt},
        {"<math><mi></mi></math>", std::nullopt},
        {"<math><mi> </mi><mtext> </mtext></math>", std::nullopt},
        {"<math><mtable></mtable></math>", std::nullopt},
        {"<math></math>", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = linear(c.markup);
        if (c.want)
            EXPECT_EQ(got, std::optional<std::string>(*c.want)) << c.markup;
        else
            EXPECT_FALSE(got) << c.markup << " gave " << got.value_or("");
    }
}

TEST(MathmlRead, DisplayFlag) {
    const std::pair<const char*, bool> cases[] = {
        {"<math display=\"BLOCK\"><mi>x</mi></math>", true},
        {"<math display=\"block\"><mi>x</mi></math>", true},
        {"<math mode=\"display\"><mi>x</mi></math>", true},
        {"<math display=\"inline\" mode=\"display\"><mi>x</mi></math>", true},
        {"<math mode=\"DISPLAY\"><mi>x</mi></math>", false},
        {"<math display=\"inline\"><mi>x</mi></math>", false},
        {"<math><mi>x</mi></math>", false},
    };
    for (auto [markup, display] : cases) {
        const auto r = read(tree_of(markup));
        ASSERT_TRUE(r) << markup;
        EXPECT_EQ(r->second, display) << markup;
    }
}

TEST(MathmlRead, FunctionApplication) {
    MRun sin{"sin"};
    sin.sty = dm::MSty::plain;
    EXPECT_EQ(nodes_of("<mi>sin</mi><mi>x</mi>"), (Row{MNode{dm::Func{{MNode{sin}}, row("x")}}}));
    EXPECT_EQ(nodes_of("<mi> sin </mi><mrow><mi>x</mi></mrow>"), (Row{MNode{dm::Func{{MNode{sin}}, row("x")}}}));
    // An explicit function application character leaves the name as text.
    EXPECT_EQ(nodes_of("<mi>sin</mi><mo>\u2061</mo><mi>x</mi>"), row("sin\u2061x"));
    // Not a function name, or nothing after it.
    EXPECT_EQ(nodes_of("<mi>Sin</mi><mi>x</mi>"), row("Sinx"));
    EXPECT_EQ(nodes_of("<mi>sin</mi>"), row("sin"));
    EXPECT_EQ(linear("<math><mi>log</mi><mi>x</mi></math>"), "log\u2061x");
}

TEST(MathmlRead, LargeOperators) {
    dm::Nary sum;
    sum.chr = 0x2211;
    sum.sub = row("i=1");
    sum.sup = row("n");
    sum.e = row("x");
    EXPECT_EQ(nodes_of("<munderover><mo>\u2211</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow><mi>n</mi></munderover>"
                       "<mi>x</mi>"),
              (Row{MNode{sum}}));
    dm::Nary integral;
    integral.chr = 0x222B;
    integral.sub = row("0");
    integral.sup = row("1");
    integral.e = row("f");
    EXPECT_EQ(nodes_of("<msubsup><mo>\u222B</mo><mn>0</mn><mn>1</mn></msubsup><mi>f</mi>"), (Row{MNode{integral}}));
    // Scripts beside a sum, limits above an integral, a hidden limit, and no operand.
    dm::Nary sum_sub;
    sum_sub.chr = 0x2211;
    sum_sub.lim_loc = dm::LimLoc::subSup;
    sum_sub.sub = row("k");
    sum_sub.sup_hide = true;
    EXPECT_EQ(nodes_of("<msub><mo>\u2211</mo><mi>k</mi></msub>"), (Row{MNode{sum_sub}}));
    dm::Nary int_over;
    int_over.chr = 0x222E;
    int_over.lim_loc = dm::LimLoc::undOvr;
    int_over.sub_hide = true;
    int_over.sup = row("C");
    int_over.e = row("z");
    EXPECT_EQ(nodes_of("<mover><mo> \u222E </mo><mi>C</mi></mover><mi>z</mi>"), (Row{MNode{int_over}}));
    // A script on a letter stays a script; munderover of a letter is two limits.
    EXPECT_EQ(nodes_of("<msub><mi>S</mi><mi>k</mi></msub>"),
              (Row{MNode{dm::Script{dm::ScriptKind::sub, row("S"), row("k"), {}}}}));
    dm::Lim inner{false, row("X"), row("a")};
    EXPECT_EQ(nodes_of("<munderover><mi>X</mi><mi>a</mi><mi>b</mi></munderover>"),
              (Row{MNode{dm::Lim{true, Row{MNode{inner}}, row("b")}}}));
}

TEST(MathmlRead, AccentsBarsAndGroups) {
    EXPECT_EQ(nodes_of("<mover><mi>x</mi><mo>^</mo></mover>"), (Row{MNode{dm::Acc{0x302, row("x")}}}));
    EXPECT_EQ(nodes_of("<mover><mi>x</mi><mo>\u02D9</mo></mover>"), (Row{MNode{dm::Acc{0x307, row("x")}}}));
    EXPECT_EQ(nodes_of("<mover><mi>x</mi><mo>\u0308</mo></mover>"), (Row{MNode{dm::Acc{0x308, row("x")}}}));
    // An arrow over one letter groups; over a word it is the vector accent.
    EXPECT_EQ(nodes_of("<mover><mi>x</mi><mo>\u2192</mo></mover>"), (Row{MNode{dm::GroupChr{0x2192, true, row("x")}}}));
    EXPECT_EQ(nodes_of("<mover><mi>AB</mi><mo>\u2192</mo></mover>"), (Row{MNode{dm::Acc{0x20D7, row("AB")}}}));
    EXPECT_EQ(nodes_of("<munder><mi>AB</mi><mo>\u2192</mo></munder>"),
              (Row{MNode{dm::Lim{false, row("AB"), row("\u2192")}}}));
    EXPECT_EQ(nodes_of("<munder><mi>x</mi><mo>\u23DF</mo></munder>"),
              (Row{MNode{dm::GroupChr{0x23DF, false, row("x")}}}));
    // Bars: a low line below, a macron or overline above or below.
    EXPECT_EQ(nodes_of("<munder><mi>x</mi><mo>_</mo></munder>"), (Row{MNode{dm::Bar{false, row("x")}}}));
    EXPECT_EQ(nodes_of("<mover><mi>x</mi><mo>\u00AF</mo></mover>"), (Row{MNode{dm::Bar{true, row("x")}}}));
    EXPECT_EQ(nodes_of("<munder><mi>x</mi><mo>\u203E</mo></munder>"), (Row{MNode{dm::Bar{false, row("x")}}}));
    // A low line above and an unknown accent above are limits.
    EXPECT_EQ(nodes_of("<mover><mi>x</mi><mo>_</mo></mover>"), (Row{MNode{dm::Lim{true, row("x"), row("_")}}}));
    EXPECT_EQ(nodes_of("<mover><mi>x</mi><mo>*</mo></mover>"), (Row{MNode{dm::Lim{true, row("x"), row("*")}}}));
    EXPECT_EQ(nodes_of("<mover><mi>x</mi><mi>ab</mi></mover>"), (Row{MNode{dm::Lim{true, row("x"), row("ab")}}}));
}

TEST(MathmlRead, AccentTableAndWords) {
    const std::pair<char32_t, std::optional<char32_t>> table[] = {
        {U'^', 0x302},         {0x2C6, 0x302},       {U'`', 0x300},       {U'~', 0x303},    {0x2DC, 0x303},
        {0xA8, 0x308},         {0xAF, 0x304},        {0xB4, 0x301},       {0x2C7, 0x30C},   {0x2D8, 0x306},
        {0x2D9, 0x307},        {0x2DA, 0x30A},       {0x203E, 0x305},     {0x2190, 0x20D6}, {0x2192, 0x20D7},
        {0x2194, 0x20E1},      {0x21BC, 0x20D0},     {0x21C0, 0x20D1},    {0x302, 0x302},   {0x20D7, 0x20D7},
        {0x304, std::nullopt}, {U'x', std::nullopt}, {U'_', std::nullopt}};
    for (auto [c, want] : table) EXPECT_EQ(combining_accent(c), want) << std::hex << std::uint32_t(c);
    EXPECT_TRUE(zuva(row("AB")));
    EXPECT_TRUE(zuva(row("\u03B1\u03B2")));
    EXPECT_FALSE(zuva(row("x")));
    EXPECT_FALSE(zuva(row("A1")));
    EXPECT_FALSE(zuva(row(" AB")));
    EXPECT_FALSE(zuva((Row{run("A"), run("B")})));
}

TEST(MathmlRead, FractionsAndFences) {
    auto kind = [](std::string_view attrs) {
        const Row r = nodes_of("<mfrac" + std::string(attrs) + "><mi>a</mi><mi>b</mi></mfrac>");
        return std::get<dm::Frac>(r.at(0).v).kind;
    };
    EXPECT_EQ(kind(""), dm::FracKind::bar);
    EXPECT_EQ(kind(" linethickness=\"0px\""), dm::FracKind::noBar);
    EXPECT_EQ(kind(" linethickness=\" 0 em \""), dm::FracKind::noBar);
    EXPECT_EQ(kind(" linethickness=\"0\""), dm::FracKind::noBar);
    EXPECT_EQ(kind(" linethickness=\"0.0\""), dm::FracKind::bar);
    EXPECT_EQ(kind(" linethickness=\"thin\""), dm::FracKind::bar);
    EXPECT_EQ(kind(" linethickness=\"\""), dm::FracKind::bar);
    EXPECT_EQ(kind(" linethickness=\"0px\" bevelled=\"true\""), dm::FracKind::skewed);
    EXPECT_EQ(kind(" bevelled=\"TRUE\""), dm::FracKind::bar);

    auto delim = [](std::string_view attrs) {
        const Row r = nodes_of("<mfenced" + std::string(attrs) + "><mi>a</mi><mi>b</mi></mfenced>");
        return std::get<dm::Delim>(r.at(0).v);
    };
    const dm::Delim plain = delim("");
    EXPECT_EQ(plain.beg, U'(');
    EXPECT_EQ(plain.end, U')');
    EXPECT_EQ(plain.sep, U',');
    EXPECT_TRUE(plain.grow);
    EXPECT_EQ(plain.elems, (std::vector<Row>{row("a"), row("b")}));
    const dm::Delim open_empty = delim(" open=\" \" separators=\" ; , \" close=\"\u27E9\"");
    EXPECT_EQ(open_empty.beg, std::nullopt);
    EXPECT_EQ(open_empty.sep, U';');
    EXPECT_EQ(open_empty.end, U'\u27E9');
    // One item per element child; text between them gives none, an empty row gives an empty item.
    const Row items = nodes_of("<mfenced><mi>a</mi> x <mrow></mrow><mi>b</mi></mfenced>");
    EXPECT_EQ(std::get<dm::Delim>(items.at(0).v).elems, (std::vector<Row>{row("a"), {}, row("b")}));
}

TEST(MathmlRead, Annotations) {
    // The linear-text annotation wins whatever the markup says, its encoding in any capitals.
    EXPECT_EQ(linear("<math><semantics><mi>z</mi><annotation encoding=\"Application/X-UnicodeMath\">a/b</annotation>"
                     "</semantics></math>"),
              "a/b");
    EXPECT_EQ(linear("<math><semantics><mi>z</mi><annotation-xml encoding=\"application/x-unicodemath\">q"
                     "</annotation-xml><annotation encoding=\"application/x-unicodemath\">a/b</annotation>"
                     "</semantics></math>"),
              "a/b");
    // A blank first one sends the reader to the markup; a later one is not looked at.
    EXPECT_EQ(linear("<math><semantics><mi>z</mi><annotation encoding=\"application/x-unicodemath\"> </annotation>"
                     "<annotation encoding=\"application/x-unicodemath\">a/b</annotation></semantics></math>"),
              "z");
    // TeX only when the markup gives nothing.
    EXPECT_EQ(linear("<math><semantics><mi>z</mi><annotation encoding=\"application/x-tex\">\\frac{a}{b}</annotation>"
                     "</semantics></math>"),
              "z");
    EXPECT_EQ(linear("<math><semantics><mrow/><annotation encoding=\"application/x-tex\">\\frac{a}{b}</annotation>"
                     "</semantics></math>"),
              "a/b");
    EXPECT_EQ(linear("<math><semantics><mrow/><annotation encoding=\"TeX\">x^{2}</annotation></semantics></math>"),
              "x^2");
    EXPECT_EQ(linear("<math><semantics><mrow/><annotation encoding=\"application/x-maple\">x</annotation>"
                     "</semantics></math>"),
              std::nullopt);
    // Any encoding that names tex counts, text/plain too.
    EXPECT_EQ(linear("<math><semantics><mrow/><annotation encoding=\"text/plain\">x</annotation></semantics></math>"),
              "x");
    // Control characters go, white space at the ends too.
    EXPECT_EQ(linear("<math><semantics><mi>z</mi><annotation encoding=\"application/x-unicodemath\"> a\x01+\tb "
                     "</annotation></semantics></math>"),
              "a+b");
}

TEST(MathmlRead, Tables) {
    auto table_of = [](std::string_view attrs, std::string_view rows) {
        return nodes_of("<mtable" + std::string(attrs) + ">" + std::string(rows) + "</mtable>");
    };
    const std::string one_col = "<mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd></mtr><mtr></mtr>";
    dm::Matrix column;
    column.rows = {{row("a")}, {row("b")}, {}};
    EXPECT_EQ(table_of("", one_col), (Row{MNode{column}}));
    const dm::EqArr arr{{row("a"), row("b"), {}}};
    EXPECT_EQ(table_of(" displaystyle=\" true \"", one_col), (Row{MNode{arr}}));
    EXPECT_EQ(table_of("", "<mtr><mtd><mi>a</mi><malignmark/></mtd></mtr>"), (Row{MNode{dm::EqArr{{row("a")}}}}));
    EXPECT_EQ(table_of("", "<mtr><mtd><mrow><mrow><mi>a</mi><maligngroup/></mrow></mrow></mtd></mtr>"),
              (Row{MNode{dm::EqArr{{row("a")}}}}));
    // A mark deeper than five levels counts for nothing.
    EXPECT_EQ(table_of("", "<mtr><mtd><mrow><mrow><mrow><mi>a</mi><maligngroup/></mrow></mrow></mrow></mtd></mtr>"),
              (Row{MNode{dm::Matrix{{{row("a")}}, {}}}}));
    // A labelled row makes an equation array, whose label is one more cell.
    EXPECT_EQ(table_of("", "<mtr><mtd><mi>a</mi></mtd></mtr><mlabeledtr><mtd><mi>b</mi></mtd></mlabeledtr>"),
              (Row{MNode{dm::EqArr{{row("a"), row("b")}}}}));
    EXPECT_EQ(table_of("", "<mlabeledtr><mtd><mtext>(1)</mtext></mtd><mtd><mi>b</mi></mtd></mlabeledtr>"),
              (Row{MNode{dm::Matrix{{{Row{MNode{[] {
                                          MRun r{"(1)"};
                                          r.nor = true;
                                          return r;
                                      }()}},
                                      row("b")}},
                                    {}}}}));
    // Other children of tables and rows are skipped; 256 rows and cells at most.
    EXPECT_EQ(table_of("", "<mi>q</mi><mtr><mi>q</mi><mtd><mi>a</mi></mtd></mtr>"),
              (Row{MNode{dm::Matrix{{{row("a")}}, {}}}}));
    std::string many;
    for (int i = 0; i < 300; ++i) many += "<mtr><mtd><mn>" + std::to_string(i) + "</mn></mtd></mtr>";
    const Row big = table_of("", many);
    const auto& m = std::get<dm::Matrix>(big.at(0).v);
    ASSERT_EQ(m.rows.size(), 256u);
    EXPECT_EQ(m.rows.back(), (std::vector<Row>{row("255")}));
    std::string wide = "<mtr>";
    for (int i = 0; i < 300; ++i) wide += "<mtd><mn>" + std::to_string(i) + "</mn></mtd>";
    const Row w = table_of("", wide + "</mtr>");
    EXPECT_EQ(std::get<dm::Matrix>(w.at(0).v).rows.at(0).size(), 256u);
    // Rows and cells go by their local names; cells outside rows make no table.
    EXPECT_EQ(table_of("", "<m:mtr><m:mtd><mi>a</mi></m:mtd></m:mtr> text <mtr><mtd><mi>b</mi></mtd></mtr>"),
              (Row{MNode{dm::Matrix{{{row("a")}, {row("b")}}, {}}}}));
    EXPECT_EQ(table_of("", "<mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd>"), Row{});
}

TEST(MathmlRead, ScriptsRootsAndBoxes) {
    EXPECT_EQ(nodes_of("<mroot><mi>x</mi><mn>3</mn></mroot>"), (Row{MNode{dm::Rad{row("3"), false, row("x")}}}));
    EXPECT_EQ(nodes_of("<msqrt><mi>x</mi></msqrt>"), (Row{MNode{dm::Rad{{}, true, row("x")}}}));
    dm::BorderBox box;
    box.e = row("x");
    EXPECT_EQ(nodes_of("<menclose notation=\"circle  roundedbox\"><mi>x</mi></menclose>"), (Row{MNode{box}}));
    EXPECT_EQ(nodes_of("<menclose notation=\"longdiv\"><mi>x</mi></menclose>"), row("x"));
    dm::Phant ph;
    ph.show = false;
    ph.e = row("x");
    EXPECT_EQ(nodes_of("<mphantom><mi>x</mi></mphantom>"), (Row{MNode{ph}}));
    EXPECT_EQ(nodes_of("<mmultiscripts><mi>F</mi><none/><mi>b</mi></mmultiscripts>"),
              (Row{MNode{dm::Script{dm::ScriptKind::sup, row("F"), {}, row("b")}}}));
    EXPECT_EQ(nodes_of("<mmultiscripts><mi>F</mi><mi>a</mi><mi>b</mi><mi>c</mi><mi>d</mi></mmultiscripts>"),
              (Row{MNode{dm::Script{dm::ScriptKind::subSup, row("F"), row("a"), row("b")}}}));
    EXPECT_EQ(nodes_of("<mmultiscripts><mi>F</mi><mprescripts/><none/><mi>b</mi></mmultiscripts>"),
              (Row{MNode{dm::Script{dm::ScriptKind::pre, row("F"), {}, row("b")}}}));
    EXPECT_EQ(nodes_of("<mmultiscripts></mmultiscripts>"), Row{});
    // A one-letter identifier marked normal is upright; a longer one keeps the default.
    MRun upright{"x"};
    upright.sty = dm::MSty::plain;
    EXPECT_EQ(nodes_of("<mi mathvariant=\"normal\">x</mi>"), (Row{MNode{upright}}));
    EXPECT_EQ(nodes_of("<mi mathvariant=\"normal\">xy</mi>"), row("xy"));
    EXPECT_EQ(nodes_of("<mi mathvariant=\"bold\">x</mi>"), row("x"));
}

// Nested elements built directly, past what the HTML collection would open.
El nest(int levels, El leaf) {
    El e = std::move(leaf);
    for (int i = 0; i < levels; ++i) {
        El outer{"mrow", {}, {}};
        outer.children.push_back(Item{std::move(e)});
        e = std::move(outer);
    }
    El math{"math", {}, {}};
    math.children.push_back(Item{std::move(e)});
    return math;
}

TEST(MathmlRead, BoundedDepthAndBudget) {
    const El x{"mi", {}, {Item{std::string("x")}}};
    // The identifier converts at depth 64 and not at 65.
    EXPECT_EQ(read(nest(64, x)), (std::optional<std::pair<std::string, bool>>({"x", false})));
    EXPECT_EQ(read(nest(65, x)), std::nullopt);
    // Text is taken 64 levels below the element whose text it is, not further.
    El deep_text{"mi", {}, {}};
    {
        El inner{"mi", {}, {Item{std::string("y")}}};
        for (int i = 0; i < 64; ++i) {
            El outer{"mrow", {}, {}};
            outer.children.push_back(Item{std::move(inner)});
            inner = std::move(outer);
        }
        deep_text.children.push_back(Item{std::move(inner)});
    }
    std::string t;
    text_into(deep_text, t, 0);
    EXPECT_EQ(t, "");
    text_into(std::get<El>(deep_text.children[0].v), t, 0);
    EXPECT_EQ(t, "y");
    // 20,000 elements convert; the rest of 25,000 do not.
    El wide{"math", {}, {}};
    for (int i = 0; i < 25'000; ++i) wide.children.push_back(Item{El{"mi", {}, {Item{std::string("a")}}}});
    const auto r = read(wide);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, std::string(20'000, 'a'));
    // Deep HTML nesting opens 64 elements below the math element; further start tags become
    // childless children of the innermost one, which takes the text.
    std::string html = "<math>";
    for (int i = 0; i < 1000; ++i) html += "<mrow>";
    html += "<mi>x</mi></math>";
    const El collected = tree_of(html);
    int depth = 0;
    const El* e = &collected;
    for (; !e->els().empty(); e = e->els()[0]) ++depth;
    EXPECT_EQ(depth, 65);
    EXPECT_TRUE(e->children.empty());
    EXPECT_EQ(collected.text(), "x");
}

TEST(MathmlRead, CollectedFromHtml) {
    EXPECT_EQ(paras("<p>a <math><mi>x</mi></math> b</p><p><m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\">"
                    "<m:mfrac><m:mi>p</m:mi><m:mi>q</m:mi></m:mfrac></m:math></p>"),
              (V{"a EQ(x) b", "EQ(p/q)"}));
    EXPECT_EQ(paras("<math display=\"block\"><mi>y</mi></math>"), (V{"EQ(y) [display]"}));
    // A self-closing math element goes to the tree builder; an empty one adds nothing.
    EXPECT_EQ(paras("<p>a<math/>b</p><p>c<math> </math>d</p>"), (V{"ab", "cd"}));
    // End tags close what is open inside; stray ones are ignored; unclosed math ends with the input.
    EXPECT_EQ(paras("<p><math><mfrac><mi>a</mi><mrow><mi>b</mi></mfrac></mrow></p></math>z</p>"), (V{"EQ(a/b)z"}));
    EXPECT_EQ(paras("<p><math><msup><mi>x</mi><mn>2"), (V{"EQ(x^2)"}));
    // A nested math element is an element like any other.
    EXPECT_EQ(paras("<p><math><mi>a</mi><math><mi>b</mi></math><mi>c</mi></math>d</p>"), (V{"EQ(abc)d"}));
}

TEST(MathmlRead, TokenLimitSkipsToTheMatchingEnd) {
    std::string html = "<p>before<math><mi>x</mi>";
    for (int i = 0; i < 30'000; ++i) html += "<mi>y</mi>";  // 90,000 tokens
    html += "<math><mi>q</mi></math>lost</math>after</p>";
    const auto flow = html::parse(html);
    ASSERT_EQ(flow.blocks.size(), 1u);
    const auto& in = flow.blocks[0].para()->inlines;
    ASSERT_EQ(in.size(), 3u);
    const auto& eq = std::get<model::Equation>(in[1]).linear;
    // The first 80,000 tokens: the x and 26,666 full identifiers (the budget converts 20,000).
    EXPECT_EQ(eq, "x" + std::string(19'999, 'y'));
    EXPECT_EQ(std::get<model::Text>(in[2]).text, "after");
}

std::string read_fixture(std::string_view name) {
    std::ifstream in(std::filesystem::path(testing::testdata_dir()) / "html" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The equations of an HTML file in order.
std::vector<std::string> equations(std::string_view html) {
    std::vector<std::string> out;
    for (const auto& b : html::parse(html).blocks)
        if (const auto* p = b.para())
            for (const auto& in : p->inlines)
                if (const auto* e = std::get_if<model::Equation>(&in))
                    out.push_back(e->linear + (e->display ? " [display]" : ""));
    return out;
}

TEST(MathmlRead, PandocOutput) {
    // pandoc --mathml of LaTeX formulas: presentation markup with a TeX annotation.
    const std::string html = read_fixture("pandoc-mathml.html");
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(equations(html), (V{
                                   "(a+b)/2",
                                   "x^2+\u221Ay",
                                   "\u2211_(i=1)^n\u2592i=(n(n+1))/2 [display]",
                                   "\u222B_0^\u221E\u2592(e^(\u2212x^2))dx=(\u221A\u03C0)/2 [display]",
                                   "sinx+a\u0302+(n\u00A6k)",
                                   "(\u25A0(a&b@c&d))",
                               }));
}

TEST(MathmlRead, PagesOfOtherTools) {
    // MathML as encyclopedia pages and browser engines' tests write it: a wrapping mstyle and
    // TeX-atom rows, entity references, prefixed elements and a TeX annotation beside the markup.
    const std::string html = read_fixture("web-mathml.html");
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(equations(html), (V{
                                   "E=mc^2",
                                   "x=(\u2212b\u00B1\u221A(b^2\u22124ac))/2a [display]",
                                   "\u2200x\u2208A",
                                   "f(x)={\u25A0(1&x\u22650@0&x<0)",
                                   "\u03B1\u0302+\u2192v",
                               }));
}

}  // namespace
}  // namespace quirewell::formats::mathml::read_test
