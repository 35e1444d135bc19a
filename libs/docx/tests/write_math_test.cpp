// The equation writer: namespace declarations of the wrapper, Office Math markup of runs and
// structures, kept markup and its colour, equation numbers, the equation settings, and round
// trips through our reader, on built equations and on real files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include "doc/eq/math_linear.hpp"
#include "docx/common/omml.hpp"
#include "docx/read/read.hpp"
#include "docx/read/reader.hpp"
#include "docx/write/math.hpp"
#include "docx/write/write.hpp"
#include "docx/write/writer.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"
#include "write_helpers.hpp"
#include "xml/reader.hpp"

namespace quirewell::docx::write::math::detail {
std::string ns_declarations(const Attrs& attrs);
}  // namespace quirewell::docx::write::math::detail

namespace quirewell::docx::testing {
namespace write_math_test {

using namespace doc::math;
namespace obj = doc::para::obj;
namespace wm = write::math;
using doc::props::Rgb;

// ---- builders --------------------------------------------------------------------------------

MNode r(std::string text) { return MNode{MRun(std::move(text))}; }

MNode run_with(std::string text, void (*set)(MRun&)) {
    MRun x(std::move(text));
    set(x);
    return MNode{std::move(x)};
}

MNode colored(std::string text, Rgb c) {
    MRun x(std::move(text));
    x.color = c;
    return MNode{std::move(x)};
}

template <typename T>
MNode n(T x) {
    return MNode{std::move(x)};
}

const std::string kCtrl =
    R"(<m:ctrlPr><w:rPr><w:rFonts w:ascii="Cambria Math" w:hAnsi="Cambria Math"/><w:i/></w:rPr></m:ctrlPr>)";

std::string plain_run(const std::string& text) {
    return R"(<m:r><w:rPr><w:rFonts w:ascii="Cambria Math" w:hAnsi="Cambria Math"/></w:rPr><m:t xml:space="preserve">)" +
           text + "</m:t></m:r>";
}

std::string xml_of(const Row& nodes) {
    W w;
    wm::arg_inner(w, nodes, 0);
    return w.take();
}

std::string equation_xml(const Math& m, bool display, std::optional<Rgb> color = std::nullopt,
                         std::string_view linear = {}) {
    W w;
    wm::write_equation(w, linear, display, m, color);
    return w.take();
}

Math math_of(Row nodes, MathJc jc = MathJc::centerGroup) {
    Math m;
    m.nodes = std::move(nodes);
    m.jc = jc;
    return m;
}

obj::Equation equation_of(Row nodes, bool display, MathJc jc = MathJc::centerGroup) {
    obj::Equation eq;
    eq.display = display;
    eq.math = math_of(std::move(nodes), jc);
    eq.linear = to_linear(eq.math.nodes);
    return eq;
}

// A paragraph holding the equations, each in a run of its own colour, between bits of text.
doc::para::Paragraph math_para(const std::vector<std::pair<obj::Equation, doc::props::CharProps>>& eqs) {
    doc::para::Paragraph p;
    p.text = "a";
    p.runs.push_back({1, {}});
    for (const auto& [eq, props] : eqs) {
        p.text += "\xEF\xBF\xBC";
        p.objects.emplace_back(eq);
        p.runs.push_back({3, props});
    }
    return p;
}

doc::Document math_doc(std::vector<doc::para::Paragraph> paras) {
    doc::Document d;
    d.body.clear();
    for (auto& p : paras) d.body.push_back(doc::para_block(std::move(p)));
    return d;
}

std::string main_part(const doc::Document& d) {
    auto entries = write::write_parts(d, Flavor::Document);
    if (!entries) return {};
    for (auto& [name, bytes] : *entries)
        if (name == "word/document.xml") return bytes;
    return {};
}

// An equation with the colour of the run that holds it.
struct Found {
    obj::Equation eq;
    std::optional<Rgb> color;
};

void collect(const doc::Blocks& blocks, std::vector<Found>& out) {
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            auto offsets = p->object_offsets();
            for (std::size_t i = 0; i < p->objects.size() && i < offsets.size(); ++i)
                if (const auto* eq = p->objects[i].as<obj::Equation>()) {
                    // The run that holds the object's character.
                    std::optional<Rgb> color;
                    std::size_t end = 0;
                    for (const auto& run : p->runs) {
                        end += run.len;
                        if (end > offsets[i]) {
                            if (run.props->color) color = run.props->color->rgb;
                            break;
                        }
                    }
                    out.push_back({*eq, color});
                }
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) collect(cell.blocks, out);
        }
    }
}

std::vector<Found> equations(const doc::Document& d) {
    std::vector<Found> out;
    collect(d.body, out);
    for (const auto& [id, part] : d.parts) collect(part.blocks, out);
    return out;
}

// Every XML part of the package passes xmllint, when it is installed (always under CI).
void expect_xmllint_accepts(const doc::Document& d, const std::string& what) {
    if (!tool_present(have_program("xmllint"), "xmllint")) return;
    auto entries = write::write_parts(d, Flavor::Document);
    ASSERT_TRUE(entries.has_value());
    for (const auto& [name, bytes] : *entries) {
        if (is_xml_entry(name)) {
            EXPECT_EQ(xmllint_complaint(bytes), "") << what << ": " << name;
        }
    }
}

// ---- namespace declarations of the wrapper ---------------------------------------------------

TEST(WriteMathWrapNs, OnlyPrefixedDeclarationsInOrderUnescaped) {
    struct Case {
        const char* name;
        Attrs attrs;
        std::string want;
    };
    const Case cases[] = {
        {"empty list", {}, ""},
        {"bare default namespace", {{"xmlns", "urn:a"}}, ""},
        {"name only starting like xmlns", {{"xmlnsx:a", "urn:a"}, {"xmlns-a", "urn:b"}}, ""},
        {"other attributes", {{"mc:Ignorable", "w14"}, {"w:val", "1"}}, ""},
        {"case matters", {{"XMLNS:a", "urn:a"}, {"Xmlns:b", "urn:b"}}, ""},
        {"one declaration", {{"xmlns:m", "urn:m"}}, R"( xmlns:m="urn:m")"},
        {"order kept, others skipped",
         {{"xmlns:b", "urn:b"}, {"xmlns", "urn:d"}, {"mc:Ignorable", "b"}, {"xmlns:a", "urn:a"}},
         R"( xmlns:b="urn:b" xmlns:a="urn:a")"},
        {"value unescaped", {{"xmlns:q", "a&b<c>'d\"e"}}, " xmlns:q=\"a&b<c>'d\"e\""},
        {"empty value", {{"xmlns:e", ""}}, R"( xmlns:e="")"},
        {"empty local name", {{"xmlns:", "urn:x"}}, R"( xmlns:="urn:x")"},
    };
    for (const auto& c : cases) EXPECT_EQ(wm::detail::ns_declarations(c.attrs), c.want) << c.name;
}

