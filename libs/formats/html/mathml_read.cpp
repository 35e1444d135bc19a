// MathML read into the linear equation text: the element tree collected from the HTML tokens,
// the linear-text annotation taken as it is, presentation markup mapped element by element onto
// equation nodes, a TeX annotation when the markup gives nothing. Depth, elements, tokens and
// table sizes are bounded, so hostile markup cannot recurse or loop without end.
#include <algorithm>
#include <array>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/eq/math_latex.hpp"
#include "doc/text/unicode.hpp"
#include "formats/html/mathml_internal.hpp"

namespace quirewell::formats::mathml {

using doc::math::MNode;
using doc::math::MRun;
using doc::math::Row;
namespace dm = doc::math;

namespace {

// Converts a math element into linear equation text. collect builds an element tree from the
// lexer's tokens, and read asks linear_of for the text, then cleans it. linear_of prefers a
// linear-text annotation, then runs the markup through seq and elem, which call each other down
// the tree and build equation nodes, and tries TeX last. One element budget is passed by reference
// through the whole conversion, so siblings share it, while depth is passed by value along each
// branch.
std::string_view mathml_trim(std::string_view s) { return base::trim_white_space(s); }

// The only character of a text trimmed of white space, if it has exactly one.
std::optional<char32_t> only_char(std::string_view text) {
    const std::string_view t = mathml_trim(text);
    if (t.empty()) return std::nullopt;
    const auto d = base::utf8::decode(t, 0);
    if (d.len != t.size()) return std::nullopt;
    return d.cp;
}

// The single run of a list, if that is all it holds.
const MRun* single_run(const Row& nodes) {
    if (nodes.size() != 1) return nullptr;
    return std::get_if<MRun>(&nodes[0].v);
}

// Nothing comes back both for a list that is not one run and for a run of several characters, so
// callers can treat both as "no single sign".
std::optional<char32_t> single_char_run(const Row& nodes) {
    const MRun* r = single_run(nodes);
    return r ? only_char(r->text) : std::nullopt;
}

// Matched exactly, case included, by a linear search, so the order is free. The size must equal
// the number of names: a spare entry would be an empty string, which a blank mi would match.
constexpr std::array<std::string_view, 38> kMathmlFunctions = {
    "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg", "cos", "cosh", "cot",
    "coth",   "csc",    "csch",   "deg",    "det",    "dim",    "exp", "gcd", "hom",  "inf",
    "ker",    "lg",     "lim",    "liminf", "limsup", "ln",     "log", "max", "min",  "mod",
    "Pr",     "sec",    "sech",   "sin",    "sinh",   "sup",    "tan", "tanh"};

// A base that is one of these turns its scripts into the limits of an n-ary operator instead of
// ordinary scripts.
bool is_nary_char(char32_t c) {
    return c == 0x220F || c == 0x2210 || c == 0x2211 || is_integral(c) || (c >= 0x22C0 && c <= 0x22C3) || c == 0x2A00 ||
           c == 0x2A01 || c == 0x2A02 || c == 0x2A04 || c == 0x2A06;
}

std::optional<char32_t> nary_base(const Row& base) {
    auto c = single_char_run(base);
    if (c && is_nary_char(*c)) return c;
    return std::nullopt;
}

// The operand stays empty here; seq fills it with the element that follows. An empty limit is
// marked hidden.
MNode nary_node(char32_t chr, std::optional<dm::LimLoc> loc, Row sub, Row sup) {
    dm::Nary n;
    n.chr = chr;
    n.lim_loc = loc;
    n.grow = false;
    n.sub_hide = sub.empty();
    n.sup_hide = sup.empty();
    n.sub = std::move(sub);
    n.sup = std::move(sup);
    return MNode{std::move(n)};
}

Row one(MNode n) {
    Row r;
    r.push_back(std::move(n));
    return r;
}

// Zero when, trimmed and stripped of a trailing unit, exactly the digit 0 remains.
bool zero_thickness(std::string_view value) {
    // "0pt" and "0 pt" both come down to "0". "0.0pt" leaves "0.0", which does not count as zero.
    std::string_view v = mathml_trim(value);
    v = base::trim_end_if(v, [](char32_t c) { return doc::unicode::is_alphabetic(c); });
    return mathml_trim(v) == "0";
}

// The base, the lower and the upper script of a script or under-and-over element: the first
// element child, then the one script the element has, or the lower and then the upper one.
struct MathmlParts {
    Row base, lower, upper;
};

MathmlParts parts_of(const El& el, bool has_lower, bool has_upper, int d1, unsigned& budget) {
    MathmlParts p;
    // Parts are converted in document order, as each conversion draws on the shared budget. The
    // upper script is the second child in msup but the third in msubsup, after the lower one.
    p.base = nth(el, 0, d1, budget);
    if (has_lower) p.lower = nth(el, 1, d1, budget);
    if (has_upper) p.upper = nth(el, has_lower ? 2 : 1, d1, budget);
    return p;
}

Row scripts(const El& el, std::string_view name, int d1, unsigned& budget) {
    auto [base, sub, sup] = parts_of(el, name != "msup", name != "msub", d1, budget);
    // Tested before the plain script. The limit position is spelled out only where it departs from
    // the sign's usual one: integrals carry side limits anyway, so they get none here, while a sum
    // gets subSup.
    if (auto c = nary_base(base))
        return one(nary_node(*c, is_integral(*c) ? std::nullopt : std::optional(dm::LimLoc::subSup), std::move(sub),
                             std::move(sup)));
    dm::Script s;
    s.kind = name == "msup" ? dm::ScriptKind::sup : name == "msub" ? dm::ScriptKind::sub : dm::ScriptKind::subSup;
    s.base = std::move(base);
    s.sub = std::move(sub);
    s.sup = std::move(sup);
    return one(MNode{std::move(s)});
}

bool is_group_char(char32_t c) {
    constexpr char32_t kGroup[] = {0x2190, 0x2192, 0x2194, 0x21D0, 0x21D2, 0x21D4,
                                   0x23B4, 0x23B5, 0x23DC, 0x23DD, 0x23DE, 0x23DF};
    return std::find(std::begin(kGroup), std::end(kGroup), c) != std::end(kGroup);
}

Row under_over(const El& el, std::string_view name, int d1, unsigned& budget) {
    auto [base, under, over] = parts_of(el, name != "mover", name != "munder", d1, budget);
    // The mirror of the case in scripts: limits above and below are usual for a sum and left
    // unstated, but have to be stated for an integral.
    if (auto c = nary_base(base))
        return one(nary_node(*c, is_integral(*c) ? std::optional(dm::LimLoc::undOvr) : std::nullopt, std::move(under),
                             std::move(over)));
    if (name == "munderover") {
        // With both scripts present, the lower limit is wrapped inside the upper one. Bars, group
        // characters and accents are looked for only when there is a single script.
        dm::Lim inner;
        inner.upper = false;
        inner.e = std::move(base);
        inner.lim = std::move(under);
        dm::Lim outer;
        outer.upper = true;
        outer.e = one(MNode{std::move(inner)});
        outer.lim = std::move(over);
        return one(MNode{std::move(outer)});
    }
    const bool upper = name == "mover";
    Row& script = upper ? over : under;
    if (auto c = single_char_run(script)) {
        // Bars come before accents because combining_accent also knows 0xAF and 0x203E and would
        // turn an overbar into an accent. An underscore counts as a bar only below the base.
        const bool bar_char = *c == 0xAF || *c == 0x203E;
        if ((*c == U'_' && !upper) || bar_char) {
            dm::Bar b;
            b.top = bar_char && upper;
            b.e = std::move(base);
            return one(MNode{std::move(b)});
        }
        // A word as base is passed on. An arrow 0x2192 over "A" becomes a group character, but
        // over "AB" it reaches the accent step and becomes 0x20D7; under "AB" it ends as a lower
        // limit.
        if (is_group_char(*c) && !zuva(base)) {
            dm::GroupChr g;
            g.chr = *c;
            g.top = upper;
            g.e = std::move(base);
            return one(MNode{std::move(g)});
        }
        if (upper)
            if (auto acc = combining_accent(*c)) {
                dm::Acc a;
                a.chr = *acc;
                a.e = std::move(base);
                return one(MNode{std::move(a)});
            }
    }
    dm::Lim l;
    l.upper = upper;
    l.e = std::move(base);
    l.lim = std::move(script);
    return one(MNode{std::move(l)});
}

Row multiscripts(const El& el, int d1, unsigned& budget) {
    const auto kids = el.els();
    // Converts on request, so children that are not asked for cost no budget. A position past the
    // end gives an empty list.
    auto at = [&](std::size_t i) { return i < kids.size() ? elem(*kids[i], d1, budget) : Row{}; };
    Row base = at(0);
    std::optional<std::size_t> pre;
    for (std::size_t i = 0; i < kids.size(); ++i)
        if (local_name(kids[i]->name) == "mprescripts") {
            pre = i;
            break;
        }
    dm::Script s;
    if (pre) {
        s.kind = dm::ScriptKind::pre;
        s.sub = at(*pre + 1);
        s.sup = at(*pre + 2);
    } else {
        s.sub = at(1);
        s.sup = at(2);
        // With neither script there is nothing to attach, so the base stands alone. With an empty
        // lower and "2" as upper script, the kind becomes sup.
        if (s.sub.empty() && s.sup.empty()) return base;
        s.kind = s.sub.empty() ? dm::ScriptKind::sup : s.sup.empty() ? dm::ScriptKind::sub : dm::ScriptKind::subSup;
    }
    s.base = std::move(base);
    return one(MNode{std::move(s)});
}

// The rows of a table element and the cells of each, converted: at most 256 rows of at most 256
// cells, other children passed over.
std::vector<std::vector<Row>> table_rows(const El& el, int d1, unsigned& budget) {
    std::vector<std::vector<Row>> rows;
    for (const El* tr : el.els()) {
        const auto n = local_name(tr->name);
        if (n != "mtr" && n != "mlabeledtr") continue;
        // Rows and cells do not pass through elem and so spend no budget themselves; these caps
        // are what bounds a table of empty cells.
        if (rows.size() >= kMaxTableRows) break;
        auto& row = rows.emplace_back();
        for (const El* td : tr->els()) {
            if (local_name(td->name) != "mtd") continue;
            if (row.size() >= kMaxTableCells) break;
            row.push_back(children(*td, d1, budget));
        }
    }
    return rows;
}

// The converted children of a fenced element, one list for each.
std::vector<Row> fenced_items(const El& el, int d1, unsigned& budget) {
    std::vector<Row> items;
    for (const El* c : el.els()) items.push_back(elem(*c, d1, budget));
    return items;
}

Row table(const El& el, int d1, unsigned& budget) {
    // Any of three signs asks for an equation array: displaystyle set to true, an alignment mark,
    // or a labelled row. The request holds only if no row has more than one cell; otherwise the
    // table becomes a matrix.
    bool eq_arr = mathml_trim(el.attr("displaystyle").value_or("")) == "true" || has_align_mark(el.children);
    for (const El* tr : el.els())
        if (local_name(tr->name) == "mlabeledtr") eq_arr = true;
    std::vector<std::vector<Row>> rows = table_rows(el, d1, budget);
    if (rows.empty()) return {};
    const bool narrow = std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.size() <= 1; });
    if (eq_arr && narrow) {
        dm::EqArr a;
        // A row without cells stays as an empty line, as r[0] would not exist.
        for (auto& r : rows) a.rows.push_back(r.empty() ? Row{} : std::move(r[0]));
        return one(MNode{std::move(a)});
    }
    dm::Matrix m;
    m.rows = std::move(rows);
    return one(MNode{std::move(m)});
}

