/*
 * Turns equation trees into strings for comparison: dump walks a row, and dump_node writes one
 * node and calls dump for its inner rows. The functions have the same names, namespace and bodies
 * as those in math_test_trees.hpp, so one unit cannot include both headers. A change here has to
 * be made there as well, because an inline function needs identical definitions throughout a
 * program.
 */
#pragma once
// A compact text form of equation trees for test expectations: runs as their text in quotes
// (function-name runs marked with a trailing "!" for the plain style), structures as a tag with
// their rows in brackets.
#include <string>

#include "base/utf8.hpp"
#include "doc/eq/math.hpp"

namespace quirewell::doc::math::test {

inline std::string dump(const Row& row);

// The dash keeps an absent character visible: a pair without an opening one starts delim-)( in the
// text.
inline std::string dump_chr(std::optional<char32_t> c) { return c ? base::utf8::encode(*c) : std::string("-"); }

// Some flags become marks before the bracket: a fraction not of the bar kind gets ~, a radical
// whose degree is not hidden gets *, and an n-ary operator gets a dash for each hidden limit.
// Other members, such as a delimiter's grow, do not show.
inline std::string dump_node(const MNode& n) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // The text goes in without escaping, so a quote inside a run looks like the end of it.
            if constexpr (std::is_same_v<T, MRun>)
                return "'" + x.text + "'" + (x.sty == MSty::plain ? "!" : "");
            else if constexpr (std::is_same_v<T, Frac>)
                return std::string("frac") + (x.kind == FracKind::bar ? "" : "~") + "(" + dump(x.num) + "," +
                       dump(x.den) + ")";
            else if constexpr (std::is_same_v<T, Script>) {
                // The three rows are printed even when empty, so x squared gives sup('x',,'2').
                const char* k[] = {"sup", "sub", "subsup", "pre"};
                return std::string(k[static_cast<int>(x.kind)]) + "(" + dump(x.base) + "," + dump(x.sub) + "," +
                       dump(x.sup) + ")";
            } else if constexpr (std::is_same_v<T, Rad>)
                return std::string("rad") + (x.deg_hide ? "" : "*") + "(" + dump(x.deg) + "," + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, Nary>)
                return "nary" + base::utf8::encode(x.chr) + (x.sub_hide ? "-" : "") + (x.sup_hide ? "-" : "") + "(" +
                       dump(x.sub) + "," + dump(x.sup) + "," + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, Delim>) {
                std::string s = "delim" + dump_chr(x.beg) + dump_chr(x.end) + "(";
                for (std::size_t i = 0; i < x.elems.size(); ++i) s += (i ? "," : "") + dump(x.elems[i]);
                return s + ")";
            } else if constexpr (std::is_same_v<T, Func>)
                return "func(" + dump(x.name) + "," + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, Lim>)
                return std::string(x.upper ? "limupp(" : "limlow(") + dump(x.e) + "," + dump(x.lim) + ")";
            else if constexpr (std::is_same_v<T, Acc>)
                return "acc" + base::utf8::encode(x.chr) + "(" + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, Bar>)
                return std::string(x.top ? "over(" : "under(") + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, BorderBox>)
                return "border(" + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, Boxed>)
                return "box(" + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, GroupChr>)
                return "group" + base::utf8::encode(x.chr) + (x.top ? "^" : "_") + "(" + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, EqArr>) {
                std::string s = "eqarr(";
                // The comma comes before each row but the first, so an array without rows gives
                // eqarr().
                for (std::size_t i = 0; i < x.rows.size(); ++i) s += (i ? "," : "") + dump(x.rows[i]);
                return s + ")";
            } else if constexpr (std::is_same_v<T, Matrix>) {
                std::string s = "matrix(";
                for (std::size_t i = 0; i < x.rows.size(); ++i) {
                    s += i ? ";" : "";
                    // Here j starts again at 0 in each row, so the first cell gets no comma after
                    // the semicolon.
                    for (std::size_t j = 0; j < x.rows[i].size(); ++j) s += (j ? "," : "") + dump(x.rows[i][j]);
                }
                return s + ")";
            } else
                return "phant(" + dump(x.e) + ")";
        },
        n.v);
}

inline std::string dump(const Row& row) {
    std::string s;
    // Each node yields at least quotes or a tag, so an empty s can only mean the first node, which
    // gets no space before it.
    for (const MNode& n : row) s += (s.empty() ? "" : " ") + dump_node(n);
    return s;
}

}  // namespace quirewell::doc::math::test
