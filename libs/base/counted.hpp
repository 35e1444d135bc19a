#pragma once
// Counted<T>: the smallest counted pointer, for values held by very many records — one pointer
// wide, with a 32-bit count of holders kept beside the value (four bytes of the allocation, not
// the sixteen of Shared's head). Unlike Shared it may be empty, T must be complete wherever a
// Counted is copied or dropped, and a value's holders number below 4 G. Counting is atomic, so
// holders on several threads may copy and drop their own Counted at once; the value is not
// guarded: change it only while `unique()` (or through a copy).
#include <atomic>
#include <cstdint>
#include <utility>

namespace quirewell::base {

template <class T>
class Counted {
public:
    Counted() = default;
    Counted(std::nullptr_t) {}  // NOLINT: implicit by design
    template <class... A>
    static Counted make(A&&... a) {
        Counted c;
        c.h_ = new Held{{1}, T(std::forward<A>(a)...)};
        return c;
    }
    Counted(const Counted& o) noexcept : h_(o.h_) {
        if (h_) h_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    Counted(Counted&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Counted& operator=(const Counted& o) noexcept {
        Counted t(o);
        std::swap(h_, t.h_);
        return *this;
    }
    Counted& operator=(Counted&& o) noexcept {
        std::swap(h_, o.h_);
        return *this;
    }
    ~Counted() {
        if (h_ && h_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete h_;
    }

    explicit operator bool() const { return h_ != nullptr; }
    T* get() const { return h_ ? &h_->value : nullptr; }
    T& operator*() const { return h_->value; }
    T* operator->() const { return &h_->value; }
    // Whether this is the value's only holder (false when empty).
    bool unique() const { return h_ && h_->refs.load(std::memory_order_acquire) == 1; }

private:
    struct Held {
        std::atomic<std::uint32_t> refs;
        T value;
    };
    Held* h_ = nullptr;
};

}  // namespace quirewell::base
