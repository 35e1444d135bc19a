// The equation caret: argument lists, clamping, and moving left, right, up, down, home, end
// and between empty arguments.
#include <algorithm>

#include "base/utf8.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/eq/math_edit_internal.hpp"
#include "doc/limits.hpp"

namespace quirewell::doc::math_edit {

using math::MNode;
using math::MRun;
using math::Row;

namespace {

// Longest path that clamp lets through, and so the deepest row in which the caret can stand.
constexpr std::size_t kMaxPathSteps = limits::kMathDepth;
constexpr int kCaretDepth = limits::kMathDepth;
// Checked before each push in arg_paths, so the list ends at 10,001 paths at the latest.
constexpr std::size_t kMaxArgPaths = 10'000;

// The one place that fixes argument numbers; paths, nav_children and vertical_target all rely on
// them. Being a template, it serves const and mutable nodes alike, the return type following the
// constness of `node`. Hidden arguments keep their number and are still returned, so hiding a
// degree or limit does not renumber the others.
template <class Node>
auto child_of(Node& node, std::size_t index) -> decltype(&std::get<math::Frac>(node.v).num) {
    using RowPtr = decltype(&std::get<math::Frac>(node.v).num);
    return std::visit(
        [&](auto& x) -> RowPtr {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, MRun>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, math::Frac>) {
                return index == 0 ? &x.num : index == 1 ? &x.den : nullptr;
            } else if constexpr (std::is_same_v<T, math::Script>) {
                return index == 0 ? &x.base : index == 1 ? &x.sub : index == 2 ? &x.sup : nullptr;
            } else if constexpr (std::is_same_v<T, math::Rad>) {
                return index == 0 ? &x.deg : index == 1 ? &x.e : nullptr;
            } else if constexpr (std::is_same_v<T, math::Nary>) {
                return index == 0 ? &x.sub : index == 1 ? &x.sup : index == 2 ? &x.e : nullptr;
            } else if constexpr (std::is_same_v<T, math::Delim>) {
                return index < x.elems.size() ? &x.elems[index] : nullptr;
            } else if constexpr (std::is_same_v<T, math::Func>) {
                return index == 0 ? &x.name : index == 1 ? &x.e : nullptr;
            } else if constexpr (std::is_same_v<T, math::Lim>) {
                return index == 0 ? &x.e : index == 1 ? &x.lim : nullptr;
            } else if constexpr (std::is_same_v<T, math::EqArr>) {
                return index < x.rows.size() ? &x.rows[index] : nullptr;
            } else if constexpr (std::is_same_v<T, math::Matrix>) {
                // Cells count row by row and rows may differ in length. With rows of 2 and 3
                // cells, index 3 becomes 1 after the first row and names the second cell of the
                // second.
                for (auto& r : x.rows) {
                    if (index < r.size()) return &r[index];
                    index -= r.size();
                }
                return nullptr;
            } else {
                return index == 0 ? &x.e : nullptr;
            }
        },
        node.v);
}

// The (row, column) of cell `index` of a matrix, or none past the last cell.
std::optional<std::pair<std::size_t, std::size_t>> cell_of(const math::Matrix& m, std::size_t index) {
    for (std::size_t r = 0; r < m.rows.size(); ++r) {
        if (index < m.rows[r].size()) return std::pair{r, index};
        index -= m.rows[r].size();
    }
    return std::nullopt;
}

// None is a normal answer: clamp accepts a path into a hidden argument, which nav_children does
// not list. The horizontal moves then leave the structure.
std::optional<std::size_t> position_in(const std::vector<std::size_t>& order, std::size_t a) {
    auto it = std::find(order.begin(), order.end(), a);
    if (it == order.end()) return std::nullopt;
    return static_cast<std::size_t>(it - order.begin());
}

// The target argument of a vertical move out of argument `from` of the node.
std::optional<std::size_t> vertical_target(const MNode& node, std::size_t from, bool up) {
    using math::ScriptKind;
    if (const auto* f = std::get_if<math::Frac>(&node.v)) {
        (void)f;
        // Argument 0 is the numerator, standing above argument 1, so only down from the first and
        // up from the second stay inside.
        if (from == 0 && !up) return 1;
        if (from == 1 && up) return 0;
        return std::nullopt;
    }
    if (const auto* s = std::get_if<math::Script>(&node.v)) {
        // A `pre` script has both a subscript and a superscript, just as `subSup` does.
        bool has_sup = s->kind != ScriptKind::sub, has_sub = s->kind != ScriptKind::sup;
        if (from == 0)
            return up ? (has_sup ? std::optional<std::size_t>(2) : std::nullopt)
                      : (has_sub ? std::optional<std::size_t>(1) : std::nullopt);
        if (from == 1 && up && has_sup) return 2;
        if (from == 2 && !up && has_sub) return 1;
        return std::nullopt;
    }
    if (const auto* n = std::get_if<math::Nary>(&node.v)) {
        // Only the two limits are linked vertically. From the operand, argument 2, the answer is
        // none and the search goes on in the enclosing structure.
        if (from == 0 && up && !n->sup_hide) return 1;
        if (from == 1 && !up && !n->sub_hide) return 0;
        return std::nullopt;
    }
    if (const auto* l = std::get_if<math::Lim>(&node.v)) {
        // The limit row stands above the base when `upper` is set, below it otherwise.
        bool lim_above = l->upper;
        if (from == 0 && up == lim_above) return 1;
        if (from == 1 && up != lim_above) return 0;
        return std::nullopt;
    }
    if (const auto* a = std::get_if<math::EqArr>(&node.v)) {
        if (up && from > 0 && from - 1 < a->rows.size()) return from - 1;
        if (!up && from + 1 < a->rows.size()) return from + 1;
        return std::nullopt;
    }
    if (const auto* m = std::get_if<math::Matrix>(&node.v)) {
        auto cell = cell_of(*m, from);
        if (!cell) return std::nullopt;
        auto [r, c] = *cell;
        // Tested before r - 1 is formed, which would wrap around for row 0.
        if (up && r == 0) return std::nullopt;
        std::size_t t = up ? r - 1 : r + 1;
        if (t >= m->rows.size() || m->rows[t].empty()) return std::nullopt;
        std::size_t index = 0;
        for (std::size_t i = 0; i < t; ++i) index += m->rows[i].size();
        // Keeps the column, or takes the last cell of a shorter row. Going down from the third
        // cell of a 3-cell row into a 2-cell row gives 3 + min(2, 1) = 4.
        return index + std::min(c, m->rows[t].size() - 1);
    }
    return std::nullopt;
}

}  // namespace

