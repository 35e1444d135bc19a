/*
 * Works on math trees, in which rows hold nodes and nodes hold further rows: it joins neighbouring
 * runs, tests depth, maps styled letters to their Unicode code points and writes a row in the
 * linear format. The writer is a recursion in which lin_arg() walks a row, write_node() writes one
 * node, and the operand helpers decide on brackets before they come back to lin_arg(). The level
 * rises by one for each node entered, and past the limit rows are left out. Text is appended to a
 * string the caller passes in, and nothing is kept between calls.
 */
#include "doc/eq/math.hpp"

#include "doc/eq/math_internal.hpp"

#include <unicode/uchar.h>

#include "base/utf8.hpp"
#include "doc/limits.hpp"

namespace quirewell::doc::math {

namespace {

// Shared by merge_at() and lin_arg(), which both stop descending at this depth.
constexpr int kMaxDepth = limits::kMathDepth;
// The deepest level (the node itself being level 1) a reader may build structure over.
constexpr int kBuildLevels = 31;

// Merging stops descending below the nesting the readers build, so that a tree of any depth
// is walked in bounded stack space; rows deeper down are kept as they are.
Row merge_at(Row nodes, int depth) {
    // The result is built in a new row, so nodes can be moved over one by one while their order is
    // kept.
    Row out;
    out.reserve(nodes.size());
    for (MNode& n : nodes) {
        if (auto* r = std::get_if<MRun>(&n.v)) {
            if (!out.empty())
                if (auto* last = std::get_if<MRun>(&out.back().v); last && joins(*last, *r)) {
                    // The comparison is with the last run of the output, not of the input, so a
                    // chain collapses in one pass: "a", "b", "c" become "ab", then "abc".
                    last->text += r->text;
                    continue;
                }
            out.push_back(std::move(n));
            continue;
        }
        // The argument rows are merged in place before the node moves on. A structure between two
        // runs also keeps them apart, as the last output node is then no run.
        if (depth < kMaxDepth) for_each_arg(n, [&](Row& row) { row = merge_at(std::move(row), depth + 1); });
        out.push_back(std::move(n));
    }
    return out;
}

}  // namespace

// The limit counts characters, not bytes, and decoding stops as soon as it is reached.
std::u32string chars_of(std::string_view text, std::size_t limit) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size() && out.size() < limit;) {
        auto d = base::utf8::decode(text, i);
        out += d.cp;
        // Moves on by at least one byte, so that a decode of length zero cannot loop forever.
        i += d.len ? d.len : 1;
    }
    return out;
}

// Not symmetric: b is the later run. Its brk forbids joining, because the break would end up
// inside the text; a break on a stays at the front of the joined run and does no harm.
bool joins(const MRun& a, const MRun& b) {
    return a.sty == b.sty && a.scr == b.scr && a.nor == b.nor && a.lit == b.lit && a.size == b.size &&
           a.color == b.color && a.font == b.font && !b.brk;
}

Row merge_runs(Row nodes) { return merge_at(std::move(nodes), 0); }

// Uses its own stack instead of recursion, because the tree it measures may be too deep for the
// call stack. The node passed in is level 1, so a node at level 32 gives true.
bool too_deep(const MNode& node) {
    std::vector<std::pair<const MNode*, int>> stack{{&node, 1}};
    while (!stack.empty()) {
        auto [n, level] = stack.back();
        stack.pop_back();
        if (level > kBuildLevels) return true;
        // The level is captured by an initializer because it is a structured binding, which a
        // plain capture may not take in C++17.
        for_each_arg(*n, [&, level = level](const Row& row) {
            for (const MNode& c : row) stack.emplace_back(&c, level + 1);
        });
    }
    return false;
}

// Looks only at the runs directly in this row, not inside nested structures. Text and literal runs
// are passed over, as their '#' is an ordinary character.
bool has_number_mark(const Row& nodes) {
    for (const MNode& n : nodes)
        if (const auto* r = std::get_if<MRun>(&n.v); r && !r->nor && !r->lit && r->text.find('#') != std::string::npos)
            return true;
    return false;
}

