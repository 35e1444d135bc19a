// The LaTeX reader: a tokenizer, then a recursive-descent parser over the tokens, with the
// vocabulary of commands and environments it knows.
#include <unicode/uchar.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/eq/math_latex.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/eq/math_linear_internal.hpp"
#include "doc/eq/math_symbols.hpp"
#include "doc/limits.hpp"

namespace quirewell::doc::math_latex {

using math::MNode;
using math::MRun;
using math::Row;

namespace {

constexpr std::size_t kLatexMaxChars = 20'000;
// Counted by both seq and level_atom, so a braced group read as an ordinary atom uses two levels,
// one in each.
constexpr unsigned kLatexMaxDepth = limits::kMathDepth;
// Operators in sequences nested deeper than this take no operand.
constexpr unsigned kNaryOperandLevels = 31;

enum class Tk : std::uint8_t { command, open, close, sup, sub, column, row, character };

struct Token {
    Tk kind;
    std::string name;  // of a command
    char32_t ch = 0;   // of a character
};

// These names must match the ones Lp::command reads with raw_arg as text. A name present only
// there would lose its spaces, because tokenize drops white space outside text mode.
bool is_text_command(std::string_view n) {
    return n == "text" || n == "mbox" || n == "textrm" || n == "textbf" || n == "textit" || n == "textnormal";
}

bool ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool latex_space(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

// Splits the source into tokens and decides which white space survives: none in math mode, one
// space for each run inside the braces of a text command. "\text{a  b}" becomes command, open, a,
// space, b, close. White space leaves text_pending untouched, so "\text {a}" enters text mode as
// well.
std::vector<Token> tokenize(std::string_view source) {
    std::u32string s = math::chars_of(source, kLatexMaxChars);
    std::vector<Token> out;
    bool text_mode = false;
    unsigned braces = 0;        // open braces inside text mode, the entering one included
    bool text_pending = false;  // a text command was just read in math mode
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = s[i];
        if (latex_space(c)) {
            ++i;
            // out.back() exists here, because text mode starts only after an open token has been
            // pushed.
            if (text_mode && !(out.back().kind == Tk::character && out.back().ch == U' '))
                out.push_back({Tk::character, {}, U' '});
            continue;
        }
        bool was_pending = text_pending;
        text_pending = false;
        if (c == U'\\') {
            // A backslash with nothing after it ends the scan and leaves no token.
            if (i + 1 >= s.size()) break;
            char32_t n = s[i + 1];
            if (n == U'\\') {
                out.push_back({Tk::row, {}, 0});
                i += 2;
            } else if (ascii_letter(n)) {
                std::size_t e = i + 1;
                std::string name;
                while (e < s.size() && ascii_letter(s[e])) name += static_cast<char>(s[e++]);
                text_pending = !text_mode && is_text_command(name);
                out.push_back({Tk::command, std::move(name), 0});
                i = e;
            } else {
                // An escaped brace becomes a command token, so it opens or closes no group and
                // leaves the brace count alone.
                out.push_back({Tk::command, base::utf8::encode(n), 0});
                i += 2;
            }
            continue;
        }
        ++i;
        switch (c) {
        case U'{':
            out.push_back({Tk::open, {}, 0});
            if (text_mode) {
                // The count stops at its maximum, since wrapping round to zero would upset the
                // test that ends text mode.
                if (braces < ~0u) ++braces;
            } else if (was_pending) {
                text_mode = true;
                braces = 1;
            }
            break;
        case U'}':
            out.push_back({Tk::close, {}, 0});
            if (text_mode && --braces == 0) text_mode = false;
            break;
        case U'^':
            out.push_back({Tk::sup, {}, 0});
            break;
        case U'_':
            out.push_back({Tk::sub, {}, 0});
            break;
        case U'&':
            out.push_back({Tk::column, {}, 0});
            break;
        case U'~':
            out.push_back({Tk::character, {}, 0x00A0});
            break;
        default:
            out.push_back({Tk::character, {}, c});
        }
    }
    return out;
}

MNode plain_run(std::string text) { return MNode{MRun(std::move(text))}; }
MNode char_run(char32_t c) { return plain_run(base::utf8::encode(c)); }

// Lp::command makes a math::Nary of a symbol in this set and a plain character run of the others.
bool is_nary_char(char32_t c) {
    return (c >= 0x220F && c <= 0x2211) || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) ||
           std::u32string_view(U"\u2A00\u2A01\u2A02\u2A04\u2A06\u2A0C").find(c) != std::u32string_view::npos;
}

// Tells nary_operands where an operand ends: in \sum a+b the plus sign stops it, leaving a as the
// operand. U+2215 is exempt from the operator test, so a division slash stays inside the operand.
bool operand_stop(char32_t c) {
    if (std::u32string_view(U"&*+,-:;<=>\u00B1\u00B7\u00D7\u00F7").find(c) != std::u32string_view::npos) return true;
    return c != 0x2215 && math_linear::is_operator_char(c);
}

bool any_too_deep(const Row& row) {
    for (const MNode& n : row)
        if (math::too_deep(n)) return true;
    return false;
}

// A delimiter argument of \genfrac, as its text: none when empty or "."; one character; a
// command such as \{ or \langle for the character it names.
std::optional<char32_t> genfrac_delim(std::string_view text) {
    text = base::trim_white_space(text);
    if (text.empty() || text == ".") return std::nullopt;
    if (text.front() == '\\') {
        const std::string_view name = text.substr(1);
        if (name == "{" || name == "}") return static_cast<char32_t>(name.front());
        if (name == "|") return 0x2016;
        return math_symbols::symbol(name);
    }
    const std::u32string chars = math::chars_of(text);
    if (chars.size() == 1) return chars.front();
    return std::nullopt;
}

// An n-ary operator without an operand takes the mark as its own limit: in \sum_{i}^{n} the first
// call fills sub, the second fills sup, and each clears its hide flag. This depends on operands
// being attached only after the scripts are read, at the end of seq. Other bases, or none, go to
// attach_script.
MNode script(std::optional<MNode> base, bool sup, Row arg) {
    if (base)
        if (auto* n = std::get_if<math::Nary>(&base->v); n && n->e.empty()) {
            (sup ? n->sup : n->sub) = std::move(arg);
            (sup ? n->sup_hide : n->sub_hide) = false;
            return std::move(*base);
        }
    return math_linear::attach_script(std::move(base), sup, std::move(arg));
}

// Gives each n-ary operator that still lacks an operand the nodes after it, up to a run that
// starts with a stop character. In \sum\sum x+y the outer operator collects the inner one and x,
// and the recursive call then hands x to the inner one. An operator left empty by a group, as in
// {\sum}x, gets its turn when the enclosing sequence ends.
Row nary_operands(Row row, unsigned depth) {
    Row out;
    for (std::size_t i = 0; i < row.size(); ++i) {
        auto* n = std::get_if<math::Nary>(&row[i].v);
        if (!n || !n->e.empty() || depth > kNaryOperandLevels) {
            out.push_back(std::move(row[i]));
            continue;
        }
        std::size_t j = i + 1;
        while (j < row.size()) {
            const auto* r = std::get_if<MRun>(&row[j].v);
            // Only runs can stop the operand; fractions, delimiters and other nodes are taken in
            // whole.
            if (r && !r->text.empty() && operand_stop(base::utf8::decode(r->text, 0).cp)) break;
            ++j;
        }
        Row operand(std::make_move_iterator(row.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                    std::make_move_iterator(row.begin() + static_cast<std::ptrdiff_t>(j)));
        operand = math::merge_runs(nary_operands(std::move(operand), depth + 1));
        MNode nary = std::move(row[i]);
        // Taking in a node already at the depth limit would nest it further, so the operand's
        // nodes then stay beside the operator as siblings and nothing is lost.
        if (any_too_deep(operand)) {
            out.push_back(std::move(nary));
            for (MNode& o : operand) out.push_back(std::move(o));
        } else {
            std::get<math::Nary>(nary.v).e = std::move(operand);
            out.push_back(std::move(nary));
        }
        // The loop's increment then lands on the stopping node. For the row sum, a, b, +, c the
        // scan stops at j = 3, i becomes 2, and the next pass looks at the plus sign.
        i = j - 1;
    }
    return out;
}

// Sets only what the caller asks for: an empty sty and a roman scr both mean leave as is. So
// \mathbf{\mathbb{R}} keeps the double-struck script set by the inner command and gains bold.
// Nodes that are not runs are reached through map_args, which applies the same change to their
// arguments.
Row restyle(Row row, std::optional<math::MSty> sty, math::MScr scr, bool nor) {
    for (MNode& n : row) {
        if (auto* r = std::get_if<MRun>(&n.v)) {
            if (sty) r->sty = sty;
            if (scr != math::MScr::roman) r->scr = scr;
            if (nor) r->nor = true;
        } else {
            n = math_linear::map_args(std::move(n), [&](Row a) { return restyle(std::move(a), sty, scr, nor); });
        }
    }
    return row;
}

// Turns the cells of a row into one row with "&" as text between them: the cells a and =b become
// a&=b. The cells' nodes are moved out.
Row join_cells(std::vector<Row> cells) {
    Row out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out.push_back(plain_run("&"));
        for (MNode& n : cells[i]) out.push_back(std::move(n));
    }
    return math::merge_runs(std::move(out));
}

std::string trim_spaces(std::string s) {
    std::size_t a = s.find_first_not_of(" \t\n\r");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\n\r");
    return s.substr(a, b - a + 1);
}

// The parser's state: pos is the first unread token, and depth counts the open seq and level_atom
// calls. toks is not changed while parsing, so references into it stay valid. Passing the nesting
// limit sets pos to the end, which finishes the loops in the callers above.
struct Lp {
    std::vector<Token> toks;
    std::size_t pos = 0;
    unsigned depth = 0;

