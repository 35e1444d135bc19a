// Equations written as presentation MathML: the linear text parsed into equation nodes, each
// node written as its MathML structure, runs split into numbers, identifiers and operators, and
// the linear text kept in an annotation so that our reader rebuilds the equation exactly.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/text/unicode.hpp"
#include "formats/html/html.hpp"
#include "formats/html/mathml_internal.hpp"

namespace quirewell::formats::mathml {

using doc::math::MNode;
using doc::math::MRun;
using doc::math::Row;
namespace dm = doc::math;

namespace {

// Both ends are inclusive. The binary search in `is_operator` compares only `hi`, so the ranges
// must stay ascending and must not overlap; an entry added out of order would hide others from the
// search.
struct CharRange {
    char32_t lo, hi;
};

// The characters beyond ASCII and Latin-1 written as operators, in ascending order.
constexpr CharRange kMathmlOperators[] = {
    {0x2061, 0x2061}, {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6},
    {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5},
    {0x21DA, 0x21DB}, {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C}, {0x220F, 0x2211}, {0x2212, 0x2214},
    {0x2216, 0x2219}, {0x221D, 0x221D}, {0x2223, 0x222A}, {0x222B, 0x2233}, {0x2234, 0x2238}, {0x223A, 0x223C},
    {0x2240, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262},
    {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B}, {0x228E, 0x229B},
    {0x229E, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF}, {0x22B2, 0x22B5}, {0x22B8, 0x22B8},
    {0x22BB, 0x22BD}, {0x22C0, 0x22C3}, {0x22C4, 0x22C6}, {0x22C8, 0x22CC}, {0x22CE, 0x22D3}, {0x22D8, 0x22D9},
    {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x2308, 0x230B}, {0x27E6, 0x27E9}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC},
    {0x2A00, 0x2A02}, {0x2A04, 0x2A04}, {0x2A06, 0x2A06}, {0x2A0C, 0x2A0C}, {0x2A3F, 0x2A3F}, {0x2A7D, 0x2A7E},
    {0x3008, 0x3009}};

// Whether the character is written as an operator.
bool is_operator(char32_t c) {
    // ASCII is settled here and never reaches the table: every printable character except letters
    // and digits is an operator, so `<` and `&` are too, while space and control characters are
    // not.
    if (c < 0x80) return c > 0x20 && c < 0x7F && !base::is_ascii_alnum(static_cast<char>(c));
    if (c == 0xB1 || c == 0xB7 || c == 0xD7 || c == 0xF7) return true;
    // Finds the first range that does not end below `c`, then checks that it also starts at or
    // before `c`. For 0x219A the range found is 0x219C to 0x219E, whose `lo` is larger, so the
    // answer is no; above 0x3009 the search returns the end.
    const auto* it = std::lower_bound(std::begin(kMathmlOperators), std::end(kMathmlOperators), c,
                                      [](const CharRange& r, char32_t v) { return r.hi < v; });
    return it != std::end(kMathmlOperators) && it->lo <= c;
}

// Encodes to UTF-8 before escaping, so an operator such as `<` becomes text instead of opening an
// element.
void put_esc(std::string& out, char32_t c) { out += html::esc(base::utf8::encode(c)); }

// ASCII letters are tested by range and characters from 0xAA on by their Unicode property;
// whatever lies between the two, and the ASCII digits, are not letters.
bool mathml_letter(char32_t c) {
    return (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) ||
           (c >= 0xAA && doc::unicode::is_alphabetic(c));
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// A number token's text in its run's style: in bold type its digits are the bold mathematical ones.
std::string bold_number_text(std::u32string_view number, std::optional<dm::MSty> sty) {
    // An unset style equals neither value, so such numbers keep their plain digits, as italic ones
    // do.
    const bool bold = sty == dm::MSty::bold || sty == dm::MSty::boldItalic;
    std::string out;
    for (const char32_t d : number) base::utf8::append(out, bold ? dm::math_alnum(d, true, false, dm::MScr::roman) : d);
    return out;
}

// The spacing form MathML shows above a base for a combining accent.
char32_t spacing_accent(char32_t c) {
    // A character outside the list is returned unchanged, so an accent that is already a spacing
    // character passes through.
    switch (c) {
    case 0x302:
        return U'^';
    case 0x303:
        return U'~';
    case 0x304:
        return 0xAF;
    case 0x305:
        return 0x203E;
    case 0x306:
        return 0x2D8;
    case 0x307:
        return 0x2D9;
    case 0x308:
        return 0xA8;
    case 0x30C:
        return 0x2C7;
    case 0x301:
        return 0xB4;
    case 0x300:
        return U'`';
    case 0x30A:
        return 0x2DA;
    case 0x20D7:
        return 0x2192;
    case 0x20D6:
        return 0x2190;
    case 0x20E1:
        return 0x2194;
    case 0x20D1:
        return 0x21C0;
    case 0x20D0:
        return 0x21BC;
    default:
        return c;
    }
}

// Wraps the nodes so that they count as exactly one child. Elements such as mfrac or msubsup read
// their children by position, so an empty operand must still leave an empty mrow; that also holds
// when `arg` writes nothing because of its depth limit.
void row(const Row& nodes, std::string& out, int depth) {
    out += "<mrow>";
    arg(nodes, out, depth, false);
    out += "</mrow>";
}

// The run writer: numbers, letters, operators and other characters, each an element of its own.
void run(const MRun& r, std::string& out, bool amp) {
    std::string c;
    // The attribute starts with a space, so it can be appended straight after an element name;
    // without a colour it stays empty and adds nothing.
    if (r.color) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", r.color->r, r.color->g, r.color->b);
        c = std::string(" mathcolor=\"#") + hex + "\"";
    }
    // Such a run is kept whole as text, without being split into numbers and operators, and its
    // spaces survive; in the other runs white space is dropped.
    if (r.nor) {
        if (!r.text.empty()) out += "<mtext" + c + ">" + html::esc(r.text) + "</mtext>";
        return;
    }
    // A run with no style set is italic only in the roman script, as variables are. An unset style
    // in another script is treated as upright.
    const bool italic =
        r.sty == dm::MSty::italic || r.sty == dm::MSty::boldItalic || (!r.sty && r.scr == dm::MScr::roman);
    const bool bold = r.sty == dm::MSty::bold || r.sty == dm::MSty::boldItalic;
    // Italic alone needs no mapped character, because MathML already shows a one-letter mi in
    // italics; only bold or another script goes through `math_alnum`.
    const bool mapped = bold || r.scr != dm::MScr::roman;
    const std::u32string cs = dm::chars_of(r.text);
    // The loop header does not advance `i`: the number branch moves it past the whole number, and
    // the other characters are stepped over once, below.
    for (std::size_t i = 0; i < cs.size();) {
        const char32_t ch = cs[i];
        const bool next_digit = i + 1 < cs.size() && is_digit(cs[i + 1]);
        // A dot starts a number only when a digit follows: `.5` is one number, while the dot in
        // `x.` is written as an operator.
        if (is_digit(ch) || (ch == U'.' && next_digit)) {
            std::u32string num;
            for (; i < cs.size(); ++i) {
                const char32_t d = cs[i];
                // A comma belongs to the number only before a digit, a dot in any place. So
                // `1,234` is one number, `1, 2` gives a number, a comma operator and a number, and
                // `3.` keeps its dot.
                if (!(is_digit(d) || d == U'.' || (d == U',' && i + 1 < cs.size() && is_digit(cs[i + 1])))) break;
                num += d;
            }
            out += "<mn" + c + ">" + html::esc(bold_number_text(num, r.sty)) + "</mn>";
            continue;
        }
        ++i;
        // `amp` is true only for the rows of an equation array, where `&` is dropped from the
        // output; elsewhere it is written as an operator.
        if (base::is_white_space(ch) || (amp && ch == U'&')) continue;
        if (mathml_letter(ch)) {
            if (mapped) {
                const char32_t m = dm::math_alnum(ch, bold, italic, r.scr);
                out += "<mi";
                // When the mapping leaves the letter as it was, an upright style has to be stated,
                // since a one-letter mi would otherwise be shown in italics.
                if (m == ch && !italic) out += " mathvariant=\"normal\"";
                out += c + ">";
                put_esc(out, m);
            } else {
                out += italic ? "<mi" + c + ">" : "<mi mathvariant=\"normal\"" + c + ">";
                put_esc(out, ch);
            }
            out += "</mi>";
        } else if (is_operator(ch)) {
            mo(ch, c, out);
        } else {
            // What is neither digit, letter, operator nor white space still gets an element of its
            // own, so it is not lost from the equation.
            out += "<mi" + c + ">";
            put_esc(out, ch);
            out += "</mi>";
        }
    }
}

void write_nary(const dm::Nary& n, std::string& out, int depth) {
    // A location set on the node wins. Without one, integral signs take their limits at the side
    // and other operators above and below.
    const bool under_over = n.lim_loc ? *n.lim_loc == dm::LimLoc::undOvr : !is_integral(n.chr);
    // A limit counts only if it is neither hidden nor empty, and the wrapper follows from what
    // remains: a lower limit alone gives munder or msub, none at all gives the bare operator. The
    // wrapper must match the number of children written below.
    const bool lower = !n.sub_hide && !n.sub.empty();
    const bool upper = !n.sup_hide && !n.sup.empty();
    const char* wrapper = nullptr;
    if (lower && upper)
        wrapper = under_over ? "munderover" : "msubsup";
    else if (lower)
        wrapper = under_over ? "munder" : "msub";
    else if (upper)
        wrapper = under_over ? "mover" : "msup";
    out += "<mrow>";
    if (wrapper) out += std::string("<") + wrapper + ">";
    // With movable limits, MathML would shift them to the side in inline equations, against the
    // wrapper chosen above.
    mo(n.chr, " largeop=\"true\" movablelimits=\"false\"", out);
    // The order operator, lower, upper is fixed by MathML, which tells subscript from superscript
    // by position alone.
    if (lower) row(n.sub, out, depth);
    if (upper) row(n.sup, out, depth);
    if (wrapper) out += std::string("</") + wrapper + ">";
    // The operand comes after the wrapper is closed, so the limits attach to the operator and not
    // to the expression.
    row(n.e, out, depth);
    out += "</mrow>";
}

void write_delim(const dm::Delim& d, std::string& out, int depth) {
    // Stretching is switched off explicitly when the delimiter must not grow; otherwise nothing is
    // written and the operator's default applies.
    const std::string s = d.grow ? "" : " stretchy=\"false\"";
    out += "<mrow>";
    if (d.beg) mo(*d.beg, " fence=\"true\" form=\"prefix\"" + s, out);
    for (std::size_t i = 0; i < d.elems.size(); ++i) {
        // Separators go only between elements, so three elements get two. A vertical bar is used
        // when the node names none.
        if (i) mo(d.sep.value_or(U'|'), " separator=\"true\"" + s, out);
        row(d.elems[i], out, depth);
    }
    if (d.end) mo(*d.end, " fence=\"true\" form=\"postfix\"" + s, out);
    out += "</mrow>";
}

void write_box(const dm::BorderBox& b, std::string& out, int depth) {
    std::vector<std::string_view> words;
    constexpr std::string_view kSides[] = {"top", "bottom", "left", "right"};
    constexpr std::string_view kStrikes[] = {"horizontalstrike", "verticalstrike", "updiagonalstrike",
                                             "downdiagonalstrike"};
    for (int i = 0; i < 4; ++i)
        if (!b.hide[i]) words.push_back(kSides[i]);
    // This test must come before the strikes are added: three sides and one strike would also make
    // four words and would wrongly turn into a full box.
    if (words.size() == 4) words = {"box"};
    for (int i = 0; i < 4; ++i)
        if (b.strike[i]) words.push_back(kStrikes[i]);
    out += "<menclose notation=\"";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += ' ';
        out += words[i];
    }
    out += "\">";
    arg(b.e, out, depth, false);
    out += "</menclose>";
}

