#include "doc/eq/math.hpp"

#include "base/utf8.hpp"
#include "doc/limits.hpp"

namespace quirewell::doc::math {

namespace {

constexpr int kMaxDepth = limits::kMathDepth;

bool same_props(const MRun& a, const MRun& b) {
    return a.sty == b.sty && a.scr == b.scr && a.nor == b.nor && a.lit == b.lit && a.size == b.size &&
           a.color == b.color && a.font == b.font && !b.brk;
}

Row merge(const Row& nodes, int depth);

void merge_in(Row& row, int depth) { row = merge(row, depth + 1); }

Row merge(const Row& nodes, int depth) {
    Row out;
    for (const MNode& n : nodes) {
        if (const auto* r = std::get_if<MRun>(&n.v)) {
            if (!out.empty())
                if (auto* last = std::get_if<MRun>(&out.back().v); last && same_props(*last, *r)) {
                    last->text += r->text;
                    continue;
                }
            out.push_back(n);
            continue;
        }
        MNode copy = n;
        if (depth < kMaxDepth)
            std::visit(
                [&](auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, Frac>)
                        merge_in(x.num, depth), merge_in(x.den, depth);
                    else if constexpr (std::is_same_v<T, Script>)
                        merge_in(x.base, depth), merge_in(x.sub, depth), merge_in(x.sup, depth);
                    else if constexpr (std::is_same_v<T, Rad>)
                        merge_in(x.deg, depth), merge_in(x.e, depth);
                    else if constexpr (std::is_same_v<T, Nary>)
                        merge_in(x.sub, depth), merge_in(x.sup, depth), merge_in(x.e, depth);
                    else if constexpr (std::is_same_v<T, Delim>) {
                        for (auto& e : x.elems) merge_in(e, depth);
                    } else if constexpr (std::is_same_v<T, Func>)
                        merge_in(x.name, depth), merge_in(x.e, depth);
                    else if constexpr (std::is_same_v<T, Lim>)
                        merge_in(x.e, depth), merge_in(x.lim, depth);
                    else if constexpr (std::is_same_v<T, EqArr>) {
                        for (auto& r : x.rows) merge_in(r, depth);
                    } else if constexpr (std::is_same_v<T, Matrix>) {
                        for (auto& r : x.rows)
                            for (auto& c : r) merge_in(c, depth);
                    } else if constexpr (!std::is_same_v<T, MRun>)
                        merge_in(x.e, depth);
                },
                copy.v);
        out.push_back(std::move(copy));
    }
    return out;
}

void linear(const Row& nodes, std::string& out, int depth);

void arg(const Row& nodes, std::string& out, int depth) {
    bool simple = nodes.size() == 1 && std::holds_alternative<MRun>(nodes[0].v) &&
                  base::utf8::count_chars(std::get<MRun>(nodes[0].v).text) <= 1;
    if (nodes.empty()) return;
    if (simple) return linear(nodes, out, depth);
    out += '(';
    linear(nodes, out, depth);
    out += ')';
}

void ch(std::string& out, char32_t c) { base::utf8::append(out, c); }

void linear(const Row& nodes, std::string& out, int depth) {
    if (depth > kMaxDepth) return;
    for (const MNode& n : nodes) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, MRun>)
                    out += x.text;
                else if constexpr (std::is_same_v<T, Frac>) {
                    arg(x.num, out, depth + 1);
                    out += x.kind == FracKind::skewed ? "\u2044" : x.kind == FracKind::noBar ? "\u00A6" : "/";
                    arg(x.den, out, depth + 1);
                } else if constexpr (std::is_same_v<T, Script>) {
                    if (x.kind == ScriptKind::pre) {
                        out += "(_";
                        arg(x.sub, out, depth + 1);
                        out += "^";
                        arg(x.sup, out, depth + 1);
                        out += ")";
                    }
                    arg(x.base, out, depth + 1);
                    if (x.kind == ScriptKind::sub || x.kind == ScriptKind::subSup)
                        out += "_", arg(x.sub, out, depth + 1);
                    if (x.kind == ScriptKind::sup || x.kind == ScriptKind::subSup)
                        out += "^", arg(x.sup, out, depth + 1);
                } else if constexpr (std::is_same_v<T, Rad>) {
                    if (x.deg_hide || x.deg.empty()) {
                        out += "\u221A";
                        arg(x.e, out, depth + 1);
                    } else {
                        out += "\u221A(";
                        linear(x.deg, out, depth + 1);
                        out += "&";
                        linear(x.e, out, depth + 1);
                        out += ")";
                    }
                } else if constexpr (std::is_same_v<T, Nary>) {
                    ch(out, x.chr);
                    if (!x.sub_hide && !x.sub.empty()) out += "_", arg(x.sub, out, depth + 1);
                    if (!x.sup_hide && !x.sup.empty()) out += "^", arg(x.sup, out, depth + 1);
                    out += "\u2592";
                    arg(x.e, out, depth + 1);
                } else if constexpr (std::is_same_v<T, Delim>) {
                    if (x.beg) ch(out, *x.beg);
                    for (std::size_t i = 0; i < x.elems.size(); ++i) {
                        if (i && x.sep) ch(out, *x.sep);
                        linear(x.elems[i], out, depth + 1);
                    }
                    if (x.end) ch(out, *x.end);
                } else if constexpr (std::is_same_v<T, Func>) {
                    linear(x.name, out, depth + 1);
                    out += "\u2061";
                    arg(x.e, out, depth + 1);
                } else if constexpr (std::is_same_v<T, Lim>) {
                    arg(x.e, out, depth + 1);
                    out += x.upper ? "\u2534" : "\u252C";
                    arg(x.lim, out, depth + 1);
                } else if constexpr (std::is_same_v<T, Acc>) {
                    arg(x.e, out, depth + 1);
                    ch(out, x.chr);
                } else if constexpr (std::is_same_v<T, Bar>) {
                    out += x.top ? "\u00AF" : "\u2581";
                    arg(x.e, out, depth + 1);
                } else if constexpr (std::is_same_v<T, BorderBox> || std::is_same_v<T, Boxed>) {
                    out += "\u25AD(";
                    linear(x.e, out, depth + 1);
                    out += ")";
                } else if constexpr (std::is_same_v<T, GroupChr>) {
                    ch(out, x.chr);
                    arg(x.e, out, depth + 1);
                } else if constexpr (std::is_same_v<T, EqArr>) {
                    out += "\u2588(";
                    for (std::size_t i = 0; i < x.rows.size(); ++i) {
                        if (i) out += "@";
                        linear(x.rows[i], out, depth + 1);
                    }
                    out += ")";
                } else if constexpr (std::is_same_v<T, Matrix>) {
                    out += "\u25A0(";
                    for (std::size_t i = 0; i < x.rows.size(); ++i) {
                        if (i) out += "@";
                        for (std::size_t j = 0; j < x.rows[i].size(); ++j) {
                            if (j) out += "&";
                            linear(x.rows[i][j], out, depth + 1);
                        }
                    }
                    out += ")";
                } else if constexpr (std::is_same_v<T, Phant>) {
                    if (x.show) linear(x.e, out, depth + 1);
                }
            },
            n.v);
    }
}

}  // namespace

Row merge_runs(const Row& nodes) { return merge(nodes, 0); }

void lin_arg(const Row& nodes, std::string& out) { arg(nodes, out, 0); }

std::string to_linear(const Row& nodes) {
    std::string out;
    linear(nodes, out, 0);
    return out;
}

}  // namespace quirewell::doc::math