// The unit of caret offsets. A structure counts as one stop however much it holds, and an empty
// run takes up none, so several nodes can begin at the same offset.
std::size_t node_units(const MNode& n) {
    if (const auto* r = std::get_if<MRun>(&n.v)) return base::utf8::count_chars(r->text);
    return 1;
}

// A count beyond the row means the whole row, which clamp uses for a stale node index.
std::size_t units_before(const Row& row, std::size_t count) {
    std::size_t s = 0;
    for (std::size_t i = 0; i < std::min(count, row.size()); ++i) s += node_units(row[i]);
    return s;
}

std::size_t units(const Row& nodes) { return units_before(nodes, nodes.size()); }

std::size_t byte_at(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    for (; n > 0 && i < text.size(); --n) {
        auto d = base::utf8::decode(text, i);
        i += d.len ? d.len : 1;
    }
    return std::min(i, text.size());
}

const Row* child(const MNode& node, std::size_t index) { return child_of(node, index); }
Row* child_mut(MNode& node, std::size_t index) { return child_of(node, index); }

// Yields the argument numbers of child(), but in visiting order and without hidden arguments. A
// run gives an empty list, and so does a delimiter, array or matrix without any argument; callers
// treat those as having nothing to enter.
std::vector<std::size_t> nav_children(const MNode& node) {
    return std::visit(
        [](const auto& x) -> std::vector<std::size_t> {
            using T = std::decay_t<decltype(x)>;
            std::vector<std::size_t> out;
            if constexpr (std::is_same_v<T, MRun>) {
            } else if constexpr (std::is_same_v<T, math::Frac> || std::is_same_v<T, math::Func> ||
                                 std::is_same_v<T, math::Lim>) {
                out = {0, 1};
            } else if constexpr (std::is_same_v<T, math::Script>) {
                switch (x.kind) {
                case math::ScriptKind::sup:
                    out = {0, 2};
                    break;
                case math::ScriptKind::sub:
                    out = {0, 1};
                    break;
                case math::ScriptKind::subSup:
                    out = {0, 1, 2};
                    break;
                case math::ScriptKind::pre:
                    // The scripts stand to the left of the base here, so the caret meets them
                    // first.
                    out = {1, 2, 0};
                    break;
                }
            } else if constexpr (std::is_same_v<T, math::Rad>) {
                // A hidden degree is skipped, which leaves the radicand, argument 1, as the sole
                // stop.
                out = x.deg_hide ? std::vector<std::size_t>{1} : std::vector<std::size_t>{0, 1};
            } else if constexpr (std::is_same_v<T, math::Nary>) {
                if (!x.sub_hide) out.push_back(0);
                if (!x.sup_hide) out.push_back(1);
                out.push_back(2);
            } else if constexpr (std::is_same_v<T, math::Delim>) {
                for (std::size_t i = 0; i < x.elems.size(); ++i) out.push_back(i);
            } else if constexpr (std::is_same_v<T, math::EqArr>) {
                for (std::size_t i = 0; i < x.rows.size(); ++i) out.push_back(i);
            } else if constexpr (std::is_same_v<T, math::Matrix>) {
                std::size_t n = 0;
                for (const auto& r : x.rows) n += r.size();
                for (std::size_t i = 0; i < n; ++i) out.push_back(i);
            } else {
                out = {0};
            }
            return out;
        },
        node.v);
}

