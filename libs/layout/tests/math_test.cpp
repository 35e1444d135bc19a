// Equations set from their node tree: the glyphs and rules layout keeps for drawing (in the
// measuring face: 5 pt a character at 10 pt, glyph id = code point, no MATH table), where they
// stand on the line and in the display list, the math face of this machine, and a real document.
#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <tuple>

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "fonts/face.hpp"
#include "fonts/math.hpp"
#include "layout/display/lines.hpp"
#include "layout/display/page.hpp"
#include "layout/hit/hit.hpp"
#include "layout/math/boxes.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/page/entry.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace math_test {
namespace {

namespace dm = doc::math;
using math::Glyphs;
using math::MathLayout;
using math::Rect;

dm::MNode run(std::string t, std::optional<dm::MSty> sty = std::nullopt) {
    dm::MRun r{std::move(t)};
    r.sty = sty;
    return dm::MNode{std::move(r)};
}

doc::resolve::ResolvedChar rc10() {
    doc::resolve::ResolvedChar r;
    r.size = 10;
    return r;
}

// An equation laid out with a running equation number of its own, starting at 0.
MathLayout laid_out(const dm::Math& m, std::string_view linear, const doc::resolve::ResolvedChar& rc, bool display,
                    float width, const dm::MathProps& props) {
    std::uint32_t counter = 0;
    return math::layout_equation(m, linear, rc, display, width, props, counter);
}

MathLayout lay(const dm::Row& nodes, bool display = false, const doc::resolve::ResolvedChar& rc = rc10()) {
    dm::Math m;
    m.nodes = nodes;
    return laid_out(m, dm::to_linear(nodes), rc, display, 500, {});
}

// The items of one kind, also those held for the screen only.
template <class T>
std::vector<const T*> items_of(const MathLayout& ml) {
    std::vector<const T*> out;
    for (const auto& it : ml.items) {
        const math::MItem* inner = &it;
        while (const auto* s = std::get_if<math::ScreenOnly>(inner)) inner = s->item.get();
        if (const auto* x = std::get_if<T>(inner)) out.push_back(x);
    }
    return out;
}

// Whether an item of the layout of that kind is held for the screen only.
template <class T>
bool screen_only(const MathLayout& ml, const T* item) {
    for (const auto& it : ml.items)
        if (const auto* s = std::get_if<math::ScreenOnly>(&it); s && s->item && std::get_if<T>(s->item.get()) == item)
            return true;
    return false;
}

// A text with its Latin letters in their mathematical italic forms, as a math run shows them
// (the italic small h is the Planck constant).
std::string italic(std::string_view latin) {
    std::string out;
    for (char c : latin) {
        char32_t m = c;
        if (c == 'h')
            m = 0x210E;
        else if (c >= 'a' && c <= 'z')
            m = 0x1D44E + char32_t(c - 'a');
        else if (c >= 'A' && c <= 'Z')
            m = 0x1D434 + char32_t(c - 'A');
        base::utf8::append(out, m);
    }
    return out;
}

std::vector<const Glyphs*> runs(const MathLayout& ml) { return items_of<Glyphs>(ml); }

std::vector<const Rect*> rules(const MathLayout& ml) { return items_of<Rect>(ml); }

// Every glyph of the layout as (id, x, y), and the runs' texts joined by "|".
std::pair<std::vector<std::tuple<std::uint32_t, float, float>>, std::string> flat(const MathLayout& ml) {
    std::vector<std::tuple<std::uint32_t, float, float>> g;
    std::string text;
    for (const Glyphs* r : runs(ml)) {
        for (const auto& gl : r->glyphs) g.emplace_back(gl.id, gl.x, gl.y);
        text += (text.empty() ? "" : "|") + r->text;
    }
    return {g, text};
}

constexpr float mu = 10.0f / 18;  // a math unit at 10 pt

TEST(MathRuns, LettersTurnItalicAndOperatorsTakeTheirSpace) {
    struct Case {
        dm::Row row;
        std::vector<std::pair<std::uint32_t, float>> glyphs;  // id and x
        std::string text;
        float width;
    };
    const Case cases[] = {
        {{run("x+1")}, {{0x1D465, 0}, {'+', 5 + 4 * mu}, {'1', 10 + 8 * mu}}, italic("x|+|1"), 15 + 8 * mu},
        {{run("-x")},
         {{0x2212, 0}, {0x1D465, 5}},
         "\u2212|" + italic("x"),
         10},  // a leading minus is no binary operator
        {{run("a=b")}, {{0x1D44E, 0}, {'=', 5 + 5 * mu}, {0x1D44F, 10 + 10 * mu}}, italic("a|=|b"), 15 + 10 * mu},
        {{run("a,b")}, {{0x1D44E, 0}, {',', 5}, {0x1D44F, 10 + 3 * mu}}, italic("a|,|b"), 15 + 3 * mu},
        {{run("h")}, {{0x210E, 0}}, italic("h"), 5},                                  // Planck's h
        {{run("\u0393\u03B3")}, {{0x393, 0}, {0x1D6FE, 5}}, "\u0393\U0001D6FE", 10},  // capital Greek upright
        {{run("sin", dm::MSty::plain)}, {{'s', 0}, {'i', 5}, {'n', 10}}, "sin", 15},
        {{run("a b")}, {{0x1D44E, 0}, {0x1D44F, 9}}, italic("a|b"), 14},       // a space is 0.4 em
        {{run("f\u2061x")}, {{0x1D453, 0}, {0x1D465, 5}}, italic("f|x"), 10},  // function application: no width
        {{run("x"), run("+"), run("y")},
         {{0x1D465, 0}, {'+', 5 + 4 * mu}, {0x1D466, 10 + 8 * mu}},
         italic("x|+|y"),
         15 + 8 * mu},
    };
    for (const Case& c : cases) {
        auto ml = lay(c.row);
        SCOPED_TRACE(c.text);
        auto [g, text] = flat(ml);
        ASSERT_EQ(g.size(), c.glyphs.size());
        for (std::size_t i = 0; i < g.size(); ++i) {
            EXPECT_EQ(std::get<0>(g[i]), c.glyphs[i].first) << i;
            EXPECT_NEAR(std::get<1>(g[i]), c.glyphs[i].second, 1e-4) << i;
            EXPECT_FLOAT_EQ(std::get<2>(g[i]), 0) << i;
        }
        EXPECT_EQ(text, c.text) << "the text is what was shaped";
        EXPECT_NEAR(ml.width, c.width, 1e-4);
        EXPECT_FLOAT_EQ(ml.ascent, 7.5f);
        EXPECT_FLOAT_EQ(ml.descent, 2.5f);
        for (const Glyphs* r : runs(ml)) {
            EXPECT_FLOAT_EQ(r->size, 10);
        }
    }
}

TEST(MathRuns, CharacterClassesSpaceTheirNeighbours) {
    struct Case {
        char32_t c;
        float gaps;  // in math units, on both sides together
    };
    for (const Case& c : {Case{0x2192, 10}, Case{0x21AE, 0}, Case{0x2246, 0}, Case{0x2248, 10}, Case{0x2264, 10},
                          Case{0x226C, 0}, Case{0x27FC, 10}, Case{0x2213, 8}, Case{0x22C5, 8}, Case{0x2A0C, 6}}) {
        std::string t = "a";
        base::utf8::append(t, c.c);
        t += "b";
        EXPECT_NEAR(lay({run(t)}).width, 15 + c.gaps * mu, 1e-4) << std::hex << unsigned(c.c);
    }
}

TEST(MathRuns, AlphabetsMapToTheirMathematicalForms) {
    struct Case {
        std::string text;
        dm::MScr scr;
        std::optional<dm::MSty> sty;
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {
        {"Ab", dm::MScr::script, std::nullopt, {0x1D49C, 0x1D4B7}},
        {"BE", dm::MScr::script, std::nullopt, {0x212C, 0x2130}},  // older letterlike forms
        {"R", dm::MScr::doubleStruck, std::nullopt, {0x211D}},
        {"1", dm::MScr::doubleStruck, std::nullopt, {0x1D7D9}},
        {"Z", dm::MScr::fraktur, std::nullopt, {0x2128}},
        {"a", dm::MScr::fraktur, dm::MSty::bold, {0x1D586}},
        {"x", dm::MScr::sansSerif, std::nullopt, {0x1D5D1}},
        {"x", dm::MScr::sansSerif, dm::MSty::boldItalic, {0x1D66D}},
        {"m", dm::MScr::monospace, std::nullopt, {0x1D696}},
        {"2", dm::MScr::roman, dm::MSty::bold, {0x1D7D0}},
        {"\u03B1", dm::MScr::roman, dm::MSty::bold, {0x1D6C2}},
    };
    for (const Case& c : cases) {
        dm::MRun r{c.text};
        r.scr = c.scr;
        r.sty = c.sty;
        auto [g, text] = flat(lay({dm::MNode{r}}));
        ASSERT_EQ(g.size(), c.ids.size()) << c.text;
        for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(std::get<0>(g[i]), c.ids[i]) << c.text << " " << i;
    }
}

TEST(MathRuns, LiteralRunsKeepTheirCharactersAndClassesButTakeTheirStyle) {
    struct Case {
        std::string text;
        std::optional<dm::MSty> sty;
        std::vector<std::uint32_t> ids;
        std::string pieces;
    };
    const Case cases[] = {
        // Not italic, no minus sign, one ordinary piece without operator spacing.
        {"a-b", std::nullopt, {'a', '-', 'b'}, "a-b"},
        // A style asked for explicitly still maps the letters.
        {"x", dm::MSty::bold, {0x1D431}, "\U0001D431"},
        {"x", dm::MSty::italic, {0x1D465}, "\U0001D465"},
    };
    for (const Case& c : cases) {
        dm::MRun r{c.text};
        r.lit = true;
        r.sty = c.sty;
        auto ml = lay({dm::MNode{r}});
        auto [g, text] = flat(ml);
        ASSERT_EQ(g.size(), c.ids.size()) << c.text;
        for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(std::get<0>(g[i]), c.ids[i]) << c.text << " " << i;
        EXPECT_EQ(text, c.pieces);
        EXPECT_NEAR(ml.width, 5.0f * float(c.ids.size()), 1e-4) << c.text;
    }
}

// A piece's text is what was shaped: the small gamma in its mathematical italic form.
TEST(MathRuns, PieceTextIsTheShapedText) {
    auto ml = lay({run("\u0393\u03B3+")});
    auto rs = runs(ml);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0]->text, "\u0393\U0001D6FE");
    EXPECT_EQ(rs[1]->text, "+");
}

