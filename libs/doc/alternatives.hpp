#pragma once
// The alternative access of a record that holds one of several alternatives in its variant
// member `v`: `as<K>()` gives the alternative K, or null while the record holds another.
#include <variant>

namespace quirewell::doc {

template <class R>
struct Alternatives {
    template <class K>
    K* as() {
        return std::get_if<K>(&static_cast<R*>(this)->v);
    }
    template <class K>
    const K* as() const {
        return std::get_if<K>(&static_cast<const R*>(this)->v);
    }
    bool operator==(const Alternatives&) const = default;
};

}  // namespace quirewell::doc
