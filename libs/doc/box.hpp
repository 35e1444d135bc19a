#pragma once
// Box<T>: an optional value held through its own allocation, copied deeply and compared by
// content. Records use it for rarely set, large members so that an absent one costs a pointer;
// it reads and assigns like the `std::optional` it stands in for.
#include <memory>
#include <optional>
#include <utility>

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

}  // namespace quirewell::doc