TEST(WriteMathWrapNs, StoryDeclarationsWithoutTheIgnorableList) {
    std::string decl = wm::detail::ns_declarations(body_ns());
    EXPECT_EQ(decl.find("Ignorable"), std::string::npos);
    EXPECT_NE(decl.find(R"( xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math")"), std::string::npos);
    EXPECT_TRUE(decl.starts_with(R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"));
    std::size_t count = 0;
    for (std::size_t at = decl.find(" xmlns:"); at != std::string::npos; at = decl.find(" xmlns:", at + 1)) ++count;
    EXPECT_EQ(count, body_ns().size() - 1);

    // A fragment with the story prefixes parses inside the wrapper.
    std::string text = wm::wrap_ns(R"(<m:oMath><m:r><w:rPr><w:b/></w:rPr><m:t>x</m:t></m:r></m:oMath>)");
    EXPECT_TRUE(text.starts_with("<w:x xmlns:w="));
    EXPECT_TRUE(text.ends_with("</m:oMath></w:x>"));
    auto root = parse_ns(text);
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->name, "w:x");
    ASSERT_NE(root->child("m:oMath"), nullptr);
    EXPECT_TRUE(xml::well_formed(text));
}

// ---- exact markup ----------------------------------------------------------------------------

TEST(WriteMath, DisplayEquationsOpenAParagraphWithTheirJustification) {
    Row x{r("x")};
    EXPECT_EQ(equation_xml(math_of(x), true), "<m:oMathPara><m:oMath>" + plain_run("x") + "</m:oMath></m:oMathPara>");
    EXPECT_EQ(equation_xml(math_of(x, MathJc::left), true),
              R"(<m:oMathPara><m:oMathParaPr><m:jc m:val="left"/></m:oMathParaPr><m:oMath>)" + plain_run("x") +
                  "</m:oMath></m:oMathPara>");
    EXPECT_TRUE(equation_xml(math_of(x, MathJc::center), true)
                    .starts_with(R"(<m:oMathPara><m:oMathParaPr><m:jc m:val="center"/></m:oMathParaPr><m:oMath>)"));
    // An inline equation writes neither the paragraph nor its justification.
    EXPECT_EQ(equation_xml(math_of(x, MathJc::right), false), "<m:oMath>" + plain_run("x") + "</m:oMath>");
}

TEST(WriteMath, RunProperties) {
    struct Case {
        const char* name;
        void (*set)(MRun&);
        std::string want;
    };
    const std::string cm = R"(<w:rFonts w:ascii="Cambria Math" w:hAnsi="Cambria Math"/>)";
    const std::string t = R"(<m:t xml:space="preserve">x</m:t>)";
    const Case cases[] = {
        {"defaults", [](MRun&) {}, "<m:r><w:rPr>" + cm + "</w:rPr>" + t + "</m:r>"},
        {"all math properties in order",
         [](MRun& x) { x.lit = true, x.nor = true, x.scr = MScr::fraktur, x.sty = MSty::boldItalic, x.brk = 0; },
         R"(<m:r><m:rPr><m:lit/><m:nor/><m:scr m:val="fraktur"/><m:sty m:val="bi"/><m:brk/></m:rPr><w:rPr>)" + cm +
             "</w:rPr>" + t + "</m:r>"},
        {"break with alignment index", [](MRun& x) { x.brk = 3; },
         R"(<m:r><m:rPr><m:brk m:alnAt="3"/></m:rPr><w:rPr>)" + cm + "</w:rPr>" + t + "</m:r>"},
        {"script names", [](MRun& x) { x.scr = MScr::doubleStruck; },
         R"(<m:r><m:rPr><m:scr m:val="double-struck"/></m:rPr><w:rPr>)" + cm + "</w:rPr>" + t + "</m:r>"},
        {"plain style", [](MRun& x) { x.sty = MSty::plain; },
         R"(<m:r><m:rPr><m:sty m:val="p"/></m:rPr><w:rPr>)" + cm + "</w:rPr>" + t + "</m:r>"},
        {"normal text with a font", [](MRun& x) { x.nor = true, x.font = "Arial"; },
         R"(<m:r><m:rPr><m:nor/></m:rPr><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/></w:rPr>)" + t + "</m:r>"},
        {"a font without normal text", [](MRun& x) { x.font = "Arial"; },
         "<m:r><w:rPr>" + cm + "</w:rPr>" + t + "</m:r>"},
        {"colour and size",
         [](MRun& x) {
             x.color = Rgb{0x1A, 0x2B, 0x3C}, x.size = 11.25f;
         },
         "<m:r><w:rPr>" + cm + R"(<w:color w:val="1A2B3C"/><w:sz w:val="23"/><w:szCs w:val="23"/></w:rPr>)" + t +
             "</m:r>"},
        {"size too small", [](MRun& x) { x.size = 0.2f; },
         "<m:r><w:rPr>" + cm + R"(<w:sz w:val="2"/><w:szCs w:val="2"/></w:rPr>)" + t + "</m:r>"},
        {"size too large", [](MRun& x) { x.size = 2000.0f; },
         "<m:r><w:rPr>" + cm + R"(<w:sz w:val="3276"/><w:szCs w:val="3276"/></w:rPr>)" + t + "</m:r>"},
        {"size not a number", [](MRun& x) { x.size = std::numeric_limits<float>::quiet_NaN(); },
         "<m:r><w:rPr>" + cm + R"(<w:sz w:val="2"/><w:szCs w:val="2"/></w:rPr>)" + t + "</m:r>"},
    };
    for (const auto& c : cases) EXPECT_EQ(xml_of({run_with("x", c.set)}), c.want) << c.name;
    // Text is escaped.
    EXPECT_NE(xml_of({r("a<b&c")}).find(">a&lt;b&amp;c</m:t>"), std::string::npos);
}

TEST(WriteMath, DefaultCharactersWriteOnlyTheControlProperties) {
    Nary integral;
    integral.e = {r("x")};
    EXPECT_EQ(xml_of({n(integral)}),
              "<m:nary><m:naryPr>" + kCtrl + "</m:naryPr><m:sub/><m:sup/><m:e>" + plain_run("x") + "</m:e></m:nary>");
    Delim parens;
    parens.beg = U'(', parens.sep = U'|', parens.end = U')', parens.grow = true;
    parens.elems = {{r("a")}, {}};
    EXPECT_EQ(xml_of({n(parens)}), "<m:d><m:dPr>" + kCtrl + "</m:dPr><m:e>" + plain_run("a") + "</m:e><m:e/></m:d>");

    // No characters at all, no growth and a matched shape.
    Delim bare;
    bare.beg = bare.sep = bare.end = std::nullopt;
    bare.grow = false, bare.shp_match = true;
    EXPECT_EQ(xml_of({n(bare)}), R"(<m:d><m:dPr><m:begChr m:val=""/><m:sepChr m:val=""/><m:endChr m:val=""/>)"
                                 R"(<m:grow m:val="0"/><m:shp m:val="match"/>)" +
                                     kCtrl + "</m:dPr></m:d>");
    Nary sum;
    sum.chr = U'\u2211', sum.lim_loc = LimLoc::undOvr, sum.grow = sum.sub_hide = sum.sup_hide = true;
    EXPECT_EQ(xml_of({n(sum)}),
              "<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/><m:limLoc m:val=\"undOvr\"/>"
              "<m:grow m:val=\"1\"/><m:subHide m:val=\"1\"/><m:supHide m:val=\"1\"/>" +
                  kCtrl + "</m:naryPr><m:sub/><m:sup/><m:e/></m:nary>");
}

TEST(WriteMath, StructureElementsAndTheirProperties) {
    struct Case {
        const char* name;
        MNode node;
        std::string want;
    };
    BorderBox box;
    box.hide = {true, false, false, true};
    box.strike = {false, true, true, false};
    const Case cases[] = {
        {"bar fraction", n(Frac{FracKind::bar, {r("a")}, {r("b")}}),
         "<m:f><m:fPr>" + kCtrl + "</m:fPr><m:num>" + plain_run("a") + "</m:num><m:den>" + plain_run("b") +
             "</m:den></m:f>"},
        {"skewed fraction", n(Frac{FracKind::skewed, {}, {}}),
         R"(<m:f><m:fPr><m:type m:val="skw"/>)" + kCtrl + "</m:fPr><m:num/><m:den/></m:f>"},
        {"pre-scripts put the base last", n(Script{ScriptKind::pre, {r("b")}, {}, {}}),
         "<m:sPre><m:sPrePr>" + kCtrl + "</m:sPrePr><m:sub/><m:sup/><m:e>" + plain_run("b") + "</m:e></m:sPre>"},
        {"hidden degree", n(Rad{{}, true, {}}),
         R"(<m:rad><m:radPr><m:degHide m:val="1"/>)" + kCtrl + "</m:radPr><m:deg/><m:e/></m:rad>"},
        {"upper limit", n(Lim{true, {}, {}}),
         "<m:limUpp><m:limUppPr>" + kCtrl + "</m:limUppPr><m:e/><m:lim/></m:limUpp>"},
        {"accent always names its character", n(Acc{U'\u0302', {}}),
         "<m:acc><m:accPr><m:chr m:val=\"\u0302\"/>" + kCtrl + "</m:accPr><m:e/></m:acc>"},
        {"bottom bar", n(Bar{false, {}}),
         R"(<m:bar><m:barPr><m:pos m:val="bot"/>)" + kCtrl + "</m:barPr><m:e/></m:bar>"},
        {"border box flags", n(box),
         R"(<m:borderBox><m:borderBoxPr><m:hideTop m:val="1"/><m:hideRight m:val="1"/><m:strikeV m:val="1"/>)"
         R"(<m:strikeBLTR m:val="1"/>)" +
             kCtrl + "</m:borderBoxPr><m:e/></m:borderBox>"},
        {"group character below", n(GroupChr{U'\u23DF', false, {}}),
         "<m:groupChr><m:groupChrPr><m:chr m:val=\"\u23DF\"/><m:pos m:val=\"bot\"/><m:vertJc m:val=\"top\"/>" + kCtrl +
             "</m:groupChrPr><m:e/></m:groupChr>"},
        {"group character above", n(GroupChr{U'\u23DE', true, {}}),
         "<m:groupChr><m:groupChrPr><m:chr m:val=\"\u23DE\"/><m:pos m:val=\"top\"/><m:vertJc m:val=\"bot\"/>" + kCtrl +
             "</m:groupChrPr><m:e/></m:groupChr>"},
        {"phantom always says whether it shows", n(Phant{false, true, false, true, {}}),
         R"(<m:phant><m:phantPr><m:show m:val="0"/><m:zeroWid m:val="1"/><m:zeroDesc m:val="1"/>)" + kCtrl +
             "</m:phantPr><m:e/></m:phant>"},
        {"equation array without marks", n(EqArr{{{r("a")}, {}}}),
         "<m:eqArr><m:eqArrPr>" + kCtrl + "</m:eqArrPr><m:e>" + plain_run("a") + "</m:e><m:e/></m:eqArr>"},
        {"function", n(Func{{r("sin")}, {r("x")}}),
         "<m:func><m:funcPr>" + kCtrl + "</m:funcPr><m:fName>" + plain_run("sin") + "</m:fName><m:e>" + plain_run("x") +
             "</m:e></m:func>"},
    };
    for (const auto& c : cases) EXPECT_EQ(xml_of({c.node}), c.want) << c.name;
}

TEST(WriteMath, MatrixColumnsFollowTheLongestRowAndShortRowsArePadded) {
    Matrix m;
    m.rows = {{{r("a")}, {r("b")}}, {{r("c")}, {}, {r("e")}}};
    m.col_jc = {ColJc::left, ColJc::right};
    auto mc = [](const char* jc) {
        return std::string(R"(<m:mc><m:mcPr><m:count m:val="1"/><m:mcJc m:val=")") + jc + R"("/></m:mcPr></m:mc>)";
    };
    EXPECT_EQ(xml_of({n(m)}), "<m:m><m:mPr><m:mcs>" + mc("left") + mc("right") + mc("center") + "</m:mcs>" + kCtrl +
                                  "</m:mPr><m:mr><m:e>" + plain_run("a") + "</m:e><m:e>" + plain_run("b") +
                                  "</m:e><m:e/></m:mr><m:mr><m:e>" + plain_run("c") + "</m:e><m:e/><m:e>" +
                                  plain_run("e") + "</m:e></m:mr></m:m>");
    // A matrix without cells still has one column.
    std::string empty = xml_of({n(Matrix{})});
    EXPECT_EQ(empty, "<m:m><m:mPr><m:mcs>" + mc("center") + "</m:mcs>" + kCtrl + "</m:mPr></m:m>");
}

TEST(WriteMath, NestingBeyondTheLimitLeavesItsArgumentsEmpty) {
    Row row{r("deep")};
    for (int i = 0; i < 70; ++i) row = Row{n(Boxed{std::move(row)})};
    std::string xml = xml_of(row);
    std::size_t boxes = 0;
    for (std::size_t at = xml.find("<m:box>"); at != std::string::npos; at = xml.find("<m:box>", at + 1)) ++boxes;
    EXPECT_EQ(boxes, 65u);  // depths 0 to 64
    EXPECT_EQ(xml.find("deep"), std::string::npos);
    EXPECT_NE(xml.find("</m:boxPr><m:e></m:e></m:box>"), std::string::npos);
    EXPECT_TRUE(xml::well_formed(wm::wrap_ns(xml)));
    // Nothing at all for an empty list or a depth already past the limit.
    W w;
    wm::arg_inner(w, {}, 0);
    wm::arg_inner(w, {r("x")}, 65);
    EXPECT_EQ(xml::W(w).take(), "");
}

TEST(WriteMath, CharacterPropertyWritesUtf8OrAnEmptyValue) {
    W w;
    wm::char_prop(w, "m:chr", U'\U0001D400');
    wm::char_prop(w, "m:begChr", std::nullopt);
    wm::char_prop(w, "m:endChr", U'<');
    EXPECT_EQ(xml::W(w).take(), "<m:chr m:val=\"\xF0\x9D\x90\x80\"/><m:begChr m:val=\"\"/><m:endChr m:val=\"&lt;\"/>");
}

// ---- kept markup and colour ------------------------------------------------------------------

// Markup as our reader keeps it, with every run in the given colour (or none).
std::string kept(std::optional<std::string> color, const std::string& text = "y") {
    std::string rpr = color ? "<w:rPr><w:color w:val=\"" + *color + "\"/></w:rPr>" : "";
    return "<m:oMath><m:r>" + rpr + "<m:t>" + text + "</m:t></m:r><m:sSup><m:e><m:r>" + rpr +
           "<m:t>z</m:t></m:r></m:e><m:sup/></m:sSup></m:oMath>";
}

TEST(WriteMath, KeptMarkupIsWrittenWhileItsColourMatchesTheRun) {
    const Rgb red{0xFF, 0, 0}, blue{0, 0, 0xFF};
    Math m = math_of({r("x")});  // the nodes differ from the markup, to tell which one is written

    m.omml = kept("FF0000");
    EXPECT_EQ(equation_xml(m, false, red), m.omml);
    EXPECT_EQ(equation_xml(m, true, red), "<m:oMathPara>" + m.omml + "</m:oMathPara>");
    // Another colour, or none: rebuilt from the nodes, which take the run's colour.
    EXPECT_EQ(
        equation_xml(m, false, blue),
        R"(<m:oMath><m:r><w:rPr><w:rFonts w:ascii="Cambria Math" w:hAnsi="Cambria Math"/><w:color w:val="0000FF"/>)"
        R"(</w:rPr><m:t xml:space="preserve">x</m:t></m:r></m:oMath>)");
    EXPECT_EQ(equation_xml(m, false, std::nullopt), "<m:oMath>" + plain_run("x") + "</m:oMath>");

    // Markup without colours in a run without colour is kept; in a coloured run it is not.
    m.omml = kept(std::nullopt);
    EXPECT_EQ(equation_xml(m, false, std::nullopt), m.omml);
    EXPECT_NE(equation_xml(m, false, red), m.omml);

    // Runs that disagree have no kept colour: kept only in a run without colour.
    m.omml =
        "<m:oMath><m:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><m:t>a</m:t></m:r><m:r><m:t>b</m:t></m:r></m:oMath>";
    EXPECT_EQ(equation_xml(m, false, std::nullopt), m.omml);
    EXPECT_NE(equation_xml(m, false, red), m.omml);
}

TEST(WriteMath, RunsWithAColourOfTheirOwnKeepIt) {
    const Rgb red{0xFF, 0, 0}, green{0, 0x80, 0};
    Math m = math_of({r("a"), colored("b", green)});
    std::string xml = equation_xml(m, false, red);
    EXPECT_NE(xml.find(R"(<w:color w:val="FF0000"/></w:rPr><m:t xml:space="preserve">a<)"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(<w:color w:val="008000"/></w:rPr><m:t xml:space="preserve">b<)"), std::string::npos) << xml;
}

// Reading moves a colour onto the equation only when every run, nested ones too, carries it.
TEST(WriteMath, LiftingTakesTheColourEveryRunShares) {
    const Rgb red{0xFF, 0, 0}, blue{0, 0, 0xFF};
    const auto frac = [](MNode num, MNode den) { return n(Frac{FracKind::bar, {std::move(num)}, {std::move(den)}}); };
    struct Case {
        const char* what;
        Row before;
        std::optional<Rgb> lifted;
        Row after;
    } cases[] = {
        {"all red, nested runs too",
         {colored("a", red), frac(colored("b", red), colored("c", red))},
         red,
         {r("a"), frac(r("b"), r("c"))}},
        {"red then uncoloured", {colored("a", red), r("b")}, std::nullopt, {colored("a", red), r("b")}},
        {"uncoloured then red",
         {r("a"), frac(r("b"), colored("c", red))},
         std::nullopt,
         {r("a"), frac(r("b"), colored("c", red))}},
        {"red and blue",
         {colored("a", red), colored("b", blue)},
         std::nullopt,
         {colored("a", red), colored("b", blue)}},
        {"no colour at all", {r("a"), r("b")}, std::nullopt, {r("a"), r("b")}},
        {"no runs", {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        Math m = math_of(c.before);
        EXPECT_EQ(read::math::lift_color(m), c.lifted) << c.what;
        EXPECT_EQ(m.nodes, c.after) << c.what;
    }
}

TEST(WriteMath, UnusableKeptMarkupIsRebuilt) {
    const std::string rebuilt = "<m:oMath>" + plain_run("x") + "</m:oMath>";
    const char* bad[] = {
        "<m:oMath><m:r><m:t>y</m:t></m:oMath>",  // not well-formed
        "<m:r><m:t>y</m:t></m:r>",               // not an equation
        "<m:oMat",                               // too short
        "<m:oMath><zz:r/></m:oMath>",            // a prefix the story parts do not declare
    };
    for (const char* omml : bad) {
        Math m = math_of({r("x")});
        m.omml = omml;
        EXPECT_EQ(equation_xml(m, false), rebuilt) << omml;
    }
}

TEST(WriteMath, EquationWithoutNodesFallsBackOnItsLinearText) {
    Math m;
    EXPECT_EQ(equation_xml(m, false), "<m:oMath></m:oMath>");
    // The linear text is read as an equation: its fraction is written as one.
    const std::string from_linear = xml_of(doc::math_linear::parse("a/b"));
    ASSERT_NE(from_linear.find("<m:f>"), std::string::npos) << from_linear;
    EXPECT_EQ(equation_xml(m, true, std::nullopt, "a/b"),
              "<m:oMathPara><m:oMath>" + from_linear + "</m:oMath></m:oMathPara>");
    // Also when the kept markup is dropped for its colour.
    m.omml = kept(std::nullopt);
    EXPECT_EQ(
        equation_xml(m, false, Rgb{1, 2, 3}, "q").find("<m:t xml:space=\"preserve\">q</m:t>") != std::string::npos,
        true);
}

// ---- equation numbers ------------------------------------------------------------------------

Math numbered_array(std::vector<Row> rows) { return math_of({n(EqArr{std::move(rows)})}); }

MNode number_node(std::uint32_t value) {
    Delim d;
    d.beg = U'(', d.end = U')', d.sep = std::nullopt, d.grow = true, d.shp_match = false;
    d.elems = {Row{r(std::to_string(value))}};
    return n(d);
}

TEST(WriteMathNumbers, MarkedRowsOfADisplayArrayGetNumbers) {
    Math m = numbered_array({{r("a=1#")}, {r("b=2#")}});
    m.jc = MathJc::left;
    m.omml = "<m:oMath/>";
    m.linear = true;
    std::uint32_t counter = 0;
    auto out = wm::resolve_numbers(m, true, counter);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(counter, 2u);
    EXPECT_EQ(out->nodes, (Row{n(EqArr{{{r("a=1#"), number_node(1)}, {r("b=2#"), number_node(2)}}})}));
    EXPECT_EQ(out->omml, "");
    EXPECT_EQ(out->jc, MathJc::left);
    EXPECT_TRUE(out->linear);

    std::string xml = equation_xml(*out, true);
    EXPECT_NE(xml.find(R"(<m:eqArrPr><m:maxDist m:val="1"/>)"), std::string::npos) << xml;
    EXPECT_NE(
        xml.find(R"(<m:d><m:dPr><m:sepChr m:val=""/>)" + kCtrl + "</m:dPr><m:e>" + plain_run("1") + "</m:e></m:d>"),
        std::string::npos)
        << xml;
}

TEST(WriteMathNumbers, RowsThatDoNotEndWithTheMarkUseUpANumber) {
    struct Case {
        const char* name;
        Row row;
    };
    MRun nor("c#");
    nor.nor = true;
    const Case skipped[] = {
        {"text after the mark", {r("a#b")}},
        {"a node after the run", {r("a#"), n(Bar{})}},
        {"two marks in the run", {r("a##")}},
        {"the first run with a mark does not end the row", {r("a#"), n(Bar{}), r("b#")}},
        {"the mark is not last after a normal-text hash", {MNode{nor}, r("d#"), n(Bar{})}},
    };
    for (const auto& c : skipped) {
        std::uint32_t counter = 4;
        Math m = numbered_array({c.row, {r("z#")}});
        auto out = wm::resolve_numbers(m, true, counter);
        EXPECT_EQ(counter, 6u) << c.name;
        ASSERT_TRUE(out.has_value()) << c.name;
        const auto& rows = std::get<EqArr>(out->nodes[0].v).rows;
        EXPECT_EQ(rows[0], c.row) << c.name;
        EXPECT_EQ(rows[1], (Row{r("z#"), number_node(6)})) << c.name;
    }
    // A structure before the marked run does not matter.
    std::uint32_t counter = 0;
    auto out = wm::resolve_numbers(numbered_array({{n(Frac{}), r("x#")}}), true, counter);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(std::get<EqArr>(out->nodes[0].v).rows[0], (Row{n(Frac{}), r("x#"), number_node(1)}));
}

// The numbers shown in a part, in order.
std::vector<std::string> numbers_in(const std::string& xml) {
    std::vector<std::string> numbers;
    const std::string open = "<m:d><m:dPr><m:sepChr m:val=\"\"/>";
    const std::string t_open = "<m:t xml:space=\"preserve\">";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        std::size_t t = xml.find(t_open, at) + t_open.size();
        numbers.push_back(xml.substr(t, xml.find("</m:t>", t) - t));
    }
    return numbers;
}

TEST(WriteMathNumbers, AHashInNormalTextBeforeTheMarkIsText) {
    MRun nor("c#");
    nor.nor = true;
    MRun lit("#");
    lit.lit = true;
    const Row row{n(Frac{}), MNode{nor}, MNode{lit}, r("d#")};
    std::uint32_t counter = 0;
    auto out = wm::resolve_numbers(numbered_array({row}), true, counter);
    ASSERT_TRUE(out.has_value()) << "the row ends with its mark";
    EXPECT_EQ(counter, 1u);
    Row numbered = row;
    numbered.push_back(number_node(1));
    EXPECT_EQ(std::get<EqArr>(out->nodes[0].v).rows[0], numbered) << "every node kept, the number after the mark";
    const std::string xml = equation_xml(*out, true);
    EXPECT_EQ(numbers_in(xml), std::vector<std::string>{"1"}) << xml;
    EXPECT_NE(xml.find(">c#</m:t>"), std::string::npos) << xml;
}

TEST(WriteMathNumbers, WhatIsNotNumbered) {
    MRun lit("a#");
    lit.lit = true;
    MRun nor("a#");
    nor.nor = true;
    struct Case {
        const char* name;
        Math math;
        bool display;
        std::uint32_t after;
    };
    const Case cases[] = {
        {"inline array", numbered_array({{r("a#")}}), false, 7},
        {"two top-level nodes", math_of({n(EqArr{{{r("a#")}}}), r("b")}), true, 7},
        {"not an array", math_of({r("a#")}), true, 7},
        {"literal and normal-text marks", numbered_array({{MNode{lit}}, {MNode{nor}}, {n(Boxed{{r("#")}})}}), true, 7},
        {"only rows that use up a number", numbered_array({{r("a#b")}, {r("#"), r("c")}}), true, 9},
    };
    for (const auto& c : cases) {
        std::uint32_t counter = 7;
        EXPECT_FALSE(wm::resolve_numbers(c.math, c.display, counter).has_value()) << c.name;
        EXPECT_EQ(counter, c.after) << c.name;
    }
}

TEST(WriteMathNumbers, CounterStopsAtItsLargestValue) {
    std::uint32_t counter = std::numeric_limits<std::uint32_t>::max() - 1;
    auto out = wm::resolve_numbers(numbered_array({{r("a#")}, {r("b#")}}), true, counter);
    EXPECT_EQ(counter, std::numeric_limits<std::uint32_t>::max());
    ASSERT_TRUE(out.has_value());
    const auto& rows = std::get<EqArr>(out->nodes[0].v).rows;
    EXPECT_EQ(rows[0].back(), number_node(4294967295u));
    EXPECT_EQ(rows[1].back(), number_node(4294967295u));
}

TEST(WriteMathNumbers, NumbersRunOnThroughTheDocument) {
    auto numbered = [] { return equation_of({n(EqArr{{{r("a#")}, {r("b#")}}})}, true); };
    doc::Document d =
        math_doc({math_para({{numbered(), {}}}), math_para({{equation_of({r("c#")}, true), {}}, {numbered(), {}}})});
    std::string xml = main_part(d);
    EXPECT_EQ(numbers_in(xml), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Each save starts again from 1.
    EXPECT_EQ(main_part(d), xml);
}

TEST(WriteMathNumbers, NotesAreNumberedAfterTheMainPart) {
    auto numbered = [] { return equation_of({n(EqArr{{{r("a#")}}})}, true); };
    doc::Document d;
    std::uint32_t note = d.add_part(doc::PartKind::footnote, {doc::para_block(math_para({{numbered(), {}}}))});
    doc::para::Paragraph first = math_para({{numbered(), {}}});
    first.text += "\xEF\xBF\xBC";
    first.objects.emplace_back(obj::NoteRef{doc::para::NoteKind::footnote, note, ""});
    first.runs.push_back({3, {}});
    d.body = {doc::para_block(std::move(first)), doc::para_block(math_para({{numbered(), {}}}))};
    auto entries = write::write_parts(d, Flavor::Document);
    ASSERT_TRUE(entries.has_value());
    std::map<std::string, std::string> parts(entries->begin(), entries->end());
    EXPECT_EQ(numbers_in(parts["word/document.xml"]), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(numbers_in(parts["word/footnotes.xml"]), (std::vector<std::string>{"3"}));
}

// ---- equation settings -----------------------------------------------------------------------

TEST(WriteMathSettings, PropertiesElement) {
    struct Case {
        MathProps props;
        std::string want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {{BrkBin::before, BrkBinSub::minusMinus, 72, false},
         R"(<m:mathPr><m:brkBin m:val="before"/><m:brkBinSub m:val="--"/><m:wrapIndent m:val="1440"/></m:mathPr>)"},
        {{BrkBin::after, BrkBinSub::minusPlus, nan, false},
         R"(<m:mathPr><m:brkBin m:val="after"/><m:brkBinSub m:val="-+"/><m:wrapIndent m:val="1440"/></m:mathPr>)"},
        {{BrkBin::repeat, BrkBinSub::plusMinus, 2000, false},
         R"(<m:mathPr><m:brkBin m:val="repeat"/><m:brkBinSub m:val="+-"/><m:wrapIndent m:val="31680"/></m:mathPr>)"},
        {{BrkBin::before, BrkBinSub::minusMinus, -5, false},
         R"(<m:mathPr><m:brkBin m:val="before"/><m:brkBinSub m:val="--"/><m:wrapIndent m:val="0"/></m:mathPr>)"},
        {{BrkBin::before, BrkBinSub::minusMinus, inf, false},
         R"(<m:mathPr><m:brkBin m:val="before"/><m:brkBinSub m:val="--"/><m:wrapIndent m:val="1440"/></m:mathPr>)"},
        {{BrkBin::before, BrkBinSub::minusMinus, 10.03f, false},
         R"(<m:mathPr><m:brkBin m:val="before"/><m:brkBinSub m:val="--"/><m:wrapIndent m:val="201"/></m:mathPr>)"},
        {{BrkBin::before, BrkBinSub::minusMinus, 30, true},
         R"(<m:mathPr><m:brkBin m:val="before"/><m:brkBinSub m:val="--"/><m:wrapRight/></m:mathPr>)"},
    };
    for (const auto& c : cases) {
        W w;
        wm::math_pr(w, c.props);
        EXPECT_EQ(xml::W(w).take(), c.want);
    }
}

TEST(WriteMathSettings, SettingsPartCarriesThemAfterTheCompatibilitySettings) {
    doc::Document d;
    EXPECT_EQ(write::settings_xml(d, false, false).first.find("m:mathPr"), std::string::npos);
    d.settings.math = MathProps{BrkBin::after, BrkBinSub::plusMinus, 30.5f, false};
    std::string xml = write::settings_xml(d, false, false).first;
    EXPECT_NE(xml.find(R"(</w:compat><m:mathPr><m:brkBin m:val="after"/><m:brkBinSub m:val="+-"/>)"
                       R"(<m:wrapIndent m:val="610"/></m:mathPr></w:settings>)"),
              std::string::npos)
        << xml;
    EXPECT_TRUE(xml::well_formed(xml));
}

TEST(WriteMathSettings, RoundTrip) {
    const std::optional<MathProps> cases[] = {
        std::nullopt,
        MathProps{},
        MathProps{BrkBin::after, BrkBinSub::plusMinus, 30.5f, false},
        MathProps{BrkBin::repeat, BrkBinSub::minusPlus, 72, true},
        MathProps{BrkBin::before, BrkBinSub::minusMinus, 1584, false},
    };
    for (const auto& props : cases) {
        doc::Document d;
        d.settings.math = props;
        doc::Document back = saved_and_reopened(d);
        EXPECT_EQ(back.settings.math, props);
    }
}

// ---- round trips through our reader ----------------------------------------------------------

struct Trip {
    const char* name;
    Row nodes;
    bool display = false;
    MathJc jc = MathJc::centerGroup;
};

std::vector<Trip> trips() {
    std::vector<Trip> out;
    out.push_back({"fractions",
                   {n(Frac{FracKind::bar, {r("a")}, {r("b+c")}}), n(Frac{FracKind::skewed, {r("1")}, {r("2")}}),
                    n(Frac{FracKind::linear, {r("x")}, {r("y")}}), n(Frac{FracKind::noBar, {r("n")}, {r("k")}}),
                    n(Frac{FracKind::bar, {}, {}})}});
    out.push_back(
        {"scripts",
         {n(Script{ScriptKind::sup, {r("x")}, {}, {r("2")}}), n(Script{ScriptKind::sub, {r("a")}, {r("i")}, {}}),
          n(Script{ScriptKind::subSup, {r("b")}, {r("j")}, {r("3")}}),
          n(Script{ScriptKind::pre, {r("C")}, {r("n")}, {r("k")}})}});
    out.push_back({"radicals", {n(Rad{{r("3")}, false, {r("x")}}), r("+"), n(Rad{{}, true, {r("y")}})}});
    Nary sum;
    sum.chr = U'\u2211', sum.lim_loc = LimLoc::undOvr, sum.grow = true;
    sum.sub = {r("i=1")}, sum.sup = {r("n")}, sum.e = {r("i")};
    Nary integral;
    integral.lim_loc = LimLoc::subSup, integral.sub_hide = integral.sup_hide = true, integral.e = {r("f")};
    Nary product;
    product.chr = U'\u220F', product.e = {r("p")};
    out.push_back({"n-ary operators", {n(sum), n(integral), n(product)}, true});
    Delim brackets;
    brackets.beg = U'[', brackets.end = U']', brackets.sep = U',', brackets.elems = {{r("a")}, {r("b")}, {}};
    Delim open;
    open.beg = std::nullopt, open.end = U'|', open.sep = std::nullopt, open.grow = false, open.shp_match = true;
    open.elems = {{r("v")}};
    Delim parens;
    parens.beg = U'(', parens.end = U')', parens.sep = U'|', parens.elems = {{r("q")}};
    out.push_back({"delimiters", {n(brackets), n(open), n(parens)}});
    out.push_back({"functions and limits",
                   {n(Func{{r("sin")}, {r("x")}}), n(Lim{false, {r("lim")}, {r("n\u2192\u221E")}}),
                    n(Lim{true, {r("x")}, {r("def")}})}});
    BorderBox frame;
    frame.hide = {true, false, true, false};
    frame.strike = {false, true, false, true};
    frame.e = {r("E")};
    out.push_back({"accents, bars and boxes",
                   {n(Acc{U'\u0303', {r("a")}}), n(Acc{U'\u0302', {r("b")}}), n(Bar{true, {r("c")}}),
                    n(Bar{false, {r("d")}}), n(frame), n(Boxed{{r("x=1")}})}});
    out.push_back(
        {"group characters", {n(GroupChr{U'\u23DE', true, {r("a+b")}}), n(GroupChr{U'\u23DF', false, {r("c")}})}});
    out.push_back({"equation array", {n(EqArr{{{r("x=1")}, {r("y=2")}, {}}})}, true, MathJc::left});
    Matrix m;
    m.rows = {{{r("1")}, {r("0")}, {r("a")}}, {{r("0")}, {}, {r("b")}}};
    m.col_jc = {ColJc::left, ColJc::center, ColJc::right};
    out.push_back({"matrix", {n(Delim{U'(', U')', U'|', true, false, {{n(m)}}})}, true, MathJc::right});
    out.push_back(
        {"phantoms", {n(Phant{false, true, true, true, {r("h")}}), n(Phant{true, false, false, false, {r("k")}})}});
    MRun bold("B");
    bold.sty = MSty::bold;
    MRun ds("R");
    ds.scr = MScr::doubleStruck, ds.sty = MSty::italic;
    MRun lit("=");
    lit.lit = true;
    MRun text("if ");
    text.nor = true, text.font = "Arial", text.sty = MSty::plain;
    MRun big("x");
    big.size = 14.5f;
    MRun red("y");
    red.color = Rgb{0xC0, 0, 0};
    MRun brk0("+");
    brk0.brk = 0;
    MRun brk3("-");
    brk3.brk = 3;
    MRun script("L");
    script.scr = MScr::script;
    out.push_back({"run properties",
                   {MNode{bold}, MNode{ds}, MNode{lit}, MNode{text}, MNode{big}, MNode{red}, MNode{brk0}, MNode{brk3},
                    MNode{script}, r("z <&> \"'")},
                   true});
    out.push_back(
        {"nested",
         {n(Delim{
             U'{',
             U'}',
             U'|',
             true,
             false,
             {{n(Rad{{},
                     false,
                     {n(Script{ScriptKind::sup, {n(Frac{FracKind::bar, {r("1")}, {r("x")}})}, {}, {r("2")}})}})}}})},
         true,
         MathJc::center});
    out.push_back(
        {"display centred as a group", {r("e=mc"), n(Script{ScriptKind::sup, {r("c")}, {}, {r("2")}})}, true});
    return out;
}

TEST(WriteMathRoundTrip, EquationsReadBackAsWritten) {
    auto cases = trips();
    std::vector<doc::para::Paragraph> paras;
    for (const auto& c : cases) paras.push_back(math_para({{equation_of(c.nodes, c.display, c.jc), {}}}));
    doc::Document d = math_doc(std::move(paras));
    doc::Document back = saved_and_reopened(d);
    auto found = equations(back);
    ASSERT_EQ(found.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& eq = found[i].eq;
        EXPECT_EQ(eq.math.nodes, c.nodes) << c.name << ": " << to_linear(eq.math.nodes) << " vs " << to_linear(c.nodes);
        EXPECT_EQ(eq.display, c.display) << c.name;
        EXPECT_EQ(eq.math.jc, c.jc) << c.name;
        EXPECT_EQ(found[i].color, std::nullopt) << c.name;
        EXPECT_FALSE(eq.math.omml.empty()) << c.name;
    }
    expect_xmllint_accepts(d, "built equations");
}

TEST(WriteMathRoundTrip, InlineAndDisplayEquationsShareAParagraph) {
    auto inline_eq = equation_of({r("a")}, false);
    auto shown = equation_of({r("b")}, true, MathJc::left);
    doc::Document back = saved_and_reopened(math_doc({math_para({{inline_eq, {}}, {shown, {}}, {inline_eq, {}}})}));
    auto found = equations(back);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_FALSE(found[0].eq.display);
    EXPECT_TRUE(found[1].eq.display);
    EXPECT_EQ(found[1].eq.math.jc, MathJc::left);
    EXPECT_FALSE(found[2].eq.display);
    EXPECT_EQ(found[2].eq.math.nodes, Row{r("a")});
}

TEST(WriteMathRoundTrip, ColourOfTheHoldingRunComesBackOnTheRun) {
    doc::props::CharProps red;
    red.color = doc::props::TextColor::of(Rgb{0xFF, 0, 0});
    auto eq = equation_of({r("x"), n(Frac{FracKind::bar, {r("1")}, {r("2")}})}, false);
    doc::Document d = math_doc({math_para({{eq, red}})});
    std::string first = main_part(d);
    EXPECT_NE(first.find(R"(<w:color w:val="FF0000"/></w:rPr><m:t xml:space="preserve">1<)"), std::string::npos);

    doc::Document back = saved_and_reopened(d);
    auto found = equations(back);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].color, (Rgb{0xFF, 0, 0}));
    EXPECT_EQ(found[0].eq.math.nodes, eq.math.nodes);
    // Saved again, the kept markup is written as it was read.
    EXPECT_EQ(main_part(back), first);
    EXPECT_EQ(equations(saved_and_reopened(back))[0].eq.math.nodes, eq.math.nodes);

    // The run's colour changed after reading: the equation follows it.
    auto& p = *unshare(back.body[0]).para();
    for (auto& run : p.runs)
        if (run.props->color) run.props.mut().color = doc::props::TextColor::of(Rgb{0, 0, 0xFF});
    std::string recoloured = main_part(back);
    EXPECT_EQ(recoloured.find("FF0000"), std::string::npos);
    EXPECT_NE(recoloured.find(R"(<w:color w:val="0000FF"/></w:rPr><m:t xml:space="preserve">1<)"), std::string::npos);
}

// Random trees in the form our reader gives back: runs with text, merged when equal, a font on
// every normal-text run, only the scripts a script kind shows, delimiters with elements, and
// matrices whose rows are equally long with one justification per column.
class Trees {
public:
    explicit Trees(std::uint32_t seed) : rng_(seed) {}

    Row row(int depth) {
        Row out;
        int count = pick(0, 4);
        for (int i = 0; i < count; ++i) out.push_back(depth >= 4 || pick(0, 2) == 0 ? run() : node(depth + 1));
        return out;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool coin() { return pick(0, 1) == 1; }
    template <typename T, std::size_t N>
    T one_of(const std::array<T, N>& xs) {
        return xs[static_cast<std::size_t>(pick(0, static_cast<int>(N) - 1))];
    }
    std::optional<char32_t> maybe_char() {
        static constexpr std::array<char32_t, 6> cs{U'(', U'[', U'|', U'\u2016', U'\u27E8', U'}'};
        return coin() ? std::optional<char32_t>(one_of(cs)) : std::nullopt;
    }

    MNode run() {
        static constexpr std::array<const char*, 8> texts{"x",      "12",  "+",   " a b ",
                                                          "\u03B1", "<&>", "\"'", "\U0001D44E"};
        MRun r(one_of(texts));
        if (coin()) r.sty = static_cast<MSty>(pick(0, 3));
        if (pick(0, 3) == 0) r.scr = static_cast<MScr>(pick(0, 5));
        if (pick(0, 4) == 0) r.nor = true, r.font = "Arial";
        if (pick(0, 4) == 0) r.lit = true;
        if (pick(0, 3) == 0) r.size = static_cast<float>(pick(2, 200)) / 2;
        if (pick(0, 3) == 0) r.color = Rgb{static_cast<std::uint8_t>(pick(0, 1) * 255), 0, 0x40};
        if (pick(0, 5) == 0) r.brk = static_cast<std::uint8_t>(pick(0, 255));
        return MNode{std::move(r)};
    }

    MNode node(int depth) {
        switch (pick(0, 15)) {
        case 0:
            return n(Frac{static_cast<FracKind>(pick(0, 3)), row(depth), row(depth)});
        case 1: {
            Script x;
            x.kind = static_cast<ScriptKind>(pick(0, 3));
            x.base = row(depth);
            if (x.kind != ScriptKind::sup) x.sub = row(depth);
            if (x.kind != ScriptKind::sub) x.sup = row(depth);
            return n(std::move(x));
        }
        case 2:
            return n(Rad{row(depth), coin(), row(depth)});
        case 3: {
            static constexpr std::array<char32_t, 4> ops{U'\u222B', U'\u2211', U'\u220F', U'\u222E'};
            Nary x;
            x.chr = one_of(ops);
            if (coin()) x.lim_loc = coin() ? LimLoc::undOvr : LimLoc::subSup;
            x.grow = coin(), x.sub_hide = coin(), x.sup_hide = coin();
            x.sub = row(depth), x.sup = row(depth), x.e = row(depth);
            return n(std::move(x));
        }
        case 4: {
            Delim x;
            x.beg = maybe_char(), x.end = maybe_char(), x.sep = maybe_char();
            x.grow = coin(), x.shp_match = coin();
            for (int i = pick(1, 3); i > 0; --i) x.elems.push_back(row(depth));
            return n(std::move(x));
        }
        case 5:
            return n(Func{row(depth), row(depth)});
        case 6:
            return n(Lim{coin(), row(depth), row(depth)});
        case 7: {
            static constexpr std::array<char32_t, 3> accents{U'\u0302', U'\u0303', U'\u20D7'};
            return n(Acc{one_of(accents), row(depth)});
        }
        case 8:
            return n(Bar{coin(), row(depth)});
        case 9: {
            BorderBox x;
            for (auto& f : x.hide) f = coin();
            for (auto& f : x.strike) f = coin();
            x.e = row(depth);
            return n(std::move(x));
        }
        case 10:
            return n(Boxed{row(depth)});
        case 11:
            return n(GroupChr{coin() ? U'\u23DE' : U'\u23DF', coin(), row(depth)});
        case 12: {
            EqArr x;
            for (int i = pick(1, 3); i > 0; --i) x.rows.push_back(row(depth));
            return n(std::move(x));
        }
        case 13: {
            Matrix x;
            int rows = pick(1, 3), cols = pick(1, 3);
            for (int i = 0; i < rows; ++i) {
                x.rows.emplace_back();
                for (int j = 0; j < cols; ++j) x.rows.back().push_back(row(depth));
            }
            for (int j = 0; j < cols; ++j) x.col_jc.push_back(static_cast<ColJc>(pick(0, 2)));
            return n(std::move(x));
        }
        case 14:
            return n(Phant{coin(), coin(), coin(), coin(), row(depth)});
        default:
            return run();
        }
    }

    std::mt19937 rng_;
};

TEST(WriteMathRoundTrip, RandomTreesReadBackAsWritten) {
    Trees trees(20261217);
    std::vector<obj::Equation> written;
    std::vector<doc::para::Paragraph> paras;
    for (int i = 0; i < 300; ++i) {
        Row nodes = trees.row(0);
        if (nodes.empty()) continue;
        bool display = i % 3 == 0;
        auto eq = equation_of(nodes, display, display ? static_cast<MathJc>(i % 4) : MathJc::centerGroup);
        written.push_back(eq);
        paras.push_back(math_para({{eq, {}}}));
    }
    doc::Document d = math_doc(std::move(paras));
    auto found = equations(saved_and_reopened(d));
    ASSERT_EQ(found.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        // What the reader does to every equation: equal neighbours merged, one shared colour
        // moved onto the run.
        Math want = written[i].math;
        want.nodes = merge_runs(want.nodes);
        auto color = read::math::lift_color(want);
        EXPECT_EQ(found[i].eq.math.nodes, want.nodes) << "#" << i << ": " << to_linear(want.nodes);
        EXPECT_EQ(found[i].color, color) << "#" << i;
        EXPECT_EQ(found[i].eq.display, written[i].display) << "#" << i;
        EXPECT_EQ(found[i].eq.math.jc, written[i].math.jc) << "#" << i;
    }
    expect_xmllint_accepts(d, "random equations");
}

TEST(WriteMathPeers, PandocReadsTheEquations) {
    QW_NEED_TOOL(have_program("pandoc"), "pandoc");
    Nary sum;
    sum.chr = U'\u2211', sum.lim_loc = LimLoc::undOvr, sum.sub = {r("i=1")}, sum.sup = {r("n")}, sum.e = {r("i")};
    Matrix m;
    m.rows = {{{r("p")}, {r("q")}}, {{r("s")}, {r("t")}}};
    m.col_jc = {ColJc::center, ColJc::center};
    doc::Document d = math_doc({
        math_para({{equation_of({n(Frac{FracKind::bar, {r("a")}, {r("b")}})}, false), {}}}),
        math_para({{equation_of(
                        {n(Rad{{}, true, {r("x")}}), r("+"), n(Script{ScriptKind::sup, {r("y")}, {}, {r("2")}})}, true),
                    {}}}),
        math_para({{equation_of({n(sum)}, true), {}}}),
        math_para({{equation_of({n(Delim{U'[', U']', U'|', true, false, {{n(m)}}})}, true, MathJc::left), {}}}),
    });
    auto bytes = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(bytes.has_value());
    std::string path = temp_file(*bytes, ".docx");
    auto [rc, out] = run("pandoc -f docx -t latex '" + path + "'");
    std::filesystem::remove(path);
    ASSERT_EQ(rc, 0) << out;
    // Inline equations come out as \( \), display ones as \[ \].
    for (const char* want : {"\\(\\frac{a}{b}\\)", "\\[\\sqrt{x}", "y^{2}\\]", "\\sum_{", "^{n}", "\\begin{bmatrix}"})
        EXPECT_NE(out.find(want), std::string::npos) << want << " in:\n" << out;
}

// ---- real files ------------------------------------------------------------------------------

class ResaveMath : public ::testing::TestWithParam<const char*> {};

TEST_P(ResaveMath, KeepsTheEquations) {
    std::string file = GetParam();
    auto d = read::read(read_fixture("docx/" + file));
    ASSERT_TRUE(d.has_value()) << file;
    auto before = equations(*d);
    ASSERT_FALSE(before.empty()) << file;
    doc::Document back = saved_and_reopened(*d);
    auto after = equations(back);
    ASSERT_EQ(after.size(), before.size()) << file;
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].eq.math.nodes, before[i].eq.math.nodes) << file << " #" << i;
        EXPECT_EQ(after[i].eq.math.jc, before[i].eq.math.jc) << file << " #" << i;
        EXPECT_EQ(after[i].eq.display, before[i].eq.display) << file << " #" << i;
        EXPECT_EQ(after[i].eq.linear, before[i].eq.linear) << file << " #" << i;
        EXPECT_EQ(after[i].color, before[i].color) << file << " #" << i;
    }

    // Rebuilt from the nodes alone, the equations still read back the same.
    doc::Document rebuilt = *d;
    std::function<void(doc::Blocks&)> drop = [&](doc::Blocks& blocks) {
        for (auto& b : blocks) {
            auto& block = unshare(b);
            if (auto* p = block.para()) {
                for (auto& o : p->objects)
                    if (auto* eq = o.as<obj::Equation>()) eq->math.omml.clear();
            } else if (auto* t = block.table()) {
                for (auto& row : t->rows)
                    for (auto& cell : row.cells) drop(cell.blocks);
            }
        }
    };
    drop(rebuilt.body);
    for (auto& [id, part] : rebuilt.parts) drop(part.blocks);
    auto again = equations(saved_and_reopened(rebuilt));
    ASSERT_EQ(again.size(), before.size()) << file;
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(again[i].eq.math.nodes, before[i].eq.math.nodes) << file << " #" << i << " rebuilt";

    // The equation settings that were read come back, written once.
    EXPECT_EQ(back.settings.math, d->settings.math) << file;
    auto entries = write::write_parts(*d, Flavor::Document);
    ASSERT_TRUE(entries.has_value());
    for (const auto& [name, bytes] : *entries)
        if (name == "word/settings.xml" && d->settings.math) {
            std::size_t first = bytes.find("<m:mathPr>");
            EXPECT_NE(first, std::string::npos) << file;
            EXPECT_EQ(bytes.find("<m:mathPr>", first + 1), std::string::npos) << file;
        }

    expect_xmllint_accepts(*d, file);
    expect_xmllint_accepts(rebuilt, file + " rebuilt");
}

INSTANTIATE_TEST_SUITE_P(Docx, ResaveMath, ::testing::Values("equation.docx", "Strict01.docx", "test_2006ml.docx"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace write_math_test
}  // namespace quirewell::docx::testing