// Returns the character unchanged when the style has no form for it, so callers can pass any
// character.
char32_t math_alnum(char32_t ch, bool bold, bool italic, MScr scr) {
    bool upper = ch >= U'A' && ch <= U'Z';
    bool lower = ch >= U'a' && ch <= U'z';
    bool digit = ch >= U'0' && ch <= U'9';
    // Valid only for ASCII letters, so each case tests upper or lower before using it. The blocks
    // run in alphabet order: bold 'C' is 0x1D400 + 2 = 0x1D402.
    auto letter = [&](char32_t cap, char32_t small) { return upper ? cap + (ch - U'A') : small + (ch - U'a'); };
    // Some styled letters have their code point outside the regular block, where their slot is
    // reserved. The two strings run in parallel, and 0 means the letter is not one of them: script
    // 'B' gives U+212C.
    auto hole = [&](std::u32string_view from, std::u32string_view to) -> char32_t {
        auto at = from.find(ch);
        return at == std::u32string_view::npos ? 0 : to[at];
    };
    switch (scr) {
    case MScr::roman:
        if (upper || lower) {
            if (bold && italic) return letter(0x1D468, 0x1D482);
            if (bold) return letter(0x1D400, 0x1D41A);
            // The italic small h is U+210E, the Planck constant; its slot in the block is
            // reserved.
            if (italic) return ch == U'h' ? 0x210E : letter(0x1D434, 0x1D44E);
            return ch;
        }
        // Unicode has no italic digits, so italic alone leaves a digit as it is. Bold '3' is
        // 0x1D7CE + 3 = 0x1D7D1.
        if (digit) return bold ? 0x1D7CE + (ch - U'0') : ch;
        if (!bold && !italic) return ch;
        // U+03A2 is an unassigned code point inside the capital Greek range, so it is left alone.
        if (ch >= 0x391 && ch <= 0x3A9 && ch != 0x3A2)
            return (bold && italic ? 0x1D71C : bold ? 0x1D6A8 : 0x1D6E2) + (ch - 0x391);
        if (ch >= 0x3B1 && ch <= 0x3C9) return (bold && italic ? 0x1D736 : bold ? 0x1D6C2 : 0x1D6FC) + (ch - 0x3B1);
        if (italic) {
            constexpr std::u32string_view kSymbols = U"\u2202\u03F5\u03D1\u03F0\u03D5\u03F1\u03D6";
            // These symbols follow the 25 small Greek letters in the styled block, in the order of
            // the string. U+2202 is at index 0, so its italic form is 0x1D6FC + 25 = 0x1D715.
            if (auto at = kSymbols.find(ch); at != std::u32string_view::npos)
                return (bold ? 0x1D736 : 0x1D6FC) + 25 + static_cast<char32_t>(at);
        }
        return ch;
    case MScr::script:
        if (!upper && !lower) return ch;
        // The bold block has no reserved slots, so bold is settled before the exceptions are
        // looked up. The same holds for fraktur.
        if (bold) return letter(0x1D4D0, 0x1D4EA);
        if (char32_t h = hole(U"BEFHILMRego", U"\u212C\u2130\u2131\u210B\u2110\u2112\u2133\u211B\u212F\u210A\u2134"))
            return h;
        return letter(0x1D49C, 0x1D4B6);
    case MScr::fraktur:
        if (!upper && !lower) return ch;
        if (bold) return letter(0x1D56C, 0x1D586);
        if (char32_t h = hole(U"CHIRZ", U"\u212D\u210C\u2111\u211C\u2128")) return h;
        return letter(0x1D504, 0x1D51E);
    case MScr::doubleStruck:
        // Bold and italic make no difference here: double-struck has a single set of digits and of
        // letters.
        if (digit) return 0x1D7D8 + (ch - U'0');
        if (!upper && !lower) return ch;
        if (char32_t h = hole(U"CHNPQRZ", U"\u2102\u210D\u2115\u2119\u211A\u211D\u2124")) return h;
        return letter(0x1D538, 0x1D552);
    case MScr::sansSerif:
        if (digit) return (bold ? 0x1D7EC : 0x1D7E2) + (ch - U'0');
        if (!upper && !lower) return ch;
        if (bold && italic) return letter(0x1D63C, 0x1D656);
        if (bold) return letter(0x1D5D4, 0x1D5EE);
        if (italic) return letter(0x1D608, 0x1D622);
        return letter(0x1D5A0, 0x1D5BA);
    case MScr::monospace:
        if (digit) return 0x1D7F6 + (ch - U'0');
        if (!upper && !lower) return ch;
        return letter(0x1D670, 0x1D68A);
    }
    return ch;
}

// ---- Linear-format writer -------------------------------------------------------------------