    bool at_end() const { return pos >= toks.size(); }
    const Token* peek() const { return at_end() ? nullptr : &toks[pos]; }
    bool peek_is(Tk k) const { return !at_end() && toks[pos].kind == k; }
    bool peek_command(std::string_view n) const { return peek_is(Tk::command) && toks[pos].name == n; }
    // Must not be called at the end of input, as it reads toks[pos] unchecked. These tokens are
    // left unread for the caller that understands them: atom_inner for a closing brace, left_group
    // for \right and \middle, environment for cells, rows and \end.
    bool sequence_stop() const {
        const Token& t = toks[pos];
        return t.kind == Tk::close || t.kind == Tk::column || t.kind == Tk::row ||
               (t.kind == Tk::command && (t.name == "end" || t.name == "right" || t.name == "middle"));
    }

    Row seq() {
        if (++depth > kLatexMaxDepth) {
            pos = toks.size();
            --depth;
            return {};
        }
        Row row;
        // Set by an empty group just before a script mark ({}_{n}^{m}C): that group is the
        // script's empty base, so the mark does not reach back to what stands before it (else
        // a+{}^{2} would put the 2 on the plus sign, and a written pre-script would not read back).
        bool empty_base = false;
        while (!at_end()) {
            if (sequence_stop()) break;
            const Token& t = toks[pos];
            if (t.kind == Tk::command && (t.name == "limits" || t.name == "nolimits")) {
                bool limits = t.name == "limits";
                ++pos;
                // Only an operator directly before is affected, and its scripts do not get in the
                // way, since script() leaves them inside the same node. After anything else the
                // command has no effect.
                if (!row.empty())
                    if (auto* n = std::get_if<math::Nary>(&row.back().v))
                        n->lim_loc = limits ? math::LimLoc::undOvr : math::LimLoc::subSup;
            } else if (t.kind == Tk::command && (t.name == "displaystyle" || t.name == "textstyle")) {
                ++pos;
            } else if (t.kind == Tk::sup || t.kind == Tk::sub) {
                bool sup = t.kind == Tk::sup;
                ++pos;
                Row a = script_arg();
                // A script would add a level to a base already at the limit, so the argument's
                // nodes are appended as ordinary content instead.
                if (!row.empty() && math::too_deep(row.back())) {
                    for (MNode& n : a) row.push_back(std::move(n));
                } else {
                    std::optional<MNode> base;
                    // Without a base to take, script() receives none. In {}_{n}^{m}C the subscript
                    // starts from nothing, and the superscript then finds that new node as its
                    // base.
                    if (!row.empty() && !empty_base) base = std::move(row.back()), row.pop_back();
                    row.push_back(script(std::move(base), sup, std::move(a)));
                }
                empty_base = false;
            } else {
                const bool group = t.kind == Tk::open;
                Row atom = level_atom();
                empty_base = group && atom.empty() && (peek_is(Tk::sup) || peek_is(Tk::sub));
                for (MNode& n : atom) row.push_back(std::move(n));
            }
        }
        --depth;
        // Runs last, when the operators have their limits. depth is already back to the caller's
        // value here, so the outermost sequence passes 0.
        return nary_operands(std::move(row), depth);
    }

