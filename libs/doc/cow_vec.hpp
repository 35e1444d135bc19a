#pragma once
// CowVec<T>: a list held through a shared record with the interface of a std::vector. Copying
// it copies a pointer, so the copies of a document (undo steps, rollback snapshots, the layout's
// record of the last pass) hold one list between them until one of them changes it. The const
// members read the shared list; every member that gives write access (the non-const iterators,
// `[]`, `front`, `back` and `data` among them) first copies the list when another holder
// shares it, so a writer never changes what another copy sees. An empty default CowVec shares
// one empty list per type and allocates nothing.
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "base/shared.hpp"

namespace quirewell::doc {

template <class T>
class CowVec {
public:
    using vector_type = std::vector<T>;
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = typename vector_type::iterator;
    using const_iterator = typename vector_type::const_iterator;

    CowVec() : v_(empty_list()) {}
    CowVec(vector_type v) : v_(std::move(v)) {}  // NOLINT: implicit by design
    CowVec(std::initializer_list<T> l) : v_(vector_type(l)) {}
    template <class It>
    CowVec(It first, It last) : v_(vector_type(first, last)) {}
    CowVec(const CowVec&) noexcept = default;
    // A moved-from CowVec is empty.
    CowVec(CowVec&& o) noexcept : v_(std::exchange(o.v_, empty_list())) {}
    CowVec& operator=(const CowVec&) noexcept = default;
    CowVec& operator=(CowVec&& o) noexcept {
        if (this != &o) v_ = std::exchange(o.v_, empty_list());
        return *this;
    }
    CowVec& operator=(vector_type v) {
        v_ = base::Shared<vector_type>(std::move(v));
        return *this;
    }
    CowVec& operator=(std::initializer_list<T> l) { return *this = vector_type(l); }
    ~CowVec() = default;

    // ---- reading ----
    const vector_type& get() const noexcept { return *v_; }
    operator const vector_type&() const noexcept { return *v_; }  // NOLINT: implicit by design
    const_iterator begin() const noexcept { return v_->begin(); }
    const_iterator end() const noexcept { return v_->end(); }
    const_iterator cbegin() const noexcept { return v_->begin(); }
    const_iterator cend() const noexcept { return v_->end(); }
    size_type size() const noexcept { return v_->size(); }
    bool empty() const noexcept { return v_->empty(); }
    const T& operator[](size_type i) const noexcept { return (*v_)[i]; }
    const T& at(size_type i) const { return v_->at(i); }
    const T& front() const noexcept { return v_->front(); }
    const T& back() const noexcept { return v_->back(); }
    const T* data() const noexcept { return v_->data(); }

    // ---- writing: each unshares the list first ----
    vector_type& mut() { return v_.make_mut(); }
    iterator begin() { return mut().begin(); }
    iterator end() { return mut().end(); }
    T& operator[](size_type i) { return mut()[i]; }
    T& at(size_type i) { return mut().at(i); }
    T& front() { return mut().front(); }
    T& back() { return mut().back(); }
    T* data() { return mut().data(); }
    void push_back(const T& v) { mut().push_back(v); }
    void push_back(T&& v) { mut().push_back(std::move(v)); }
    template <class... A>
    T& emplace_back(A&&... a) {
        return mut().emplace_back(std::forward<A>(a)...);
    }
    void pop_back() { mut().pop_back(); }
    void reserve(size_type n) { mut().reserve(n); }
    void resize(size_type n) { mut().resize(n); }
    void clear() { *this = CowVec(); }
    // Positions given as iterators of the shared list stay valid: they are taken as indexes.
    iterator insert(const_iterator pos, T v) {
        const auto i = index(pos);
        auto& m = mut();
        return m.insert(m.begin() + i, std::move(v));
    }
    template <class It>
    iterator insert(const_iterator pos, It first, It last) {
        const auto i = index(pos);
        auto& m = mut();
        return m.insert(m.begin() + i, first, last);
    }
    iterator erase(const_iterator pos) {
        const auto i = index(pos);
        auto& m = mut();
        return m.erase(m.begin() + i);
    }
    iterator erase(const_iterator first, const_iterator last) {
        const auto i = index(first), j = index(last);
        auto& m = mut();
        return m.erase(m.begin() + i, m.begin() + j);
    }

    // Whether both hold the very same list, not merely equal ones.
    static bool same(const CowVec& a, const CowVec& b) noexcept {
        return base::Shared<vector_type>::ptr_eq(a.v_, b.v_);
    }
    // How many holders share the list (for tests and diagnostics).
    std::size_t use_count() const noexcept { return v_.use_count(); }

    friend bool operator==(const CowVec& a, const CowVec& b) { return a.v_ == b.v_; }
    friend bool operator==(const CowVec& a, const vector_type& b) { return *a.v_ == b; }

private:
    difference_type index(const_iterator pos) const noexcept { return pos - v_->begin(); }
    // The one empty list of the type, never freed, so that holders alive at exit stay valid.
    static const base::Shared<vector_type>& empty_list() {
        static const auto* e = new base::Shared<vector_type>();
        return *e;
    }

    base::Shared<vector_type> v_;
};

}  // namespace quirewell::doc
