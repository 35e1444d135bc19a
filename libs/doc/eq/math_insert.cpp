// Changing an equation at its caret: typing, inserting nodes, deleting backwards and forwards,
// and the tidying every change ends with.
#include <algorithm>

#include "base/utf8.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/eq/math_edit_internal.hpp"
#include "doc/eq/math_internal.hpp"
#include "doc/limits.hpp"

namespace quirewell::doc::math_edit {

using math::MNode;
using math::MRun;
using math::Row;

namespace {

constexpr int kEditDepth = limits::kMathDepth;

// The run of n when typed text may go into it: nor must equal the wanted flag and lit must be
// unset. Null otherwise, which makes insert_text open a new run.
MRun* qualifying(MNode& n, bool normal) {
    auto* r = std::get_if<MRun>(&n.v);
    return r && r->nor == normal && !r->lit ? r : nullptr;
}

MNode new_text_run(std::string_view text, bool normal) {
    MRun r{std::string(text)};
    r.nor = normal;
    if (normal) r.sty = math::MSty::plain;
    return MNode{std::move(r)};
}

// The node holding stop `stop` of the list and the stops before it.
std::optional<std::pair<std::size_t, std::size_t>> node_at_stop(const Row& list, std::size_t stop) {
    std::size_t s = 0;
    for (std::size_t j = 0; j < list.size(); ++j) {
        std::size_t u = node_units(list[j]);
        // With nodes of 3 and 1 stops, stop 2 gives {0, 0} and stop 3 gives {1, 3}. A stop on an
        // edge belongs to the node after it, and a node without stops is never returned.
        if (stop < s + u) return std::pair{j, s};
        s += u;
    }
    return std::nullopt;
}

// The index counts characters while erase needs bytes, so both ends are looked up first and a
// multi-byte character goes as a whole.
void erase_char(MRun& r, std::size_t index) {
    std::size_t a = byte_at(r.text, index), b = byte_at(r.text, index + 1);
    r.text.erase(a, b - a);
}

MathPos after_removal(Row& nodes, MathPos p) {
    tidy(nodes);
    return clamp(nodes, p);
}

}  // namespace

// Index at which a node can be inserted at stop off. A stop between nodes changes nothing; one
// inside a run cuts it, so "abcd" at 2 becomes "ab" and "cd" and the result is 1. An offset past
// the end gives the list size.
std::size_t split_at(Row& nodes, std::size_t off) {
    std::size_t s = 0;
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        if (off == s) return j;
        std::size_t u = node_units(nodes[j]);
        if (off >= s + u) {
            s += u;
            continue;
        }
        // Only a run may have stops inside it; a structure takes a single stop, so off cannot fall
        // within one. Another node with inner stops would make std::get throw.
        auto& r = std::get<MRun>(nodes[j].v);
        std::size_t cut = byte_at(r.text, off - s);
        MRun rest = r;
        rest.text = r.text.substr(cut);
        r.text.resize(cut);
        nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(j) + 1, MNode{std::move(rest)});
        return j + 1;
    }
    return nodes.size();
}

MathPos insert_text(Row& nodes, const MathPos& pos, std::string_view text, bool normal) {
    MathPos p = clamp(nodes, pos);
    std::size_t count = base::utf8::count_chars(text);
    if (count == 0) return p;
    Row& list = *list_at_mut(nodes, p.path);
    auto at = p.off > 0 ? node_at_stop(list, p.off) : std::nullopt;
    // True only strictly inside a node. At an edge node_at_stop gives the following node with
    // second equal to p.off, and the other branch chooses between both neighbours.
    if (at && at->second < p.off) {
        auto [j, s] = *at;
        if (MRun* r = qualifying(list[j], normal)) {
            r->text.insert(byte_at(r->text, p.off - s), text);
        } else {
            std::size_t k = split_at(list, p.off);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(k), new_text_run(text, normal));
        }
    } else {
        std::size_t i = 0;
        for (std::size_t s = 0; i < list.size() && s < p.off; ++i) s += node_units(list[i]);
        // At an edge the run on the left is extended first, then the one on the right, and a new
        // run is made only if neither qualifies.
        if (MRun* r = i > 0 ? qualifying(list[i - 1], normal) : nullptr)
            r->text += text;
        else if (MRun* n = i < list.size() ? qualifying(list[i], normal) : nullptr)
            n->text.insert(0, text);
        else
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), new_text_run(text, normal));
    }
    p.off += count;
    return p;
}

MathPos insert_nodes(Row& nodes, const MathPos& pos, Row inserted) {
    MathPos p = clamp(nodes, pos);
    std::size_t ins = units(inserted);
    Row& list = *list_at_mut(nodes, p.path);
    std::size_t k = std::min(split_at(list, p.off), list.size());
    std::size_t count = inserted.size();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(k), std::make_move_iterator(inserted.begin()),
                std::make_move_iterator(inserted.end()));
    // The first new node with an empty argument receives the caret. The hole's path is relative to
    // that node, so its first index is replaced by k + m. Tidying is skipped here, so the indexes
    // in the returned path still fit the list.
    for (std::size_t m = 0; m < count; ++m)
        if (auto hole = first_empty(list[k + m])) {
            MathPos out{p.path, 0};
            out.path.emplace_back(k + m, (*hole)[0].second);
            out.path.insert(out.path.end(), hole->begin() + 1, hole->end());
            return out;
        }
    // k is an index into the untidied list, so it is turned into stops before tidy can merge runs;
    // merging keeps the stop count.
    std::size_t before = units_before(list, k);
    tidy(nodes);
    return clamp(nodes, MathPos{p.path, before + ins});
}