    // One atom read one level deeper; past the nesting limit the rest of the input is dropped.
    Row level_atom() {
        if (++depth > kLatexMaxDepth) {
            pos = toks.size();
            --depth;
            return {};
        }
        Row r = atom_inner();
        --depth;
        return r;
    }

    Row atom_inner() {
        if (at_end()) return {};
        Token t = toks[pos++];
        switch (t.kind) {
        case Tk::character:
            return {char_run(t.ch)};
        case Tk::open: {
            Row r = seq();
            // A missing closing brace is tolerated: the group ends where seq stopped, and the
            // stopping token stays for an outer caller.
            if (peek_is(Tk::close)) ++pos;
            return r;
        }
        case Tk::command:
            return command(t.name);
        default:
            return {};
        }
    }

    // Without braces an argument is a single atom, and characters are separate tokens, so \frac12
    // gives 1 over 2. A braced group skips level_atom because the seq inside it counts a level
    // anyway.
    Row arg() {
        if (at_end()) return {};
        if (peek_is(Tk::open)) return atom_inner();
        return level_atom();
    }

    // The argument of a script mark: nothing at the end, a braced group, or one atom.
    Row script_arg() { return arg(); }

    // Reads a bracketed argument, or returns none and leaves pos alone when the next token is not
    // "[". Braces are counted so that a "]" inside them does not end it, as in \sqrt[{a]}]{x}.
    // Without a closing bracket, the rest of the tokens go into the argument.
    std::optional<Row> opt() {
        if (at_end() || toks[pos].kind != Tk::character || toks[pos].ch != U'[') return std::nullopt;
        ++pos;
        Lp inner;
        // The inner parser carries on from the current depth; starting at 0, nested brackets would
        // get round the nesting limit.
        inner.depth = depth;
        int braces = 0;
        while (!at_end()) {
            const Token& t = toks[pos];
            if (t.kind == Tk::character && t.ch == U']' && braces == 0) {
                ++pos;
                break;
            }
            if (t.kind == Tk::open) ++braces;
            if (t.kind == Tk::close) --braces;
            inner.toks.push_back(t);
            ++pos;
        }
        return inner.seq();
    }

