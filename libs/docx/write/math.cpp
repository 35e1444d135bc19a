// Equations as Office Math markup: runs and structures, equation numbers, kept markup, and the
// equation settings of the settings part.
#include "docx/write/math.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

#include "base/utf8.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/eq/math_linear.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/omml.hpp"
#include "xml/reader.hpp"

namespace quirewell::docx::write::math {

using namespace doc::math;

namespace {

// The control properties that end every structure's property element.
void ctrl_pr(W& w) {
    // Both structure and matrix call this just before closing the property element, since the
    // Office Math schema puts m:ctrlPr last there.
    w.open("m:ctrlPr").open("w:rPr");
    w.empty("w:rFonts", {{"w:ascii", "Cambria Math"}, {"w:hAnsi", "Cambria Math"}});
    w.empty("w:i");
    w.close("w:rPr").close("m:ctrlPr");
}

void mval(W& w, std::string_view name, std::string_view value) { w.empty(name, {{"m:val", value}}); }

// An argument element: opened around a list that is not empty, empty otherwise.
void arg(W& w, std::string_view name, const Row& row, std::size_t depth) {
    // An argument without nodes still gets its element, because the schema requires it: a radical
    // without a degree has to carry an empty m:deg.
    if (row.empty()) {
        w.empty(name);
        return;
    }
    w.open(name);
    arg_inner(w, row, depth);
    w.close(name);
}

// Half-points of a run size: not-a-number as 0, limited to 2..3,276.
std::string half_points(float size) {
    // The test for not-a-number has to come before the clamp: comparisons with it are false, so
    // clamp would hand it on and the cast to int would be undefined. As 0 it ends at the lower
    // limit, 2.
    double v = std::isnan(size) ? 0.0 : static_cast<double>(size) * 2;
    // Limiting the double before the cast keeps infinite or huge sizes from overflowing the int. A
    // size of 12 gives 24, 10.25 gives 20.5 and rounds up to 21, and a negative size gives 2.
    v = std::clamp(std::round(v), 2.0, 3276.0);
    return std::to_string(static_cast<int>(v));
}

void run(W& w, const MRun& r) {
    w.open("m:r");
    // The condition names each property the block can write, so that a plain run gets no empty
    // m:rPr. A property added below must be added here too, or a run with only that property loses
    // it.
    if (r.sty || r.scr != MScr::roman || r.nor || r.lit || r.brk) {
        w.open("m:rPr");
        if (r.lit) w.empty("m:lit");
        if (r.nor) w.empty("m:nor");
        if (r.scr != MScr::roman) {
            static constexpr std::array<std::string_view, 6> scr{"roman",         "script",     "fraktur",
                                                                 "double-struck", "sans-serif", "monospace"};
            // The table is indexed by the enum's value, so its order must match MScr. The modulo
            // keeps a value outside the enum within the array.
            mval(w, "m:scr", scr[static_cast<std::size_t>(r.scr) % scr.size()]);
        }
        if (r.sty) {
            static constexpr std::array<std::string_view, 4> sty{"p", "b", "i", "bi"};
            mval(w, "m:sty", sty[static_cast<std::size_t>(*r.sty) % sty.size()]);
        }
        if (r.brk) {
            // An unset break writes nothing, 0 writes a bare m:brk, and another value goes into
            // m:alnAt, so 3 becomes m:alnAt="3".
            if (*r.brk == 0)
                w.empty("m:brk");
            else
                w.empty("m:brk", {{"m:alnAt", std::to_string(*r.brk)}});
        }
        w.close("m:rPr");
    }
    w.open("w:rPr");
    // The run's own font counts only for normal text; other runs stay in Cambria Math even when a
    // font is set.
    std::string_view font = r.nor && r.font ? std::string_view(*r.font) : std::string_view("Cambria Math");
    w.empty("w:rFonts", {{"w:ascii", font}, {"w:hAnsi", font}});
    if (r.color) w.val("w:color", r.color->hex());
    if (r.size) {
        std::string hp = half_points(*r.size);
        w.val("w:sz", hp);
        w.val("w:szCs", hp);
    }
    w.close("w:rPr");
    // Without xml:space a consumer may drop the spaces at either end of the text.
    w.leaf("m:t", {{"xml:space", "preserve"}}, r.text);
    w.close("m:r");
}

// A structure: its element, its property element with the listed children and the control
// properties, then its arguments.
template <typename Props, typename Args>
void structure(W& w, std::string_view name, std::string_view pr, Props&& props, Args&& args) {
    // The callbacks write straight to w, so the order of the calls is the order of the elements.
    // With nothing to set, props is an empty callback and the property element holds just the
    // control properties.
    w.open(name).open(pr);
    props();
    ctrl_pr(w);
    w.close(pr);
    args();
    w.close(name);
}

// Writes a full grid even from rows of unequal length: the widest row sets the column count and
// shorter rows are filled with empty cells. Rows of 2 and 3 cells give three columns, and the
// first row ends in one empty m:e. A matrix without rows still declares one column.
void matrix(W& w, const Matrix& m, std::size_t depth) {
    std::size_t cols = 1;
    for (const auto& row : m.rows) cols = std::max(cols, row.size());
    w.open("m:m").open("m:mPr").open("m:mcs");
    static constexpr std::array<std::string_view, 3> jc{"center", "left", "right"};
    for (std::size_t i = 0; i < cols; ++i) {
        w.open("m:mc").open("m:mcPr");
        mval(w, "m:count", "1");
        // Columns past the end of col_jc are centred.
        mval(w, "m:mcJc", i < m.col_jc.size() ? jc[static_cast<std::size_t>(m.col_jc[i]) % jc.size()] : "center");
        w.close("m:mcPr").close("m:mc");
    }
    w.close("m:mcs");
    ctrl_pr(w);
    w.close("m:mPr");
    // A named empty row lets the conditional below yield a reference either way; a temporary there
    // would make it copy each cell.
    static const Row none;
    for (const auto& row : m.rows) {
        w.open("m:mr");
        for (std::size_t i = 0; i < cols; ++i) arg(w, "m:e", i < row.size() ? row[i] : none, depth + 1);
        w.close("m:mr");
    }
    w.close("m:m");
}

// Writes one node by its variant type and recurses through arg and arg_inner. The chain of if
// constexpr has no final else, so a node type added to the variant without a branch here compiles
// and writes nothing.
void node(W& w, const MNode& n, std::size_t depth) {
    // Arguments lie one level below their structure. Passing depth on unchanged would defeat the
    // limit in arg_inner.
    const std::size_t d = depth + 1;
    // An off flag is left out, so this fits only properties whose absence means off.
    auto flag = [&](std::string_view name, bool on) {
        if (on) mval(w, name, "1");
    };
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, MRun>) {
                run(w, x);
            } else if constexpr (std::is_same_v<T, Frac>) {
                structure(
                    w, "m:f", "m:fPr",
                    [&] {
                        // The remaining kind writes no m:type, which the standard reads as a
                        // fraction with a bar.
                        if (x.kind == FracKind::skewed)
                            mval(w, "m:type", "skw");
                        else if (x.kind == FracKind::linear)
                            mval(w, "m:type", "lin");
                        else if (x.kind == FracKind::noBar)
                            mval(w, "m:type", "noBar");
                    },
                    [&] { arg(w, "m:num", x.num, d), arg(w, "m:den", x.den, d); });
            } else if constexpr (std::is_same_v<T, Script>) {
                auto none = [] {};
                switch (x.kind) {
                case ScriptKind::sup:
                    structure(w, "m:sSup", "m:sSupPr", none,
                              [&] { arg(w, "m:e", x.base, d), arg(w, "m:sup", x.sup, d); });
                    break;
                case ScriptKind::sub:
                    structure(w, "m:sSub", "m:sSubPr", none,
                              [&] { arg(w, "m:e", x.base, d), arg(w, "m:sub", x.sub, d); });
                    break;
                case ScriptKind::subSup:
                    structure(w, "m:sSubSup", "m:sSubSupPr", none,
                              [&] { arg(w, "m:e", x.base, d), arg(w, "m:sub", x.sub, d), arg(w, "m:sup", x.sup, d); });
                    break;
                case ScriptKind::pre:
                    // Scripts that stand before the base also precede it in the markup, as the
                    // schema demands for m:sPre; the other three kinds start with the base.
                    structure(w, "m:sPre", "m:sPrePr", none,
                              [&] { arg(w, "m:sub", x.sub, d), arg(w, "m:sup", x.sup, d), arg(w, "m:e", x.base, d); });
                    break;
                }
            } else if constexpr (std::is_same_v<T, Rad>) {
                structure(
                    w, "m:rad", "m:radPr", [&] { flag("m:degHide", x.deg_hide); },
                    [&] { arg(w, "m:deg", x.deg, d), arg(w, "m:e", x.e, d); });
            } else if constexpr (std::is_same_v<T, Nary>) {
                structure(
                    w, "m:nary", "m:naryPr",
                    [&] {
                        // The integral sign is the standard's default operator, so it is left out.
                        if (x.chr != U'\u222B') char_prop(w, "m:chr", x.chr);
                        if (x.lim_loc) mval(w, "m:limLoc", *x.lim_loc == LimLoc::undOvr ? "undOvr" : "subSup");
                        flag("m:grow", x.grow);
                        flag("m:subHide", x.sub_hide);
                        flag("m:supHide", x.sup_hide);
                    },
                    [&] { arg(w, "m:sub", x.sub, d), arg(w, "m:sup", x.sup, d), arg(w, "m:e", x.e, d); });
            } else if constexpr (std::is_same_v<T, Delim>) {
                structure(
                    w, "m:d", "m:dPr",
                    [&] {
                        // A character is left out only when it equals the default. Having none is
                        // not the default: an absent m:begChr would mean "(", so a delimiter open
                        // on one side needs the element with an empty m:val.
                        if (x.beg != std::optional<char32_t>(U'(')) char_prop(w, "m:begChr", x.beg);
                        if (x.sep != std::optional<char32_t>(U'|')) char_prop(w, "m:sepChr", x.sep);
                        if (x.end != std::optional<char32_t>(U')')) char_prop(w, "m:endChr", x.end);
                        // The reverse of flag: delimiters grow by default, so only the off state
                        // is written.
                        if (!x.grow) mval(w, "m:grow", "0");
                        if (x.shp_match) mval(w, "m:shp", "match");
                    },
                    [&] {
                        for (const auto& e : x.elems) arg(w, "m:e", e, d);
                    });
            } else if constexpr (std::is_same_v<T, Func>) {
                structure(
                    w, "m:func", "m:funcPr", [] {}, [&] { arg(w, "m:fName", x.name, d), arg(w, "m:e", x.e, d); });
            } else if constexpr (std::is_same_v<T, Lim>) {
                structure(
                    w, x.upper ? "m:limUpp" : "m:limLow", x.upper ? "m:limUppPr" : "m:limLowPr", [] {},
                    [&] { arg(w, "m:e", x.e, d), arg(w, "m:lim", x.lim, d); });
            } else if constexpr (std::is_same_v<T, Acc>) {
                structure(
                    w, "m:acc", "m:accPr", [&] { char_prop(w, "m:chr", x.chr); }, [&] { arg(w, "m:e", x.e, d); });
            } else if constexpr (std::is_same_v<T, Bar>) {
                structure(
                    w, "m:bar", "m:barPr", [&] { mval(w, "m:pos", x.top ? "top" : "bot"); },
                    [&] { arg(w, "m:e", x.e, d); });
            } else if constexpr (std::is_same_v<T, BorderBox>) {
                structure(
                    w, "m:borderBox", "m:borderBoxPr",
                    [&] {
                        static constexpr std::array<std::string_view, 4> hide{"m:hideTop", "m:hideBot", "m:hideLeft",
                                                                              "m:hideRight"};
                        static constexpr std::array<std::string_view, 4> strike{"m:strikeH", "m:strikeV",
                                                                                "m:strikeBLTR", "m:strikeTLBR"};
                        // The node's arrays must keep the order of the two name tables; reordering
                        // one alone would move a border or a strike to another place.
                        for (std::size_t i = 0; i < 4; ++i) flag(hide[i], x.hide[i]);
                        for (std::size_t i = 0; i < 4; ++i) flag(strike[i], x.strike[i]);
                    },
                    [&] { arg(w, "m:e", x.e, d); });
            } else if constexpr (std::is_same_v<T, Boxed>) {
                structure(
                    w, "m:box", "m:boxPr", [] {}, [&] { arg(w, "m:e", x.e, d); });
            } else if constexpr (std::is_same_v<T, GroupChr>) {
                structure(
                    w, "m:groupChr", "m:groupChrPr",
                    [&] {
                        char_prop(w, "m:chr", x.chr);
                        mval(w, "m:pos", x.top ? "top" : "bot");
                        // The vertical alignment is the opposite of the position: a character on
                        // top gives m:pos "top" and m:vertJc "bot".
                        mval(w, "m:vertJc", x.top ? "bot" : "top");
                    },
                    [&] { arg(w, "m:e", x.e, d); });
            } else if constexpr (std::is_same_v<T, EqArr>) {
                structure(
                    w, "m:eqArr", "m:eqArrPr",
                    [&] { flag("m:maxDist", std::any_of(x.rows.begin(), x.rows.end(), has_number_mark)); },
                    [&] {
                        for (const auto& r : x.rows) arg(w, "m:e", r, d);
                    });
            } else if constexpr (std::is_same_v<T, Matrix>) {
                // Gets depth and not d, because matrix adds the level for its cells itself.
                matrix(w, x, depth);
            } else if constexpr (std::is_same_v<T, Phant>) {
                structure(
                    w, "m:phant", "m:phantPr",
                    [&] {
                        // Written in both states, since leaving it out would mean shown.
                        mval(w, "m:show", x.show ? "1" : "0");
                        flag("m:zeroWid", x.zero_wid);
                        flag("m:zeroAsc", x.zero_asc);
                        flag("m:zeroDesc", x.zero_desc);
                    },
                    [&] { arg(w, "m:e", x.e, d); });
            }
        },
        n.v);
}

