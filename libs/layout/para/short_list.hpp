#pragma once
// ShortList<T>: a list of at most 65,535 plain values (bytes, codes, floats) in one allocation of
// its own, its length and room in 16 bits each. It takes 12 bytes where a vector takes 24, and a
// member declared after it with [[no_unique_address]] on the list sits in its last 4: a chunk of
// a paragraph's clusters or glyphs keeps its tables in these, and a long document holds one or
// two chunks a paragraph. No table of a chunk grows past its 4,096 records and their codes; a
// list asked to grow past 65,535 throws `std::length_error` and stays as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace quirewell::layout::para {

template <class T>
class ShortList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    static constexpr std::size_t kMax = 0xFFFF;

    ShortList() = default;
    // `n` values of 0.
    explicit ShortList(std::size_t n) {
        if (n == 0) return;
        grow_to(n);
        std::memset(static_cast<void*>(p_), 0, n * sizeof(T));
        n_ = std::uint16_t(n);
    }
    ShortList(const T* first, const T* last) { assign(first, last); }
    ShortList(const ShortList& o) { assign(o.begin(), o.end()); }
    ShortList(ShortList&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(o.n_), cap_(o.cap_) { o.n_ = o.cap_ = 0; }
    ShortList& operator=(const ShortList& o) {
        if (this != &o) ShortList(o).swap(*this);
        return *this;
    }
    ShortList& operator=(ShortList&& o) noexcept {
        ShortList(std::move(o)).swap(*this);
        return *this;
    }
    ~ShortList() { ::operator delete(p_); }

    std::size_t size() const { return n_; }
    std::size_t capacity() const { return cap_; }
    bool empty() const { return n_ == 0; }
    T* data() { return p_; }
    const T* data() const { return p_; }
    T* begin() { return p_; }
    T* end() { return p_ + n_; }
    const T* begin() const { return p_; }
    const T* end() const { return p_ + n_; }
    T& operator[](std::size_t i) { return p_[i]; }
    const T& operator[](std::size_t i) const { return p_[i]; }
    T& back() { return p_[n_ - 1]; }
    const T& back() const { return p_[n_ - 1]; }

    // Room for `n` values (at most 65,535: a larger wish gives that much).
    void reserve(std::size_t n) {
        n = std::min(n, kMax);
        if (n > cap_) grow_to(n);
    }
    void push_back(T v) {
        if (n_ == cap_) grow_to(room_for(std::size_t(n_) + 1));
        p_[n_++] = v;
    }
    // `v` before value `at`.
    void insert(std::size_t at, T v) {
        if (n_ == cap_) grow_to(room_for(std::size_t(n_) + 1));
        std::memmove(static_cast<void*>(p_ + at + 1), p_ + at, (n_ - at) * sizeof(T));
        p_[at] = v;
        ++n_;
    }
    // Exactly these values, in an allocation of their number.
    void assign(const T* first, const T* last) {
        const std::size_t n = std::size_t(last - first);
        if (n > kMax) throw std::length_error("ShortList: more than 65535 values");
        ShortList made;
        if (n > 0) {
            made.grow_to(n);
            std::memcpy(static_cast<void*>(made.p_), first, n * sizeof(T));
            made.n_ = std::uint16_t(n);
        }
        made.swap(*this);
    }
    void swap(ShortList& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(n_, o.n_);
        std::swap(cap_, o.cap_);
    }

private:
    // The room to grow to for `n` values: twice as much, as a vector grows.
    std::size_t room_for(std::size_t n) const {
        if (n > kMax) throw std::length_error("ShortList: more than 65535 values");
        return std::min(kMax, std::max(n, std::size_t(cap_) * 2));
    }
    void grow_to(std::size_t cap) {
        T* q = static_cast<T*>(::operator new(cap * sizeof(T)));
        if (n_ > 0) std::memcpy(static_cast<void*>(q), p_, n_ * sizeof(T));
        ::operator delete(p_);
        p_ = q;
        cap_ = std::uint16_t(cap);
    }

    T* p_ = nullptr;
    std::uint16_t n_ = 0;
    std::uint16_t cap_ = 0;
};

}  // namespace quirewell::layout::para