// The first character of an attribute's trimmed value, the default when it is absent.
std::optional<char32_t> fence_char(const El& el, std::string_view name, char32_t fallback) {
    const auto v = el.attr(name);
    if (!v) return fallback;
    const std::string_view t = mathml_trim(*v);
    // An attribute that is present but blank means no character at all, unlike an absent one,
    // which gives the default. Of several characters, as in separators=";,", only the first is
    // used.
    if (t.empty()) return std::nullopt;
    return base::utf8::decode(t, 0).cp;
}

bool align_mark_below(const std::vector<Item>& items, int level) {
    for (const Item& it : items) {
        const El* e = std::get_if<El>(&it.v);
        if (!e) continue;
        const auto n = local_name(e->name);
        if (n == "malignmark" || n == "maligngroup") return true;
        // Level 0 is the list first passed in, so the search reaches four levels below it. This
        // limit is its own and takes nothing from the element budget.
        if (level < 4 && align_mark_below(e->children, level + 1)) return true;
    }
    return false;
}

}  // namespace

bool is_integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

// "m:mi" gives "mi", and a name without a colon comes back whole. The result is a view into the
// argument and must not outlive it.
std::string_view local_name(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Unlike element names, attribute names are compared whole, prefix included.
std::optional<std::string> El::attr(std::string_view attr_name) const {
    for (const auto& [k, v] : attrs)
        if (k == attr_name) return v;
    return std::nullopt;
}

std::string El::text() const {
    std::string out;
    text_into(*this, out, 0);
    return out;
}

namespace {

// The element children of an element, in order; its texts are passed over.
std::vector<const El*> element_children(const El& el) {
    std::vector<const El*> out;
    for (const Item& it : el.children)
        if (const El* e = std::get_if<El>(&it.v)) out.push_back(e);
    return out;
}

}  // namespace

// The pointers lead into this element's own children, so they hold only while the tree is left
// unchanged.
std::vector<const El*> El::els() const { return element_children(*this); }

void text_into(const El& el, std::string& out, int depth) {
    // The starting element is depth 0, and text nested deeper than the limit is left out without
    // notice. No budget is spent here.
    if (depth > kMaxTextDepth) return;
    for (const Item& it : el.children) {
        if (const auto* t = std::get_if<std::string>(&it.v))
            out += *t;
        else
            text_into(std::get<El>(it.v), out, depth + 1);
    }
}

bool zuva(const Row& nodes) {
    const MRun* r = single_run(nodes);
    if (!r) return false;
    // Length is counted in code points rather than bytes, so a single accented letter does not
    // pass for a word.
    const std::u32string cs = dm::chars_of(r->text);
    return cs.size() >= 2 &&
           std::all_of(cs.begin(), cs.end(), [](char32_t c) { return doc::unicode::is_alphabetic(c); });
}

bool has_align_mark(const std::vector<Item>& items) { return align_mark_below(items, 0); }

// Spacing and ASCII forms of an accent share one result: 0x5E and 0x2C6 both give 0x302. For a
// character not listed, under_over falls back to an upper limit.
std::optional<char32_t> combining_accent(char32_t c) {
    switch (c) {
    case 0x5E:
    case 0x2C6:
        return 0x302;
    case 0x60:
        return 0x300;
    case 0x7E:
    case 0x2DC:
        return 0x303;
    case 0xA8:
        return 0x308;
    case 0xAF:
        return 0x304;
    case 0xB4:
        return 0x301;
    case 0x2C7:
        return 0x30C;
    case 0x2D8:
        return 0x306;
    case 0x2D9:
        return 0x307;
    case 0x2DA:
        return 0x30A;
    case 0x203E:
        return 0x305;
    case 0x2190:
        return 0x20D6;
    case 0x2192:
        return 0x20D7;
    case 0x2194:
        return 0x20E1;
    case 0x21BC:
        return 0x20D0;
    case 0x21C0:
        return 0x20D1;
    // These are combining characters already and come back unchanged.
    case 0x302:
    case 0x303:
    case 0x307:
    case 0x308:
    case 0x20D7:
        return c;
    default:
        return std::nullopt;
    }
}

Row nth(const El& el, std::size_t n, int depth, unsigned& budget) {
    // Counts elements only, so white space between tags does not shift the positions. The elements
    // before the n-th are skipped unconverted and cost no budget.
    for (const Item& it : el.children)
        if (const El* e = std::get_if<El>(&it.v)) {
            if (n == 0) return elem(*e, depth, budget);
            --n;
        }
    return {};
}

Row children(const El& el, int depth, unsigned& budget) { return seq(el.els(), depth, budget); }

// Converts siblings in order, with one element of lookahead for two cases: a function name takes
// its argument, and an n-ary operator takes its operand. The element taken is skipped in the main
// walk, so it does not appear twice.
Row seq(const std::vector<const El*>& els, int depth, unsigned& budget) {
    Row out;
    std::size_t i = 0;
    while (i < els.size()) {
        const El& el = *els[i];
        const El* next = i + 1 < els.size() ? els[i + 1] : nullptr;
        // `<mi>sin</mi><mi>x</mi>` becomes a function applied to x. Before an mo, such as an
        // opening parenthesis, the name stays an ordinary run.
        if (local_name(el.name) == "mi" && next && local_name(next->name) != "mo") {
            std::string name;
            text_into(el, name, 0);
            const std::string_view t = mathml_trim(name);
            // The name is handled here without going through elem, so its unit is taken here. The
            // test for zero has to come first, as the unsigned budget would wrap round and lift
            // the limit.
            if (budget > 0 &&
                std::find(kMathmlFunctions.begin(), kMathmlFunctions.end(), t) != kMathmlFunctions.end()) {
                --budget;
                MRun r{std::string(t)};
                r.sty = dm::MSty::plain;
                dm::Func f;
                f.name = one(MNode{std::move(r)});
                f.e = elem(*next, depth + 1, budget);
                out.push_back(MNode{std::move(f)});
                i += 2;
                continue;
            }
        }
        Row nodes = elem(el, depth, budget);
        ++i;
        if (nodes.size() == 1 && next)
            if (auto* n = std::get_if<dm::Nary>(&nodes[0].v); n && n->e.empty()) {
                n->e = elem(*next, depth, budget);
                ++i;
            }
        for (MNode& n : nodes) out.push_back(std::move(n));
    }
    return out;
}

Row elem(const El& el, int depth, unsigned& budget) {
    // All recursion of the conversion passes this check, so it bounds both nesting and total work.
    // Whatever lies past either limit converts to nothing, and the rest of the equation is kept.
    if (depth >= kMaxDepth || budget == 0) return {};
    --budget;
    const int d1 = depth + 1;
    const std::string_view name = local_name(el.name);
    if (name == "mi" || name == "mn" || name == "mo" || name == "ms") {
        std::string text;
        text_into(el, text, 0);
        const std::string_view t = mathml_trim(text);
        if (t.empty()) return {};
        MRun r{std::string(t)};
        // Only a one-character identifier takes the plain style from mathvariant; longer names
        // keep the run's default.
        if (name == "mi" && el.attr("mathvariant") == "normal" && only_char(t)) r.sty = dm::MSty::plain;
        return one(MNode{std::move(r)});
    }
    if (name == "mtext") {
        std::string text = el.text();
        if (mathml_trim(text).empty()) return {};
        // The untrimmed text is kept, as spaces at the ends of mtext separate words from the
        // mathematics around them.
        MRun r{std::move(text)};
        r.nor = true;
        return one(MNode{std::move(r)});
    }
    if (name == "msub" || name == "msup" || name == "msubsup") return scripts(el, name, d1, budget);
    if (name == "munder" || name == "mover" || name == "munderover") return under_over(el, name, d1, budget);
    if (name == "mfrac") {
        dm::Frac f;
        const auto lt = el.attr("linethickness");
        f.kind = lt && zero_thickness(*lt) ? dm::FracKind::noBar : dm::FracKind::bar;
        // Set after the line thickness, so a bevelled fraction is skewed even when its thickness
        // is zero.
        if (el.attr("bevelled") == "true") f.kind = dm::FracKind::skewed;
        f.num = nth(el, 0, d1, budget);
        f.den = nth(el, 1, d1, budget);
        return one(MNode{std::move(f)});
    }
    if (name == "msqrt") {
        dm::Rad r;
        r.deg_hide = true;
        // msqrt puts all its children under the root, while mroot below takes exactly two: the
        // radicand first, then the degree.
        r.e = children(el, d1, budget);
        return one(MNode{std::move(r)});
    }
    if (name == "mroot") {
        dm::Rad r;
        r.deg_hide = false;
        r.e = nth(el, 0, d1, budget);
        r.deg = nth(el, 1, d1, budget);
        return one(MNode{std::move(r)});
    }
    if (name == "mtable") return table(el, d1, budget);
    if (name == "mfenced") {
        dm::Delim d;
        d.beg = fence_char(el, "open", U'(');
        d.end = fence_char(el, "close", U')');
        d.sep = fence_char(el, "separators", U',');
        d.grow = true;
        d.shp_match = false;
        d.elems = fenced_items(el, d1, budget);
        return one(MNode{std::move(d)});
    }
    if (name == "menclose") {
        const std::string notation = el.attr("notation").value_or("longdiv");
        const auto words = base::white_space_words(notation);
        Row e = children(el, d1, budget);
        // The notation is a list of words, and one of these two is enough for a border. Any other
        // notation, the default included, leaves just the content.
        if (std::any_of(words.begin(), words.end(), [](auto w) { return w == "box" || w == "roundedbox"; })) {
            dm::BorderBox b;
            b.e = std::move(e);
            return one(MNode{std::move(b)});
        }
        return e;
    }
    if (name == "mphantom") {
        dm::Phant p;
        p.show = false;
        p.e = children(el, d1, budget);
        return one(MNode{std::move(p)});
    }
    // The first child is the presentation markup; the annotations beside it are linear_of's
    // concern.
    if (name == "semantics") return nth(el, 0, d1, budget);
    if (name == "mmultiscripts") return multiscripts(el, d1, budget);
    // These give an empty list instead of falling through to their children, which would put
    // annotation text into the equation. An empty none also keeps a script's place in
    // mmultiscripts.
    if (name == "mspace" || name == "none" || name == "annotation" || name == "annotation-xml" ||
        name == "malignmark" || name == "maligngroup" || name == "mprescripts")
        return {};
    // mrow, mstyle and elements of unknown name dissolve into their converted children.
    return children(el, d1, budget);
}

std::string linear_of(const El& math) {
    const El* sem = nullptr;
    for (const El* c : math.els())
        if (local_name(c->name) == "semantics") {
            sem = c;
            break;
        }
    // The first annotation whose encoding satisfies `want`.
    auto annotation = [&](auto want) -> const El* {
        for (const El* c : sem->els())
            if (local_name(c->name) == "annotation")
                if (auto enc = c->attr("encoding"); enc && want(base::ascii_lower(*enc))) return c;
        return nullptr;
    };
    if (sem)
        if (const El* a = annotation([](const std::string& e) { return e == "application/x-unicodemath"; })) {
            std::string t = a->text();
            // A blank annotation does not count, and the markup is converted instead.
            if (!base::is_blank(t)) return t;
        }
    unsigned budget = kElementBudget;
    const Row nodes = dm::merge_runs(seq(math.els(), 0, budget));
    std::string out;
    dm::lin_arg(nodes, out, 0);
    // TeX is tried only if the markup gave no nodes at all and there is a semantics element to
    // search for annotations.
    if (!nodes.empty() || !sem) return out;
    if (const El* a = annotation([](const std::string& e) { return e.find("tex") != std::string::npos; })) {
        const std::string t = a->text();
        if (!base::is_blank(t)) return dm::to_linear(doc::math_latex::parse_latex(t));
    }
    return {};
}

std::optional<std::pair<std::string, bool>> read(const El& math) {
    bool display = false;
    // Either attribute is enough; display is compared without regard to case, mode exactly.
    if (auto d = math.attr("display"); d && base::ascii_lower(*d) == "block")
        display = true;
    else if (math.attr("mode") == "display")
        display = true;
    const std::string linear = linear_of(math);
    std::string kept;
    kept.reserve(linear.size());
    for (std::size_t i = 0; i < linear.size();) {
        const auto d = base::utf8::decode(linear, i);
        // Tabs and line breaks are control characters too and vanish without leaving a space: "a",
        // a line break and "b" become "ab".
        if (!(d.cp <= 0x1F || (d.cp >= 0x7F && d.cp <= 0x9F))) kept.append(linear, i, d.len);
        // Moves on by at least one byte, so a decoded length of zero cannot stall the loop.
        i += d.len ? d.len : 1;
    }
    const std::string_view t = base::trim_white_space(kept);
    if (t.empty()) return std::nullopt;
    return std::pair{std::string(t), display};
}

El collect(html::Lexer& lexer, const html::StartTag& tag) {
    std::vector<El> open;
    // The root stays at index 0 until the end. Each open element is owned by this stack and moves
    // into its parent when it closes.
    open.push_back(El{tag.name, tag.attrs, {}});
    // Closes the innermost open elements until `keep` remain, each into its parent.
    auto close_to = [&](std::size_t keep) {
        while (open.size() > keep) {
            El done = std::move(open.back());
            open.pop_back();
            // Needs a parent still on the stack, so `keep` must be at least 1, as it is in both
            // calls.
            open.back().children.push_back(Item{std::move(done)});
        }
    };
    std::size_t taken = 0;
    while (auto tok = lexer.next()) {
        if (taken++ >= kMaxTokens) {
            // Past the limit: skip to the end tag that closes this math element.
            unsigned nested = 0;
            // Starts with the token already in hand, which may itself be the end tag. Inner math
            // elements are counted, so with one nested inside, the first end tag lowers the count
            // and the second ends the skipping.
            for (; tok; tok = lexer.next()) {
                if (const auto* s = std::get_if<html::StartTag>(&*tok)) {
                    if (!s->self_closing && local_name(s->name) == "math" && nested < ~0u) ++nested;
                } else if (const auto* e = std::get_if<html::EndTag>(&*tok); e && local_name(e->name) == "math") {
                    if (nested == 0) break;
                    --nested;
                }
            }
            break;
        }
        if (auto* text = std::get_if<html::Text>(&*tok)) {
            // Comments and declarations arrive from the lexer as empty texts and are not stored.
            if (!text->text.empty()) open.back().children.push_back(Item{std::move(text->text)});
        } else if (auto* s = std::get_if<html::StartTag>(&*tok)) {
            El e{std::move(s->name), std::move(s->attrs), {}};
            // At the limit an element is added without being opened, so what it contains lands
            // beside it in the innermost open element.
            if (s->self_closing || open.size() >= kMaxOpen)
                open.back().children.push_back(Item{std::move(e)});
            else
                open.push_back(std::move(e));
        } else {
            const std::string_view n = local_name(std::get<html::EndTag>(*tok).name);
            std::size_t i = open.size();
            // Searches from the innermost element outwards. When nothing matches, the last
            // decrement wraps i round to the largest value, which sets a stray end tag, to be
            // ignored, apart from index 0, the math element itself.
            while (i-- > 0 && local_name(open[i].name) != n) {}
            if (i == std::size_t(-1)) continue;
            if (i == 0) break;
            // Also closes elements left open inside the matched one: with math, mrow and mi open,
            // an mrow end tag gives i = 1, so mi goes into mrow and mrow into math.
            close_to(i);
        }
    }
    // Folds in whatever is still open, whether the loop stopped at the end tag, at the token limit
    // or at the end of the input.
    close_to(1);
    return std::move(open[0]);
}

}  // namespace quirewell::formats::mathml
