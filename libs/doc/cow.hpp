#pragma once
// Cow<T>: a value held through a shared, immutable record. Copying a Cow shares the record;
// `mut()` gives write access and copies the record first when another holder shares it, so a
// Cow behaves as the value it holds. Records use it for property sets that many holders carry
// alike (the same run formatting on thousands of runs): a default Cow shares one default value
// per type and allocates nothing, and a moved-from Cow holds that default. Reading goes through `*`, `->` and the implicit conversion
// to `const T&`; comparing compares the values (at once when both share one record).
#include <cstddef>
#include <utility>

#include "base/shared.hpp"

namespace quirewell::doc {

template <class T>
class Cow {
public:
    Cow() : v_(empty()) {}
    Cow(const T& v) : v_(v) {}                             // NOLINT: implicit by design
    Cow(T&& v) : v_(std::move(v)) {}                       // NOLINT: implicit by design
    Cow(base::Shared<T> v) noexcept : v_(std::move(v)) {}  // NOLINT: implicit by design
    Cow(const Cow&) noexcept = default;
    // A moved-from Cow holds the default value.
    Cow(Cow&& o) noexcept : v_(std::exchange(o.v_, empty())) {}
    Cow& operator=(const Cow&) noexcept = default;
    Cow& operator=(Cow&& o) noexcept {
        if (this != &o) v_ = std::exchange(o.v_, empty());
        return *this;
    }
    ~Cow() = default;

    Cow& operator=(const T& v) {
        set(T(v));
        return *this;
    }
    Cow& operator=(T&& v) {
        set(std::move(v));
        return *this;
    }

    const T& operator*() const noexcept { return *v_; }
    const T* operator->() const noexcept { return &*v_; }
    const T& get() const noexcept { return *v_; }
    operator const T&() const noexcept { return *v_; }  // NOLINT: implicit by design

    // Write access; copies the value first when it is shared.
    T& mut() { return v_.make_mut(); }

    // The shared record, for holders that keep or compare records themselves.
    const base::Shared<T>& shared() const noexcept { return v_; }
    // Gives the record away to a holder made from it, leaving `c` hollow: it may then only be
    // destroyed or assigned to. For a holder about to be dropped, whose record so changes hands
    // without a holder counted and uncounted, as a move would (it leaves the default record).
    static base::Shared<T> take(Cow& c) noexcept { return std::move(c.v_); }

    // Whether both share the very same record.
    static bool same(const Cow& a, const Cow& b) noexcept { return base::Shared<T>::ptr_eq(a.v_, b.v_); }

    // Trades the two records: no holder count changes, as it would through moves.
    friend void swap(Cow& a, Cow& b) noexcept { a.v_.swap(b.v_); }

    friend bool operator==(const Cow& a, const Cow& b) { return a.v_ == b.v_; }
    friend bool operator==(const Cow& a, const T& b) { return *a.v_ == b; }

private:
    // The one default value of the type, never freed, so that holders alive at exit stay valid.
    static const base::Shared<T>& empty() {
        static const auto* e = new base::Shared<T>();
        return *e;
    }
    void set(T&& v) {
        if (v_.unique())
            v_.make_mut() = std::move(v);
        else
            v_ = base::Shared<T>(std::move(v));
    }

    base::Shared<T> v_;
};

}  // namespace quirewell::doc