TEST(MathStructures, FractionsStackOverARuleOnTheAxis) {
    dm::Frac f;
    f.num = {run("a")};
    f.den = {run("bc")};
    for (bool display : {false, true}) {
        SCOPED_TRACE(display);
        auto ml = lay({dm::MNode{f}}, display);
        auto rs = runs(ml);
        ASSERT_EQ(rs.size(), 2u);
        const float size = display ? 10 : 7;  // inline: the script size
        EXPECT_FLOAT_EQ(rs[0]->size, size);
        EXPECT_GT(rs[0]->glyphs[0].y, 0) << "numerator above";
        EXPECT_LT(rs[1]->glyphs[0].y, 0) << "denominator below";
        auto rl = rules(ml);
        ASSERT_EQ(rl.size(), 1u);
        const float den_w = size, pad = 0.8f;  // two letters of half an em, 0.08 em of the fraction's size each side
        EXPECT_NEAR(rl[0]->x, pad / 2, 1e-4) << "the rule reaches half the pad beyond the widest part";
        EXPECT_NEAR(rl[0]->w, den_w + pad, 1e-4);
        EXPECT_NEAR(rl[0]->h, 0.5f, 1e-4);
        EXPECT_NEAR(rl[0]->y + rl[0]->h / 2, 2.5f, 1e-4) << "the rule's middle on the math axis";
        EXPECT_NEAR(rs[0]->glyphs[0].x, pad + (den_w - size / 2) / 2, 1e-4) << "the numerator centred";
        EXPECT_NEAR(ml.width, den_w + 2 * pad, 1e-4);
        EXPECT_GE(rs[0]->glyphs[0].y - 0.25f * size, rl[0]->y + rl[0]->h) << "clear of the rule";
        EXPECT_LE(rs[1]->glyphs[0].y + 0.75f * size, rl[0]->y);
        EXPECT_GE(ml.ascent, rs[0]->glyphs[0].y + 0.75f * size - 1e-4);
    }
    f.kind = dm::FracKind::linear;
    auto [g, text] = flat(lay({dm::MNode{f}}));
    EXPECT_EQ(text, italic("a|/|bc")) << "a linear fraction stays on the line";
    f.kind = dm::FracKind::noBar;
    EXPECT_TRUE(std::holds_alternative<Glyphs>(lay({dm::MNode{f}}).items.back())) << "no rule";
}

TEST(MathStructures, ScriptsAreRaisedAndLoweredInTheScriptSize) {
    dm::Script s;
    s.kind = dm::ScriptKind::subSup;
    s.base = {run("x")};
    s.sub = {run("i")};
    s.sup = {run("2")};
    auto ml = lay({dm::MNode{s}});
    auto rs = runs(ml);
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(rs[0]->text + rs[1]->text + rs[2]->text, italic("x2i"));
    EXPECT_FLOAT_EQ(rs[1]->size, 7);
    EXPECT_FLOAT_EQ(rs[2]->size, 7);
    const float sup_y = rs[1]->glyphs[0].y, sub_y = rs[2]->glyphs[0].y;
    EXPECT_GT(sup_y, 0);
    EXPECT_LT(sub_y, 0);
    EXPECT_FLOAT_EQ(rs[1]->glyphs[0].x, 5) << "after the base";
    EXPECT_NEAR((sup_y - 0.25f * 7) - (sub_y + 0.75f * 7), 0.2f * 10, 1e-4) << "the gap between the scripts";
    EXPECT_NEAR(sup_y - 0.25f * 7, 0.36f * 10, 1e-4) << "the superscript rose as far as it may";
    EXPECT_NEAR(ml.width, 5 + 3.5f + 0.5f, 1e-4) << "base, script, space after the script";
    s.kind = dm::ScriptKind::pre;
    auto pre_ml = lay({dm::MNode{s}});
    auto pre = runs(pre_ml);
    ASSERT_EQ(pre.size(), 3u);
    EXPECT_FLOAT_EQ(pre[1]->glyphs[0].x, 0) << "the scripts start at the left";
    EXPECT_EQ(pre[2]->text, italic("x"));
    EXPECT_FLOAT_EQ(pre[2]->glyphs[0].x, 3.5f + 0.5f) << "the base after its scripts";
}

TEST(MathStructures, RadicalsOperatorsFencesAndBars) {
    dm::Rad r;
    r.e = {run("x")};
    r.deg_hide = true;
    auto rad = lay({dm::MNode{r}});
    auto rs = runs(rad);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0]->glyphs[0].id, 0x221Au);
    EXPECT_FLOAT_EQ(rs[1]->glyphs[0].x, 5) << "the radicand after the sign";
    ASSERT_EQ(rules(rad).size(), 1u);
    EXPECT_FLOAT_EQ(rules(rad)[0]->x, 5);
    EXPECT_FLOAT_EQ(rules(rad)[0]->w, 5) << "the rule over the radicand";
    EXPECT_GT(rules(rad)[0]->y, 7.5f) << "above the radicand";
    r.deg_hide = false;  // an empty degree shows its placeholder in the sign's crook
    auto with_degree = lay({dm::MNode{r}});
    EXPECT_NEAR(runs(with_degree)[1]->glyphs[0].x, 0.28f * 10 + 0.66f * 5 - 0.55f * 10 + 5, 1e-4);

    dm::Nary n;
    n.chr = U'\u2211';
    n.sub = {run("k")};
    n.sup = {run("n")};
    n.e = {run("a")};
    for (bool display : {true, false}) {
        SCOPED_TRACE(display);
        auto ml = lay({dm::MNode{n}}, display);
        auto g = runs(ml);
        ASSERT_EQ(g.size(), 4u);
        ASSERT_EQ(g[1]->text + g[2]->text, italic("nk"));
        std::swap(g[1], g[2]);  // the lower limit first
        EXPECT_EQ(g[0]->glyphs[0].id, 0x2211u);
        const float op_right = g[0]->glyphs[0].x + 5;
        if (display) {  // limits centred below and above
            EXPECT_NEAR(g[1]->glyphs[0].x, 0.75f, 1e-4);
            EXPECT_LT(g[1]->glyphs[0].y + 0.75f * 7, g[0]->glyphs[0].y - 2.5f);
        } else {  // limits beside the operator
            EXPECT_GE(g[1]->glyphs[0].x, op_right - 1e-4);
        }
        EXPECT_GT(g[2]->glyphs[0].y, 0);
        EXPECT_GT(g[3]->glyphs[0].x, g[1]->glyphs[0].x + 3.5f) << "the argument after the limits";
    }

    dm::Delim d;
    d.beg = U'(', d.sep = U'|', d.end = U')';
    d.elems = {{run("x")}, {run("y")}};
    auto [dg, dt] = flat(lay({dm::MNode{d}}));
    EXPECT_EQ(dt, italic("(|x|||y|)"));
    ASSERT_EQ(dg.size(), 5u);
    EXPECT_EQ(std::get<0>(dg.front()), std::uint32_t('('));
    EXPECT_FLOAT_EQ(std::get<1>(dg.back()), 20);

    dm::Bar b;
    b.top = true;
    b.e = {run("x")};
    auto bar = lay({dm::MNode{b}});
    ASSERT_EQ(rules(bar).size(), 1u);
    EXPECT_GT(rules(bar)[0]->y, 7.5f);
    EXPECT_GT(bar.ascent, rules(bar)[0]->y + rules(bar)[0]->h);

    dm::Matrix m;
    m.rows = {{{run("1")}, {run("0")}}, {{run("0")}, {run("1")}}};
    auto mat_ml = lay({dm::MNode{m}});
    auto mat = runs(mat_ml);
    ASSERT_EQ(mat.size(), 4u);
    EXPECT_FLOAT_EQ(mat[0]->glyphs[0].y, mat[1]->glyphs[0].y) << "a row on one baseline";
    EXPECT_GT(mat[0]->glyphs[0].y, mat[2]->glyphs[0].y) << "rows stacked downwards";
    EXPECT_FLOAT_EQ(mat[1]->glyphs[0].x, mat[3]->glyphs[0].x) << "columns";
    EXPECT_NEAR((mat[0]->glyphs[0].y + mat[2]->glyphs[0].y) / 2 + 2.5f, 2.5f, 1e-4) << "centred on the axis";

    dm::Phant p;
    p.show = false;
    p.e = {run("x")};
    auto ph = lay({dm::MNode{p}});
    EXPECT_TRUE(ph.items.empty());
    EXPECT_FLOAT_EQ(ph.width, 5) << "a hidden phantom keeps its room";
}

// A matrix's cells number on across short rows (a row's first cell follows all cells of the rows
// above it), and its columns take their own alignment: those the list leaves out are centred.
TEST(MathStructures, MatrixCellsNumberAcrossRowsAndColumnsTakeTheirAlignment) {
    auto laid = [](std::vector<dm::ColJc> jc) {
        dm::Matrix m;
        m.rows = {{{run("a")}, {run("www")}, {run("c")}}, {{run("ddd")}, {run("e")}}};
        m.col_jc = std::move(jc);
        return lay({dm::MNode{m}});
    };
    const auto one = laid({dm::ColJc::left});
    auto r = runs(one);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_FLOAT_EQ(r[0]->glyphs[0].x, r[3]->glyphs[0].x) << "the first column is left-aligned";
    const auto* cell = one.slot({{0, 4}}, 0);
    ASSERT_TRUE(cell) << "the second cell of the second row is argument 4";
    EXPECT_EQ(cell->path, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 4}}));
    EXPECT_EQ(one.slot({{0, 5}}, 0), nullptr) << "five cells, arguments 0 to 4";
    EXPECT_NEAR(cell->x, r[4]->glyphs[0].x, 0.5f);
    const auto both = laid({dm::ColJc::left, dm::ColJc::left});
    auto rb = runs(both);
    ASSERT_EQ(rb.size(), 5u);
    EXPECT_FLOAT_EQ(rb[1]->glyphs[0].x, rb[4]->glyphs[0].x) << "a left-aligned second column";
    EXPECT_GT(r[4]->glyphs[0].x, r[1]->glyphs[0].x + 1) << "left out of the list: centred under the wider cell";
    EXPECT_GT(one.width, r[2]->glyphs[0].x) << "as wide as the first row's three columns";
}

