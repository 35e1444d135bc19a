// The LaTeX writer: every node of a row as LaTeX math source.
#include <unicode/uchar.h>

#include "base/utf8.hpp"
#include "doc/eq/math_latex.hpp"
#include "doc/eq/math_symbols.hpp"
#include "doc/limits.hpp"

namespace quirewell::doc::math_latex {

using math::MNode;
using math::MRun;
using math::Row;

namespace {

// contents() writes nothing for a row below this depth, while braced() still writes its braces, so
// an over-deep tree comes out as empty groups and stays balanced.
constexpr int kLatexWriteDepth = limits::kMathDepth;

// Used for the inside of \text{}. Characters outside ASCII go through as UTF-8 here, without the
// symbol names escape_math() looks up, since those are math commands.
void escape_text(std::string_view text, std::string& out) {
    for (char32_t c : math::chars_of(text)) {
        if (std::u32string_view(U"#$%&_{}~").find(c) != std::u32string_view::npos) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == U'\\') {
            out += "\\backslash{}";
        } else {
            base::utf8::append(out, c);
        }
    }
}

// Keyword names that are this system's own, not LaTeX commands: a character named by one of
// them is written as itself, which LaTeX readers (ours included) take as that character. Written
// as "\name" they would make the copied LaTeX fail to parse in LaTeX and KaTeX (an unknown
// command) or, for the linear format's structure characters, mean something else.
bool latex_command(std::string_view name) {
    // Names are compared whole and case counts, which is why both "dd" and "Dd" are listed. A
    // symbol name missing from this list is taken to be a real LaTeX command.
    constexpr std::string_view kOwnNames[] = {
        "of",      "box",     "sqrt",     "rect",    "above",     "below",      "matrix",    "ensp",
        "emsp",    "thicksp", "medsp",    "thinsp",  "hairsp",    "nbsp",       "zwsp",      "dd",
        "Dd",      "ee",      "ii",       "jj",      "dprime",    "trprime",    "tvec",      "lhvec",
        "hvec",    "lbbrack", "rbbrack",  "qed",     "adots",     "naryand",    "funcapply", "placeholder",
        "eqarray", "overbar", "underbar", "phantom", "overbrace", "underbrace", "overparen", "underparen",
        "atop",    "sdiv",    "ldiv",     "cbrt",    "qdrt",      "Angstrom",   "begin",     "end",
        "left",    "right",   "defeq"};
    for (std::string_view own : kOwnNames)
        if (name == own) return false;
    return true;
}

// Answers true for whatever is not listed, so it means something only for text that
// is_function_name() has already accepted, as in write_run().
bool latex_function(std::string_view name) {
    for (std::string_view own : {"arccot", "arccsc", "arcsec", "csch", "sech"})
        if (name == own) return false;
    return true;
}

// Writes run text for math mode. A character with a LaTeX command becomes that command plus a
// space; one without a usable name stays as UTF-8.
void escape_math(std::string_view text, std::string& out) {
    for (char32_t c : math::chars_of(text)) {
        if (std::u32string_view(U"#$%&_{}").find(c) != std::u32string_view::npos) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == U'\\') {
            out += "\\backslash ";
        } else if (c == 0x2212) {
            // A typed '-' is set as a minus sign in math mode. This test has to come before the
            // symbol lookup, or U+2212 would be written by name or as itself.
            out += '-';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            auto name = math_symbols::symbol_name(c);
            // The short circuit matters: *name may be read only when the lookup found something,
            // and keep is false only in that case.
            bool keep = !name || !latex_command(*name);
            if (keep) {
                base::utf8::append(out, c);
            } else {
                // The space ends the command name. Without it a character named "alpha" followed
                // by x would read as the unknown command "\alphax"; math mode ignores the space
                // itself.
                out += '\\';
                out += *name;
                out += ' ';
            }
        }
    }
}

// Goes by the Unicode property, so Greek or Cyrillic letters count as well as ASCII ones. Empty
// text gives false.
bool has_alphabetic(std::string_view text) {
    for (char32_t c : math::chars_of(text))
        if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    return false;
}