// Each step names a node of the current row and one of its arguments. Null when the node index is
// past the row or the node has no such argument; the empty path gives `nodes` itself.
const Row* list_at(const Row& nodes, const Path& path) {
    const Row* at = &nodes;
    for (auto [i, a] : path) {
        if (i >= at->size()) return nullptr;
        at = child((*at)[i], a);
        if (!at) return nullptr;
    }
    return at;
}

// Casting const away is valid because the tree comes in as a mutable reference.
Row* list_at_mut(Row& nodes, const Path& path) { return const_cast<Row*>(list_at(nodes, path)); }

// Follows the path as far as it exists. The path returned always leads to a row, which is why the
// moves below dereference list_at without a check.
MathPos clamp(const Row& nodes, const MathPos& pos) {
    MathPos out;
    const Row* at = &nodes;
    for (auto [i, a] : pos.path) {
        if (out.path.size() >= kMaxPathSteps) break;
        const Row* next = i < at->size() ? child((*at)[i], a) : nullptr;
        if (!next) {
            // The rest of the path is lost, and pos.off belonged to a row that cannot be reached,
            // so the caret goes just before node i instead, or to the row's end when i is past it.
            out.off = units_before(*at, i);
            return out;
        }
        out.path.emplace_back(i, a);
        at = next;
    }
    out.off = std::min(pos.off, units(*at));
    return out;
}