    // Returns an argument as text, with no structure built: "{x^2}" gives "x^2". Inner braces are
    // kept and only the outer pair is removed. An unbraced character is taken alone; any other
    // unbraced token is left unread and the result is empty.
    std::string raw_arg() {
        std::string out;
        if (at_end()) return out;
        if (toks[pos].kind == Tk::character) {
            base::utf8::append(out, toks[pos++].ch);
            return out;
        }
        if (toks[pos].kind != Tk::open) return out;
        ++pos;
        int level = 0;
        bool after_letter_command = false;
        while (!at_end()) {
            const Token& t = toks[pos++];
            bool letter_command = false;
            switch (t.kind) {
            case Tk::character:
                base::utf8::append(out, t.ch);
                break;
            case Tk::open:
                // An empty group straight after a letter command only ends its name and is
                // dropped: "\alpha{}b" gives "αb".
                if (after_letter_command && peek_is(Tk::close)) {
                    ++pos;
                    break;
                }
                ++level;
                out += '{';
                break;
            case Tk::close:
                if (level == 0) return out;
                --level;
                out += '}';
                break;
            case Tk::sup:
                out += '^';
                break;
            case Tk::sub:
                out += '_';
                break;
            case Tk::column:
                out += '&';
                break;
            case Tk::row:
                out += '\n';
                break;
            case Tk::command: {
                bool letters = !t.name.empty() && ascii_letter(static_cast<unsigned char>(t.name[0]));
                if (letters) {
                    letter_command = true;
                    // A known command is written as its character; an unknown one leaves its bare
                    // name, without the backslash.
                    if (auto c = math_symbols::symbol(t.name))
                        base::utf8::append(out, *c);
                    else
                        out += t.name;
                } else {
                    out += t.name;
                    if (t.name == " ") out += ' ';
                }
                break;
            }
            }
            after_letter_command = letter_command;
        }
        return out;
    }