// The attributes are tried in a fixed order: nor, then scr, then sty. The first that matches picks
// the one wrapper, so sty is looked at only when scr is roman.
void write_run(const MRun& r, std::string& out) {
    auto wrapped = [&](const char* open) {
        out += open;
        escape_math(r.text, out);
        out += '}';
    };
    // Text runs go through escape_text(), because math commands and math spacing do not apply
    // inside \text{}.
    if (r.nor) {
        out += "\\text{";
        escape_text(r.text, out);
        out += '}';
        return;
    }
    switch (r.scr) {
    case math::MScr::script:
        return wrapped("\\mathcal{");
    case math::MScr::fraktur:
        return wrapped("\\mathfrak{");
    case math::MScr::doubleStruck:
        return wrapped("\\mathbb{");
    case math::MScr::sansSerif:
        return wrapped("\\mathsf{");
    case math::MScr::monospace:
        return wrapped("\\mathtt{");
    case math::MScr::roman:
        break;
    }
    if (r.sty == math::MSty::bold) return wrapped("\\mathbf{");
    if (r.sty == math::MSty::boldItalic) return wrapped("\\boldsymbol{");
    if (r.sty == math::MSty::plain) {
        // Upright type makes no difference to operators and digits, which LaTeX does not slant, so
        // a plain "+" or "12" is written without \mathrm.
        if (!has_alphabetic(r.text)) return escape_math(r.text, out);
        if (math_symbols::is_function_name(r.text)) {
            // Function names LaTeX has no command for are written as operator names, which
            // read back as the same plain run: "\sech" would fail to parse in LaTeX and KaTeX.
            if (!latex_function(r.text)) {
                out += "\\operatorname{" + r.text + "}";
                return;
            }
            // The whole run must be a function name to get here. The closing space keeps the
            // command apart from what follows: "\sin x", not "\sinx".
            out += '\\';
            out += r.text;
            out += ' ';
            return;
        }
        return wrapped("\\mathrm{");
    }
    // What is left needs no wrapper, as LaTeX sets math letters in italic by default.
    escape_math(r.text, out);
}

// Gives the token that follows \left or \right. Both commands demand a delimiter, so an absent one
// becomes ".", LaTeX's invisible delimiter.
std::string delim_tex(std::optional<char32_t> c) {
    if (!c) return ".";
    // Braces must be caught before the ASCII case below, since a bare brace would open or close a
    // group.
    if (*c == U'{') return "\\{";
    if (*c == U'}') return "\\}";
    if (*c == 0x2016) return "\\|";
    if (*c < 0x80) return std::string(1, static_cast<char>(*c));
    // The trailing space ends the command, so that a letter at the start of the content is not
    // read as part of the delimiter's name.
    if (auto name = math_symbols::symbol_name(*c); name && latex_command(*name)) return "\\" + std::string(*name) + " ";
    return base::utf8::encode(*c);
}

// Both the combining overline U+0305 and the macron U+00AF map to "bar". A character with no case
// of its own, U+20D7 included, falls to "vec".
std::string_view accent_name(char32_t c) {
    switch (c) {
    case 0x300:
        return "grave";
    case 0x301:
        return "acute";
    case 0x302:
        return "hat";
    case 0x303:
        return "tilde";
    case 0x305:
    case 0x00AF:
        return "bar";
    case 0x306:
        return "breve";
    case 0x307:
        return "dot";
    case 0x308:
        return "ddot";
    case 0x30C:
        return "check";
    case 0x20D6:
        return "overleftarrow";
    case 0x20DB:
        return "dddot";
    case 0x20E1:
        return "overleftrightarrow";
    default:
        return "vec";
    }
}

// Declared ahead because contents() and node() call each other.
void node(const MNode& n, std::string& out, int depth);

// The one place where depth grows for nested rows. Code that walks a row without calling this must
// do its own depth check, as the EqArr branch of node() does.
void contents(const Row& row, std::string& out, int depth) {
    if (depth > kLatexWriteDepth) return;
    for (const MNode& n : row) node(n, out, depth + 1);
}

// The braces are written even around an empty row, so a command such as \frac gets its full number
// of arguments.
void braced(const Row& row, std::string& out, int depth) {
    out += '{';
    contents(row, out, depth);
    out += '}';
}

bool plain_function_run(const Row& row) {
    if (row.size() != 1) return false;
    const auto* r = std::get_if<MRun>(&row[0].v);
    return r && r->sty == math::MSty::plain && math_symbols::is_function_name(r->text);
}

