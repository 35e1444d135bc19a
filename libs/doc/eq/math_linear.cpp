/*
 * Turns linear-format equation text into equation rows with a recursive-descent reader. parse
 * decodes the text, records bracket and bar positions in one pass, then P walks the characters:
 * expr gathers a row and takes nodes back out of it when an operator such as / or ^ needs them as
 * its base, while atom, operand and script_operand read what follows. Depth and a step counter
 * shared by nested readers bound the work; past either limit the remaining characters become plain
 * text. Spaces stay as nodes during reading because they separate operands, and clean removes them
 * and merges the runs at the end.
 */
#include "doc/eq/math_linear.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "base/utf8.hpp"
#include "doc/eq/math_internal.hpp"
#include "doc/eq/math_linear_internal.hpp"
#include "doc/eq/math_symbols.hpp"
#include "doc/limits.hpp"

namespace quirewell::doc::math_linear {

using math::MNode;
using math::MRun;
using math::Row;

namespace {

constexpr std::size_t kMaxChars = 20'000;
constexpr int kMaxDepth = limits::kMathDepth;
// Counted across the whole parse, nested readers included. Once the count passes this, step stays
// false and the callers stop building structure.
constexpr std::size_t kMaxSteps = 400'000;

struct CharRange {
    char32_t lo, hi;
};

// Relations, arrows and binary operators beyond Latin-1.
constexpr CharRange kOperatorRanges[] = {
    {0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6}, {0x21A9, 0x21AD},
    {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC}, {0x21D0, 0x21D5}, {0x21DA, 0x21DB},
    {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C}, {0x2212, 0x2219}, {0x221D, 0x221D}, {0x2223, 0x222A},
    {0x2234, 0x2238}, {0x223A, 0x223C}, {0x2240, 0x2241}, {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257},
    {0x2259, 0x225A}, {0x225C, 0x2262}, {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D},
    {0x2280, 0x228B}, {0x228E, 0x229B}, {0x229E, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF},
    {0x22B2, 0x22B5}, {0x22B8, 0x22B8}, {0x22BB, 0x22BD}, {0x22C4, 0x22C6}, {0x22C8, 0x22CC}, {0x22CE, 0x22D3},
    {0x22D8, 0x22D9}, {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC}, {0x2A3F, 0x2A3F},
    {0x2A7D, 0x2A7E}};

bool one_of(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// These end a nested expression even when another closer was expected, so a mismatched bracket is
// handed back to the caller instead of being read as content.
bool is_closer(char32_t c) { return one_of(c, U")]}\u2309\u230B\u2524\u27E7\u27E9\u3009\u3017"); }

std::optional<char32_t> closer_of(char32_t open) {
    // The two strings are matched by index, so an opener and its closer must stand at the same
    // place in both. Bars are absent because the same character opens and closes.
    constexpr std::u32string_view kOpen = U"([{\u2308\u230A\u27E6\u27E8\u3008\u3016";
    constexpr std::u32string_view kClose = U")]}\u2309\u230B\u27E7\u27E9\u3009\u3017";
    if (auto at = kOpen.find(open); at != std::u32string_view::npos) return kClose[at];
    return std::nullopt;
}

std::optional<math::FracKind> fraction_kind(char32_t c) {
    switch (c) {
    case U'/':
        return math::FracKind::bar;
    case 0x2044:
        return math::FracKind::skewed;
    case 0x2215:
        return math::FracKind::linear;
    case 0x00A6:
        return math::FracKind::noBar;
    default:
        return std::nullopt;
    }
}

bool is_nary(char32_t c) {
    return (c >= 0x220F && c <= 0x2211) || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) ||
           one_of(c, U"\u2A00\u2A01\u2A02\u2A04\u2A06\u2A0C");
}
bool is_radical(char32_t c) { return c >= 0x221A && c <= 0x221C; }
bool is_group_char(char32_t c) { return one_of(c, U"\u23B4\u23B5\u23DC\u23DD\u23DE\u23DF"); }
bool group_char_on_top(char32_t c) { return one_of(c, U"\u23B4\u23DC\u23DE"); }
bool is_combining(char32_t c) { return (c >= 0x0300 && c <= 0x036F) || (c >= 0x20D0 && c <= 0x20FF); }
bool is_sign(char32_t c) { return one_of(c, U"+-\u2212\u2213\u00B1"); }
bool is_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_bracket_char(char32_t c) { return one_of(c, U"()[]{}|\u2016\u2308\u2309\u230A\u230B\u27E6\u27E7\u27E8\u27E9"); }

bool is_limit_name(std::u32string_view w) {
    for (std::u32string_view n : {U"Pr", U"liminf", U"limsup", U"lim", U"max", U"min", U"sup", U"inf", U"det", U"gcd"})
        if (n == w) return true;
    return false;
}

std::string utf8_of(std::u32string_view cs) {
    std::string out;
    for (char32_t c : cs) base::utf8::append(out, c);
    return out;
}

MNode text(char32_t c) { return MNode{MRun(base::utf8::encode(c))}; }

const MRun* as_run(const MNode& n) { return std::get_if<MRun>(&n.v); }

bool run_is(const MNode& n, char32_t c) {
    const MRun* r = as_run(n);
    return r && r->text == base::utf8::encode(c);
}

// A run that is only boundary characters: where a numerator starts after.
bool boundary_run(const MNode& n) {
    const MRun* r = as_run(n);
    // An empty run is no boundary; without this test the loop would not run and the result would
    // be true.
    if (!r || r->text.empty()) return false;
    for (char32_t c : math::chars_of(r->text))
        if (!is_boundary(c)) return false;
    return true;
}

// A one-element delimiter of parentheses or of no characters only groups.
bool grouping_delim(const MNode& n) {
    const auto* d = std::get_if<math::Delim>(&n.v);
    if (!d || d->elems.size() != 1) return false;
    return (!d->beg && !d->end) || (d->beg == U'(' && d->end == U')');
}

// Drops parentheses that were only needed for grouping: "(a+b)" becomes the three nodes inside,
// while "[a]" stays one delimiter node. No base gives an empty row.
Row unwrap(std::optional<MNode> base) {
    if (!base) return {};
    if (grouping_delim(*base)) return std::move(std::get<math::Delim>(base->v).elems[0]);
    return {std::move(*base)};
}

bool any_too_deep(const Row& nodes) {
    for (const MNode& n : nodes)
        if (math::too_deep(n)) return true;
    return false;
}

// For a matrix "a&b@c" gives one row of two cells and one of a single cell; rows are not padded.
// In an equation array & stays in the row as a node. The separators are recognised because the
// reader makes each of them a run of its own.
MNode grid(bool matrix, Row nodes) {
    std::vector<std::vector<Row>> rows(1, std::vector<Row>(1));
    for (MNode& n : nodes) {
        if (run_is(n, U'@')) {
            rows.emplace_back(1);
        } else if (matrix && run_is(n, U'&')) {
            rows.back().emplace_back();
        } else {
            rows.back().back().push_back(std::move(n));
        }
    }
    if (matrix) return MNode{math::Matrix{std::move(rows), {}}};
    math::EqArr arr;
    for (auto& r : rows) arr.rows.push_back(std::move(r[0]));
    return MNode{std::move(arr)};
}

math::Delim make_delim(std::optional<char32_t> beg, std::optional<char32_t> end, std::vector<Row> elems) {
    math::Delim d;
    d.beg = beg;
    d.end = end;
    if (elems.size() >= 2) d.sep = U'|';
    d.elems = std::move(elems);
    return d;
}

// Facts about the whole text looked up by position, computed once.
struct Lookups {
    std::vector<std::size_t> match;  // for each ├, the index of its ┤ (npos when unmatched)
    std::size_t last_bar = std::u32string::npos, last_double_bar = std::u32string::npos;
};

// Pairs ├ and ┤ with a stack. For "├├┤" match[1] is 2 and match[0] stays npos; a ┤ with nothing
// open is ignored. The bar positions are overwritten on each hit, so the last one remains.
Lookups look_up(const std::u32string& s) {
    Lookups l;
    l.match.assign(s.size(), std::u32string::npos);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 0x251C) open.push_back(i);
        if (s[i] == 0x2524 && !open.empty()) {
            l.match[open.back()] = i;
            open.pop_back();
        }
        if (s[i] == U'|') l.last_bar = i;
        if (s[i] == 0x2016) l.last_double_bar = i;
    }
    return l;
}