    // Takes one token if there is one, even when it names no delimiter. "." means no delimiter, so
    // \left. leaves that side open, and \{ arrives as a command named "{".
    std::optional<char32_t> delim() {
        if (at_end()) return std::nullopt;
        const Token& t = toks[pos++];
        if (t.kind == Tk::character) {
            if (t.ch == U'.') return std::nullopt;
            return t.ch;
        }
        if (t.kind != Tk::command) return std::nullopt;
        if (t.name == "{") return U'{';
        if (t.name == "}") return U'}';
        if (t.name == "|") return 0x2016;
        return math_symbols::symbol(t.name);
    }

    // Builds a function node from its name and the atom after it, together with that atom's
    // scripts: in \sin x^2 the argument is x squared. Nodes already at the depth limit get the
    // script's content appended instead. With an empty argument the name is returned alone.
    Row apply(Row name) {
        Row a = level_atom();
        while (peek_is(Tk::sup) || peek_is(Tk::sub)) {
            bool sup = peek_is(Tk::sup);
            ++pos;
            Row s = script_arg();
            if (any_too_deep(a)) {
                for (MNode& n : s) a.push_back(std::move(n));
                continue;
            }
            MNode base;
            // A script needs a single base node, so an argument of several nodes, such as {xy}, is
            // first wrapped in a Delim.
            if (a.size() == 1) {
                base = std::move(a[0]);
            } else {
                math::Delim d;
                d.elems.push_back(std::move(a));
                base = MNode{std::move(d)};
            }
            a = {script(std::move(base), sup, std::move(s))};
        }
        if (a.empty()) return name;
        return {MNode{math::Func{std::move(name), std::move(a)}}};
    }

    // For \left( a \middle| b \right) this gives beg "(", the elements a and b, sep "|" and end
    // ")". seq stops before \middle and \right, and their delimiters are read here.
    Row left_group() {
        math::Delim d;
        d.beg = delim();
        d.elems.push_back(seq());
        while (!at_end() && toks[pos].kind == Tk::command) {
            std::string name = toks[pos++].name;
            if (name == "middle") {
                // A Delim has one separator, so the last \middle decides it for the whole group;
                // one without a delimiter falls back to "|".
                d.sep = delim().value_or(U'|');
                d.elems.push_back(seq());
                continue;
            }
            if (name == "right") d.end = delim();
            break;
        }
        return {MNode{std::move(d)}};
    }