// Picks the branch by the node's type at compile time; a type with no branch would write nothing.
// Branches hand on their own depth unchanged, and contents() adds the one.
void node(const MNode& n, std::string& out, int depth) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, MRun>) {
                write_run(x, out);
            } else if constexpr (std::is_same_v<T, math::Frac>) {
                if (x.kind == math::FracKind::bar) {
                    out += "\\frac";
                    braced(x.num, out, depth), braced(x.den, out, depth);
                } else if (x.kind == math::FracKind::noBar) {
                    // The first two empty arguments mean no delimiters, 0pt removes the fraction
                    // line, and the empty last one leaves the size to the context.
                    out += "\\genfrac{}{}{0pt}{}";
                    braced(x.num, out, depth), braced(x.den, out, depth);
                } else {
                    braced(x.num, out, depth);
                    out += '/';
                    braced(x.den, out, depth);
                }
            } else if constexpr (std::is_same_v<T, math::Script>) {
                if (x.kind == math::ScriptKind::pre) {
                    // The empty group carries the scripts so that they stand before the base:
                    // {}_{a}^{b}{X}. Without it they would attach to whatever was written last.
                    out += "{}_";
                    braced(x.sub, out, depth);
                    out += '^';
                    braced(x.sup, out, depth);
                    braced(x.base, out, depth);
                    return;
                }
                // The base is braced because it may carry scripts itself: {{x}^{2}}^{3} is valid,
                // while x^{2}^{3} is a double superscript error.
                braced(x.base, out, depth);
                // The two tests exclude the opposite kind rather than name their own, so a node
                // with both scripts passes both and gets _ first, then ^.
                if (x.kind != math::ScriptKind::sup) out += '_', braced(x.sub, out, depth);
                if (x.kind != math::ScriptKind::sub) out += '^', braced(x.sup, out, depth);
            } else if constexpr (std::is_same_v<T, math::Rad>) {
                out += "\\sqrt";
                if (!x.deg_hide && !x.deg.empty()) {
                    out += '[';
                    contents(x.deg, out, depth);
                    out += ']';
                }
                braced(x.e, out, depth);
            } else if constexpr (std::is_same_v<T, math::Nary>) {
                // No space is needed after the name: what follows is a backslash, _, ^ or a space,
                // and each of them ends it.
                if (auto name = math_symbols::symbol_name(x.chr))
                    out += "\\" + std::string(*name);
                else
                    base::utf8::append(out, x.chr);
                // LaTeX sets the limits of integrals at the side by default, so subSup needs no
                // command for them. Other operators, such as U+2211, take limits above and below
                // in display style and need \nolimits.
                bool integral = (x.chr >= 0x222B && x.chr <= 0x2233) || x.chr == 0x2A0C;
                if (x.lim_loc == math::LimLoc::undOvr) out += "\\limits";
                if (x.lim_loc == math::LimLoc::subSup && !integral) out += "\\nolimits";
                if (!x.sub_hide && !x.sub.empty()) out += '_', braced(x.sub, out, depth);
                if (!x.sup_hide && !x.sup.empty()) out += '^', braced(x.sup, out, depth);
                out += ' ';
                braced(x.e, out, depth);
            } else if constexpr (std::is_same_v<T, math::Delim>) {
                // \left and \right must come in pairs, so both are written even when a delimiter
                // is absent. Elements are parted by \middle|, so three elements give two bars.
                out += "\\left" + delim_tex(x.beg);
                for (std::size_t i = 0; i < x.elems.size(); ++i) {
                    if (i) out += "\\middle|";
                    contents(x.elems[i], out, depth);
                }
                out += "\\right" + delim_tex(x.end);
            } else if constexpr (std::is_same_v<T, math::Func>) {
                // The name is not braced, so that a command such as \sin keeps its operator
                // spacing.
                contents(x.name, out, depth);
                braced(x.e, out, depth);
            } else if constexpr (std::is_same_v<T, math::Lim>) {
                // A limit on a brace becomes the brace's label: \overbrace{e}^{lim}. The inner
                // node is written here directly, since \overset around it would not set the label
                // as the brace's own.
                if (x.e.size() == 1)
                    if (const auto* g = std::get_if<math::GroupChr>(&x.e[0].v)) {
                        out += g->top ? "\\overbrace" : "\\underbrace";
                        braced(g->e, out, depth);
                        out += x.upper ? '^' : '_';
                        braced(x.lim, out, depth);
                        return;
                    }
                if (!x.upper && plain_function_run(x.e)) {
                    contents(x.e, out, depth);
                    out += '_';
                    braced(x.lim, out, depth);
                    return;
                }
                out += x.upper ? "\\overset" : "\\underset";
                braced(x.lim, out, depth);
                braced(x.e, out, depth);
            } else if constexpr (std::is_same_v<T, math::Acc>) {
                out += "\\" + std::string(accent_name(x.chr));
                braced(x.e, out, depth);
            } else if constexpr (std::is_same_v<T, math::Bar>) {
                out += x.top ? "\\overline" : "\\underline";
                braced(x.e, out, depth);
            } else if constexpr (std::is_same_v<T, math::BorderBox>) {
                out += "\\boxed";
                braced(x.e, out, depth);
            } else if constexpr (std::is_same_v<T, math::Boxed>) {
                braced(x.e, out, depth);
            } else if constexpr (std::is_same_v<T, math::GroupChr>) {
                out += x.top ? "\\overbrace" : "\\underbrace";
                braced(x.e, out, depth);
            } else if constexpr (std::is_same_v<T, math::EqArr>) {
                // A single row with a number mark is written as a bare row, with no aligned
                // environment around it.
                if (x.rows.size() == 1 && math::has_number_mark(x.rows[0])) {
                    contents(x.rows[0], out, depth);
                    return;
                }
                out += "\\begin{aligned}";
                for (std::size_t i = 0; i < x.rows.size(); ++i) {
                    if (i) out += "\\\\";
                    // These rows are walked without contents(), so its depth check is repeated
                    // here. Using continue keeps the row separators in place.
                    if (depth > kLatexWriteDepth) continue;
                    for (const MNode& c : x.rows[i]) {
                        const auto* r = std::get_if<MRun>(&c.v);
                        // A '&' in a run that is not lit is an alignment mark. In a lit run it is
                        // a character, which write_run() escapes as "\&".
                        if (!r || r->lit || r->text.find('&') == std::string::npos) {
                            node(c, out, depth + 1);
                            continue;
                        }
                        std::string_view t = r->text;
                        for (std::size_t at = 0;;) {
                            std::size_t amp = t.find('&', at);
                            // Each piece copies the run's attributes, so it gets its own wrapper:
                            // bold "a&b" gives \mathbf{a}&\mathbf{b}. An alignment mark inside a
                            // group would not parse.
                            MRun piece = *r;
                            // With no further '&' the count is npos and the rest is taken. After a
                            // final '&', at equals the text's length, which substr() accepts and
                            // answers with an empty piece.
                            piece.text = std::string(t.substr(at, amp == std::string_view::npos ? amp : amp - at));
                            write_run(piece, out);
                            if (amp == std::string_view::npos) break;
                            out += '&';
                            at = amp + 1;
                        }
                    }
                }
                out += "\\end{aligned}";
            } else if constexpr (std::is_same_v<T, math::Matrix>) {
                out += "\\begin{matrix}";
                for (std::size_t i = 0; i < x.rows.size(); ++i) {
                    if (i) out += "\\\\";
                    // Cell content goes through write_run(), which escapes a '&' in the text, so
                    // only the marks written here part columns.
                    for (std::size_t j = 0; j < x.rows[i].size(); ++j) {
                        if (j) out += '&';
                        contents(x.rows[i][j], out, depth);
                    }
                }
                out += "\\end{matrix}";
            } else if constexpr (std::is_same_v<T, math::Phant>) {
                out += "\\phantom";
                braced(x.e, out, depth);
            }
        },
        n.v);
}

bool white(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

}  // namespace

// Blank ends are trimmed because commands leave a space behind them: a row holding one named
// symbol gives "\alpha", not "\alpha ".
std::string to_latex(const Row& row) {
    std::string out;
    for (const MNode& n : row) node(n, out, 1);
    std::size_t a = 0, b = out.size();
    while (a < b) {
        // Both loops step over whole UTF-8 characters, since white space here includes characters
        // longer than one byte. If all is blank, a meets b and the result is empty.
        auto d = base::utf8::decode(out, a);
        if (!white(d.cp)) break;
        a += d.len;
    }
    while (b > a) {
        std::size_t p = base::utf8::prev_boundary(out, b);
        if (!white(base::utf8::decode(out, p).cp)) break;
        b = p;
    }
    return out.substr(a, b - a);
}

}  // namespace quirewell::doc::math_latex