// An n-ary operator and a function application stand in their row as two atoms each: the
// operator with its limits (or the name), classed as an operator, then the operand; the caret stop
// before the node is on the first, the one after it on the second. Their arguments lie one level
// deeper than the row, so operators nested 40 deep are all drawn.
TEST(MathRows, EveryAtomCarriesItsAlignmentGroup) {
    dm::Frac f;
    f.num = {run("1")};
    f.den = {run("2")};
    struct Case {
        dm::Row nodes;
        std::vector<int> groups;
        std::vector<bool> marks;
    };
    const std::vector<Case> cases = {
        {{run("a&b&c")}, {0, 1, 1, 2, 2}, {false, true, false, true, false}},
        {{run("a&"), dm::MNode{f}, run("&b")}, {0, 1, 1, 2, 2}, {false, true, false, true, false}},
        {{dm::MNode{f}, run("x")}, {0, 0}, {false, false}},
    };
    for (const auto& c : cases) {
        math::typeset::Ctx ctx;
        ctx.size = 10;
        auto row = ctx.row(c.nodes, math::typeset::MathStyle{}, 0, 0);
        std::vector<int> groups;
        std::vector<bool> marks;
        // The marks are the only atoms of these rows that take no part in spacing.
        for (const auto& [b, g] : row) groups.push_back(g), marks.push_back(b.transparent);
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(marks, c.marks);
    }
    // A run tells its alignment marks from its atoms; a mark's caret stops are those before and
    // after its "&".
    {
        math::typeset::Ctx ctx;
        ctx.size = 10;
        using Kind = math::typeset::RunPart::Kind;
        const auto parts = ctx.run_atoms(dm::MRun{"a&b"}, math::typeset::MathStyle{}, 0, {});
        std::vector<Kind> kinds;
        for (const auto& p : parts) kinds.push_back(p.kind);
        EXPECT_EQ(kinds, (std::vector<Kind>{Kind::atom, Kind::mark, Kind::atom}));
        ASSERT_EQ(parts.size(), 3u);
        ASSERT_EQ(parts[1].box.slots.size(), 2u);
        EXPECT_EQ(parts[1].box.slots[0].off, 1u);
        EXPECT_EQ(parts[1].box.slots[1].off, 2u);
        dm::MRun literal{"a&b"};
        literal.lit = true;
        for (const auto& p : ctx.run_atoms(literal, math::typeset::MathStyle{}, 0, {}))
            EXPECT_EQ(p.kind, Kind::atom) << "a literal run's & is text";
    }
    // Caret offsets: a fraction after a run of two characters has its slots at 2 and 3.
    math::typeset::Ctx ctx;
    ctx.size = 10;
    auto row = ctx.row({run("ab"), dm::MNode{f}, run("c")}, math::typeset::MathStyle{}, 0, 0);
    std::vector<std::size_t> offs;
    for (const auto& [b, g] : row)
        if (std::any_of(b.slots.begin(), b.slots.end(), [](const auto& s) { return !s.path.empty(); }))
            for (const auto& s : b.slots)
                if (s.path.empty()) offs.push_back(s.off);
    EXPECT_EQ(offs, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(row.back().first.slots.front().off, 3u);
}

TEST(MathRows, OperatorsAndFunctionsAreTwoAtomsOfTheirRow) {
    dm::Nary n;
    n.chr = U'\u2211';
    n.e = {run("a")};
    dm::Func f;
    f.name = {run("sin")};
    f.e = {run("x")};
    for (const dm::MNode& node : {dm::MNode{n}, dm::MNode{f}}) {
        SCOPED_TRACE(node.v.index());
        math::typeset::Ctx ctx;
        ctx.size = 10;
        auto atoms = math::typeset::ungrouped(ctx.row({run("b"), node}, math::typeset::MathStyle{}, 0, 0));
        ASSERT_EQ(atoms.size(), 3u);
        EXPECT_EQ(atoms[1].left_class, math::typeset::AtomClass::Op);
        EXPECT_EQ(atoms[1].right_class, math::typeset::AtomClass::Op);
        auto top_slots = [](const math::typeset::Bx& b) {
            std::vector<std::pair<std::size_t, float>> out;
            for (const auto& s : b.slots)
                if (s.path.empty()) out.emplace_back(s.off, s.x);
            return out;
        };
        EXPECT_EQ(top_slots(atoms[1]), (std::vector<std::pair<std::size_t, float>>{{1, 0.0f}}));
        EXPECT_EQ(top_slots(atoms[2]), (std::vector<std::pair<std::size_t, float>>{{2, atoms[2].width}}));
    }

    dm::Row nested{run("x")};
    for (int i = 0; i < 40; ++i) {
        dm::Nary m;
        m.chr = U'\u2211';
        m.sub_hide = m.sup_hide = true;
        m.e = nested;
        nested = {dm::MNode{m}};
    }
    std::size_t drawn = 0;
    const MathLayout laid = lay(nested);
    for (const Glyphs* g : runs(laid)) drawn += g->text == "\u2211";
    EXPECT_EQ(drawn, 40u);
}

std::vector<const math::Line*> lines_of(const MathLayout& ml) { return items_of<math::Line>(ml); }

TEST(MathStructures, EquationArraysAlignOnTheirMarks) {
    dm::EqArr a;
    a.rows = {{run("x&=1")}, {run("yz&=23")}};
    auto ml = lay({dm::MNode{a}}, true);
    std::vector<float> eq_x, eq_y;
    for (const Glyphs* r : runs(ml))
        if (r->text == "=") eq_x.push_back(r->glyphs[0].x), eq_y.push_back(r->glyphs[0].y);
    ASSERT_EQ(eq_x.size(), 2u);
    EXPECT_FLOAT_EQ(eq_x[0], eq_x[1]) << "the relations after the marks stand one under the other";
    EXPECT_NEAR(eq_x[0], 10 + 5 * mu, 1e-4) << "the first column right-aligned, as wide as its widest part";
    EXPECT_NEAR(eq_y[0] - eq_y[1], 2.5f + 1 + 7.5f, 1e-4) << "descent, a tenth of the size, ascent";
    EXPECT_NEAR((eq_y[0] + 7.5f + eq_y[1] - 2.5f) / 2, 2.5f, 1e-4) << "the stack centred on the math axis";

    a.rows = {{run("x")}, {run("yzw")}, {}};
    auto centred = lay({dm::MNode{a}}, true);
    auto rs = runs(centred);
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_FLOAT_EQ(rs[0]->glyphs[0].x, 5) << "without marks every row is centred in the widest";
    EXPECT_EQ(lines_of(centred).size(), 4u) << "an empty row shows its placeholder";
}

// An equation array lays out its first thousand rows; a further row is not shown.
TEST(MathStructures, EquationArraysShowTheirFirstThousandRows) {
    for (std::size_t n : {std::size_t(1000), std::size_t(1001)}) {
        dm::EqArr a;
        a.rows.assign(n, dm::Row{run("x")});
        a.rows.back() = dm::Row{run("y")};
        const MathLayout ml = lay({dm::MNode{a}}, true);
        std::size_t xs = 0, ys = 0;
        for (const Glyphs* g : runs(ml)) xs += g->text == italic("x"), ys += g->text == italic("y");
        EXPECT_EQ(xs, n - 1) << n;
        EXPECT_EQ(ys, n == 1000 ? 1u : 0u) << n;
    }
}

TEST(MathStructures, EmptyArgumentsShowADottedSquareOnTheScreenOnly) {
    dm::Frac f;
    f.den = {run("b")};
    auto ml = lay({dm::MNode{f}}, true);
    auto ls = lines_of(ml);
    ASSERT_EQ(ls.size(), 4u);
    for (const auto* l : ls) {
        EXPECT_TRUE(l->dotted);
        EXPECT_TRUE(screen_only(ml, l));
        EXPECT_FLOAT_EQ(l->width, 0.4f);  // 0.035 em is thinner than 0.4 pt
        EXPECT_EQ(l->color, (doc::props::Rgb{96, 96, 96}));
    }
    EXPECT_NEAR(ls[0]->x1 - ls[0]->x0, 0.56f * 10, 1e-4) << "the square";
    EXPECT_NEAR(ml.width, 0.66f * 10 + 2 * 0.8f, 1e-4) << "the placeholder keeps its room in the fraction";
    display::DrawList screen, print;
    display::equation(ml.items, true, screen, 0, 100, 1);
    display::equation(ml.items, false, print, 0, 100, 1);
    EXPECT_EQ(screen.size(), print.size() + 4) << "printing and export leave the square out";
}

// An equation's glyph runs become display commands that carry the run's text whole, with no
// byte range for each glyph: the readers of the list (the PDF text layer) match the glyphs
// to that text themselves.
TEST(MathStructures, EquationGlyphCommandsCarryTheirTextWithoutRanges) {
    auto ml = lay({run("\u0393\u03B3+")});
    ASSERT_FALSE(runs(ml).empty());
    ASSERT_FALSE(runs(ml).empty());
    display::DrawList out;
    display::equation(ml.items, false, out, 10, 100, 1);
    std::string text;
    std::size_t glyph_runs = 0;
    for (const auto& d : out)
        if (const auto* g = std::get_if<display::Glyphs>(&d)) {
            ++glyph_runs;
            text += g->text;
            EXPECT_TRUE(g->ranges.empty()) << g->text;
            EXPECT_FALSE(g->glyphs.empty());
        }
    EXPECT_EQ(glyph_runs, runs(ml).size());
    EXPECT_EQ(text, "\u0393\U0001D6FE+");
}

TEST(MathStructures, BoxesBarsAccentsAndLimits) {
    dm::BorderBox bb;
    bb.e = {run("x")};
    auto framed = lay({dm::MNode{bb}});
    ASSERT_EQ(rules(framed).size(), 4u);
    const float t = 0.5f, pad = 1.2f;
    EXPECT_NEAR(framed.width, 5 + 2 * pad + 2 * t, 1e-4);
    EXPECT_NEAR(runs(framed)[0]->glyphs[0].x, t + pad, 1e-4);
    EXPECT_NEAR(framed.ascent, 7.5f + pad + t, 1e-4);
    bb.hide = {true, true, true, true};
    auto hidden = lay({dm::MNode{bb}});
    EXPECT_TRUE(rules(hidden).empty());
    EXPECT_NEAR(hidden.width, framed.width, 1e-4) << "hidden rules keep their room";
    EXPECT_NEAR(hidden.descent, 2.5f + pad + t, 1e-4);

    dm::Acc over;
    over.chr = U'\u0305';
    over.e = {run("ab")};
    auto ol = lay({dm::MNode{over}});
    ASSERT_EQ(rules(ol).size(), 1u) << "an overline accent is a rule";
    EXPECT_NEAR(rules(ol)[0]->y, 7.5f + 1.5f, 1e-4);
    EXPECT_NEAR(rules(ol)[0]->w, 10, 1e-4);
    dm::Acc hat;
    hat.e = {run("x")};
    auto hl = lay({dm::MNode{hat}});
    ASSERT_EQ(runs(hl).size(), 2u);
    EXPECT_NEAR(runs(hl)[1]->glyphs[0].y, 7.5f - 4.5f, 1e-4) << "lowered onto the base by the accent base height";
    EXPECT_NEAR(hl.width, 5, 1e-4);

    dm::Bar under;
    under.e = {};
    auto ub = lay({dm::MNode{under}});
    EXPECT_EQ(rules(ub).size(), 1u) << "the bar spans the placeholder";
    EXPECT_NEAR(rules(ub)[0]->w, 6.6f, 1e-4);

    // A limit under a base sits its gap below it; the node keeps the base's classes.
    dm::Lim lim;
    lim.e = {run("lim", dm::MSty::plain)};
    lim.lim = {run("n")};
    auto ll = lay({dm::MNode{lim}, run("x")});
    auto lr = runs(ll);
    ASSERT_EQ(lr.size(), 3u);
    EXPECT_NEAR(lr[1]->glyphs[0].y, -(2.5f + 1 + 0.75f * 7), 1e-4);
    EXPECT_NEAR(lr[2]->glyphs[0].x, 15, 1e-4) << "an ordinary base: no space before the next letter";
}

// Every overline form of an accent is a rule as wide as its base, an empty argument's
// placeholder included, its gap above the base; the accent keeps the base's width.
TEST(MathStructures, OverlineAccentsAreRulesOverTheirBase) {
    for (const char32_t chr : {U'\u0304', U'\u0305', U'\u00AF', U'\u203E'}) {
        SCOPED_TRACE(static_cast<unsigned>(chr));
        dm::Acc over;
        over.chr = chr;
        auto empty = lay({dm::MNode{over}});
        ASSERT_EQ(rules(empty).size(), 1u) << "the rule spans the placeholder";
        EXPECT_NEAR(rules(empty)[0]->w, 6.6f, 1e-4);
        EXPECT_NEAR(empty.width, 6.6f, 1e-4);
        over.e = {run("abc")};
        auto ml = lay({dm::MNode{over}});
        ASSERT_EQ(rules(ml).size(), 1u);
        EXPECT_NEAR(rules(ml)[0]->x, 0, 1e-4);
        EXPECT_NEAR(rules(ml)[0]->w, 15, 1e-4);
        EXPECT_NEAR(rules(ml)[0]->y, 7.5f + 1.5f, 1e-4);
        EXPECT_NEAR(ml.ascent, 7.5f + 1.5f + 0.5f, 1e-4) << "the ascent reaches the rule's top";
        EXPECT_EQ(runs(ml).size(), 1u) << "no accent glyph beside the rule";
    }
}

// A character over or under its base: both centred in the wider of the two, the character its
// gap beyond the base, and the whole an ordinary symbol whatever the base is.
TEST(MathStructures, GroupCharactersStandCentredBeyondTheirBase) {
    dm::Phant narrow;  // a base of no width under a 5 pt character
    narrow.zero_wid = true;
    narrow.e = {run("x")};
    struct Case {
        const char* name;
        char32_t chr;
        bool top;
        dm::Row base;
        float width, base_x, chr_x, chr_y;
    };
    // The measuring face: 5 pt a character, ascent 7.5 and descent 2.5; the gap is 0.1 em.
    const Case cases[] = {
        {"brace under", U'\u23DF', false, {run("a+b")}, 15 + 8 * mu, 0, (10 + 8 * mu) / 2, -(1 + 2.5f + 7.5f)},
        {"brace over", U'\u23DE', true, {run("a+b")}, 15 + 8 * mu, 0, (10 + 8 * mu) / 2, 1 + 7.5f + 2.5f},
        {"over a narrower base", U'\u2192', true, {dm::MNode{narrow}}, 5, 2.5f, 0, 1 + 7.5f + 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm::GroupChr g;
        g.chr = c.chr;
        g.top = c.top;
        g.e = c.base;
        auto ml = lay({dm::MNode{g}});
        auto rs = runs(ml);
        ASSERT_GE(rs.size(), 2u);
        const Glyphs* chr = rs.back();
        ASSERT_EQ(chr->glyphs.size(), 1u);
        EXPECT_EQ(chr->glyphs[0].id, static_cast<std::uint32_t>(c.chr));
        EXPECT_NEAR(ml.width, c.width, 1e-4);
        EXPECT_NEAR(rs[0]->glyphs[0].x, c.base_x, 1e-4);
        EXPECT_NEAR(chr->glyphs[0].x, c.chr_x, 1e-4);
        EXPECT_NEAR(chr->glyphs[0].y, c.chr_y, 1e-4);
        if (c.top)
            EXPECT_NEAR(ml.ascent, c.chr_y + 7.5f, 1e-4);
        else
            EXPECT_NEAR(ml.descent, -c.chr_y + 2.5f, 1e-4);
    }
    // Over a relation the node is still ordinary: no relation space before the next letter.
    dm::GroupChr over_eq;
    over_eq.chr = U'\u23DE';
    over_eq.top = true;
    over_eq.e = {run("=")};
    const auto followed = lay({dm::MNode{over_eq}, run("x")});
    auto rs = runs(followed);
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_NEAR(rs[2]->glyphs[0].x, 5, 1e-4);
}

// A bar over or under a base of no width draws no rule, yet still makes its room.
TEST(MathStructures, BarsOverAZeroWidthBaseKeepTheirRoom) {
    dm::Phant zero;
    zero.zero_wid = true;
    zero.e = {run("x")};
    for (bool top : {true, false}) {
        SCOPED_TRACE(top);
        dm::Bar b;
        b.top = top;
        b.e = {dm::MNode{zero}};
        auto ml = lay({dm::MNode{b}});
        EXPECT_TRUE(rules(ml).empty());
        EXPECT_NEAR(ml.width, 0, 1e-4);
        // Gap 1.5, rule 0.5 (the 0.05 em rule is raised to the 0.4 pt floor only below 8 pt), extra 0.5.
        if (top) {
            EXPECT_NEAR(ml.ascent, 7.5f + 1.5f + 0.5f + 0.5f, 1e-4);
            EXPECT_NEAR(ml.descent, 2.5f, 1e-4);
        } else {
            EXPECT_NEAR(ml.descent, 2.5f + 1.5f + 0.5f + 0.5f, 1e-4);
            EXPECT_NEAR(ml.ascent, 7.5f, 1e-4);
        }
    }
}

TEST(MathFace, FencesAndRadicalsGrowFromTheFontsConstructions) {
    RealFonts real;
    auto [face, table] = fonts::math::resolve_math("Cambria Math");
    ASSERT_TRUE(table);
    dm::Matrix m;
    for (int i = 0; i < 6; ++i) m.rows.push_back({{run("x")}});
    dm::Delim d;
    d.beg = U'(', d.end = U')';
    d.elems = {{dm::MNode{m}}};
    auto ml = lay({dm::MNode{d}}, true, rc10());
    auto rs = runs(ml);
    ASSERT_GE(rs.size(), 8u);
    const Glyphs* open = rs.front();
    EXPECT_GT(open->glyphs.size(), 1u) << "six rows need an assembly of parts";
    EXPECT_EQ(open->text, "(");
    float lo = 1e9f, hi = -1e9f;
    for (const Glyphs* r : rs)
        if (r != open && r != rs.back())
            for (const auto& g : r->glyphs) lo = std::min(lo, g.y), hi = std::max(hi, g.y);
    float top = -1e9f, bottom = 1e9f;
    for (const auto& g : open->glyphs) {
        auto b = fonts::math::glyph_bounds(face, g.id);
        ASSERT_TRUE(b);
        const float k = 10.0f / float(face->units_per_em);
        top = std::max(top, g.y + b->y_max * k), bottom = std::min(bottom, g.y + b->y_min * k);
    }
    EXPECT_GT(top, hi + 5) << "the fence reaches above the top row";
    EXPECT_LE(bottom, lo + 1e-3) << "and down to the bottom row";
    EXPECT_NEAR(top, ml.ascent, 1e-3) << "nothing stands out of it";
    EXPECT_NEAR(bottom, -ml.descent, 1e-3);

    dm::Rad r;
    r.deg_hide = true;
    r.e = {dm::MNode{m}};
    auto rad = lay({dm::MNode{r}}, true, rc10());
    ASSERT_EQ(rules(rad).size(), 1u);
    EXPECT_GT(rad.ascent, rules(rad)[0]->y) << "the sign reaches the rule over a tall radicand";
}

// Wide accents grow from the face's constructions to the width of their base; an accent that
// is not wide, or a wide one already as wide as its base, stays one glyph.
TEST(MathFace, WideAccentsStretchToTheirBase) {
    RealFonts real;
    auto [face, table] = fonts::math::resolve_math("Cambria Math");
    ASSERT_TRUE(table);
    const float k = 10.0f / float(face->units_per_em);
    struct Case {
        const char* name;
        char32_t chr;
        const char* base;
        bool assembled;
    };
    const Case cases[] = {
        {"an arrow over a wide base", U'\u2192', "abcd", true},
        {"a hat over the same base", U'\u0302', "abcd", false},
        {"an arrow over a narrow base", U'\u2192', "i", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm::Acc acc;
        acc.chr = c.chr;
        acc.e = {run(c.base)};
        auto ml = lay({dm::MNode{acc}}, false, rc10());
        auto rs = runs(ml);
        ASSERT_EQ(rs.size(), 2u);
        const Glyphs* accent = rs[1];
        ASSERT_FALSE(accent->glyphs.empty());
        EXPECT_EQ(accent->glyphs.size() > 1, c.assembled);
        if (!c.assembled) continue;
        float left = 1e9f, right = -1e9f;
        for (const auto& g : accent->glyphs) {
            auto b = fonts::math::glyph_bounds(face, g.id);
            ASSERT_TRUE(b);
            left = std::min(left, g.x + b->x_min * k), right = std::max(right, g.x + b->x_max * k);
        }
        EXPECT_NEAR(right - left, ml.width, 0.1f * ml.width) << "the arrow spans its base";
        EXPECT_GT(accent->glyphs[0].y, 0) << "above the baseline";
    }
}

// A glyph box measures the glyph's ink as it lies: a mark wholly above the baseline has a
// negative descent, one wholly below it a negative ascent.
TEST(MathFace, AGlyphBoxHasTheExtentsOfItsInk) {
    RealFonts real;
    auto [face, table] = fonts::math::resolve_math("Cambria Math");
    ASSERT_TRUE(table);
    math::typeset::Ctx ctx;
    ctx.face = para::FaceRef{std::max(face->units_per_em, 1.0), face.get(), face->id, face->weight, face->italic};
    ctx.math = table;
    ctx.upem = float(ctx.face.upem);
    const float k = 10.0f / float(face->units_per_em);
    struct Case {
        const char* what;
        char32_t chr;
        bool above;
    };
    for (const Case& c : {Case{"a circumflex", U'\u0302', true}, Case{"a low line", U'\u0332', false}}) {
        SCOPED_TRACE(c.what);
        const std::uint32_t gid = face->glyph_for(c.chr);
        ASSERT_NE(gid, 0u);
        auto ink = fonts::math::glyph_bounds(face, gid);
        ASSERT_TRUE(ink);
        ASSERT_TRUE(c.above ? ink->y_min > 0 : ink->y_max < 0) << "the mark lies off the baseline";
        const math::typeset::Bx b = math::typeset::Ctx::glyph_id(ctx.face, table.get(), gid, {}, 10, c.chr);
        EXPECT_NEAR(b.ascent, ink->y_max * k, 1e-4);
        EXPECT_NEAR(b.descent, -ink->y_min * k, 1e-4);
        EXPECT_NEAR(b.width, face->advance(gid) * k, 1e-4);
    }
}

// A circumflex over one italic letter sits on the letter's accent attachment point by its own,
// lowered by the face's accent base height but never below the letter's baseline.
TEST(MathFace, AnAccentSitsOnItsBasesAttachmentPoint) {
    RealFonts real;
    auto [face, table] = fonts::math::resolve_math("Cambria Math");
    ASSERT_TRUE(table);
    const float k = 10.0f / float(face->units_per_em);
    auto attach = [&](std::uint32_t gid) {
        if (auto it = table->top_accents.find(gid); it != table->top_accents.end()) return it->second * k;
        auto b = fonts::math::glyph_bounds(face, gid);
        return b ? (b->x_min + b->x_max) / 2 * k : 0.0f;
    };
    for (const char* letter : {"f", "x", "A"}) {
        SCOPED_TRACE(letter);
        dm::Acc hat;
        hat.chr = U'\u0302';
        hat.e = {run(letter)};
        auto ml = lay({dm::MNode{hat}}, false, rc10());
        auto rs = runs(ml);
        ASSERT_EQ(rs.size(), 2u);
        const auto& base = rs[0]->glyphs.at(0);
        const auto& accent = rs[1]->glyphs.at(0);
        EXPECT_NEAR(accent.x - base.x, attach(base.id) - attach(accent.id), 1e-3);
        auto ink = fonts::math::glyph_bounds(face, base.id);
        ASSERT_TRUE(ink);
        const float lowered = std::max(0.0f, ink->y_max * k - table->constants[2] * k);
        EXPECT_NEAR(accent.y - base.y, lowered, 1e-3) << "the accent base height is the third constant";
    }
}

// The glyph runs of a layout grouped into lines by baseline, top line first.
std::vector<std::vector<const Glyphs*>> lines_by_y(const MathLayout& ml) {
    std::vector<std::vector<const Glyphs*>> out;
    std::vector<float> ys;
    for (const Glyphs* r : runs(ml)) {
        const float y = r->glyphs[0].y;
        std::size_t k = std::size_t(
            std::find_if(ys.begin(), ys.end(), [&](float v) { return std::abs(v - y) < 1e-3f; }) - ys.begin());
        if (k == ys.size()) ys.push_back(y), out.emplace_back();
        out[k].push_back(r);
    }
    return out;
}

std::string line_text(const std::vector<const Glyphs*>& line) {
    std::string t;
    for (const Glyphs* r : line) t += r->text;
    return t;
}

TEST(MathWrapping, LongDisplayEquationsBreakAtOperators) {
    struct Case {
        dm::BrkBin bin;
        std::vector<std::string> lines;
        float second_x;
    };
    const float gap = 4 * mu;
    for (const Case& c :
         {Case{dm::BrkBin::before, {"a+b", "+c", "+d"}, 15}, Case{dm::BrkBin::after, {"a+b+", "c+", "d"}, 15},
          Case{dm::BrkBin::repeat, {"a+b+", "+c+", "+d"}, 15}}) {
        SCOPED_TRACE(int(c.bin));
        dm::Math m;
        m.nodes = {run("a+b+c+d")};
        dm::MathProps props;
        props.brkBin = c.bin;
        auto ml = laid_out(m, "", rc10(), true, 30, props);
        auto ls = lines_by_y(ml);
        ASSERT_EQ(ls.size(), c.lines.size());
        for (std::size_t k = 0; k < ls.size(); ++k) EXPECT_EQ(line_text(ls[k]), italic(c.lines[k])) << k;
        EXPECT_NEAR(ls[1][0]->glyphs[0].x, c.second_x, 1e-4) << "continuation lines indented (at most half the width)";
        EXPECT_NEAR(ls[0][0]->glyphs[0].y - ls[1][0]->glyphs[0].y, 12.5f, 1e-4) << "1.25 em apart at least";
        EXPECT_GE(ml.width, 30) << "a wrapped equation takes the whole width";
        if (c.bin == dm::BrkBin::repeat) {
            EXPECT_NEAR(ls[1][1]->glyphs[0].x - ls[1][0]->glyphs[0].x, 5 + gap, 1e-4) << "the copy spaced as before";
        }
    }

    // A manual break with alignment 1 starts its line under the first line's first operator;
    // an equation that fits is not broken.
    dm::MRun second{"=c"};
    second.brk = 1;
    dm::Math m;
    m.nodes = {run("ab=b"), dm::MNode{second}};
    auto ml = laid_out(m, "", rc10(), true, 500, {});
    auto ls = lines_by_y(ml);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(line_text(ls[1]), italic("=c"));
    EXPECT_NEAR(ls[1][0]->glyphs[0].x, ls[0][1]->glyphs[0].x, 1e-4);
    EXPECT_LT(ml.width, 500) << "broken at manual breaks only: as wide as its widest line";
    // Where operators break after themselves the manual break still comes before its operator.
    dm::MathProps after;
    after.brkBin = dm::BrkBin::after;
    const MathLayout broken_after = laid_out(m, "", rc10(), true, 500, after);
    ls = lines_by_y(broken_after);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(line_text(ls[0]), italic("ab=b"));
    EXPECT_EQ(line_text(ls[1]), italic("=c"));
    m.nodes = {run("a+b+c+d")};
    EXPECT_EQ(lines_by_y(laid_out(m, "", rc10(), true, 500, {})).size(), 1u);
    EXPECT_EQ(lines_by_y(laid_out(m, "", rc10(), false, 500, {})).size(), 1u)
        << "an inline equation that fits is not broken";
}

// A manual break without alignment starts its line at the indent: the setting cut to 1,584 pt,
// then to half the width; an indent that is not a number is none.
TEST(MathWrapping, TheIndentIsCutToItsLimits) {
    struct Case {
        float indent, width, x;
    };
    dm::MRun second{"+b"};
    second.brk = 0;
    dm::Math m;
    m.nodes = {run("a"), dm::MNode{second}};
    for (const Case& c : {Case{2000, 4000, 1584}, Case{2000, 3000, 1500}, Case{30, 500, 30},
                          Case{std::numeric_limits<float>::quiet_NaN(), 500, 0}, Case{-5, 500, 0}}) {
        SCOPED_TRACE(c.indent);
        dm::MathProps props;
        props.wrapIndent = c.indent;
        const MathLayout ml = laid_out(m, "", rc10(), true, c.width, props);
        auto ls = lines_by_y(ml);
        ASSERT_EQ(ls.size(), 2u);
        EXPECT_EQ(line_text(ls[1]), "+" + italic("b"));
        EXPECT_NEAR(ls[1][0]->glyphs[0].x, c.x, 1e-3);
    }
}

// A minus repeated at a break: the line's end and the next line's start take the signs the
// setting names; a minus turned into a plus keeps its caret stops, spread over the plus.
TEST(MathWrapping, RepeatedMinusSignsFollowTheSubtractionSetting) {
    using P = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Case {
        dm::BrkBinSub sub;
        std::string first_end, second_start;
    };
    const std::string minus = "\u2212";
    for (const Case& c : {Case{dm::BrkBinSub::minusMinus, minus, minus}, Case{dm::BrkBinSub::minusPlus, minus, "+"},
                          Case{dm::BrkBinSub::plusMinus, "+", minus}}) {
        SCOPED_TRACE(int(c.sub));
        dm::Math m;
        m.nodes = {run("a\u2212b\u2212c\u2212d")};
        dm::MathProps props;
        props.brkBin = dm::BrkBin::repeat;
        props.brkBinSub = c.sub;
        auto ml = laid_out(m, "", rc10(), true, 30, props);
        auto ls = lines_by_y(ml);
        ASSERT_EQ(ls.size(), 3u);
        EXPECT_EQ(line_text(ls[0]), italic("a") + minus + italic("b") + c.first_end);
        EXPECT_EQ(line_text(ls[1]), c.second_start + italic("c") + c.first_end);
        EXPECT_EQ(line_text(ls[2]), c.second_start + italic("d"));
        // The sign ending the first line is the run's character 3: its stops at 3 and 4 stay
        // on either side of the sign drawn there.
        const Glyphs* end = ls[0].back();
        const math::Slot* before = ml.slot(P{}, 3);
        const math::Slot* after = ml.slot(P{}, 4);
        ASSERT_TRUE(before && after);
        EXPECT_LE(before->x, end->glyphs[0].x);
        EXPECT_GT(after->x, end->glyphs[0].x);
    }
}

TEST(MathWrapping, InlineEquationsWiderThanTheLineBreakAndStayInside) {
    // At its operators, every line starting at the left edge whatever the indent setting.
    dm::Math m;
    m.nodes = {run("a+b+c+d")};
    dm::MathProps props;
    props.wrapIndent = 20;
    auto ml = laid_out(m, "", rc10(), false, 30, props);
    auto ls = lines_by_y(ml);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(line_text(ls[0]), italic("a+b"));
    EXPECT_EQ(line_text(ls[1]), italic("+c+d"));
    EXPECT_NEAR(ls[1][0]->glyphs[0].x, 0, 1e-4);
    EXPECT_GT(ml.descent, 10) << "the lines below the first count as the equation's depth";

    // Between ordinary atoms where there is no operator to break at.
    m.nodes = {run("ab"), run("cd"), run("ef"), run("gh")};
    ml = laid_out(m, "", rc10(), false, 25, {});
    ls = lines_by_y(ml);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(line_text(ls[0]), italic("abcd"));
    EXPECT_EQ(line_text(ls[1]), italic("efgh"));
    for (const auto* g : runs(ml))
        for (const auto& gl : g->glyphs) EXPECT_LE(gl.x, 25 - 5 + 1e-3) << g->text;
    EXPECT_LE(ml.width, 25 + 1e-3);
}

TEST(MathNumbers, RowsSplitAtTheirNumberMark) {
    struct Case {
        dm::Row row;
        std::optional<std::tuple<std::string, std::string, std::size_t>> split;  // body, number, mark
    };
    dm::MRun lit{"a#b"};
    lit.lit = true;
    dm::MRun normal{"x#"};
    normal.nor = true;
    dm::Frac f;
    const Case cases[] = {
        {{run("a=b#(1)")}, std::tuple{"a=b", "(1)", 3}},     {{run("a=b#")}, std::tuple{"a=b", "", 3}},
        {{dm::MNode{f}, run("#2")}, std::tuple{"", "2", 1}}, {{dm::MNode{lit}, run("c#")}, std::tuple{"a#bc", "", 4}},
        {{dm::MNode{normal}}, std::tuple{"x", "", 1}},       {{run("a=b")}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto sp = math::split_number(c.row);
        ASSERT_EQ(sp.has_value(), c.split.has_value());
        if (!sp) continue;
        std::string body;
        for (const auto& n : sp->body)
            if (const auto* r = std::get_if<dm::MRun>(&n.v)) body += r->text;
        std::string number;
        for (const auto& n : sp->number)
            if (const auto* r = std::get_if<dm::MRun>(&n.v)) number += r->text;
        EXPECT_EQ(body, std::get<0>(*c.split));
        EXPECT_EQ(number, std::get<1>(*c.split));
        EXPECT_EQ(sp->mark, std::get<2>(*c.split));
    }
}

TEST(MathNumbers, NumberedRowsShowTheirNumbersFlushRight) {
    using P = std::vector<std::pair<std::size_t, std::size_t>>;
    dm::EqArr a;
    a.rows = {{run("x=1#")}, {run("y=2")}, {run("z=3#7")}};
    dm::Math m;
    m.nodes = {dm::MNode{a}};
    std::uint32_t counter = 4;
    auto ml = math::layout_equation(m, "", rc10(), true, 300, {}, counter);
    EXPECT_EQ(counter, 6u) << "each numbered row advances the running number, the plain row does not";
    EXPECT_FLOAT_EQ(ml.width, 300);
    const Glyphs* automatic = nullptr;
    const Glyphs* own = nullptr;
    auto rs = runs(ml);
    for (std::size_t i = 0; i < rs.size(); ++i) {
        if (rs[i]->text == "(" && i + 2 < rs.size() && rs[i + 1]->text == "5" && rs[i + 2]->text == ")")
            automatic = rs[i];
        if (rs[i]->text == "7") own = rs[i];
    }
    ASSERT_TRUE(automatic) << "the running number after this row, in parentheses";
    ASSERT_TRUE(own);
    EXPECT_NEAR(automatic->glyphs[0].x, 300 - 15, 1e-4) << "flush right";
    EXPECT_NEAR(own->glyphs[0].x, 300 - 5, 1e-4);
    float x_row0 = 0;
    for (const Glyphs* r : runs(ml))
        if (r->text == italic("x")) x_row0 = r->glyphs[0].y;
    EXPECT_FLOAT_EQ(automatic->glyphs[0].y, x_row0) << "on its row's baseline";
    EXPECT_GT(automatic->glyphs[0].y, own->glyphs[0].y);
    const math::Slot* before = ml.slot(P{{0, 0}}, 4);
    ASSERT_TRUE(before);
    EXPECT_NEAR(before->x, 300 - 15, 1e-4) << "the caret stands only before the automatic number";
    EXPECT_EQ(ml.slot(P{{0, 0}}, 5)->off, 4u);
    EXPECT_TRUE(ml.slot(P{{0, 2}}, 5)) << "an own number has caret stops after the mark";
    EXPECT_EQ(ml.slot(P{{0, 1}}, 4)->off, 3u) << "the row without a number has no number slot";
    EXPECT_NEAR(ml.slot(P{{0, 1}}, 0)->x, (300 - 3 * 5 - 2 * 5 * mu) / 2, 20) << "the array centred";
}

TEST(MathLayoutEntry, SizesColoursAndTheLinearText) {
    auto rc = rc10();
    rc.vertAlign = doc::props::VertAlign::superscript;
    EXPECT_FLOAT_EQ(lay({run("x")}, false, rc).ascent, 0.75f * 6.5f);
    rc = rc10();
    rc.size = 2000;
    EXPECT_FLOAT_EQ(lay({run("x")}, false, rc).width, 1638 / 2);
    // Sizes out of range are limited to 1 ... 1,638 pt, infinite ones too; one that is not a
    // number counts as 12 pt.
    const float inf = std::numeric_limits<float>::infinity();
    for (auto [size, laid] : {std::pair{inf, 1638.0f}, std::pair{-inf, 1.0f}, std::pair{0.2f, 1.0f},
                              std::pair{std::numeric_limits<float>::quiet_NaN(), 12.0f}}) {
        rc.size = size;
        EXPECT_FLOAT_EQ(lay({run("x")}, false, rc).width, laid / 2) << size;
    }

    // The size set on the equation's text is the size of its fences too.
    dm::MRun big{"x"};
    big.size = 18;
    dm::Delim d;
    d.beg = U'(', d.end = U')';
    d.elems = {{dm::MNode{big}}};
    auto fenced_ml = lay({dm::MNode{d}});
    auto fenced = runs(fenced_ml);
    ASSERT_EQ(fenced.size(), 3u);
    for (const Glyphs* r : fenced) EXPECT_FLOAT_EQ(r->size, 18);

    rc = rc10();
    rc.color.rgb = doc::props::Rgb{0, 0, 200};
    dm::MRun red{"y"};
    red.color = doc::props::Rgb{200, 0, 0};
    auto coloured_ml = lay({run("x"), dm::MNode{red}}, false, rc);
    auto coloured = runs(coloured_ml);
    ASSERT_EQ(coloured.size(), 2u);
    EXPECT_EQ(coloured[0]->color, (doc::props::Rgb{0, 0, 200}));
    EXPECT_EQ(coloured[1]->color, (doc::props::Rgb{200, 0, 0}));

    // Without a tree the linear text is set as it stands; an equation marked linear and empty
    // shows the hint, on the screen only.
    dm::Math empty;
    auto linear = laid_out(empty, "a+b", rc10(), false, 500, {});
    EXPECT_EQ(flat(linear).second, italic("a|+|b"));
    ASSERT_FALSE(linear.slots.empty());
    EXPECT_EQ(linear.slots.back().off, 3u) << "a caret stop at each character of the text";
    EXPECT_EQ(linear.hit(-5, 0)->off, 0u);
    empty.linear = true;
    auto none = laid_out(empty, "a+b", rc10(), false, 500, {});
    ASSERT_EQ(runs(none).size(), 1u);
    EXPECT_EQ(runs(none)[0]->text, "Type an equation");
    EXPECT_TRUE(screen_only(none, runs(none)[0]));
    EXPECT_EQ(runs(none)[0]->color, (doc::props::Rgb{128, 128, 128}));
    EXPECT_GT(none.width, 0) << "the hint keeps its room";
    EXPECT_GE(none.ascent, 7.2f);
}

TEST(MathLayoutEntry, CaretSlotsAtEveryStopOfEveryRow) {
    using P = std::vector<std::pair<std::size_t, std::size_t>>;
    auto ml = lay({run("x"), run("+"), run("1")});
    std::vector<std::pair<std::size_t, float>> top;
    for (const auto& s : ml.slots) {
        EXPECT_TRUE(s.path.empty());
        EXPECT_FLOAT_EQ(s.a, 7.5f) << "as tall as the row";
        EXPECT_FLOAT_EQ(s.d, 2.5f);
        top.emplace_back(s.off, s.x);
    }
    const std::vector<std::pair<std::size_t, float>> want = {{0, 0},           {1, 5},           {1, 5 + 4 * mu},
                                                             {2, 10 + 4 * mu}, {2, 10 + 8 * mu}, {3, 15 + 8 * mu}};
    ASSERT_EQ(top.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(top[i].first, want[i].first) << i;
        EXPECT_NEAR(top[i].second, want[i].second, 1e-4) << i;
    }
    struct Case {
        float x, y;
        std::size_t off;
    };
    for (const Case& c :
         {Case{-3, 0, 0}, Case{2, 0, 0}, Case{4, 0, 1}, Case{ml.width - 1, 0, 3}, Case{ml.width + 9, 20, 3}})
        EXPECT_EQ(ml.hit(c.x, c.y)->off, c.off) << c.x;
    EXPECT_EQ(ml.slot({}, 2)->x, ml.slots[3].x) << "the first slot of a stop";
    EXPECT_EQ(ml.slot({}, 9)->off, 3u) << "beyond the last stop: the last";
    EXPECT_EQ(ml.slot({{0, 0}}, 0), nullptr) << "no such row";

    // In a fraction x + a/bc the numerator's and denominator's rows have their own slots, and a
    // point inside the numerator finds the numerator's row rather than the top row around it.
    dm::Frac f;
    f.num = {run("a")};
    f.den = {run("bc")};
    auto fr = lay({run("x+"), dm::MNode{f}}, true);
    const math::Slot* num = fr.slot(P{{1, 0}}, 1);
    const math::Slot* den = fr.slot(P{{1, 1}}, 2);
    ASSERT_TRUE(num && den);
    EXPECT_GT(num->y, 0);
    EXPECT_LT(den->y, 0);
    EXPECT_FLOAT_EQ(num->a, 7.5f) << "as tall as its argument";
    EXPECT_NEAR(fr.slot({}, 3)->x - fr.slot({}, 2)->x, fr.width - fr.slot({}, 2)->x, 1e-4)
        << "the stops before and after the fraction";
    auto in_num = fr.hit(num->x - 0.5f, num->y + 1);
    ASSERT_TRUE(in_num);
    EXPECT_EQ(in_num->path, (P{{1, 0}}));
    EXPECT_EQ(in_num->off, 1u);
    auto in_den = fr.hit(den->x, den->y);
    EXPECT_EQ(in_den->path, (P{{1, 1}}));

    // Arguments keep their index whatever else is present; an empty one has its placeholder's slot.
    dm::Script sup;
    sup.kind = dm::ScriptKind::sup;
    sup.base = {run("x")};
    auto sc = lay({dm::MNode{sup}});
    EXPECT_TRUE(sc.slot(P{{0, 0}}, 0));
    EXPECT_FALSE(sc.slot(P{{0, 1}}, 0)) << "no subscript";
    const math::Slot* empty_sup = sc.slot(P{{0, 2}}, 0);
    ASSERT_TRUE(empty_sup);
    EXPECT_NEAR(empty_sup->x - sc.slot(P{{0, 0}}, 1)->x, 0.05f * 7, 1e-4) << "inside the placeholder";
    EXPECT_NEAR(empty_sup->a, 0.72f * 7, 1e-4);

    // An empty equation has one slot, before its hint.
    auto empty = lay({});
    ASSERT_EQ(empty.slots.size(), 1u);
    EXPECT_FLOAT_EQ(empty.slots[0].x, 0);
    EXPECT_EQ(empty.hit(100, 100)->off, 0u);
}

// A paragraph holding an equation after "ab " in the measuring face, drawn at (10, 20).
struct EquationLines : ::testing::Test {
    doc::Document d;

    para::ParaLayout laid(doc::para::Paragraph p, float width = 300) {
        d.body = {doc::para_block(p)};
        return para::layout_para(*d.body[0]->para(), env_of(d, width));
    }
    static doc::para::obj::Equation equation(dm::Row nodes, bool display = false) {
        doc::para::obj::Equation eq;
        eq.math.nodes = std::move(nodes);
        eq.linear = dm::to_linear(eq.math.nodes);
        eq.display = display;
        return eq;
    }
    display::DrawList draw(const para::ParaLayout& pl) {
        display::DrawList out;
        display::lines(d, doc::StoryRef::Body(), doc::Path({0}), pl, 0, 10, 20, 1, pl.lines.size(), {}, out);
        return out;
    }
    // Where the equation's cluster starts on its line, and the line's baseline, as drawn.
    static std::pair<float, float> place(const para::ParaLayout& pl) {
        for (const auto& ln : pl.lines)
            for (std::size_t k = ln.c0; k < ln.c1; ++k) {
                if (pl.clusters[k].kind.tag != para::ClKind::Object) continue;
                const float x =
                    ln.extras().vis.empty() ? ln.xs.at(k - ln.c0, pl.clusters, ln.c0) : ln.extras().vis[k - ln.c0].x;
                return {10 + x, 20 + (ln.baseline - pl.lines[0].top)};
            }
        return {-1, -1};
    }
    static std::vector<const display::Glyphs*> glyph_runs(const display::DrawList& l) {
        std::vector<const display::Glyphs*> v;
        for (const auto& c : l)
            if (const auto* g = std::get_if<display::Glyphs>(&c)) v.push_back(g);
        return v;
    }
};

TEST_F(EquationLines, TheDisplayListDrawsTheEquationAtItsClusterInBothDirections) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto p = para10("ab cd");
        p.props.mut().bidi = rtl;
        dm::Frac f;
        f.num = {run("a")};
        f.den = {run("b")};
        ASSERT_TRUE(p.insert_object(3, doc::para::InlineObject(equation({run("x+"), dm::MNode{f}})), size10()));
        auto pl = laid(p);
        ASSERT_EQ(pl.extras().maths.size(), 1u);
        const MathLayout& ml = *pl.extras().maths[0].second;
        auto [x, baseline] = place(pl);
        auto out = draw(pl);
        std::vector<const display::Glyphs*> eq;
        for (const auto* g : glyph_runs(out))
            if (g->text == italic("x") || g->text == "+" || g->text == italic("a") || g->text == italic("b"))
                eq.push_back(g);
        ASSERT_EQ(eq.size(), 4u);
        EXPECT_FLOAT_EQ(eq[0]->glyphs[0].x, x) << "the equation starts at its cluster";
        EXPECT_FLOAT_EQ(eq[0]->glyphs[0].y, baseline) << "on the line's baseline";
        EXPECT_EQ(eq[0]->glyphs[0].id, 0x1D465u);
        EXPECT_LT(eq[2]->glyphs[0].y, baseline) << "the numerator above (y down)";
        EXPECT_GT(eq[3]->glyphs[0].y, baseline);
        EXPECT_FLOAT_EQ(eq[2]->size, 7);
        bool rule = false;
        for (const auto& c : out)
            if (const auto* fl = std::get_if<display::Fill>(&c))
                rule |= std::abs(fl->rect.y + fl->rect.h / 2 - (baseline - 2.5f)) < 1e-3f && fl->rect.x > x;
        EXPECT_TRUE(rule) << "the fraction rule on the axis";
        // The text around the equation leaves it its room.
        for (const auto* g : glyph_runs(out))
            if (g->text == "ab cd") {
                const float e0 = x, e1 = x + ml.width;
                for (const auto& gl : g->glyphs) EXPECT_TRUE(gl.x < e0 - 1e-3f || gl.x >= e1 - 1e-3f) << gl.x;
            }
    }
}

TEST_F(EquationLines, DisplayEquationsFollowTheirJustification) {
    struct Case {
        dm::MathJc jc;
        float at;  // share of the free room left of the equation
    };
    for (const Case& c : {Case{dm::MathJc::centerGroup, 0.5f}, Case{dm::MathJc::center, 0.5f},
                          Case{dm::MathJc::left, 0}, Case{dm::MathJc::right, 1}}) {
        auto p = para10("");
        auto eq = equation({run("x=1")}, true);
        eq.math.jc = c.jc;
        ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(eq), size10()));
        auto pl = laid(p);
        ASSERT_EQ(pl.extras().maths.size(), 1u);
        const float w = pl.extras().maths[0].second->width;
        auto out = draw(pl);
        auto runs = glyph_runs(out);
        ASSERT_FALSE(runs.empty());
        EXPECT_NEAR(runs[0]->glyphs[0].x, 10 + (300 - w) * c.at, 1e-3) << int(c.jc);
    }
}