// Within a row, the caret steps over one character or enters the structure that starts at it. At
// the row's end it goes on to the structure's next argument, or comes out behind the structure.
std::optional<MathPos> move_right(const Row& nodes, const MathPos& pos) {
    MathPos p = clamp(nodes, pos);
    const Row& list = *list_at(nodes, p.path);
    std::size_t n = units(list);
    if (p.off < n) {
        std::size_t s = 0;
        for (std::size_t j = 0; j < list.size(); ++j) {
            // For "ab" followed by a fraction and offset 2, the run brings s to 2, so the fraction
            // matches and the caret lands at the start of its numerator.
            if (s == p.off && !std::holds_alternative<MRun>(list[j].v)) {
                auto order = nav_children(list[j]);
                if (!order.empty()) {
                    p.path.emplace_back(j, order.front());
                    p.off = 0;
                    return p;
                }
                // A structure with no argument to enter is crossed as a single stop.
                break;
            }
            s += node_units(list[j]);
            if (s > p.off) break;
        }
        p.off += 1;
        return p;
    }
    if (p.path.empty()) return std::nullopt;
    // Copied by value, since pop_back destroys the pair.
    auto [i, a] = p.path.back();
    p.path.pop_back();
    const Row& parent = *list_at(nodes, p.path);
    auto order = nav_children(parent[i]);
    auto at = position_in(order, a);
    if (at && *at + 1 < order.size()) {
        p.path.emplace_back(i, order[*at + 1]);
        p.off = 0;
        return p;
    }
    // The structure itself takes one stop in the parent row, hence the + 1.
    p.off = units_before(parent, i) + 1;
    return p;
}

// Mirror of move_right: arguments are entered at their end and from the last to the first, and
// leaving the first one puts the caret before the structure.
std::optional<MathPos> move_left(const Row& nodes, const MathPos& pos) {
    MathPos p = clamp(nodes, pos);
    const Row& list = *list_at(nodes, p.path);
    if (p.off > 0) {
        std::size_t s = 0;
        for (std::size_t j = 0; j < list.size(); ++j) {
            std::size_t u = node_units(list[j]);
            // Looks for the node holding stop p.off - 1, the one about to be crossed. For "ab", a
            // fraction and offset 3 that is stop 2, the fraction, so the caret goes to the end of
            // the denominator.
            if (p.off - 1 < s + u) {
                if (p.off - 1 == s && !std::holds_alternative<MRun>(list[j].v)) {
                    auto order = nav_children(list[j]);
                    if (!order.empty()) {
                        const Row* arg = child(list[j], order.back());
                        p.path.emplace_back(j, order.back());
                        p.off = arg ? units(*arg) : 0;
                        return p;
                    }
                }
                break;
            }
            s += u;
        }
        p.off -= 1;
        return p;
    }
    if (p.path.empty()) return std::nullopt;
    auto [i, a] = p.path.back();
    p.path.pop_back();
    const Row& parent = *list_at(nodes, p.path);
    auto order = nav_children(parent[i]);
    auto at = position_in(order, a);
    if (at && *at > 0) {
        const Row* prev = child(parent[i], order[*at - 1]);
        p.path.emplace_back(i, order[*at - 1]);
        p.off = prev ? units(*prev) : 0;
        return p;
    }
    p.off = units_before(parent, i);
    return p;
}

std::optional<MathPos> move_vertical(const Row& nodes, const MathPos& pos, bool up) {
    MathPos p = clamp(nodes, pos);
    if (p.path.empty()) return std::nullopt;
    // Goes from the innermost structure outwards and takes the first that has an argument in the
    // wanted direction. Down from a superscript without a subscript, inside a numerator, thus
    // reaches the denominator.
    for (std::size_t k = p.path.size(); k-- > 0;) {
        Path prefix(p.path.begin(), p.path.begin() + static_cast<std::ptrdiff_t>(k));
        const Row& holder = *list_at(nodes, prefix);
        auto [i, a] = p.path[k];
        const MNode& s = holder[i];
        auto t = vertical_target(s, a, up);
        if (!t) continue;
        const Row* target = child(s, *t);
        if (!target) return std::nullopt;
        MathPos out;
        out.path = std::move(prefix);
        out.path.emplace_back(i, *t);
        // The offset carries over only when the caret's own argument is the one left. When an
        // outer structure answers, the offset belonged to a deeper row, so the caret goes to the
        // end of the target.
        out.off = k + 1 == p.path.size() ? std::min(p.off, units(*target)) : units(*target);
        return out;
    }
    return std::nullopt;
}