// The equation nodes of linear-format text.
Row linear_nodes(std::string_view linear) {
    if (linear.empty()) return {};
    return doc::math_linear::parse(linear);
}

// Kept markup as the element tree of its "m:oMath", when it parses.
std::optional<El> kept_omath(std::string_view omml) {
    if (omml.empty()) return std::nullopt;
    auto root = parse_ns(wrap_ns(omml));
    if (!root) return std::nullopt;
    const El* omath = root->child("m:oMath");
    if (!omath) return std::nullopt;
    // Returned as a copy, since omath points into the tree owned by root, which ends with this
    // function.
    return *omath;
}

// The one colour every run of the kept markup carries; none when they differ or there are no
// runs.
std::optional<doc::props::Rgb> kept_color(std::string_view omml) {
    auto omath = kept_omath(omml);
    if (!omath) return std::nullopt;
    Math m = read::math::read_omath(*omath, MathJc::centerGroup);
    bool first = true, same = true;
    std::optional<doc::props::Rgb> color;
    doc::math_edit::each_run_mut(m.nodes, [&](MRun& r) {
        // The first run sets the reference, even when it has no colour. Runs of red, red and none
        // therefore differ, and the result is none, just as for runs that all lack a colour.
        if (first)
            color = r.color, first = false;
        else if (r.color != color)
            same = false;
    });
    return same ? color : std::nullopt;
}