// The running number stops at its largest value and still shows; an array too wide for the
// line moves left to keep one size of space before its number, then starts at the left edge and
// makes the equation wider than the line.
TEST(MathNumbers, TheRunningNumberSaturatesAndWideArraysMakeRoomForTheNumber) {
    dm::EqArr a;
    a.rows = {{run("x=1#")}};
    dm::Math m;
    m.nodes = {dm::MNode{a}};
    std::uint32_t counter = 4294967295u;
    auto ml = math::layout_equation(m, "", rc10(), true, 300, {}, counter);
    EXPECT_EQ(counter, 4294967295u);
    std::string text;
    for (const Glyphs* r : runs(ml)) text += r->text;
    EXPECT_NE(text.find("(4294967295)"), std::string::npos) << text;

    a.rows = {{run("abcdefgh#7")}};  // the body 40 pt wide, the number 5 pt
    m.nodes = {dm::MNode{a}};
    struct Case {
        float width, body_x, total;
    };
    for (const Case& c : {Case{60, 60 - 5 - 10 - 40, 60}, Case{50, 0, 55}, Case{200, 80, 200}}) {
        SCOPED_TRACE(c.width);
        counter = 0;
        ml = math::layout_equation(m, "", rc10(), true, c.width, {}, counter);
        const Glyphs* body = nullptr;
        const Glyphs* number = nullptr;
        for (const Glyphs* r : runs(ml)) {
            if (r->text == "7") number = r;
            if (!body && r->text != "7") body = r;
        }
        ASSERT_TRUE(body && number);
        EXPECT_NEAR(body->glyphs[0].x, c.body_x, 1e-3);
        EXPECT_NEAR(ml.width, c.total, 1e-3);
        EXPECT_NEAR(number->glyphs[0].x, c.total - 5, 1e-3) << "flush right";
    }
}

