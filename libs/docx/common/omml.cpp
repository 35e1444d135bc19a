/*
 * Turns an "m:oMath" element into an equation tree by recursive descent: node picks the kind of
 * structure by element name, reads its options from the property child, and appends the result to
 * a row that the caller owns. Arguments go through named or element, which lead back into node at
 * a greater depth; an argument past kMaxMathDepth comes back as an empty row. read_omath starts
 * this at depth 0, has the runs merged, and stores the source markup beside the tree. lift_color
 * works afterwards on a finished equation, moving a colour that its runs share up to the caller.
 */
#include "docx/common/omml.hpp"

#include <algorithm>
#include <charconv>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/eq/math_edit.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/units.hpp"

namespace quirewell::docx::read::math {

using namespace doc::math;

namespace {

// A missing element is off, but one that is there without "m:val" is on. Only the spellings listed
// below turn it off, after trimming: "0" and "off" are off, while "1", "on" and an empty value are
// on.
bool on(const El* e) {
    if (!e) return false;
    auto v = e->attr("m:val");
    if (!v) return true;
    std::string_view t = base::trim_white_space(*v);
    return !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
}

const El* pr(const El& el, std::string_view name) { return el.child(name); }

// Gives nothing both when the property element is missing and when it has no "m:val". A caller
// that must tell the two apart, such as chr_opt, looks up the child itself.
std::optional<std::string_view> val(const El* props, std::string_view name) {
    if (!props) return std::nullopt;
    const El* c = props->child(name);
    return c ? c->attr("m:val") : std::nullopt;
}

// Reads a missing property block or child as false. Properties that are on by default, such as
// "m:grow" of a delimiter and "m:show" of a phantom, can't use this, so node tests them by hand.
bool prop(const El* props, std::string_view name) { return props && on(props->child(name)); }

char32_t first_char(std::string_view s) { return s.empty() ? 0 : base::utf8::decode(s, 0).cp; }

// A character property: absent child gives `def`; empty or absent value gives none.
std::optional<char32_t> chr_opt(const El* props, std::string_view name, char32_t def) {
    if (!props) return def;
    const El* c = props->child(name);
    if (!c) return def;
    auto v = c->attr("m:val");
    if (!v || v->empty()) return std::nullopt;
    return first_char(*v);
}

// Unlike chr_opt, an empty character also falls back to def, so accents, n-ary operators and group
// characters end up with a symbol rather than none.
char32_t chr_or(const El* props, std::string_view name, char32_t def) {
    auto v = val(props, name);
    if (!v || v->empty()) return def;
    return first_char(*v);
}

// Declared early because arg and node call each other.
void node(const El& el, int depth, Row& out);

// depth is the level at which the children are converted. Past the limit the row stays empty, so
// content nested too deep is dropped without an error.
Row arg(const El& el, int depth) {
    Row out;
    if (depth > limits::kMaxMathDepth) return out;
    for (const El* c : el.els()) node(*c, depth, out);
    return out;
}

// A named argument: its children converted at depth + 2.
Row named(const El& el, std::string_view name, int depth) {
    // A missing argument and one nested too deep both give an empty row, and callers can't tell
    // them apart. For a fraction at depth 4, the children of its numerator are converted at depth
    // 6.
    const El* a = el.child(name);
    if (!a || depth + 2 > limits::kMaxMathDepth) return {};
    return arg(*a, depth + 2);
}

// For arguments that repeat, such as the "m:e" cells of a matrix: the caller finds them and passes
// each one in. Their children go one level deeper, not two as in named.
Row element(const El& e, int depth) {
    if (depth + 1 > limits::kMaxMathDepth) return {};
    return arg(e, depth + 1);
}

// Joins the text pieces in document order. Other children add nothing, so a run that holds only
// properties gives an empty string, and node then drops the run.
std::string run_text(const El& r) {
    std::string t;
    for (const El* c : r.els()) {
        if (c->name == "m:t" || c->name == "w:t")
            t += c->text();
        else if (c->name == "w:tab")
            t += '\t';
    }
    return t;
}

// Adds Word run properties to what node has already put in the run, so nor and sty must be set
// before the call. Size and colour apply to any run; font, bold and italic only to normal text.
void wrpr(const El* rpr, MRun& run) {
    if (!rpr) return;
    // A size that can't be read or lies outside 1 to 1638 is ignored, and the run keeps the one it
    // had.
    if (const El* sz = rpr->child("w:sz"))
        if (auto v = units::measure(sz->attr("w:val").value_or(""), units::half_points); v && *v >= 1 && *v <= 1638)
            run.size = *v;
    if (const El* c = rpr->child("w:color"))
        if (auto rgb = doc::props::Rgb::parse(c->attr("w:val").value_or(""))) run.color = rgb;
    if (!run.nor) return;
    if (const El* f = rpr->child("w:rFonts")) {
        auto a = f->attr("w:ascii");
        if (!a) a = f->attr("w:hAnsi");
        if (a) run.font = std::string(*a);
    }
    // Bold and italic only add to the style: when both are off or missing, the one set from
    // "m:sty" stays.
    bool b = units::flag(*rpr, "w:b").value_or(false), i = units::flag(*rpr, "w:i").value_or(false);
    if (b && i)
        run.sty = MSty::boldItalic;
    else if (b)
        run.sty = MSty::bold;
    else if (i)
        run.sty = MSty::italic;
}

// Wrappers such as "w:ins" put their children straight into the same row, as if the wrapper
// weren't there. A name without a branch here adds nothing, content included; that keeps property
// blocks such as "m:ctrlPr" and deleted text in "w:del" out of the equation.
void node(const El& el, int depth, Row& out) {
    std::string_view n = el.name;
    if (n == "m:r" || n == "w:r") {
        MRun run(run_text(el));
        if (run.text.empty()) return;
        if (n == "w:r") {
            // A Word run inside an equation is upright normal text. Setting nor here also lets
            // wrpr go on to its font, bold and italic.
            run.nor = true;
            run.sty = MSty::plain;
        } else if (const El* p = el.child("m:rPr")) {
            auto sty = val(p, "m:sty").value_or("");
            if (sty == "p")
                run.sty = MSty::plain;
            else if (sty == "b")
                run.sty = MSty::bold;
            else if (sty == "i")
                run.sty = MSty::italic;
            else if (sty == "bi")
                run.sty = MSty::boldItalic;
            auto scr = val(p, "m:scr").value_or("");
            if (scr == "script")
                run.scr = MScr::script;
            else if (scr == "fraktur")
                run.scr = MScr::fraktur;
            else if (scr == "double-struck")
                run.scr = MScr::doubleStruck;
            else if (scr == "sans-serif")
                run.scr = MScr::sansSerif;
            else if (scr == "monospace")
                run.scr = MScr::monospace;
            run.nor = prop(p, "m:nor");
            run.lit = prop(p, "m:lit");
            if (const El* brk = p->child("m:brk")) {
                // The break is recorded even when "m:alnAt" is missing or unreadable, with 0 as
                // its index. from_chars takes no leading "+", so one is skipped first, and the
                // number must fill the whole value: "+5" gives 5, "300" gives 255, "12x" gives 0.
                std::uint32_t idx = 0;
                if (auto a = brk->attr("m:alnAt")) {
                    std::string_view s = *a;
                    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
                    std::uint32_t v = 0;
                    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                    if (ec == std::errc() && ptr == s.data() + s.size() && !s.empty())
                        idx = std::min<std::uint32_t>(v, 255);
                    else if (ec == std::errc::result_out_of_range && ptr == s.data() + s.size())
                        idx = 255;
                }
                // The cap at 255 lets the value survive this narrowing; uncapped, 300 would wrap
                // to 44.
                run.brk = static_cast<std::uint8_t>(idx);
            }
        }
        wrpr(el.child("w:rPr"), run);
        out.push_back(MNode{std::move(run)});
    } else if (n == "m:f") {
        Frac f;
        auto t = val(pr(el, "m:fPr"), "m:type").value_or("");
        f.kind = t == "skw"     ? FracKind::skewed
                 : t == "lin"   ? FracKind::linear
                 : t == "noBar" ? FracKind::noBar
                                : FracKind::bar;
        f.num = named(el, "m:num", depth);
        f.den = named(el, "m:den", depth);
        out.push_back(MNode{std::move(f)});
    } else if (n == "m:d") {
        Delim d;
        const El* p = pr(el, "m:dPr");
        // chr_opt and not chr_or, because a bracket given as empty means no bracket on that side,
        // while one left out means the usual character.
        d.beg = chr_opt(p, "m:begChr", U'(');
        d.end = chr_opt(p, "m:endChr", U')');
        d.sep = chr_opt(p, "m:sepChr", U'|');
        d.grow = !p || !p->child("m:grow") || on(p->child("m:grow"));
        d.shp_match = val(p, "m:shp") == std::optional<std::string_view>("match");
        for (const El* e : el.children("m:e")) d.elems.push_back(element(*e, depth));
        // A delimiter gets at least one row, if only an empty one, so code that walks elems finds
        // a first element.
        if (d.elems.empty()) d.elems.emplace_back();
        out.push_back(MNode{std::move(d)});
    } else if (n == "m:m") {
        Matrix m;
        if (const El* mp = pr(el, "m:mPr"))
            if (const El* mcs = mp->child("m:mcs"))
                for (const El* mc : mcs->children("m:mc")) {
                    const El* mcpr = mc->child("m:mcPr");
                    auto jc = val(mcpr, "m:mcJc").value_or("");
                    ColJc c = jc == "left" ? ColJc::left : jc == "right" ? ColJc::right : ColJc::center;
                    // Starts at 1, so a missing, zero or unreadable count still describes one
                    // column. The total is capped at 64 as well: two "m:mc" with a count of 40 add
                    // 40 entries and then 24.
                    std::uint32_t count = 1;
                    if (auto cv = val(mcpr, "m:count")) {
                        std::string_view s = *cv;
                        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
                        std::uint32_t v = 0;
                        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                        if (ec == std::errc() && ptr == s.data() + s.size() && v > 0)
                            count = std::min<std::uint32_t>(v, 64);
                        else if (ec == std::errc::result_out_of_range && ptr == s.data() + s.size())
                            count = 64;  // a number too large for 32 bits is still above the cap
                    }
                    for (std::uint32_t i = 0; i < count && m.col_jc.size() < 64; ++i) m.col_jc.push_back(c);
                }
        int rows = 0;
        for (const El* mr : el.children("m:mr")) {
            // The counter is raised before the test, so 1000 rows are converted and the rest
            // dropped. Rows may differ in length; nothing here pads them or ties them to col_jc.
            if (++rows > 1000) break;
            std::vector<Row> row;
            for (const El* e : mr->children("m:e")) row.push_back(element(*e, depth));
            m.rows.push_back(std::move(row));
        }
        out.push_back(MNode{std::move(m)});
    } else if (n == "m:rad") {
        Rad r;
        r.deg_hide = prop(pr(el, "m:radPr"), "m:degHide");
        r.deg = named(el, "m:deg", depth);
        r.e = named(el, "m:e", depth);
        out.push_back(MNode{std::move(r)});
    } else if (n == "m:acc") {
        Acc a;
        a.chr = chr_or(pr(el, "m:accPr"), "m:chr", U'\u0302');
        a.e = named(el, "m:e", depth);
        out.push_back(MNode{std::move(a)});
    } else if (n == "m:bar") {
        Bar b;
        b.top = val(pr(el, "m:barPr"), "m:pos") == std::optional<std::string_view>("top");
        b.e = named(el, "m:e", depth);
        out.push_back(MNode{std::move(b)});
    } else if (n == "m:box") {
        out.push_back(MNode{Boxed{named(el, "m:e", depth)}});
    } else if (n == "m:sSup" || n == "m:sSub" || n == "m:sSubSup" || n == "m:sPre") {
        Script s;
        s.kind = n == "m:sSup"      ? ScriptKind::sup
                 : n == "m:sSub"    ? ScriptKind::sub
                 : n == "m:sSubSup" ? ScriptKind::subSup
                                    : ScriptKind::pre;
        s.base = named(el, "m:e", depth);
        // The side that the kind doesn't have is not read: "m:sSup" leaves sub empty even if the
        // markup holds an "m:sub".
        if (s.kind != ScriptKind::sup) s.sub = named(el, "m:sub", depth);
        if (s.kind != ScriptKind::sub) s.sup = named(el, "m:sup", depth);
        out.push_back(MNode{std::move(s)});
    } else if (n == "m:nary") {
        Nary x;
        const El* p = pr(el, "m:naryPr");
        x.chr = chr_or(p, "m:chr", U'\u222B');
        auto loc = val(p, "m:limLoc");
        // Any other value, or none, leaves lim_loc as Nary initialises it.
        if (loc == std::optional<std::string_view>("undOvr"))
            x.lim_loc = LimLoc::undOvr;
        else if (loc == std::optional<std::string_view>("subSup"))
            x.lim_loc = LimLoc::subSup;
        x.grow = prop(p, "m:grow");
        x.sub_hide = prop(p, "m:subHide");
        x.sup_hide = prop(p, "m:supHide");
        x.sub = named(el, "m:sub", depth);
        x.sup = named(el, "m:sup", depth);
        x.e = named(el, "m:e", depth);
        out.push_back(MNode{std::move(x)});
    } else if (n == "m:func") {
        out.push_back(MNode{Func{named(el, "m:fName", depth), named(el, "m:e", depth)}});
    } else if (n == "m:limLow" || n == "m:limUpp") {
        out.push_back(MNode{Lim{n == "m:limUpp", named(el, "m:e", depth), named(el, "m:lim", depth)}});
    } else if (n == "m:eqArr") {
        EqArr a;
        for (const El* e : el.children("m:e")) a.rows.push_back(element(*e, depth));
        out.push_back(MNode{std::move(a)});
    } else if (n == "m:phant") {
        Phant p;
        const El* pp = pr(el, "m:phantPr");
        p.show = !pp || !pp->child("m:show") || on(pp->child("m:show"));
        p.zero_wid = prop(pp, "m:zeroWid");
        p.zero_asc = prop(pp, "m:zeroAsc");
        p.zero_desc = prop(pp, "m:zeroDesc");
        p.e = named(el, "m:e", depth);
        out.push_back(MNode{std::move(p)});
    } else if (n == "m:groupChr") {
        GroupChr g;
        const El* p = pr(el, "m:groupChrPr");
        g.chr = chr_or(p, "m:chr", U'\u23DF');
        g.top = val(p, "m:pos") == std::optional<std::string_view>("top");
        g.e = named(el, "m:e", depth);
        out.push_back(MNode{std::move(g)});
    } else if (n == "m:borderBox") {
        BorderBox b;
        const El* p = pr(el, "m:borderBoxPr");
        const char* hide[4] = {"m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"};
        const char* strike[4] = {"m:strikeH", "m:strikeV", "m:strikeBLTR", "m:strikeTLBR"};
        // Both lists share one index, so their order fixes what each slot means: slot 0 is the top
        // edge in hide and the horizontal line in strike.
        for (int i = 0; i < 4; ++i) b.hide[i] = prop(p, hide[i]), b.strike[i] = prop(p, strike[i]);
        b.e = named(el, "m:e", depth);
        out.push_back(MNode{std::move(b)});
    } else if (n == "m:oMath" || n == "w:ins" || n == "w:moveTo" || n == "w:smartTag" || n == "w:customXml") {
        if (depth > limits::kMaxMathDepth) return;
        for (const El* c : el.els()) node(*c, depth + 1, out);
    } else if (n == "w:sdt") {
        if (const El* content = el.child("w:sdtContent"))
            for (const El* c : content->els()) node(*c, depth + 1, out);
    }
}

}  // namespace

Math read_omath(const El& omath, MathJc jc) {
    Math m;
    Row nodes;
    for (const El* c : omath.els()) node(*c, 0, nodes);
    m.nodes = merge_runs(nodes);
    // The tree leaves out what node doesn't know, so the full markup is kept beside it.
    m.omml = omath.to_xml();
    m.jc = jc;
    m.linear = false;
    return m;
}

// The first pass only compares and the second clears, so an equation with mixed colours is left
// untouched. Having no colour counts as a value of its own: a red run and an uncoloured one don't
// match, in either order. An equation without runs, or with no colour at all, gives nothing.
std::optional<doc::props::Rgb> lift_color(Math& m) {
    bool first = true, spoiled = false;
    std::optional<doc::props::Rgb> candidate;
    doc::math_edit::each_run_mut(m.nodes, [&](MRun& r) {
        // The flag is needed because an empty candidate could mean either that no run has been
        // seen or that the first run has no colour.
        if (first)
            candidate = r.color, first = false;
        else if (r.color != candidate)
            spoiled = true;
    });
    if (first || spoiled || !candidate) return std::nullopt;
    doc::math_edit::each_run_mut(m.nodes, [](MRun& r) { r.color.reset(); });
    return candidate;
}

}  // namespace quirewell::docx::read::math