// Whether kept markup can be written back as it is: an equation element that stands on its own
// in a story part. The tree parser forgives mismatched end tags and unknown prefixes, so the
// text is also checked strictly; a part must never be written broken.
bool writable(std::string_view omml) {
    if (omml.size() < 8 || !omml.starts_with("<m:oMath")) return false;
    // Both checks need one root element with the prefixes declared, so they work on the wrapped
    // text.
    std::string text = wrap_ns(omml);
    return parse_ns(text).has_value() && xml::well_formed(text);
}

}  // namespace

// The namespace declarations among attribute pairs, as text to put in a start tag: for each pair
// whose name begins with "xmlns:", in order, a space, the name, "=" and the value in double
// quotes. The value is written as given, not escaped; the bare "xmlns" is not a declaration here.
namespace detail {
std::string ns_declarations(const Attrs& attrs);
}  // namespace detail
using detail::ns_declarations;

std::string detail::ns_declarations(const Attrs& attrs) {
    std::string out;
    for (const auto& [name, value] : attrs) {
        if (!name.starts_with("xmlns:")) continue;
        out.push_back(' ');
        out.append(name);
        out.append("=\"");
        out.append(value);
        out.push_back('"');
    }
    return out;
}

std::string wrap_ns(std::string_view markup) {
    std::string out = "<w:x" + ns_declarations(body_ns()) + ">";
    // The markup goes in unchecked, so the result is well formed only if the markup is; writable
    // relies on that to test a fragment.
    out.append(markup);
    out.append("</w:x>");
    return out;
}