namespace {

void put(std::string& out, char32_t c) { base::utf8::append(out, c); }

// The point counts as a word character so that a decimal such as 3.14 stays one operand.
bool word_char(char32_t c) {
    if (c == U'.') return true;
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    auto t = u_charType(static_cast<UChar32>(c));
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// Whether a row written as T may stand as an operand without brackets.
bool bare_operand(const Row& nodes) {
    // A delimiter brings its own brackets. One character will do unless it is an operator or a
    // space, and longer text must be word characters throughout: "12" passes, "a+b" and an empty
    // run do not.
    if (nodes.size() != 1) return false;
    if (std::holds_alternative<Delim>(nodes[0].v)) return true;
    const auto* r = std::get_if<MRun>(&nodes[0].v);
    if (!r) return false;
    std::u32string cs = chars_of(r->text);
    if (cs.size() == 1) return std::u32string_view(U" +-\u2212=/^_").find(cs[0]) == std::u32string_view::npos;
    if (cs.size() < 2) return false;
    for (char32_t c : cs)
        if (!word_char(c)) return false;
    return true;
}

bool listed_pair(char32_t b, char32_t e) {
    constexpr std::pair<char32_t, char32_t> kPairs[] = {{U'(', U')'},     {U'[', U']'},     {U'{', U'}'},
                                                        {0x2308, 0x2309}, {0x230A, 0x230B}, {0x27E6, 0x27E7},
                                                        {0x27E8, 0x27E9}, {0x3008, 0x3009}, {0x3016, 0x3017}};
    for (auto [o, c] : kPairs)
        if (o == b && c == e) return true;
    return false;
}

// There are three forms. No delimiters gives the invisible pair U+3016 and U+3017, a listed pair
// stands as it is, and the rest go between U+251C and U+2524, which mark where the delimiter
// starts and ends. A lone '{' thus gives ├{…┤.
void write_delim(const Delim& d, std::string& out, int level) {
    bool none = !d.beg && !d.end;
    bool pair = d.beg && d.end && listed_pair(*d.beg, *d.end);
    if (none)
        put(out, 0x3016);
    else if (pair)
        put(out, *d.beg);
    else {
        put(out, 0x251C);
        if (d.beg) put(out, *d.beg);
    }
    for (std::size_t i = 0; i < d.elems.size(); ++i) {
        if (i) put(out, 0x2502);
        lin_arg(d.elems[i], out, level);
    }
    if (none)
        put(out, 0x3017);
    else if (pair)
        put(out, *d.end);
    else {
        if (d.end) put(out, *d.end);
        put(out, 0x2524);
    }
}

// An operand the reader takes out of its brackets when they are parentheses around one
// element: a delimiter of exactly that form is bracketed once more, so that it keeps its own.
// (A script's base is read with its brackets and needs none.)
void kept_operand(const Row& nodes, std::string& out, int level) {
    // For the numerator (a) over b this gives ((a))/b. Comparing an absent delimiter with '(' is
    // false, so half-open forms take the ordinary way.
    if (nodes.size() == 1)
        if (const auto* d = std::get_if<Delim>(&nodes[0].v);
            d && d->elems.size() == 1 && d->beg == U'(' && d->end == U')') {
            std::string t;
            lin_arg(nodes, t, level);
            // The text is empty only when the level limit cut it off; lin_operand() then writes
            // "()".
            if (!t.empty()) {
                out += '(';
                out += t;
                out += ')';
                return;
            }
        }
    lin_operand(nodes, out, level);
}

// Rows inside the node are written one level deeper. Run text is copied as it is, with nothing
// escaped.
void write_node(const MNode& n, std::string& out, int level) {
    int in = level + 1;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, MRun>) {
                out += x.text;
            } else if constexpr (std::is_same_v<T, Frac>) {
                kept_operand(x.num, out, in);
                put(out, x.kind == FracKind::skewed   ? 0x2044
                         : x.kind == FracKind::linear ? 0x2215
                         : x.kind == FracKind::noBar  ? 0x00A6
                                                      : U'/');
                kept_operand(x.den, out, in);
            } else if constexpr (std::is_same_v<T, Script>) {
                if (x.kind == ScriptKind::pre) {
                    out += '_';
                    lin_script(x.sub, out, in);
                    out += '^';
                    lin_script(x.sup, out, in);
                    // Parts the scripts from the base, which would otherwise run on from the
                    // superscript. The Nary branch uses the same mark before its operand.
                    put(out, 0x2592);
                    kept_operand(x.base, out, in);
                    return;
                }
                lin_operand(x.base, out, in);
                if (x.kind != ScriptKind::sup) out += '_', lin_script(x.sub, out, in);
                if (x.kind != ScriptKind::sub) out += '^', lin_script(x.sup, out, in);
            } else if constexpr (std::is_same_v<T, Rad>) {
                put(out, 0x221A);
                // A root with a degree is written as √(n&x), with the brackets holding both parts.
                // Without one, the operand rules decide on brackets.
                if (!x.deg_hide && !x.deg.empty()) {
                    out += '(';
                    lin_arg(x.deg, out, in);
                    out += '&';
                    lin_arg(x.e, out, in);
                    out += ')';
                } else {
                    kept_operand(x.e, out, in);
                }
            } else if constexpr (std::is_same_v<T, Nary>) {
                put(out, x.chr);
                if (!x.sub_hide && !x.sub.empty()) out += '_', lin_script(x.sub, out, in);
                if (!x.sup_hide && !x.sup.empty()) out += '^', lin_script(x.sup, out, in);
                put(out, 0x2592);
                kept_operand(x.e, out, in);
            } else if constexpr (std::is_same_v<T, Delim>) {
                write_delim(x, out, in);
            } else if constexpr (std::is_same_v<T, Func>) {
                lin_arg(x.name, out, in);
                put(out, 0x2061);
                kept_operand(x.e, out, in);
            } else if constexpr (std::is_same_v<T, Lim>) {
                kept_operand(x.e, out, in);
                put(out, x.upper ? 0x2534 : 0x252C);
                lin_script(x.lim, out, in);
            } else if constexpr (std::is_same_v<T, Acc>) {
                // The accent comes after its operand, as a combining character does; bars, boxes
                // and group characters come before theirs.
                kept_operand(x.e, out, in);
                put(out, x.chr);
            } else if constexpr (std::is_same_v<T, Bar>) {
                put(out, x.top ? 0x00AF : 0x2581);
                kept_operand(x.e, out, in);
            } else if constexpr (std::is_same_v<T, BorderBox>) {
                put(out, 0x25AD);
                kept_operand(x.e, out, in);
            } else if constexpr (std::is_same_v<T, Boxed>) {
                put(out, 0x25A1);
                kept_operand(x.e, out, in);
            } else if constexpr (std::is_same_v<T, GroupChr>) {
                put(out, x.chr);
                kept_operand(x.e, out, in);
            } else if constexpr (std::is_same_v<T, EqArr>) {
                // Written as the bare row, matching what the LaTeX writer does with a single
                // numbered row.
                if (x.rows.size() == 1 && !x.rows[0].empty() && has_number_mark(x.rows[0])) {
                    lin_arg(x.rows[0], out, in);
                    return;
                }
                put(out, 0x2588);
                out += '(';
                for (std::size_t i = 0; i < x.rows.size(); ++i) {
                    if (i) out += '@';
                    lin_arg(x.rows[i], out, in);
                }
                out += ')';
            } else if constexpr (std::is_same_v<T, Matrix>) {
                put(out, 0x25A0);
                out += '(';
                // '@' parts rows and '&' parts cells, so a two by two matrix reads ■(a&b@c&d).
                for (std::size_t i = 0; i < x.rows.size(); ++i) {
                    if (i) out += '@';
                    for (std::size_t j = 0; j < x.rows[i].size(); ++j) {
                        if (j) out += '&';
                        lin_arg(x.rows[i][j], out, in);
                    }
                }
                out += ')';
            } else if constexpr (std::is_same_v<T, Phant>) {
                put(out, 0x27E1);
                kept_operand(x.e, out, in);
            }
        },
        n.v);
}

}  // namespace

