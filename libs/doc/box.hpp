#pragma once
// Box<T>: an optional value held through its own allocation, copied deeply and compared by
// content. Records use it for rarely set, large members so that an absent one costs a pointer;
// it reads and assigns like the `std::optional` it stands in for.
#include <concepts>
#include <memory>
#include <optional>
#include <utility>

#include "base/shared.hpp"

namespace quirewell::doc {

template <class T>
class Box {
public:
    Box() noexcept = default;
    Box(std::nullptr_t) noexcept {}                                                      // NOLINT: implicit by design
    Box(std::nullopt_t) noexcept {}                                                      // NOLINT: implicit by design
    Box(const T& v) : p_(std::make_unique<T>(v)) {}                                      // NOLINT: implicit by design
    Box(T&& v) : p_(std::make_unique<T>(std::move(v))) {}                                // NOLINT: implicit by design
    Box(const std::optional<T>& v) : p_(v ? std::make_unique<T>(*v) : nullptr) {}        // NOLINT: implicit
    Box(std::optional<T>&& v) : p_(v ? std::make_unique<T>(std::move(*v)) : nullptr) {}  // NOLINT: implicit
    Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    ~Box() = default;

    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool has_value() const noexcept { return p_ != nullptr; }
    T& operator*() noexcept { return *p_; }
    const T& operator*() const noexcept { return *p_; }
    T* operator->() noexcept { return p_.get(); }
    const T* operator->() const noexcept { return p_.get(); }
    T* get() noexcept { return p_.get(); }
    const T* get() const noexcept { return p_.get(); }

    // The held value as an optional.
    std::optional<T> optional() const { return p_ ? std::optional<T>(*p_) : std::nullopt; }

    // The held value, or `fallback` when absent.
    template <class U>
    T value_or(U&& fallback) const {
        return p_ ? *p_ : static_cast<T>(std::forward<U>(fallback));
    }

    // Gives the held value, creating a default one first when absent.
    T& get_or_insert() {
        if (!p_) p_ = std::make_unique<T>();
        return *p_;
    }
    template <class... A>
    T& emplace(A&&... a) {
        p_ = std::make_unique<T>(std::forward<A>(a)...);
        return *p_;
    }
    void reset() noexcept { p_.reset(); }

    friend bool operator==(const Box& a, const Box& b) {
        if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
        return *a.p_ == *b.p_;
    }
    friend bool operator==(const Box& a, std::nullopt_t) noexcept { return !a.p_; }

private:
    std::unique_ptr<T> p_;
};

// SharedBox<T>: an optional value held through a shared record, copied by sharing it and
// compared by content. Records use it for rarely set, large members that many holders carry
// alike (the same borders on every cell of a table), so that an absent one costs a pointer and
// equal ones one record. Reading goes through `*` and `->`; writing through `mut()` (or
// `get_or_insert`, `emplace`), which copies the record first when another holder shares it.
template <class T>
class SharedBox {
public:
    SharedBox() noexcept = default;
    SharedBox(std::nullptr_t) noexcept {}                    // NOLINT: implicit by design
    SharedBox(std::nullopt_t) noexcept {}                    // NOLINT: implicit by design
    SharedBox(const T& v) : p_(base::Shared<T>(v)) {}        // NOLINT: implicit by design
    SharedBox(T&& v) : p_(base::Shared<T>(std::move(v))) {}  // NOLINT: implicit by design

    // Templates, so that copying a box of a type only declared does not complete std::optional<T>
    // (clang does so to see whether a box converts to one).
    template <std::same_as<std::optional<T>> O>
    SharedBox(const O& v) : SharedBox(v ? SharedBox(*v) : SharedBox()) {}  // NOLINT: implicit
    template <std::same_as<std::optional<T>> O>
    SharedBox(O&& v) : SharedBox(v ? SharedBox(std::move(*v)) : SharedBox()) {}  // NOLINT: implicit

    explicit operator bool() const noexcept { return p_.has_value(); }
    bool has_value() const noexcept { return p_.has_value(); }
    const T& operator*() const noexcept { return **p_; }
    const T* operator->() const noexcept { return &**p_; }
    const T* get() const noexcept { return p_ ? &**p_ : nullptr; }

    // Write access to the held value (which must be present), copied first when shared.
    T& mut() { return p_->make_mut(); }
    // Gives the held value for writing, creating a default one first when absent.
    T& get_or_insert() {
        if (!p_) p_.emplace();
        return p_->make_mut();
    }
    template <class... A>
    T& emplace(A&&... a) {
        p_.emplace(base::Shared<T>::make(std::forward<A>(a)...));
        return p_->make_mut();
    }
    void reset() noexcept { p_.reset(); }

    std::optional<T> optional() const { return p_ ? std::optional<T>(**p_) : std::nullopt; }
    template <class U>
    T value_or(U&& fallback) const {
        return p_ ? **p_ : static_cast<T>(std::forward<U>(fallback));
    }

    // Whether both share the very same record (or both are absent).
    static bool same(const SharedBox& a, const SharedBox& b) noexcept {
        if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
        return base::Shared<T>::ptr_eq(*a.p_, *b.p_);
    }

    friend bool operator==(const SharedBox& a, const SharedBox& b) {
        if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
        return *a.p_ == *b.p_;
    }
    friend bool operator==(const SharedBox& a, std::nullopt_t) noexcept { return !a.p_; }

private:
    std::optional<base::Shared<T>> p_;
};

}  // namespace quirewell::doc