std::optional<Math> resolve_numbers(const Math& math, bool display, std::uint32_t& counter) {
    // Inline equations, and those with anything beside the array, get no number and leave the
    // counter alone.
    if (!display || math.nodes.size() != 1) return std::nullopt;
    const auto* arr = std::get_if<EqArr>(&math.nodes.front().v);
    if (!arr) return std::nullopt;
    std::vector<Row> rows = arr->rows;
    bool numbered = false;
    for (Row& row : rows) {
        if (!has_number_mark(row)) continue;
        // The counter stops at its maximum instead of wrapping to 0. It moves before the position
        // check, so a marked row whose mark does not end it still uses up a number: from 4, such a
        // row takes 5 unseen and the next good row shows (6).
        if (counter != std::numeric_limits<std::uint32_t>::max()) ++counter;
        // The mark must be the last character of the run holding it, and end the row. The run is
        // the one holding the mark the equation sees: judged by a "#" in normal or literal text
        // before it, a row ending with its mark would use up a number and be saved without it.
        auto it = std::find_if(row.begin(), row.end(), [](const MNode& n) { return has_number_mark(Row{n}); });
        const auto& text = std::get<MRun>(it->v).text;
        // In "x=1#" the mark is at index 3 and size() - 1 is 3, so the row passes if no node
        // follows the run.
        if (text.find('#') != text.size() - 1 || it + 1 != row.end()) continue;
        Delim number;
        number.beg = U'(';
        number.end = U')';
        number.sep = std::nullopt;
        number.grow = true;
        number.shp_match = false;
        number.elems = {Row{MNode{MRun(std::to_string(counter))}}};
        // The number goes after the mark, which stays in the text: with the counter at 5, the row
        // becomes the run "x=1#" followed by (5).
        row.push_back(MNode{std::move(number)});
        numbered = true;
    }
    // The counter may have moved although nothing is returned.
    if (!numbered) return std::nullopt;
    Math out;
    // The kept markup in omml is not carried over: it lacks these numbers, and write_equation
    // would prefer it to the rows.
    out.nodes = {MNode{EqArr{std::move(rows)}}};
    out.jc = math.jc;
    out.linear = math.linear;
    return out;
}