using Stops = std::u32string_view;

// Reader over the characters from pos up to end. Positions are absolute in s, so a nested reader
// can use the same text and look. s, look and steps are references and must outlive it; steps is
// shared, so nesting does not renew the budget.
struct P {
    const std::u32string& s;
    const Lookups& look;
    std::size_t pos, end;
    int depth;
    std::size_t& steps;
    // Above zero while the operand of a group character is read. postfix then leaves U+252C and
    // U+2534 alone, so the limit attaches to the finished group and not to its content.
    int group_flag = 0;

    bool more() const { return pos < end; }
    // Gives 0 past the end. None of the character sets contains it, so callers can test peek
    // without asking more first.
    char32_t peek(std::size_t ahead = 0) const { return pos + ahead < end ? s[pos + ahead] : 0; }
    bool step() { return ++steps <= kMaxSteps; }
    bool limited() const { return steps > kMaxSteps; }

    // Takes the whole remaining range as one plain run and moves pos to end, which stops the loops
    // that test more.
    Row rest() {
        Row out;
        if (pos < end) out.push_back(MNode{MRun(utf8_of(std::u32string_view(s).substr(pos, end - pos)))});
        pos = end;
        return out;
    }

    // Reads a row up to a stop character and leaves that character unread for the caller. With
    // empty stops closers do not end the row either: they become text.
    Row expr(Stops stops) {
        if (depth + 1 > kMaxDepth || !step()) return rest();
        ++depth;
        Row row;
        while (more()) {
            char32_t c = peek();
            if (one_of(c, stops)) break;
            if (is_closer(c) && !stops.empty()) break;
            if (!step()) {
                for (MNode& n : rest()) row.push_back(std::move(n));
                break;
            }
            if (auto kind = fraction_kind(c)) {
                ++pos;
                fraction(row, *kind, c, stops);
            } else if (c == U'^' || c == U'_') {
                script_in_expr(row, c, stops);
            } else if (c == 0x252C || c == 0x2534) {
                ++pos;
                std::optional<MNode> base;
                if (!row.empty()) base = std::move(row.back()), row.pop_back();
                Row lim = script_operand(stops);
                build_over(row, std::move(base), c, std::move(lim), [&](std::optional<MNode> b, Row l) {
                    return MNode{math::Lim{c == 0x2534, unwrap(std::move(b)), std::move(l)}};
                });
            } else if (is_combining(c)) {
                ++pos;
                std::optional<MNode> base;
                if (!row.empty()) base = std::move(row.back()), row.pop_back();
                build_over(row, std::move(base), c, {}, [&](std::optional<MNode> b, Row) {
                    return MNode{math::Acc{c, unwrap(std::move(b))}};
                });
            } else if (c == U' ') {
                // The space is kept as a node for now: it ends a numerator and makes a following
                // script a prescript. clean drops it.
                ++pos;
                row.push_back(text(U' '));
            } else if (c == 0x2061 || c == 0x2592) {
                ++pos;
            } else {
                for (MNode& n : atom(stops)) row.push_back(std::move(n));
            }
        }
        --depth;
        return row;
    }