// The recursion's only stop. Past the limit nothing is added, and the callers' brackets and
// operators still appear around the gap.
void lin_arg(const Row& nodes, std::string& out, int level) {
    if (level > kMaxDepth) return;
    for (const MNode& n : nodes) write_node(n, out, level);
}

// Written to a string of its own first, because the choice of brackets depends on whether anything
// came out. An empty operand becomes "()", so its place is not lost.
void lin_operand(const Row& nodes, std::string& out, int level) {
    std::string t;
    lin_arg(nodes, t, level);
    if (!t.empty() && bare_operand(nodes)) {
        out += t;
        return;
    }
    out += '(';
    out += t;
    out += ')';
}

// Stricter than lin_operand() for a run of two or more characters: only a number goes bare. "12"
// stays, while "ab" becomes (ab).
void lin_script(const Row& nodes, std::string& out, int level) {
    if (nodes.size() == 1)
        if (const auto* r = std::get_if<MRun>(&nodes[0].v); r && base::utf8::count_chars(r->text) >= 2) {
            // The first character must be a digit, so ".5" gets brackets while "0.5" does not.
            // Reading text[0] is valid because the run has at least two characters.
            bool number = r->text[0] >= '0' && r->text[0] <= '9';
            for (char c : r->text) number = number && ((c >= '0' && c <= '9') || c == '.');
            if (number) {
                out += r->text;
            } else {
                out += '(';
                out += r->text;
                out += ')';
            }
            return;
        }
    kept_operand(nodes, out, level);
}

std::string to_linear(const Row& nodes) {
    std::string out;
    lin_arg(nodes, out, 0);
    return out;
}

}  // namespace quirewell::doc::math