void char_prop(W& w, std::string_view name, std::optional<char32_t> chr) {
    w.empty(name, {{"m:val", chr ? base::utf8::encode(*chr) : std::string()}});
}

void arg_inner(W& w, const Row& nodes, std::size_t depth) {
    // Ends the recursion, counting from 0 at the top of the equation. The argument's element is
    // already open in arg, so a cut leaves an empty argument and the markup stays balanced.
    if (depth > limits::kMaxMathDepth) return;
    for (const auto& n : nodes) node(w, n, depth);
}

void write_equation(W& w, std::string_view linear, bool display, const Math& math,
                    const std::optional<doc::props::Rgb>& run_color) {
    std::optional<Math> copy;
    // When the colours differ, the kept markup cannot be used, so a copy without omml is built and
    // written from its nodes. This includes kept red markup in a run without a colour. With
    // neither markup nor run colour, both sides are none and no copy is needed.
    if (run_color != kept_color(math.omml)) {
        copy.emplace();
        // Linear text is parsed already here, so that its runs can be coloured too.
        copy->nodes = math.nodes.empty() ? linear_nodes(linear) : math.nodes;
        copy->jc = math.jc;
        copy->linear = math.linear;
        if (run_color)
            doc::math_edit::each_run_mut(copy->nodes, [&](MRun& r) {
                // A run's own colour wins; the colour of the holding run only fills gaps.
                if (!r.color) r.color = run_color;
            });
    }
    const Math& m = copy ? *copy : math;

    if (display) {
        w.open("m:oMathPara");
        // The default, centerGroup, needs no element. The table starts with it because its index
        // is a MathJc, unlike the column table in matrix.
        if (m.jc != MathJc::centerGroup) {
            static constexpr std::array<std::string_view, 4> jc{"centerGroup", "center", "left", "right"};
            w.open("m:oMathParaPr");
            mval(w, "m:jc", jc[static_cast<std::size_t>(m.jc) % jc.size()]);
            w.close("m:oMathParaPr");
        }
    }
    // Kept markup brings its own m:oMath tags, so only the other branch opens and closes them.
    if (writable(m.omml)) {
        w.raw(m.omml);
    } else {
        w.open("m:oMath");
        arg_inner(w, m.nodes.empty() ? linear_nodes(linear) : m.nodes, 0);
        w.close("m:oMath");
    }
    if (display) w.close("m:oMathPara");
}