    Row environment() {
        std::string name = trim_spaces(raw_arg());
        std::vector<std::vector<Row>> rows(1);
        while (true) {
            rows.back().push_back(seq());
            if (at_end()) break;
            const Token& t = toks[pos++];
            if (t.kind == Tk::command && t.name == "end") {
                // Consumes the name after \end without comparing it to the one after \begin.
                raw_arg();
                break;
            }
            if (t.kind == Tk::row) rows.emplace_back();
        }
        if (rows.size() > 1) {
            bool empty = true;
            for (const Row& c : rows.back()) empty = empty && c.empty();
            if (empty) rows.pop_back();
        }
        while (!name.empty() && name.back() == '*') name.pop_back();
        auto wrap = [](std::optional<char32_t> b, std::optional<char32_t> e, MNode inner) {
            math::Delim d;
            d.beg = b;
            d.end = e;
            d.elems.push_back({std::move(inner)});
            return Row{MNode{std::move(d)}};
        };
        // Moves the cells out of rows, so it can be called only once; the branches below each
        // return straight after using it.
        auto eqarr = [&] {
            math::EqArr arr;
            for (auto& r : rows) arr.rows.push_back(join_cells(std::move(r)));
            return MNode{std::move(arr)};
        };
        if (name == "matrix" || name == "smallmatrix" || name == "array")
            return {MNode{math::Matrix{std::move(rows), {}}}};
        constexpr std::string_view kFenced[] = {"pmatrix", "bmatrix", "Bmatrix", "vmatrix", "Vmatrix"};
        constexpr char32_t kBeg[] = {U'(', U'[', U'{', U'|', 0x2016};
        constexpr char32_t kEnd[] = {U')', U']', U'}', U'|', 0x2016};
        // rows is moved only on the pass whose name matches, and that pass returns.
        for (std::size_t i = 0; i < 5; ++i)
            if (name == kFenced[i]) return wrap(kBeg[i], kEnd[i], MNode{math::Matrix{std::move(rows), {}}});
        if (name == "cases" || name == "dcases") return wrap(U'{', std::nullopt, eqarr());
        if (name == "rcases") return wrap(std::nullopt, U'}', eqarr());
        // Names not matched above become an equation array, so their rows are kept.
        return {eqarr()};
    }

    Row styled(std::optional<math::MSty> sty, math::MScr scr) { return restyle(arg(), sty, scr, false); }

