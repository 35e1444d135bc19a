#pragma once
// SideList<T>: a list that most paragraph layouts leave empty (notes, proofing marks, equations,
// ruby…), held through its own allocation so that an empty one costs a pointer. It reads like a
// `const std::vector<T>` and converts to one; the writing members make the vector first, and a
// list emptied by `clear` lets it go.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace quirewell::layout::para {

template <class T>
class SideList {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    SideList() = default;
    SideList(std::initializer_list<T> l) { assign(std::vector<T>(l)); }
    SideList(std::vector<T> v) { assign(std::move(v)); }  // NOLINT: implicit by design
    SideList(const SideList& o) { assign(o.get()); }
    SideList(SideList&&) noexcept = default;
    SideList& operator=(const SideList& o) {
        if (this != &o) assign(o.get());
        return *this;
    }
    SideList& operator=(SideList&&) noexcept = default;
    SideList& operator=(std::vector<T> v) {
        assign(std::move(v));
        return *this;
    }
    SideList& operator=(std::initializer_list<T> l) {
        assign(std::vector<T>(l));
        return *this;
    }
    ~SideList() = default;

    const std::vector<T>& get() const { return v_ ? *v_ : none(); }
    operator const std::vector<T>&() const { return get(); }  // NOLINT: implicit by design
    std::size_t size() const { return v_ ? v_->size() : 0; }
    bool empty() const { return !v_ || v_->empty(); }
    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return get().end(); }
    const T& operator[](std::size_t i) const { return (*v_)[i]; }
    const T& front() const { return v_->front(); }
    const T& back() const { return v_->back(); }

    // The vector for writing, made when there is none.
    std::vector<T>& mut() {
        if (!v_) v_ = std::make_unique<std::vector<T>>();
        return *v_;
    }
    iterator begin() { return v_ ? v_->begin() : iterator(); }
    iterator end() { return v_ ? v_->end() : iterator(); }
    T& operator[](std::size_t i) { return (*v_)[i]; }
    T& back() { return v_->back(); }
    void push_back(T v) { mut().push_back(std::move(v)); }
    template <class... A>
    T& emplace_back(A&&... a) {
        return mut().emplace_back(std::forward<A>(a)...);
    }
    void reserve(std::size_t n) {
        if (n > 0) mut().reserve(n);
    }
    void assign(std::size_t n, const T& v) {
        if (n == 0)
            v_.reset();
        else
            mut().assign(n, v);
    }
    void clear() { v_.reset(); }
    // The bytes of its own allocations.
    std::size_t heap_bytes() const { return v_ ? sizeof(std::vector<T>) + v_->capacity() * sizeof(T) : 0; }

    friend bool operator==(const SideList& a, const SideList& b) { return a.get() == b.get(); }

private:
    static const std::vector<T>& none() {
        static const std::vector<T> empty;
        return empty;
    }
    void assign(std::vector<T> v) {
        if (v.empty())
            v_.reset();
        else
            v_ = std::make_unique<std::vector<T>>(std::move(v));
    }

    std::unique_ptr<std::vector<T>> v_;
};

}  // namespace quirewell::layout::para
