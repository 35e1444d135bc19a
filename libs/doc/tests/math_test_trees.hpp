/*
 * Builds small equation trees and turns trees into text, so that a test can compare a whole
 * equation with one string. For a row, dump joins the texts of its nodes; dump_node picks the form
 * for each kind of node and calls dump again for the inner rows, down to runs or empty rows.
 * Members such as a run's size are left out, so trees with equal text need not be equal under ==.
 * The constant list and gallery_texts supply linear texts as input.
 */
#pragma once
// Equation trees for the equation tests: small builders, a compact text form for expectations
// (runs as their text in quotes, plain-style runs marked with a trailing "!", structures as a
// tag with their rows in brackets) and linear texts of every structure the writer spells.
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.hpp"
#include "doc/eq/math.hpp"
#include "testing/testdata.hpp"

namespace quirewell::doc::math::test {

// Declared ahead because dump_node and dump call each other.
inline std::string dump(const Row& row);

inline MNode run(const char* t) { return MNode{MRun(t)}; }
inline MNode frac(Row num, Row den, FracKind k = FracKind::bar) {
    return MNode{Frac{k, std::move(num), std::move(den)}};
}

// Linear texts in the writer's own form, one or more of every structure: each reads back to a
// tree whose text is the same.
inline constexpr const char* kStructureTexts[] = {
    "a/b",
    "(a+b)/c",
    "a\u2044b",
    "a\u2215b",
    "a\u00A6b",
    "x^2",
    "x_i^2",
    "x^(ab)",
    "x^1.5",
    "_a^b\u2592x",
    "\u221Ax",
    "\u221A(3&x)",
    "\u2211_(i=1)^n\u2592i",
    "\u222B_0^1\u2592(x+1)",
    "\u2211^n\u2592i",
    "(a\u2502b)",
    "[a]",
    "{a}",
    "\u2308x\u2309",
    "\u251C[a)\u2524",
    "\u251C(a\u2524",
    "\u3016a\u3017",
    "sin\u2061x",
    "lim\u252C(n\u2192\u221E)",
    "\u2588(a@b)",
    "\u25A0(a&b@c&d)",
    "E=mc^2#(1)",
    "\u00AFx",
    "\u2581x",
    "\u25A1x",
    "\u23DE(a+b)",
    "(x+y)^2",
    "x/(\u3016a+b\u3017^2)",
    "a+b=c",
    "\u27E8a\u2502b\u27E9",
    "f(x)=\u2211_(n=0)^\u221E\u2592(a_n)",
    "1/2+1/3",
    "\u221A(n&x)",
    "x\u0302",
    "e^(i\u03C0)+1=0",
};

inline std::string dump_chr(std::optional<char32_t> c) { return c ? base::utf8::encode(*c) : std::string("-"); }

// The branch is chosen at compile time for each type in the variant. The last one has no test of
// its own, so it takes whatever kind is not named above it and needs a row e there; a new kind of
// node wants its own branch before it.
inline std::string dump_node(const MNode& n) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, MRun>)
                return "'" + x.text + "'" + (x.sty == MSty::plain ? "!" : "");
            else if constexpr (std::is_same_v<T, Frac>)
                return std::string("frac") + (x.kind == FracKind::bar ? "" : "~") + "(" + dump(x.num) + "," +
                       dump(x.den) + ")";
            else if constexpr (std::is_same_v<T, Script>) {
                // Indexed by the numeric value of the kind, so the tags must stand in the order of
                // the ScriptKind values, and a kind added there needs a tag here.
                const char* k[] = {"sup", "sub", "subsup", "pre"};
                return std::string(k[static_cast<int>(x.kind)]) + "(" + dump(x.base) + "," + dump(x.sub) + "," +
                       dump(x.sup) + ")";
            } else if constexpr (std::is_same_v<T, Rad>)
                return std::string("rad") + (x.deg_hide ? "" : "*") + "(" + dump(x.deg) + "," + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, Nary>)
                return "nary" + base::utf8::encode(x.chr) + (x.sub_hide ? "-" : "") + (x.sup_hide ? "-" : "") + "(" +
                       dump(x.sub) + "," + dump(x.sup) + "," + dump(x.e) + ")";
            else if constexpr (std::is_same_v<T, Delim>) {
                // With ( and ) around the elements a and b this gives delim()('a','b'): first the
                // two characters, then the list in its own brackets.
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
                for (std::size_t i = 0; i < x.rows.size(); ++i) s += (i ? "," : "") + dump(x.rows[i]);
                return s + ")";
            } else if constexpr (std::is_same_v<T, Matrix>) {
                // Semicolons part the rows and commas the cells, so a two by two matrix reads
                // matrix('a','b';'c','d').
                std::string s = "matrix(";
                for (std::size_t i = 0; i < x.rows.size(); ++i) {
                    s += i ? ";" : "";
                    for (std::size_t j = 0; j < x.rows[i].size(); ++j) s += (j ? "," : "") + dump(x.rows[i][j]);
                }
                return s + ")";
            } else
                return "phant(" + dump(x.e) + ")";
        },
        n.v);
}

// An empty row gives an empty string, so a bar fraction with nothing in it prints frac(,).
inline std::string dump(const Row& row) {
    std::string s;
    for (const MNode& n : row) s += (s.empty() ? "" : " ") + dump_node(n);
    return s;
}

// The gallery structures of testdata/math/gallery.tsv: (id, linear text).
inline std::vector<std::pair<std::string, std::string>> gallery_texts() {
    std::vector<std::pair<std::string, std::string>> out;
    // If the file cannot be opened, the first getline fails and the list comes back empty, with no
    // error raised.
    std::ifstream in(std::string(quirewell::testing::testdata_dir()) + "/math/gallery.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        // Splits at the first tab, so later tabs stay part of the text; a line without a tab is
        // dropped.
        if (tab != std::string::npos) out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return out;
}

}  // namespace quirewell::doc::math::test