MathPos home_end(const Row& nodes, const MathPos& pos, bool end) {
    MathPos p = clamp(nodes, pos);
    std::size_t n = units(*list_at(nodes, p.path));
    if (end) {
        // The first call goes to the end of the argument. Only when the caret is there already
        // does the next line jump to the end of the equation.
        if (p.off != n || p.path.empty()) return MathPos{p.path, n};
        return MathPos{{}, units(nodes)};
    }
    if (p.off != 0 || p.path.empty()) return MathPos{p.path, 0};
    return MathPos{};
}

// `prefix` is one shared buffer: every step pushed is popped again, so the caller gets it back
// unchanged. The row's own path is stored ahead of its arguments, so with an empty prefix entry 0
// is the top-level row.
void arg_paths(const Row& nodes, Path& prefix, std::vector<Path>& out, int depth) {
    if (depth > kCaretDepth || out.size() > kMaxArgPaths) return;
    out.push_back(prefix);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (std::size_t a : nav_children(nodes[i]))
            if (const Row* arg = child(nodes[i], a)) {
                prefix.emplace_back(i, a);
                arg_paths(*arg, prefix, out, depth + 1);
                prefix.pop_back();
            }
}

// Pre-order indices from arg_paths serve as reading positions, so the next or previous hole is
// found by comparing numbers.
std::optional<MathPos> next_placeholder(const Row& nodes, const MathPos& pos, bool backward) {
    std::vector<Path> paths;
    Path prefix;
    arg_paths(nodes, prefix, paths);
    std::vector<std::size_t> holes;
    // The top-level row is no placeholder, even when it is empty.
    for (std::size_t k = 0; k < paths.size(); ++k)
        if (!paths[k].empty())
            if (const Row* r = list_at(nodes, paths[k]); r && r->empty()) holes.push_back(k);
    if (holes.empty()) return std::nullopt;
    // A path that is not in the list counts as the top-level row, index 0.
    std::size_t c = 0;
    for (std::size_t k = 0; k < paths.size(); ++k)
        if (paths[k] == pos.path) {
            c = k;
            break;
        }
    std::size_t chosen;
    // With holes at 1, 2 and 4 and the caret in 2, forward gives 4 and backward gives 1; forward
    // from 4 wraps to 1. If the caret's own row is the only hole, wrapping returns to it.
    if (!backward) {
        auto it = std::find_if(holes.begin(), holes.end(), [&](std::size_t k) { return k > c; });
        chosen = it == holes.end() ? holes.front() : *it;
    } else {
        auto it = std::find_if(holes.rbegin(), holes.rend(), [&](std::size_t k) { return k < c; });
        chosen = it == holes.rend() ? holes.back() : *it;
    }
    return MathPos{paths[chosen], 0};
}

// Depth-first in visiting order: an argument is searched to the bottom before the next one is
// looked at. The node does not know its place in its row, so the first step carries index 0 for
// the caller to fill in.
std::optional<Path> first_empty(const MNode& node, int depth) {
    if (depth > kCaretDepth) return std::nullopt;
    for (std::size_t b : nav_children(node)) {
        const Row* arg = child(node, b);
        if (!arg) return std::nullopt;
        if (arg->empty()) return Path{{0, b}};
        // The recursion returns a path starting at index 0, which is replaced by j. For a
        // numerator holding "x" and then a root with hidden degree and empty radicand, {(0,1)}
        // becomes {(1,1)} and the result is {(0,0), (1,1)}.
        for (std::size_t j = 0; j < arg->size(); ++j)
            if (auto inner = first_empty((*arg)[j], depth + 1)) {
                (*inner)[0].first = j;
                Path out{{0, b}};
                out.insert(out.end(), inner->begin(), inner->end());
                return out;
            }
    }
    return std::nullopt;
}

// Looks at the visited arguments only, so content in a hidden limit or degree goes unnoticed. A
// run has no arguments and gives true whatever its text. An argument holding just an empty run
// counts as filled.
bool all_empty(const MNode& node) {
    for (std::size_t b : nav_children(node))
        if (const Row* arg = child(node, b); arg && !arg->empty()) return false;
    return true;
}

}  // namespace quirewell::doc::math_edit