void math_pr(W& w, const MathProps& props) {
    static constexpr std::array<std::string_view, 3> bin{"before", "after", "repeat"};
    static constexpr std::array<std::string_view, 3> sub{"--", "-+", "+-"};
    w.open("m:mathPr");
    mval(w, "m:brkBin", bin[static_cast<std::size_t>(props.brkBin) % bin.size()]);
    mval(w, "m:brkBinSub", sub[static_cast<std::size_t>(props.brkBinSub) % sub.size()]);
    // The schema allows either m:wrapRight or m:wrapIndent, not both.
    if (props.wrapRight) {
        w.empty("m:wrapRight");
    } else {
        // An indent that is not finite becomes 72 points. The value is written in twentieths of a
        // point: 72 gives 1440, the upper limit 1584 gives 31680, and a negative indent gives 0.
        float indent = std::isfinite(props.wrapIndent) ? std::clamp(props.wrapIndent, 0.0f, 1584.0f) : 72.0f;
        mval(w, "m:wrapIndent", std::to_string(std::lround(static_cast<double>(indent) * 20)));
    }
    w.close("m:mathPr");
}

void write_object(W& w, const doc::para::obj::Equation& eq, const doc::props::CharProps& props,
                  std::uint32_t& equation_numbers) {
    // Numbers follow the order of calls, so equations must be written in document order with one
    // shared counter. Numbering comes before colouring, so the number's run is there when
    // write_equation fills in missing colours.
    auto numbered = resolve_numbers(eq.math, eq.display, equation_numbers);
    std::optional<doc::props::Rgb> color = props.color ? props.color->rgb : std::nullopt;
    write_equation(w, eq.linear, eq.display, numbered ? *numbered : eq.math, color);
}

}  // namespace quirewell::docx::write::math