    // Builds a structure over `base` unless the base nests too deep; then the operator char and
    // its argument stay as ordinary nodes.
    template <class Build>
    void build_over(Row& row, std::optional<MNode> base, char32_t op, Row arg, Build&& build) {
        // A base that too_deep reports gets no further level around it. Base, operator and
        // argument then stay side by side in source order.
        if (base && math::too_deep(*base)) {
            row.push_back(std::move(*base));
            row.push_back(text(op));
            for (MNode& n : arg) row.push_back(std::move(n));
            return;
        }
        row.push_back(build(std::move(base), std::move(arg)));
    }

    void fraction(Row& row, math::FracKind kind, char32_t op, Stops stops) {
        // The numerator reaches back to the last boundary run: in "a+bc/d" it is b and c. A
        // finished fraction is no boundary, so "a/b/c" has a/b as the numerator of the second
        // fraction.
        std::size_t from = row.size();
        while (from > 0 && !boundary_run(row[from - 1])) --from;
        Row num(std::make_move_iterator(row.begin() + static_cast<std::ptrdiff_t>(from)),
                std::make_move_iterator(row.end()));
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(from), row.end());
        Row den = operand(stops);
        if (any_too_deep(num)) {
            for (MNode& n : num) row.push_back(std::move(n));
            row.push_back(text(op));
            for (MNode& n : den) row.push_back(std::move(n));
            return;
        }
        // Parentheses are dropped only when they enclose the whole numerator: "(a+b)/c" loses
        // them, "2(a+b)/c" keeps them.
        if (num.size() == 1 && grouping_delim(num[0])) num = unwrap(std::move(num[0]));
        row.push_back(MNode{math::Frac{kind, std::move(num), std::move(den)}});
    }

    void script_in_expr(Row& row, char32_t c, Stops stops) {
        // Without something to sit on, a script belongs to what follows. That holds at the start
        // of a row, after a space and after a boundary run without #: "^2_3X" puts both scripts on
        // X.
        bool pre = row.empty();
        if (!pre)
            if (const MRun* r = as_run(row.back())) {
                pre = r->text == " ";
                if (!pre && boundary_run(row.back()) && r->text.find('#') == std::string::npos) pre = true;
            }
        if (pre) {
            math::Script sc;
            sc.kind = math::ScriptKind::pre;
            while (more() && (peek() == U'^' || peek() == U'_')) {
                bool sup = peek() == U'^';
                ++pos;
                (sup ? sc.sup : sc.sub) = script_operand(stops);
            }
            if (peek() == 0x2592) ++pos;
            sc.base = operand(stops);
            row.push_back(MNode{std::move(sc)});
            return;
        }
        ++pos;
        Row script = script_operand(stops);
        // row cannot be empty here, as an empty row counts as pre above.
        std::optional<MNode> base = std::move(row.back());
        row.pop_back();
        build_over(row, std::move(base), c, std::move(script), [&](std::optional<MNode> b, Row sc) {
            return attach_script(std::move(b), c == U'^', std::move(sc));
        });
    }

    Row atom(Stops stops) {
        Row out;
        if (!more()) return out;
        char32_t b = peek();
        if (auto close = closer_of(b)) {
            ++pos;
            out.push_back(MNode{group(b, std::u32string(1, *close))});
        } else if (b == U'|' || b == 0x2016) {
            ++pos;
            std::size_t last = b == U'|' ? look.last_bar : look.last_double_bar;
            // A bar opens a group only when the last bar of its kind lies further on and within
            // this reader's range. In "|x|" the first one does, since last is 2 and pos is 1; in
            // "a|b" last is 1 and pos is 2, so it stays text.
            if (last != std::u32string::npos && last >= pos && last < end)
                out.push_back(MNode{group(b, std::u32string(1, b))});
            else
                out.push_back(text(b));
        } else if (is_letter(b)) {
            out.push_back(word(stops));
        } else if (is_nary(b)) {
            ++pos;
            math::Nary n;
            n.chr = b;
            bool has_sub = false, has_sup = false;
            while (more() && (peek() == U'^' || peek() == U'_')) {
                bool sup = peek() == U'^';
                ++pos;
                (sup ? n.sup : n.sub) = script_operand(stops);
                (sup ? has_sup : has_sub) = true;
            }
            if (peek() == 0x2592) ++pos;
            // A space directly after the limits leaves the operand empty, and what follows the
            // space is read as separate nodes.
            if (more() && peek() != U' ') n.e = operand(stops);
            n.sub_hide = !has_sub;
            n.sup_hide = !has_sup;
            out.push_back(MNode{std::move(n)});
        } else if (is_radical(b)) {
            ++pos;
            math::Rad r;
            if (b == 0x221B) r.deg.push_back(MNode{MRun("3")});
            if (b == 0x221C) r.deg.push_back(MNode{MRun("4")});
            Row e = operand(stops);
            // An & splits the operand into degree and radicand: "√(n&x)" has & at index 1, giving
            // n and x. This also replaces the 3 or 4 preset above.
            std::size_t amp = 0;
            while (amp < e.size() && !run_is(e[amp], U'&')) ++amp;
            if (amp < e.size()) {
                r.deg.assign(std::make_move_iterator(e.begin()),
                             std::make_move_iterator(e.begin() + static_cast<std::ptrdiff_t>(amp)));
                r.e.assign(std::make_move_iterator(e.begin() + static_cast<std::ptrdiff_t>(amp) + 1),
                           std::make_move_iterator(e.end()));
            } else {
                r.e = std::move(e);
            }
            r.deg_hide = r.deg.empty();
            out.push_back(MNode{std::move(r)});
        } else if (b == 0x00AF || b == 0x2581) {
            ++pos;
            out.push_back(MNode{math::Bar{b == 0x00AF, operand(stops)}});
        } else if (b == 0x25A1) {
            ++pos;
            out.push_back(MNode{math::Boxed{operand(stops)}});
        } else if (b == 0x25AD) {
            ++pos;
            math::BorderBox box;
            box.e = operand(stops);
            out.push_back(MNode{std::move(box)});
        } else if (b == 0x27E1) {
            ++pos;
            math::Phant ph;
            ph.show = false;
            ph.e = operand(stops);
            out.push_back(MNode{std::move(ph)});
        } else if (is_group_char(b)) {
            ++pos;
            ++group_flag;
            Row e = operand(stops);
            --group_flag;
            out.push_back(MNode{math::GroupChr{b, group_char_on_top(b), std::move(e)}});
        } else if (b == 0x2588 || b == 0x25A0) {
            ++pos;
            if (peek() == U'(') {
                ++pos;
                Row nodes = expr(U")");
                if (peek() == U')') ++pos;
                out.push_back(grid(b == 0x25A0, std::move(nodes)));
            } else {
                out.push_back(text(b));
            }
        } else if (b == 0x251C) {
            ++pos;
            if (auto d = explicit_group())
                out.push_back(MNode{std::move(*d)});
            else
                out.push_back(MNode{group(std::nullopt, U")]}\u27E9\u2309\u230B|\u2016")});
        } else {
            ++pos;
            out.push_back(text(b));
        }
        return out;
    }

    MNode word(Stops stops) {
        // No function name is longer than six letters, so a longer word is never one.
        std::size_t e = pos;
        while (e < end && e - pos <= 6 && is_letter(s[e])) ++e;
        std::u32string_view w(s.data() + pos, e - pos);
        // When the letters are not a name only one of them is consumed, so the next call tries
        // again from the following letter.
        if (!math_symbols::is_function_name(utf8_of(w))) {
            return text(s[pos++]);
        }
        pos = e;
        MRun name(utf8_of(w));
        name.sty = math::MSty::plain;
        MNode node{std::move(name)};
        char32_t c = peek();
        if ((c == U'_' && is_limit_name(w)) || c == 0x252C || c == 0x2534) {
            ++pos;
            Row lim = script_operand(stops);
            node = MNode{math::Lim{c == 0x2534, {std::move(node)}, std::move(lim)}};
        } else if (c == U'^' || c == U'_') {
            ++pos;
            node = attach_script(std::move(node), c == U'^', script_operand(stops));
            if (peek() == U'^' || peek() == U'_') {
                bool sup = peek() == U'^';
                ++pos;
                node = attach_script(std::move(node), sup, script_operand(stops));
            }
        }
        // One separator between the name and its argument is swallowed; otherwise the boundary
        // test below would see it and leave the name without an argument.
        if (peek() == U' ' || peek() == 0x2061 || peek() == 0x2592) ++pos;
        if (more()) {
            char32_t n = peek();
            // A sign may start an argument, as in "sin -x"; any other boundary character means the
            // name stands alone.
            bool boundary_ok = !is_boundary(n) || one_of(n, U"+-\u2212");
            if (!one_of(n, stops) && !is_closer(n) && boundary_ok) {
                Row e = operand(stops);
                if (!e.empty()) return MNode{math::Func{{std::move(node)}, std::move(e)}};
            }
        }
        return node;
    }

    // Reads a bracketed operand: the element's nodes when the brackets only group.
    Row bracketed(char32_t open, char32_t close, bool need_close) {
        ++pos;
        math::Delim d = group(open, std::u32string(1, close));
        // The nodes come back bare for one element with its closer present. "(a+b" without the
        // closer keeps its delimiter, so the lone bracket is not lost. U+3016 is read with
        // need_close false because group clears its end character.
        if (d.elems.size() == 1 && (!need_close || d.end == close)) return std::move(d.elems[0]);
        return {MNode{std::move(d)}};
    }

    Row operand(Stops stops) {
        if (depth > kMaxDepth || !step()) return rest();
        ++depth;
        Row row;
        // A bracketed operand ends with its closer and any scripts on it: in "1/(a+b)c" the c is
        // not part of the denominator.
        if (peek() == U'(' || peek() == 0x3016) {
            bool paren = peek() == U'(';
            row = bracketed(peek(), paren ? U')' : 0x3017, paren);
            postfix(row, stops, true);
            --depth;
            return row;
        }
        // Accepts a leading sign, so "1/-x" has -x as its denominator; the sign is a boundary and
        // the loop below would stop at it.
        if (is_sign(peek()) && pos + 1 < end && !is_boundary(s[pos + 1])) row.push_back(text(s[pos++]));
        while (more() && !one_of(peek(), stops) && !is_boundary(peek())) {
            if (!step()) break;
            Row a = atom(stops);
            if (a.empty()) break;
            for (MNode& n : a) row.push_back(std::move(n));
            postfix(row, stops, false);
        }
        // A lone operator may still serve as the operand: "√+" gives a radicand of +. Space,
        // stops, separators and closers are left unread for the caller.
        if (row.empty() && more()) {
            char32_t c = peek();
            if (c != U' ' && !one_of(c, stops) &&
                !one_of(c, U"#&)/@]}\u00A6\u2044\u2215\u2309\u230B\u2502\u2524\u2592\u27E7\u27E9\u3009\u3017"))
                row.push_back(text(s[pos++]));
        }
        --depth;
        return row;
    }

    // Tighter than operand: it takes one bracket, structure, number or single character. "x^10y"
    // raises 10, "x^ab" raises only a, and "x^-2" takes the sign and then the number. A space,
    // stop or closer is left unread and gives an empty script.
    Row script_operand(Stops stops) {
        if (depth > kMaxDepth || !step()) return rest();
        ++depth;
        Row out;
        char32_t c = peek();
        if (!more()) {
        } else if (c == U'(') {
            out = bracketed(U'(', U')', true);
        } else if (c == 0x3016) {
            out = bracketed(0x3016, 0x3017, false);
        } else if (one_of(c, U"[{\u00AF\u2308\u230A\u2581\u2588\u25A0\u25A1\u25AD\u27E1\u27E6\u27E8\u3008") ||
                   is_nary(c) || is_radical(c) || is_group_char(c)) {
            out = atom(stops);
        } else if (one_of(c, U"+-\u00B1\u2212\u2213") && pos + 1 < end && !is_boundary(s[pos + 1])) {
            out.push_back(text(s[pos++]));
            for (MNode& n : script_operand(stops)) out.push_back(std::move(n));
        } else if (is_digit(c)) {
            std::size_t e = pos;
            while (e < end && (is_digit(s[e]) || s[e] == U'.')) ++e;
            out.push_back(MNode{MRun(utf8_of(std::u32string_view(s.data() + pos, e - pos)))});
            pos = e;
        } else if (is_letter(c)) {
            out.push_back(text(s[pos++]));
        } else if (c != U' ' && !one_of(c, stops) && !is_closer(c)) {
            out.push_back(text(s[pos++]));
        }
        --depth;
        return out;
    }

    void postfix(Row& row, Stops stops, bool whole) {
        while (more()) {
            char32_t c = peek();
            bool limit = (c == 0x252C || c == 0x2534) && group_flag == 0;
            if (c != U'^' && c != U'_' && !is_combining(c) && !limit) return;
            if (!step()) return;
            ++pos;
            std::optional<MNode> base;
            // For a bracketed operand the first mark applies to all its nodes: in "√(a+b)^2" the
            // three nodes are wrapped in a delimiter without characters and that gets the
            // exponent. whole is then cleared, since later marks apply to the last node of row.
            if (whole) {
                if (row.size() == 1) {
                    base = std::move(row[0]);
                } else if (row.size() >= 2) {
                    base = MNode{make_delim(std::nullopt, std::nullopt, {std::move(row)})};
                    std::get<math::Delim>(base->v).sep.reset();
                }
                row.clear();
                whole = false;
            } else if (!row.empty()) {
                base = std::move(row.back());
                row.pop_back();
            }
            Row arg = is_combining(c) ? Row{} : script_operand(stops);
            build_over(row, std::move(base), c, std::move(arg), [&](std::optional<MNode> b, Row a) {
                if (c == U'^' || c == U'_') return attach_script(std::move(b), c == U'^', std::move(a));
                if (is_combining(c)) return MNode{math::Acc{c, unwrap(std::move(b))}};
                Row e;
                if (b) e.push_back(std::move(*b));
                return MNode{math::Lim{c == 0x2534, std::move(e), std::move(a)}};
            });
        }
    }

    // Expects pos just after the opener. U+2502 starts another element and U+2524 ends the group
    // without an end character. A closer outside closers is left unread, so "(a]" yields a
    // delimiter with ( and no end.
    math::Delim group(std::optional<char32_t> open, std::u32string closers) {
        std::u32string stops = closers + U"\u2524\u2502";
        std::vector<Row> elems;
        std::optional<char32_t> closing;
        while (true) {
            if (!step()) break;
            elems.push_back(expr(stops));
            if (!more()) break;
            char32_t c = peek();
            if (c == 0x2502) {
                ++pos;
                continue;
            }
            if (c == 0x2524) {
                ++pos;
                break;
            }
            if (one_of(c, closers)) {
                ++pos;
                closing = c;
            }
            break;
        }
        if (open == 0x3016) open.reset();
        if (closing == 0x3017) closing.reset();
        return make_delim(open, closing, std::move(elems));
    }

    std::optional<math::Delim> explicit_group() {
        std::size_t open = pos - 1;
        std::size_t close = look.match[open];
        if (close == std::u32string::npos || close >= end) return std::nullopt;
        std::size_t from = pos, to = close;
        // The outer reader jumps past the closing mark at once; the inner reader has its own pos
        // and end, so nothing inside can make it run further.
        pos = close + 1;
        std::optional<char32_t> beg, fin;
        if (from < to && is_bracket_char(s[from])) beg = s[from++];
        if (from < to && is_bracket_char(s[to - 1])) {
            char32_t last = s[to - 1];
            // The last bracket becomes the end character unless it closes one opened inside. Once
            // a first ( is taken as beg, "f(x)" has one opener and no earlier closer, so its )
            // stays content; in "f(x))" the counts are 1 and 1, so the last ) is the end.
            bool keep = false;
            if (is_closer(last) || last == U')' || last == U']' || last == U'}') {
                char32_t opener = 0;
                for (char32_t o : std::u32string_view(U"([{\u2308\u230A\u27E6\u27E8"))
                    if (closer_of(o) == last) opener = o;
                std::size_t opens = 0, closes = 0;
                for (std::size_t i = from; i + 1 < to; ++i) opens += s[i] == opener, closes += s[i] == last;
                keep = opens > closes;
            }
            if (!keep) fin = last, --to;
        }
        P inner{s, look, from, to, depth + 1, steps};
        std::vector<Row> elems(1);
        while (true) {
            if (!inner.step()) {
                for (MNode& n : inner.rest()) elems.back().push_back(std::move(n));
                break;
            }
            for (MNode& n : inner.expr(U"\u2502")) elems.back().push_back(std::move(n));
            if (!inner.more()) break;
            char32_t c = inner.s[inner.pos++];
            // A stray closer stops expr too; it is added as text and reading goes on in the same
            // element.
            if (c == 0x2502)
                elems.emplace_back();
            else
                elems.back().push_back(text(c));
        }
        return make_delim(beg, fin, std::move(elems));
    }
};