TEST(MathNumbers, AMarkPastTheShownRowsStillMakesTheArrayNumbered) {
    // Only the first 1,000 rows are shown, but a mark in a later row still sets the array as a
    // numbered equation: centred in the line, the line wide, with no number shown and none counted.
    dm::EqArr a;
    a.rows.assign(1000, dm::Row{run("x")});
    a.rows.push_back({run("y#")});
    dm::Math m;
    m.nodes = {dm::MNode{a}};
    std::uint32_t counter = 7;
    auto ml = math::layout_equation(m, "", rc10(), true, 300, {}, counter);
    EXPECT_FLOAT_EQ(ml.width, 300);
    EXPECT_EQ(counter, 7u);
    ASSERT_FALSE(runs(ml).empty());
    EXPECT_GT(runs(ml).front()->glyphs[0].x, 100) << "centred";
}

TEST_F(EquationLines, NumberedEquationsOfOneParagraphNumberOnFromOneAnother) {
    // Two display equations of one paragraph (as a Word paragraph of several equations reads),
    // after three numbered equations earlier in the document.
    dm::EqArr first, second;
    first.rows = {{run("x=1#")}, {run("y=2")}, {run("z=3#")}};
    second.rows = {{run("w=4#")}};
    auto p = para10("");
    ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(equation({dm::MNode{second}}, true)), size10()));
    ASSERT_TRUE(p.insert_object(0, doc::para::InlineObject(equation({dm::MNode{first}}, true)), size10()));
    d.body = {doc::para_block(p)};
    para::ParaEnv env = env_of(d, 300);
    env.eq_base = 3;
    auto pl = para::layout_para(*d.body[0]->para(), env);
    ASSERT_EQ(pl.extras().maths.size(), 2u);
    // The automatic numbers of an equation, in drawing order.
    auto numbers = [](const MathLayout& ml) {
        std::vector<std::string> out;
        std::optional<std::string> open;
        for (const Glyphs* g : items_of<Glyphs>(ml)) {
            if (g->text == "(")
                open = "";
            else if (open && g->text == ")")
                out.push_back(*open), open.reset();
            else if (open)
                *open += g->text;
        }
        return out;
    };
    EXPECT_EQ(numbers(*pl.extras().maths[0].second), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(numbers(*pl.extras().maths[1].second), (std::vector<std::string>{"6"}))
        << "the second equation goes on from the first one's numbers";
}