MathPos delete_back(Row& nodes, const MathPos& pos) {
    MathPos p = clamp(nodes, pos);
    Row& list = *list_at_mut(nodes, p.path);
    if (p.off > 0) {
        auto [j, s] = *node_at_stop(list, p.off - 1);
        if (auto* r = std::get_if<MRun>(&list[j].v)) {
            erase_char(*r, p.off - 1 - s);
        } else if (all_empty(list[j])) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
            auto order = nav_children(list[j]);
            const Row* arg = child(list[j], order.back());
            p.path.emplace_back(j, order.back());
            p.off = arg ? units(*arg) : 0;
            return p;
        }
        return after_removal(nodes, MathPos{p.path, p.off - 1});
    }
    if (p.path.empty()) return p;
    auto [i, a] = p.path.back();
    Path parent_path(p.path.begin(), p.path.end() - 1);
    Row& parent = *list_at_mut(nodes, parent_path);
    auto order = nav_children(parent[i]);
    auto where = std::find(order.begin(), order.end(), a);
    // In the first argument, or when nothing is filled in, the structure is replaced by its
    // contents with the caret in front of them. From a later argument the caret only moves to the
    // end of the previous one.
    if ((where != order.end() && where == order.begin()) || all_empty(parent[i])) {
        Row contents = dissolve(std::move(parent[i]));
        parent.erase(parent.begin() + static_cast<std::ptrdiff_t>(i));
        parent.insert(parent.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(contents.begin()),
                      std::make_move_iterator(contents.end()));
        std::size_t before = units_before(parent, i);
        return after_removal(nodes, MathPos{parent_path, before});
    }
    if (where != order.end()) {
        std::size_t prev = *(where - 1);
        const Row* arg = child(parent[i], prev);
        MathPos out{parent_path, arg ? units(*arg) : 0};
        out.path.emplace_back(i, prev);
        return out;
    }
    return MathPos{parent_path, units_before(parent, i)};
}

MathPos delete_forward(Row& nodes, const MathPos& pos) {
    MathPos p = clamp(nodes, pos);
    Row& list = *list_at_mut(nodes, p.path);
    std::size_t n = units(list);
    if (p.off < n) {
        auto [j, s] = *node_at_stop(list, p.off);
        if (auto* r = std::get_if<MRun>(&list[j].v)) {
            erase_char(*r, p.off - s);
        } else if (all_empty(list[j])) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
            p.path.emplace_back(j, nav_children(list[j]).front());
            p.off = 0;
            return p;
        }
        return after_removal(nodes, p);
    }
    if (p.path.empty()) return p;
    auto [i, a] = p.path.back();
    Path parent_path(p.path.begin(), p.path.end() - 1);
    Row& parent = *list_at_mut(nodes, parent_path);
    std::size_t before = units_before(parent, i);
    // Unlike delete_back, deleting forward at the end of an argument never unwraps a filled
    // structure: it is removed only when empty, otherwise the caret goes to the next argument or
    // behind the structure.
    if (all_empty(parent[i])) {
        parent.erase(parent.begin() + static_cast<std::ptrdiff_t>(i));
        return after_removal(nodes, MathPos{parent_path, before});
    }
    auto order = nav_children(parent[i]);
    auto where = std::find(order.begin(), order.end(), a);
    if (where != order.end() && where + 1 != order.end()) {
        MathPos out{parent_path, 0};
        out.path.emplace_back(i, *(where + 1));
        return out;
    }
    return MathPos{parent_path, before + 1};
}

// Joins the arguments in navigation order; an argument that nav_children does not list is lost
// with the node.
Row dissolve(MNode node) {
    Row out;
    for (std::size_t b : nav_children(node))
        if (Row* arg = child_mut(node, b))
            for (MNode& n : *arg) out.push_back(std::move(n));
    return out;
}

void tidy(Row& nodes, int depth) {
    if (depth > kEditDepth) return;
    // Empty runs go first, so that two runs with only an empty one between them become neighbours
    // and can merge below.
    std::erase_if(nodes, [](const MNode& n) {
        const auto* r = std::get_if<MRun>(&n.v);
        return r && r->text.empty();
    });
    Row out;
    out.reserve(nodes.size());
    for (MNode& n : nodes) {
        if (const auto* r = std::get_if<MRun>(&n.v); r && !out.empty())
            if (auto* last = std::get_if<MRun>(&out.back().v); last && math::joins(*last, *r)) {
                last->text += r->text;
                continue;
            }
        out.push_back(std::move(n));
    }
    nodes = std::move(out);
    for (MNode& n : nodes) math::for_each_arg(n, [&](Row& r) { tidy(r, depth + 1); });
}

// f sees the runs of a row in order, with those inside a structure visited where the structure
// stands.
void each_run_mut(Row& nodes, const std::function<void(MRun&)>& f, int depth) {
    if (depth > kEditDepth) return;
    for (MNode& n : nodes) {
        if (auto* r = std::get_if<MRun>(&n.v)) f(*r);
        math::for_each_arg(n, [&](Row& r) { each_run_mut(r, f, depth + 1); });
    }
}

}  // namespace quirewell::doc::math_edit
