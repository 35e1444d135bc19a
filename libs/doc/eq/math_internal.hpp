#pragma once
// Steps over equation trees that the tree, reader and editing files share. Internal to the
// library.
#include <type_traits>
#include <variant>

#include "doc/eq/math.hpp"

namespace quirewell::doc::math {

// Whether `next` joins `prev` when runs are merged: equal formatting and no break on `next`.
bool joins(const MRun& prev, const MRun& next);

// Calls f on every argument row of the node, in declaration order (nothing for a run).
template <class Node, class F>
void for_each_arg(Node& node, F&& f) {
    std::visit(
        [&](auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Frac>)
                f(x.num), f(x.den);
            else if constexpr (std::is_same_v<T, Script>)
                f(x.base), f(x.sub), f(x.sup);
            else if constexpr (std::is_same_v<T, Rad>)
                f(x.deg), f(x.e);
            else if constexpr (std::is_same_v<T, Nary>)
                f(x.sub), f(x.sup), f(x.e);
            else if constexpr (std::is_same_v<T, Delim>) {
                for (auto& e : x.elems) f(e);
            } else if constexpr (std::is_same_v<T, Func>)
                f(x.name), f(x.e);
            else if constexpr (std::is_same_v<T, Lim>)
                f(x.e), f(x.lim);
            else if constexpr (std::is_same_v<T, EqArr>) {
                for (auto& r : x.rows) f(r);
            } else if constexpr (std::is_same_v<T, Matrix>) {
                for (auto& r : x.rows)
                    for (auto& c : r) f(c);
            } else if constexpr (!std::is_same_v<T, MRun>)
                f(x.e);
        },
        node.v);
}

}  // namespace quirewell::doc::math
