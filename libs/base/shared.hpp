#pragma once
// Shared<T>: an atomically counted pointer to a value that is immutable while shared.
//
// Copying a Shared copies one pointer. Reading goes through `*` and `->` (const only).
// `make_mut()` gives write access: it first copies the value when anyone else holds it,
// so a writer never changes what another holder sees. `==` compares contents, also of one
// object with itself: a record holding a float that is not a number equals nothing, not even
// itself. Only a value that always equals itself (a text, a list of bytes) takes the fast path
// for the same object. A moved-from Shared is empty and may only be assigned to or destroyed.
//
// T may be a type that is only declared where a Shared is copied, moved, assigned or
// destroyed: the count and the way to destroy the value live in a header that does not
// depend on T. Making a value, reading it, comparing and make_mut() need T complete. So a
// record can hold a large part through Shared<T> and its header declare T alone.
//
// The header holds the count of holders, a signed 64-bit number (taking a holder past its
// largest value ends the process), and the number of the kind of box, which names the function
// that destroys it in a table filled as each kind makes its first box.
//
// Write access claims the value by turning a count of 1 into 0 in one step and sets it back to
// 1 after: a value that any other holder refers to, on any thread, is copied, never changed in
// place.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quirewell::base {

// Whether every value of T equals itself, so that an object compared with itself needs no look
// at its contents: integers, enumerations, texts and lists of them; never a record, which may
// hold a float that is not a number.
template <class T>
inline constexpr bool equals_itself = std::is_integral_v<T> || std::is_enum_v<T>;
template <class C, class Tr, class A>
inline constexpr bool equals_itself<std::basic_string<C, Tr, A>> = true;
template <class T, class A>
inline constexpr bool equals_itself<std::vector<T, A>> = equals_itself<T>;

namespace shared_detail {

// The count of holders and the kind of the box, which says how to destroy it.
struct Head {
    explicit Head(std::uint32_t k) noexcept : kind(k) {}
    std::atomic<std::int64_t> refs{1};
    const std::uint32_t kind;
};

using Destroy = void (*)(Head*) noexcept;

// The most kinds of box a process makes (one a value type).
inline constexpr std::size_t kMostKinds = 4096;
// The function that destroys each kind of box, by its number.
extern Destroy destroyers[kMostKinds];
// Gives `d` the next number; it is in the table before the number is given out. Panics when
// the table is full.
std::uint32_t add_kind(Destroy d) noexcept;

// Ends the process: a value was to have more holders than its count can number.
[[noreturn]] void too_many_holders() noexcept;

// Destroys the box by the function of its kind.
inline void destroy(Head* h) noexcept { destroyers[h->kind](h); }

}  // namespace shared_detail

template <class T>
class Shared {
    struct Box : shared_detail::Head {
        template <class... A>
        explicit Box(std::uint32_t k, A&&... a) : Head(k), value(std::forward<A>(a)...) {}
        static void destroy_box(Head* h) noexcept { delete static_cast<Box*>(h); }
        // The number of the kind. Called rather than inlined, which keeps the test of the
        // number's guard out of every place that makes a value.
        [[gnu::noinline]] static std::uint32_t own_kind() noexcept {
            static const std::uint32_t k = shared_detail::add_kind(&destroy_box);
            return k;
        }
        T value;
    };

public:
    // A default-constructed Shared holds a default-constructed T.
    Shared() : head_(new Box(Box::own_kind())) {}
    Shared(const T& v) : head_(new Box(Box::own_kind(), v)) {}        // NOLINT: implicit by design
    Shared(T&& v) : head_(new Box(Box::own_kind(), std::move(v))) {}  // NOLINT: implicit by design

    // A holder of nothing, as one moved from is: it may be copied, assigned to, tested with
    // `has_value` and destroyed, never read or compared. A record that holds a value only
    // sometimes keeps one of these where an optional would take a second word.
    static Shared none() noexcept { return Shared(Adopt{}, nullptr); }
    bool has_value() const noexcept { return head_ != nullptr; }

    template <class... A>
    static Shared make(A&&... a) {
        return Shared(Adopt{}, new Box(Box::own_kind(), std::forward<A>(a)...));
    }

    Shared(const Shared& o) noexcept : head_(o.head_) { retain(); }
    Shared(Shared&& o) noexcept : head_(std::exchange(o.head_, nullptr)) {}
    Shared& operator=(const Shared& o) noexcept {
        if (head_ != o.head_) {
            Shared tmp(o);
            std::swap(head_, tmp.head_);
        }
        return *this;
    }
    Shared& operator=(Shared&& o) noexcept {
        if (this != &o) {
            release();
            head_ = std::exchange(o.head_, nullptr);
        }
        return *this;
    }
    ~Shared() { release(); }

    const T& operator*() const noexcept { return box()->value; }
    const T* operator->() const noexcept { return &box()->value; }
    const T& get() const noexcept { return box()->value; }

    // Write access; copies the value first when another holder refers to it.
    T& make_mut() {
        std::int64_t one = 1;
        if (!head_->refs.compare_exchange_strong(one, 0, std::memory_order_acquire, std::memory_order_relaxed)) {
            Box* fresh = new Box(Box::own_kind(), box()->value);
            release();
            head_ = fresh;
        } else {
            head_->refs.store(1, std::memory_order_release);
        }
        return box()->value;
    }

    // How many holders share the value (for tests and diagnostics).
    std::size_t use_count() const noexcept {
        return head_ ? std::size_t(head_->refs.load(std::memory_order_relaxed)) : 0;
    }
    bool unique() const noexcept { return use_count() == 1; }

    // Whether both hold the very same object.
    static bool ptr_eq(const Shared& a, const Shared& b) noexcept { return a.head_ == b.head_; }

    friend bool operator==(const Shared& a, const Shared& b) {
        if constexpr (equals_itself<T>)
            if (a.head_ == b.head_) return true;
        return a.box()->value == b.box()->value;
    }

    void swap(Shared& o) noexcept { std::swap(head_, o.head_); }

private:
    struct Adopt {};
    Shared(Adopt, Box* b) noexcept : head_(b) {}

    Box* box() const noexcept { return static_cast<Box*>(head_); }
    void retain() noexcept {
        using shared_detail::too_many_holders;
        if (head_ && head_->refs.fetch_add(1, std::memory_order_relaxed) == std::numeric_limits<std::int64_t>::max())
            too_many_holders();
    }
    // Inlined up to the test for an empty holder, which a holder moved from is: dropping one
    // then costs nothing.
    void release() noexcept {
        if (head_) drop();
        head_ = nullptr;
    }
    void drop() noexcept {
        if (head_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) shared_detail::destroy(head_);
    }

    shared_detail::Head* head_;
};

}  // namespace quirewell::base