TEST(MathFace, TheMathFaceOfThisMachineCoversEquationText) {
    RealFonts real;
    auto [face, table] = fonts::math::resolve_math("Cambria Math");
    ASSERT_TRUE(face);
    EXPECT_TRUE(table) << face->family << " has no MATH table";
    for (char32_t c : {U'\u03B1', U'\u2211', U'\u221E', U'\u221A', U'\u2212', U'\u2208', U'\u21D2', U'\U0001D465',
                       U'\U0001D6FC', U'\u210E', U'\u2203', U'\u2026', U'\u27E8'})
        EXPECT_TRUE(face->covers(c)) << std::hex << unsigned(c);

    dm::Nary n;
    n.chr = U'\u2211';
    n.e = {run("\u03B1x")};
    auto ml = lay({dm::MNode{n}, run("=\u4E2D")}, true);
    auto rs = runs(ml);
    ASSERT_EQ(rs.size(), 4u);
    for (const Glyphs* r : rs)
        for (const auto& g : r->glyphs) EXPECT_NE(g.id, 0u) << r->text << ": a glyph the face has";
    EXPECT_EQ(rs[0]->face.id, face->id);
    auto inline_ml = lay({dm::MNode{n}, run("=\u4E2D")}, false);
    EXPECT_TRUE(runs(inline_ml)[0]->glyphs[0].id != rs[0]->glyphs[0].id || rs[0]->size > runs(inline_ml)[0]->size)
        << "the display form of the operator: a larger variant, or the nearest one scaled";
    EXPECT_GT(ml.ascent + ml.descent, inline_ml.ascent + inline_ml.descent);
    EXPECT_EQ(rs[3]->text, "\u4E2D");
    EXPECT_NE(rs[3]->face.id, face->id) << "a character the math face lacks comes from another face";
    const auto* other = static_cast<const fonts::FontFace*>(rs[3]->face.handle);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->covers(U'\u4E2D'));
}