bool placeholder_run(const MRun& r) {
    if (r.text == " ") return true;
    // Text made only of U+2B1A counts too, and so does empty text, for which the loop does not
    // run.
    for (char32_t c : math::chars_of(r.text))
        if (c != 0x2B1A) return false;
    return true;
}

}  // namespace

bool is_boundary(char32_t c) {
    if (c < 0x2000) return one_of(c, U" #&)*+,-/:;<=>@]}\u00A6\u00B1\u00B7\u00D7\u00F7");
    if (c == 0x2044 || c == 0x2061) return true;
    if (is_operator_char(c)) return true;
    return one_of(c, U"\u2309\u230B\u2502\u2524\u2592\u27E7\u27E9\u3009\u3017");
}

// Joins a second script of the other kind to the first: "x_1^2" becomes one subSup node, in either
// order. A second script of the same kind, or one on a subSup or prescript, takes the whole node
// as its base.
MNode attach_script(std::optional<MNode> base, bool sup, Row script) {
    if (base)
        if (auto* s = std::get_if<math::Script>(&base->v)) {
            if (s->kind == math::ScriptKind::sub && sup) {
                s->kind = math::ScriptKind::subSup;
                s->sup = std::move(script);
                return std::move(*base);
            }
            if (s->kind == math::ScriptKind::sup && !sup) {
                s->kind = math::ScriptKind::subSup;
                s->sub = std::move(script);
                return std::move(*base);
            }
        }
    math::Script s;
    s.kind = sup ? math::ScriptKind::sup : math::ScriptKind::sub;
    if (base) s.base.push_back(std::move(*base));
    (sup ? s.sup : s.sub) = std::move(script);
    return MNode{std::move(s)};
}

