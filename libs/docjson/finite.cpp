// Keeps every stored float of a document finite: the document's member tables lead to each
// float, and one that is not a number or infinite becomes 0. Shared blocks are copied only when
// they hold such a float.
#include <cmath>
#include <utility>

#include "docjson/docjson.hpp"
#include "docjson/records.hpp"

namespace quirewell::docjson {

namespace {

namespace d = ::quirewell::doc;
using namespace detail;

// Visits every float and double of a value; `f` returns whether to go on (the check stops at
// the first hit). With `Mutate`, `f` may change the number; without, nothing is changed.
template <class F, bool Mutate>
struct Floats {
    F& f;
    bool go = true;

    void operator()(float& v) { go = go && f(v); }
    void operator()(double& v) { go = go && f(v); }
    void operator()(geom::Point& p) {
        (*this)(p.x);
        (*this)(p.y);
    }
    void operator()(d::graphic::PathSeg& s) {
        std::visit(
            [&](auto& seg) {
                using S = std::decay_t<decltype(seg)>;
                if constexpr (std::is_same_v<S, d::graphic::PathCubic>) {
                    for (float* x : {&seg.x1, &seg.y1, &seg.x2, &seg.y2, &seg.x, &seg.y}) (*this)(*x);
                } else if constexpr (!std::is_same_v<S, d::graphic::PathClose>) {
                    (*this)(seg.x);
                    (*this)(seg.y);
                }
            },
            s);
    }
    void operator()(d::wordart::TextFill& fill) { (*this)(fill.v); }
    void operator()(d::Block& b) { (*this)(b.v); }
    void operator()(d::para::InlineObject& o) { (*this)(o.v); }
    void operator()(d::math::MNode& n) { (*this)(n.v); }

    template <class... A>
    void operator()(std::variant<A...>& v) {
        std::visit([&](auto& alt) { (*this)(alt); }, v);
    }
    template <class T>
    void operator()(std::optional<T>& v) {
        if (v) (*this)(*v);
    }
    template <class T>
    void operator()(d::Box<T>& v) {
        if (v) (*this)(*v);
    }
    template <class T>
    void operator()(base::Shared<T>& v);
    template <class T>
    void operator()(d::Cow<T>& v);
    template <class T>
    void operator()(d::SharedBox<T>& v);
    template <class T>
    void operator()(std::vector<T>& v) {
        for (auto& x : v) (*this)(x);
    }
    // A story's blocks: a chunk is copied only for a block that holds a float to change.
    void operator()(d::BlockList& v);
    template <class T, std::size_t N>
    void operator()(std::array<T, N>& v) {
        for (auto& x : v) (*this)(x);
    }
    template <class A, class B>
    void operator()(std::pair<A, B>& v) {
        (*this)(v.first);
        (*this)(v.second);
    }
    template <class K, class T>
    void operator()(std::map<K, T>& v) {
        for (auto& [k, x] : v) (*this)(x);
    }
    template <class T>
    void operator()(T& v) {
        if constexpr (IsRecord<T>) Record<T>::fields.apply([&](const auto&... field) { (member(v, field), ...); });
    }
    template <class T, class Field>
    void member(T& v, const Field& field);
};

bool finite_inside(const auto& value) {
    auto check = [](auto& x) { return std::isfinite(x); };
    Floats<decltype(check), false> walk{check};
    walk(const_cast<std::remove_const_t<std::remove_reference_t<decltype(value)>>&>(value));
    return walk.go;
}

template <class F, bool Mutate>
template <class T>
void Floats<F, Mutate>::operator()(base::Shared<T>& v) {
    if constexpr (Mutate) {
        // A shared value is copied and changed only when it holds a float to change.
        if (!finite_inside(*v)) (*this)(v.make_mut());
    } else {
        (*this)(const_cast<T&>(*v));
    }
}

template <class F, bool Mutate>
template <class T>
void Floats<F, Mutate>::operator()(d::Cow<T>& v) {
    if constexpr (Mutate) {
        if (!finite_inside(*v)) (*this)(v.mut());
    } else {
        (*this)(const_cast<T&>(*v));
    }
}

template <class F, bool Mutate>
template <class T>
void Floats<F, Mutate>::operator()(d::SharedBox<T>& v) {
    if (!v) return;
    if constexpr (Mutate) {
        if (!finite_inside(*v)) (*this)(v.mut());
    } else {
        (*this)(const_cast<T&>(*v));
    }
}

// A member kept apart is reached for writing only when it holds a float to change.
template <class F, bool Mutate>
template <class T, class Field>
void Floats<F, Mutate>::member(T& v, const Field& field) {
    if constexpr (requires { field.ptr; }) {
        (*this)(v.*(field.ptr));
    } else if constexpr (Mutate) {
        if (!finite_inside(member_of(v, field))) (*this)(member_mut(v, field));
    } else {
        using M = std::remove_cvref_t<decltype(member_of(v, field))>;
        (*this)(const_cast<M&>(member_of(v, field)));
    }
}

template <class F, bool Mutate>
void Floats<F, Mutate>::operator()(d::BlockList& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if constexpr (Mutate) {
            if (!finite_inside(*std::as_const(v)[i])) (*this)(v[i]);
        } else {
            (*this)(const_cast<d::SharedBlock&>(std::as_const(v)[i]));
        }
    }
}

}  // namespace

std::size_t keep_floats_finite(doc::Document& doc) {
    std::size_t changed = 0;
    auto mend = [&](auto& x) {
        if (!std::isfinite(x)) {
            x = 0;
            ++changed;
        }
        return true;
    };
    Floats<decltype(mend), true> walk{mend};
    walk(doc);
    return changed;
}

}  // namespace quirewell::docjson