// A bold or italic letter whose styled form the math face lacks stays as it is: slanted when
// italic, never made bold by hand.
TEST(MathFace, ALetterWithoutItsStyledFormIsSlantedButNeverEmboldened) {
    RealFonts real;
    math::typeset::Ctx ctx;
    ctx.face = fontsvc::resolve("DejaVu Sans", false, false).face;
    ctx.upem = float(std::max(ctx.face.upem, 1.0));
    ASSERT_TRUE(fontsvc::covers(ctx.face, U'x'));
    ASSERT_FALSE(fontsvc::covers(ctx.face, U'\U0001D431')) << "a face without the mathematical letters";
    struct Case {
        std::optional<dm::MSty> sty;
        bool slanted;
    };
    for (const Case& c : {Case{dm::MSty::bold, false}, Case{dm::MSty::boldItalic, true}, Case{std::nullopt, true}}) {
        dm::MRun r{"xy"};
        r.sty = c.sty;
        const auto out = ctx.run_atoms(r, math::typeset::MathStyle{}, 0, {});
        ASSERT_EQ(out.size(), 1u) << "one atom of two letters";
        const Glyphs* g = nullptr;
        for (const auto& it : out[0].box.items)
            if (const auto* p = std::get_if<Glyphs>(&it)) g = p;
        ASSERT_TRUE(g);
        EXPECT_EQ(g->text, "xy");
        EXPECT_FALSE(g->synth_bold);
        EXPECT_EQ(g->synth_italic, c.slanted);
    }
}