bool is_operator_char(char32_t c) {
    for (auto [lo, hi] : kOperatorRanges)
        if (c >= lo && c <= hi) return true;
    return false;
}

MNode map_args(MNode node, FunctionRef<Row(Row)> f) {
    math::for_each_arg(node, [&](Row& r) { r = f(std::move(r)); });
    return node;
}

Row clean(Row row) {
    Row out;
    out.reserve(row.size());
    for (MNode& n : row) {
        // Dropping comes before merging, so "a b", read as a, space and b, ends as one run "ab".
        // Only a run that is exactly one space goes; spaces inside a longer run made by rest stay.
        if (const MRun* r = as_run(n); r && placeholder_run(*r)) continue;
        out.push_back(map_args(std::move(n), [](Row r) { return clean(std::move(r)); }));
    }
    return math::merge_runs(std::move(out));
}

Row parse(std::string_view text_in) {
    std::u32string s = math::chars_of(text_in, kMaxChars);
    Lookups look = look_up(s);
    std::size_t steps = 0;
    P p{s, look, 0, s.size(), 0, steps};
    Row row;
    while (true) {
        // Whatever expr leaves unread is added as text and reading resumes, so a character cannot
        // end the parse early.
        for (MNode& n : p.expr(U"")) row.push_back(std::move(n));
        if (!p.more()) break;
        row.push_back(text(s[p.pos++]));
    }
    row = clean(std::move(row));
    // A # in the outermost row makes the whole row an equation array of one line, as for "a=b#1".
    // Returning right away matters because row has been moved from inside its own loop.
    for (const MNode& n : row)
        if (const MRun* r = as_run(n); r && r->text.find('#') != std::string::npos) {
            math::EqArr arr;
            arr.rows.push_back(std::move(row));
            return {MNode{std::move(arr)}};
        }
    return row;
}

}  // namespace quirewell::doc::math_linear
