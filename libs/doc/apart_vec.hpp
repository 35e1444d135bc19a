#pragma once
// ApartVec<T>: a sequence as `std::vector<T>` is, held through one pointer that is null while it
// is empty, for lists that most of the records holding them leave empty or short (the chunks of a
// story's block list): an empty one takes 8 bytes and no allocation. Reading it as a vector
// (`const std::vector<T>&`) gives the held one, or one shared empty vector.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quirewell::doc {

template <class T>
class ApartVec {
    using Vec = std::vector<T>;

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    ApartVec() noexcept = default;
    ApartVec(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    ApartVec(const Vec& items) { *this = items; }        // NOLINT: implicit by design
    ApartVec(Vec&& items) { *this = std::move(items); }  // NOLINT: implicit by design
    ApartVec(const ApartVec& o) : v_(o.empty() ? nullptr : std::make_unique<Vec>(*o.v_)) {}
    ApartVec(ApartVec&&) noexcept = default;
    ApartVec& operator=(const ApartVec& o) {
        if (this != &o) *this = static_cast<const Vec&>(o);
        return *this;
    }
    ApartVec& operator=(ApartVec&&) noexcept = default;
    ApartVec& operator=(const Vec& items) {
        if (items.empty())
            v_.reset();
        else if (v_)
            *v_ = items;
        else
            v_ = std::make_unique<Vec>(items);
        return *this;
    }
    ApartVec& operator=(Vec&& items) {
        if (items.empty())
            v_.reset();
        else if (v_)
            *v_ = std::move(items);
        else
            v_ = std::make_unique<Vec>(std::move(items));
        return *this;
    }
    ApartVec& operator=(std::initializer_list<T> items) {
        assign(items.begin(), items.end());
        return *this;
    }
    ~ApartVec() = default;

    // The items as a vector (the shared empty one when there are none).
    operator const Vec&() const noexcept { return v_ ? *v_ : none(); }  // NOLINT: implicit by design
    const Vec& vec() const noexcept { return *this; }
    size_type size() const noexcept { return v_ ? v_->size() : 0; }
    bool empty() const noexcept { return !v_ || v_->empty(); }
    size_type capacity() const noexcept { return v_ ? v_->capacity() : 0; }
    T* data() noexcept { return v_ ? v_->data() : nullptr; }
    const T* data() const noexcept { return v_ ? v_->data() : nullptr; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size(); }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
    T& operator[](size_type i) noexcept { return (*v_)[i]; }
    const T& operator[](size_type i) const noexcept { return (*v_)[i]; }
    T& at(size_type i) {
        if (i >= size()) throw std::out_of_range("index");
        return (*v_)[i];
    }
    const T& at(size_type i) const {
        if (i >= size()) throw std::out_of_range("index");
        return (*v_)[i];
    }
    T& front() noexcept { return v_->front(); }
    const T& front() const noexcept { return v_->front(); }
    T& back() noexcept { return v_->back(); }
    const T& back() const noexcept { return v_->back(); }

    void reserve(size_type n) {
        if (n > 0) vec_mut().reserve(n);
    }
    void shrink_to_fit() {
        if (empty())
            v_.reset();
        else
            v_->shrink_to_fit();
    }
    void clear() noexcept { v_.reset(); }
    void push_back(const T& o) { vec_mut().push_back(o); }
    void push_back(T&& o) { vec_mut().push_back(std::move(o)); }
    template <class... A>
    T& emplace_back(A&&... a) {
        return vec_mut().emplace_back(std::forward<A>(a)...);
    }
    void pop_back() {
        v_->pop_back();
        if (v_->empty()) v_.reset();
    }
    void resize(size_type n) {
        if (n == 0)
            v_.reset();
        else
            vec_mut().resize(n);
    }
    void resize(size_type n, const T& o) {
        if (n == 0)
            v_.reset();
        else
            vec_mut().resize(n, o);
    }
    iterator insert(const_iterator pos, const T& o) { return insert(pos, T(o)); }
    iterator insert(const_iterator pos, T&& o) {
        const difference_type at = pos - begin();
        Vec& v = vec_mut();
        return &*v.insert(v.begin() + at, std::move(o));
    }
    template <class It>
    iterator insert(const_iterator pos, It first, It last) {
        const difference_type at = pos - begin();
        if (first == last) return begin() + at;
        Vec& v = vec_mut();
        return v.data() + (v.insert(v.begin() + at, first, last) - v.begin());
    }
    template <class... A>
    iterator emplace(const_iterator pos, A&&... a) {
        const difference_type at = pos - begin();
        Vec& v = vec_mut();
        return &*v.emplace(v.begin() + at, std::forward<A>(a)...);
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        const difference_type at = first - begin();
        if (first == last) return begin() + at;
        v_->erase(v_->begin() + at, v_->begin() + (last - begin()));
        if (v_->empty()) {
            v_.reset();
            return nullptr;
        }
        return v_->data() + at;
    }
    template <class It>
    void assign(It first, It last) {
        if (first == last) {
            v_.reset();
            return;
        }
        vec_mut().assign(first, last);
    }
    void assign(size_type n, const T& o) {
        if (n == 0)
            v_.reset();
        else
            vec_mut().assign(n, o);
    }
    void assign(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    void swap(ApartVec& o) noexcept { v_.swap(o.v_); }
    friend void swap(ApartVec& a, ApartVec& b) noexcept { a.swap(b); }

    friend bool operator==(const ApartVec& a, const ApartVec& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const ApartVec& a, const Vec& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // The held vector for writing, made first when there is none.
    Vec& vec_mut() {
        if (!v_) v_ = std::make_unique<Vec>();
        return *v_;
    }

    static const Vec& none() noexcept {
        static const Vec empty;
        return empty;
    }

    std::unique_ptr<Vec> v_;
};

}  // namespace quirewell::doc