// Writes one node by its type and hands `depth + 1` to the children, which is what lets `arg` stop
// deep nesting. There is no fallback branch: a node type added to the variant without a case here
// is written as nothing.
void write_node(const MNode& node, std::string& out, int depth, bool amp) {
    const int in = depth + 1;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, MRun>) {
                run(x, out, amp);
            } else if constexpr (std::is_same_v<T, dm::Frac>) {
                // Only stacked fractions, with or without a bar, become mfrac. The rest are
                // written on one line, with U+2044 between the parts for a skewed one and a plain
                // `/` otherwise.
                if (x.kind == dm::FracKind::bar || x.kind == dm::FracKind::noBar) {
                    out += x.kind == dm::FracKind::bar ? "<mfrac>" : "<mfrac linethickness=\"0\">";
                    row(x.num, out, in);
                    row(x.den, out, in);
                    out += "</mfrac>";
                } else {
                    out += "<mrow>";
                    row(x.num, out, in);
                    mo(x.kind == dm::FracKind::skewed ? U'\u2044' : U'/', "", out);
                    row(x.den, out, in);
                    out += "</mrow>";
                }
            } else if constexpr (std::is_same_v<T, dm::Script>) {
                switch (x.kind) {
                case dm::ScriptKind::sup:
                    out += "<msup>";
                    row(x.base, out, in);
                    row(x.sup, out, in);
                    out += "</msup>";
                    break;
                case dm::ScriptKind::sub:
                    out += "<msub>";
                    row(x.base, out, in);
                    row(x.sub, out, in);
                    out += "</msub>";
                    break;
                case dm::ScriptKind::subSup:
                    out += "<msubsup>";
                    row(x.base, out, in);
                    row(x.sub, out, in);
                    row(x.sup, out, in);
                    out += "</msubsup>";
                    break;
                case dm::ScriptKind::pre:
                    out += "<mmultiscripts>";
                    row(x.base, out, in);
                    // Scripts after this marker stand before the base and are read in pairs, sub
                    // then sup. Both are written even when one is empty, to keep the pair
                    // complete.
                    out += "<mprescripts/>";
                    row(x.sub, out, in);
                    row(x.sup, out, in);
                    out += "</mmultiscripts>";
                    break;
                }
            } else if constexpr (std::is_same_v<T, dm::Rad>) {
                // A hidden or empty degree means a square root. msqrt accepts any number of
                // children, so no mrow is needed, while mroot needs exactly two, with the radicand
                // before the degree.
                if (x.deg_hide || x.deg.empty()) {
                    out += "<msqrt>";
                    arg(x.e, out, in, false);
                    out += "</msqrt>";
                } else {
                    out += "<mroot>";
                    row(x.e, out, in);
                    row(x.deg, out, in);
                    out += "</mroot>";
                }
            } else if constexpr (std::is_same_v<T, dm::Nary>) {
                write_nary(x, out, in);
            } else if constexpr (std::is_same_v<T, dm::Delim>) {
                write_delim(x, out, in);
            } else if constexpr (std::is_same_v<T, dm::Func>) {
                out += "<mrow>";
                func_name(x.name, out, in);
                // U+2061 is the invisible function application sign: it shows nothing but tells a
                // MathML reader that the name applies to what follows.
                mo(0x2061, "", out);
                row(x.e, out, in);
                out += "</mrow>";
            } else if constexpr (std::is_same_v<T, dm::Lim>) {
                out += x.upper ? "<mover>" : "<munder>";
                // Going through `func_name` keeps a base such as `lim` in one identifier instead
                // of three separate letters.
                func_name(x.e, out, in);
                row(x.lim, out, in);
                out += x.upper ? "</mover>" : "</munder>";
            } else if constexpr (std::is_same_v<T, dm::Acc>) {
                out += "<mover accent=\"true\">";
                row(x.e, out, in);
                mo(spacing_accent(x.chr), "", out);
                out += "</mover>";
            } else if constexpr (std::is_same_v<T, dm::Bar>) {
                out += x.top ? "<mover accent=\"true\">" : "<munder accentunder=\"true\">";
                row(x.e, out, in);
                mo(x.top ? U'\u203E' : U'_', "", out);
                out += x.top ? "</mover>" : "</munder>";
            } else if constexpr (std::is_same_v<T, dm::BorderBox>) {
                write_box(x, out, in);
            } else if constexpr (std::is_same_v<T, dm::Boxed>) {
                row(x.e, out, in);
            } else if constexpr (std::is_same_v<T, dm::GroupChr>) {
                out += x.top ? "<mover>" : "<munder>";
                row(x.e, out, in);
                mo(x.chr, " stretchy=\"true\"", out);
                out += x.top ? "</mover>" : "</munder>";
            } else if constexpr (std::is_same_v<T, dm::EqArr>) {
                out += "<mtable displaystyle=\"true\">";
                for (const Row& r : x.rows) {
                    out += "<mtr><mtd>";
                    // The one call that passes `amp` as true. It reaches only runs directly in the
                    // row, since deeper nodes are written with false.
                    arg(r, out, in, true);
                    out += "</mtd></mtr>";
                }
                out += "</mtable>";
            } else if constexpr (std::is_same_v<T, dm::Matrix>) {
                out += "<mtable>";
                for (const auto& r : x.rows) {
                    out += "<mtr>";
                    for (std::size_t j = 0; j < r.size(); ++j) {
                        // Columns beyond the end of `col_jc` are centred. With one entry and three
                        // columns, the second and third get a plain mtd, whose default alignment
                        // is already centre.
                        const auto jc = j < x.col_jc.size() ? x.col_jc[j] : dm::ColJc::center;
                        out += jc == dm::ColJc::left    ? "<mtd columnalign=\"left\">"
                               : jc == dm::ColJc::right ? "<mtd columnalign=\"right\">"
                                                        : "<mtd>";
                        arg(r[j], out, in, false);
                        out += "</mtd>";
                    }
                    out += "</mtr>";
                }
                out += "</mtable>";
            } else if constexpr (std::is_same_v<T, dm::Phant>) {
                // Size and visibility are independent: a shown phantom with zero width is drawn
                // but takes no horizontal room, and a hidden one without zero flags leaves an
                // empty space of its full size.
                std::string attrs;
                if (x.zero_wid) attrs += " width=\"0\"";
                if (x.zero_asc) attrs += " height=\"0\"";
                if (x.zero_desc) attrs += " depth=\"0\"";
                if (!attrs.empty()) out += "<mpadded" + attrs + ">";
                if (x.show) {
                    row(x.e, out, in);
                } else {
                    out += "<mphantom>";
                    arg(x.e, out, in, false);
                    out += "</mphantom>";
                }
                if (!attrs.empty()) out += "</mpadded>";
            }
        },
        node.v);
}

}  // namespace