    Row command(const std::string& name);
};

struct AccentName {
    std::string_view name;
    char32_t chr;
};
constexpr AccentName kAccentCommands[] = {{"hat", 0x302},
                                          {"widehat", 0x302},
                                          {"tilde", 0x303},
                                          {"widetilde", 0x303},
                                          {"bar", 0x305},
                                          {"dot", 0x307},
                                          {"ddot", 0x308},
                                          {"dddot", 0x20DB},
                                          {"check", 0x30C},
                                          {"breve", 0x306},
                                          {"acute", 0x301},
                                          {"grave", 0x300},
                                          {"vec", 0x20D7},
                                          {"mathring", 0x30A},
                                          {"overleftarrow", 0x20D6},
                                          {"overrightarrow", 0x20D7},
                                          {"overleftrightarrow", 0x20E1}};

Row Lp::command(const std::string& name) {
    using math::MScr;
    using math::MSty;
    // Takes commands named by a character that is not a letter; such a name is one UTF-8
    // character, hence at most four bytes. Single letters enter as well but match nothing here and
    // go on to the tests below.
    if (name.size() == 1 || (name.size() <= 4 && !ascii_letter(static_cast<unsigned char>(name[0])))) {
        std::string_view n = name;
        if (n == " ") return {plain_run(" ")};
        if (n == "!") return {};
        if (n == "#") {
            MRun r("#");
            r.lit = true;
            return {MNode{std::move(r)}};
        }
        if (n == "$" || n == "%" || n == "&" || n == "_" || n == "{" || n == "}") return {plain_run(name)};
        if (n == ",") return {char_run(0x2009)};
        if (n == ":" || n == ">") return {char_run(0x205F)};
        if (n == ";") return {char_run(0x2005)};
        if (n == "|") return {char_run(0x2016)};
        if (!ascii_letter(static_cast<unsigned char>(name[0]))) return {plain_run("\\" + name)};
    }
    if (name == "frac" || name == "dfrac" || name == "tfrac" || name == "cfrac") {
        // Each arg() call moves pos, so the numerator has to be read before the denominator. The
        // four names give the same node, and their size differences are not kept.
        Row num = arg();
        Row den = arg();
        return {MNode{math::Frac{math::FracKind::bar, std::move(num), std::move(den)}}};
    }
    if (name == "binom" || name == "dbinom" || name == "tbinom") {
        Row num = arg();
        Row den = arg();
        math::Delim d;
        d.beg = U'(';
        d.end = U')';
        d.elems.push_back({MNode{math::Frac{math::FracKind::noBar, std::move(num), std::move(den)}}});
        return {MNode{std::move(d)}};
    }
    if (name == "genfrac") {
        // The general fraction, the form fractions without a bar are written in: its
        // delimiters, the rule thickness (zero: no bar; none given: the usual bar), the style
        // (not kept), then numerator and denominator. Unread, a binomial switched to LaTeX text
        // and back would turn into the text \genfrac0ptnk.
        const std::optional<char32_t> beg = genfrac_delim(raw_arg()), end = genfrac_delim(raw_arg());
        // The trimmed view points into raw_arg's temporary, so it is copied before that is
        // destroyed; strtod also needs the terminated string.
        const std::string thickness(base::trim_white_space(raw_arg()));
        (void)raw_arg();
        Row num = arg();
        Row den = arg();
        char* stop = nullptr;
        const double rule = std::strtod(thickness.c_str(), &stop);
        // strtod leaves stop at the start when it finds no number, and the usual bar is then kept.
        // "0pt" moves stop and yields 0, so there is no bar; "1pt" yields 1 and keeps it.
        const bool bar = stop == thickness.c_str() || rule != 0;
        MNode frac{math::Frac{bar ? math::FracKind::bar : math::FracKind::noBar, std::move(num), std::move(den)}};
        if (!beg && !end) return {std::move(frac)};
        math::Delim d;
        d.beg = beg;
        d.end = end;
        d.elems.push_back({std::move(frac)});
        return {MNode{std::move(d)}};
    }
    if (name == "sqrt") {
        Row deg = opt().value_or(Row{});
        Row e = arg();
        // Has to be computed before deg is moved into the node. An empty [] hides the degree just
        // as a missing one does.
        bool hide = deg.empty();
        return {MNode{math::Rad{std::move(deg), hide, std::move(e)}}};
    }
    if (name == "left") return left_group();
    for (std::string_view big :
         {"big", "Big", "bigl", "Bigl", "bigr", "Bigr", "bigg", "Bigg", "biggl", "Biggl", "biggr", "Biggr"})
        if (name == big) {
            // Only the delimiter character survives; the size asked for is not kept, and "."
            // produces nothing.
            if (auto c = delim()) return {char_run(*c)};
            return {};
        }
    if (name == "text" || name == "mbox" || name == "textrm" || name == "textnormal" || name == "textbf" ||
        name == "textit") {
        // Read raw, so "^" or "_" in the text stay characters. The nor flag also keeps parse_latex
        // from reacting to a "#" in it.
        MRun r(raw_arg());
        r.nor = true;
        r.sty = name == "textbf" ? MSty::bold : name == "textit" ? MSty::italic : MSty::plain;
        return {MNode{std::move(r)}};
    }
    if (name == "operatorname") {
        MRun r(raw_arg());
        r.sty = MSty::plain;
        return apply({MNode{std::move(r)}});
    }
    if (name == "mathrm" || name == "rm") return styled(MSty::plain, MScr::roman);
    if (name == "mathbf" || name == "bf") return styled(MSty::bold, MScr::roman);
    if (name == "mathit") return styled(MSty::italic, MScr::roman);
    if (name == "boldsymbol" || name == "bm") return styled(MSty::boldItalic, MScr::roman);
    if (name == "mathbb") return styled(std::nullopt, MScr::doubleStruck);
    if (name == "mathcal" || name == "mathscr") return styled(std::nullopt, MScr::script);
    if (name == "mathfrak") return styled(std::nullopt, MScr::fraktur);
    if (name == "mathsf") return styled(std::nullopt, MScr::sansSerif);
    if (name == "mathtt") return styled(std::nullopt, MScr::monospace);
    for (const AccentName& a : kAccentCommands)
        if (name == a.name) return {MNode{math::Acc{a.chr, arg()}}};
    if (name == "overline" || name == "underline") return {MNode{math::Bar{name == "overline", arg()}}};
    if (name == "overbrace" || name == "overparen" || name == "underbrace" || name == "underparen") {
        bool top = name.starts_with("over");
        char32_t chr = name == "overbrace"    ? 0x23DE
                       : name == "overparen"  ? 0x23DC
                       : name == "underbrace" ? 0x23DF
                                              : 0x23DD;
        MNode g{math::GroupChr{chr, top, arg()}};
        if (peek_is(top ? Tk::sup : Tk::sub)) {
            ++pos;
            Row lim = script_arg();
            return {MNode{math::Lim{top, {std::move(g)}, std::move(lim)}}};
        }
        return {std::move(g)};
    }
    if (name == "overset" || name == "stackrel" || name == "underset") {
        // The source gives the limit first and the base second, while Lim takes the base first:
        // \overset{a}{=} puts a above the equals sign.
        Row lim = arg();
        Row e = arg();
        return {MNode{math::Lim{name != "underset", std::move(e), std::move(lim)}}};
    }
    if (name == "boxed" || name == "fbox") {
        math::BorderBox b;
        b.e = arg();
        return {MNode{std::move(b)}};
    }
    if (name == "phantom") {
        math::Phant p;
        p.show = false;
        p.e = arg();
        return {MNode{std::move(p)}};
    }
    if (name == "qquad") return {plain_run("\u2003\u2003")};
    if (name == "thinspace") return {char_run(0x2009)};
    if (name == "medspace") return {char_run(0x205F)};
    if (name == "thickspace") return {char_run(0x2005)};
    if (name == "negthinspace") return {};
    if (name == "begin") return environment();
    if (math_symbols::is_function_name(name)) {
        MRun r(name);
        r.sty = MSty::plain;
        MNode run{std::move(r)};
        constexpr std::string_view kLimitNames[] = {"lim", "max", "min", "sup",    "inf",
                                                    "det", "gcd", "Pr",  "liminf", "limsup"};
        bool limit_name = false;
        for (std::string_view l : kLimitNames) limit_name = limit_name || name == l;
        // A subscript directly after these names goes below them: \lim_{x} f becomes a function
        // whose name is a Lim of lim and x, applied to f.
        if (limit_name && peek_is(Tk::sub)) {
            ++pos;
            Row lim = script_arg();
            return apply({MNode{math::Lim{false, {std::move(run)}, std::move(lim)}}});
        }
        // A mark before the argument belongs to the name: in \sin^2 x the 2 is attached to sin,
        // and x is then read as the argument.
        if (peek_is(Tk::sup) || peek_is(Tk::sub)) {
            bool sup = peek_is(Tk::sup);
            ++pos;
            Row s = script_arg();
            return apply({script(std::move(run), sup, std::move(s))});
        }
        return apply({std::move(run)});
    }
    if (auto c = math_symbols::symbol(name)) {
        if (is_nary_char(*c)) {
            math::Nary n;
            n.chr = *c;
            // Both limits start hidden, and script() shows each one when its mark is read. The
            // operand stays empty until nary_operands runs.
            n.sub_hide = n.sup_hide = true;
            return {MNode{std::move(n)}};
        }
        return {char_run(*c)};
    }
    // An unknown command stays visible as text with its backslash, so \foo reads as "\foo".
    return {plain_run("\\" + name)};
}

}  // namespace

// Runs seq repeatedly, because a stop token with no matching opener ends a sequence early. A stray
// "&" is kept as text and the other stray stops are passed over.
Row parse_latex(std::string_view source) {
    Lp p;
    p.toks = tokenize(source);
    Row out;
    while (!p.at_end()) {
        for (MNode& n : p.seq()) out.push_back(std::move(n));
        if (p.at_end()) break;
        if (p.toks[p.pos].kind == Tk::column) out.push_back(plain_run("&"));
        // Stepping over the stop token is what moves the loop on; seq would otherwise return at
        // once on the same token for ever.
        ++p.pos;
    }
    out = math::merge_runs(std::move(out));
    // A "#" in an outermost run that is not marked nor turns the whole result into a one-row
    // equation array; nested rows are not searched. out is moved while the loop still refers to
    // it, so the function must return at once.
    for (const MNode& n : out)
        if (const auto* r = std::get_if<MRun>(&n.v); r && !r->nor && r->text.find('#') != std::string::npos) {
            math::EqArr arr;
            arr.rows.push_back(std::move(out));
            return {MNode{std::move(arr)}};
        }
    return out;
}

}  // namespace quirewell::doc::math_latex