// A normal-text run names its family: only an absent one, or the math font's own name in any
// letter case, leaves it to the equation's text family; any other name, the empty one included,
// is resolved as it stands.
TEST(MathFace, ANormalTextRunIsShapedInTheFamilyItNames) {
    RealFonts real;
    math::typeset::Ctx ctx;
    ctx.face = fontsvc::resolve("DejaVu Sans", false, false).face;
    ctx.upem = float(std::max(ctx.face.upem, 1.0));
    ctx.font = "DejaVu Serif";
    const auto equation_family = fontsvc::resolve("DejaVu Serif", false, false).face;
    const auto unnamed = fontsvc::resolve("", false, false).face;
    ASSERT_NE(unnamed.id, equation_family.id) << "the cases below must be told apart";
    struct Case {
        std::optional<std::string> font;
        para::FaceRef want;
    };
    for (const Case& c : {Case{std::nullopt, equation_family}, Case{"cAMBRIA mATH", equation_family}, Case{"", unnamed},
                          Case{"DejaVu Sans", fontsvc::resolve("DejaVu Sans", false, false).face}}) {
        dm::MRun r{"ab"};
        r.nor = true;
        r.font = c.font;
        const auto out = ctx.run_atoms(r, math::typeset::MathStyle{}, 0, {});
        ASSERT_EQ(out.size(), 1u) << "one atom for the whole text";
        const Glyphs* g = nullptr;
        for (const auto& it : out[0].box.items)
            if (const auto* p = std::get_if<Glyphs>(&it)) g = p;
        ASSERT_TRUE(g);
        EXPECT_EQ(g->face.id, c.want.id) << (c.font ? "\"" + *c.font + "\"" : "absent");
    }
}

TEST(MathCorpus, EveryEquationOfARealDocumentIsDrawn) {
    RealFonts real;
    std::ifstream in(std::string(testing::testdata_dir()) + "/docx/equation.docx", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto d = docx::read::read(ss.str());
    ASSERT_TRUE(d);
    LayoutCache cache;
    DocLayout laid = layout(*d, cache, {});
    ASSERT_FALSE(laid.pages.empty());
    const Page& page = laid.pages[0];
    std::string drawn;
    std::size_t equations = 0;
    // Its equations set 18 pt on their math runs only (the paragraphs set no size: 10.5 pt): their
    // summation signs are drawn at that size or larger, as the letters are.
    float sum_size = 0;
    for (const auto& c : display::page_display(*d, page, {}))
        if (const auto* g = std::get_if<display::Glyphs>(&c)) {
            drawn += g->text;
            EXPECT_TRUE(g->face) << g->text;
            if (g->text.find("\u2211") != std::string::npos && sum_size == 0) sum_size = g->size;
        }
    EXPECT_GE(sum_size, 18);
    for (const std::string& piece :
         {std::string("\u2211"), std::string("\u221E"), italic("n") + "\U0001D70B" + italic("x"), std::string("\u27E8"),
          std::string("\u2203"), std::string("\u03B1\u03BA\u03B3")})
        EXPECT_NE(drawn.find(piece), std::string::npos) << piece;
    // The display equation of the last paragraph stands in the middle of the text area.
    std::optional<hit::EquationGeom> last;
    for (std::size_t b = 0; b < d->body.size(); ++b) {
        const auto* p = d->body[b]->para();
        if (!p) continue;
        std::size_t obj = 0;
        for (std::size_t i = 0; i + 2 < p->text.size(); ++i) {
            if (p->text.compare(i, 3, "\uFFFC") != 0) continue;
            if (obj < p->objects.size() && p->objects[obj].template is<doc::para::obj::Equation>()) {
                ++equations;
                auto g = hit::equation_geom(laid, doc::Pos::body(b, i), 0);
                ASSERT_TRUE(g) << "paragraph " << b;
                EXPECT_FALSE(g->math->items.empty()) << "paragraph " << b;
                if (p->objects[obj].template as<doc::para::obj::Equation>()->display) last = g;
            }
            ++obj;
        }
    }
    EXPECT_EQ(equations, 8u);
    // No equation runs past the right margin: the long and the very large ones are broken.
    for (std::size_t b = 0; b < d->body.size(); ++b) {
        const auto* p = d->body[b]->para();
        if (!p) continue;
        for (std::size_t i = p->text.find("\uFFFC"); i != std::string::npos; i = p->text.find("\uFFFC", i + 3)) {
            if (auto g = hit::equation_geom(laid, doc::Pos::body(b, i), 0)) {
                EXPECT_LE(g->origin.x + g->math->width, page.body.x + page.body.w + 0.5f) << "paragraph " << b;
            }
        }
    }
    for (const auto& c : display::page_display(*d, page, {})) {
        const auto* g = std::get_if<display::Glyphs>(&c);
        if (!g || g->text.find_first_not_of(' ') == std::string::npos) continue;
        for (const auto& gl : g->glyphs) EXPECT_LT(gl.x, page.body.x + page.body.w) << g->text;
    }
    ASSERT_TRUE(last);
    EXPECT_NEAR(last->origin.x + last->math->width / 2, page.body.x + page.body.w / 2, 1);
}

// The caret slots of an argument take its box's height, at least that of the text of its size;
// an extent that is not a number counts as missing, slots of deeper arguments and slots that
// have a height already are left alone.
TEST(MathLayout, CaretSlotsTakeTheArgumentsHeight) {
    using math::typeset::Bx;
    const math::typeset::Path here{{0, 1}}, deeper{{0, 1}, {2, 0}};
    struct Case {
        float ascent, descent;
        float a, d;  // what a flat slot on the baseline gets at size 10
    } cases[] = {
        {20, 5, 20, 5},
        {1, 1, 7.2f, 2.2f},
        {NAN, NAN, 7.2f, 2.2f},
        {NAN, 4, 7.2f, 4},
    };
    for (const auto& c : cases) {
        Bx b;
        b.ascent = c.ascent, b.descent = c.descent;
        b.slots = {{here, 0, 0, 0, 0, 0}, {here, 1, 3, 2, 0, 0}, {deeper, 0, 0, 0, 0, 0}, {here, 2, 0, 0, 1, 1}};
        math::typeset::fill(b, here, 10);
        EXPECT_FLOAT_EQ(b.slots[0].a, c.a) << c.ascent;
        EXPECT_FLOAT_EQ(b.slots[0].d, c.d) << c.descent;
        EXPECT_FLOAT_EQ(b.slots[1].a, c.a - 2) << "measured from the slot's own baseline";
        EXPECT_FLOAT_EQ(b.slots[1].d, c.d + 2);
        EXPECT_EQ(b.slots[2].a, 0) << "a deeper argument's slot is its own builder's";
        EXPECT_EQ(b.slots[3].a, 1) << "a slot with a height keeps it";
    }
}

}  // namespace
}  // namespace math_test
}  // namespace quirewell::layout::test