// `attrs` is inserted as it stands, so it must be empty or begin with a space and be escaped
// already; only the character is escaped here.
void mo(char32_t c, std::string_view attrs, std::string& out) {
    out += "<mo";
    out += attrs;
    out += '>';
    put_esc(out, c);
    out += "</mo>";
}

void func_name(const Row& nodes, std::string& out, int depth) {
    // A single run made only of letters, such as `sin`, becomes one identifier, which MathML shows
    // upright when it has several letters. Anything else, such as `log2`, is split up by the run
    // writer. The test for empty text is needed because `all_of` accepts an empty string.
    if (nodes.size() == 1)
        if (const auto* r = std::get_if<MRun>(&nodes[0].v); r && !r->nor && !r->text.empty()) {
            const std::u32string cs = dm::chars_of(r->text);
            if (std::all_of(cs.begin(), cs.end(), mathml_letter)) {
                out += "<mi>" + html::esc(r->text) + "</mi>";
                return;
            }
        }
    out += "<mrow>";
    arg(nodes, out, depth, false);
    out += "</mrow>";
}

void arg(const Row& nodes, std::string& out, int depth, bool amp) {
    // Bounds the recursion through `write_node`: nodes nested deeper than 64 levels are left out
    // silently, while the elements around them are still closed.
    if (depth > 64) return;
    for (const MNode& n : nodes) write_node(n, out, depth, amp);
}

std::string to_mathml(const Row& nodes, bool display, std::string_view linear) {
    std::string out = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"";
    if (display) out += " display=\"block\"";
    // The semantics element takes its first child as the equation and the annotation after it, so
    // all nodes have to sit inside one mrow.
    out += "><semantics><mrow>";
    arg(nodes, out, 0, false);
    out += "</mrow>";
    std::string text(linear);
    // The caller's linear text is kept as given; only when it is empty is one built from the
    // nodes. If that is empty too, no annotation is written.
    if (text.empty()) dm::lin_arg(nodes, text, 0);
    if (!text.empty()) out += "<annotation encoding=\"application/x-unicodemath\">" + html::esc(text) + "</annotation>";
    out += "</semantics></math>";
    return out;
}

std::string linear_to_mathml(std::string_view linear, bool display) {
    // Passes the source text along with the parsed nodes, so the annotation holds the input itself
    // and not a text rebuilt from the nodes.
    return to_mathml(doc::math_linear::parse(linear), display, linear);
}

}  // namespace quirewell::formats::mathml
