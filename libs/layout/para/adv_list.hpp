#pragma once
// AdvList: the advances a chunk of clusters indexes by a byte. A chunk keeps them in a list of its
// own, or shares the first entries of a palette that the chunks made on one thread fill in turn:
// a paragraph shows a few dozen distinct advances, and a document's paragraphs mostly show the
// same ones, so that a long document's chunks share a handful of palettes instead of holding a
// list each.
//
// A palette holds at most 256 advances and only ever grows: the thread that fills it adds an
// advance past every entry a chunk shares, and a chunk reads only the entries it shares, so the
// chunks of a palette are read on any thread while it grows. A chunk's list is written only in its
// own form (`own` first); a palette is let go when its last chunk and its thread let it go.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace quirewell::layout::para {

class AdvList {
public:
    static constexpr std::size_t kPalette = 256;

    AdvList() = default;
    AdvList(const AdvList& o) : n_(o.n_), cap_(o.cap_) {
        if (o.shared()) {
            p_ = o.p_;
            head(p_)->refs.fetch_add(1, std::memory_order_relaxed);
        } else if (o.n_ > 0) {
            p_ = alloc(o.n_);
            std::memcpy(p_, o.p_, o.n_ * sizeof(float));
            cap_ = o.n_;
        } else {
            cap_ = 0;
        }
    }
    AdvList(AdvList&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(o.n_), cap_(o.cap_) { o.n_ = o.cap_ = 0; }
    AdvList& operator=(const AdvList& o) {
        if (this != &o) AdvList(o).swap(*this);
        return *this;
    }
    AdvList& operator=(AdvList&& o) noexcept {
        AdvList(std::move(o)).swap(*this);
        return *this;
    }
    ~AdvList() { free(); }

    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    float operator[](std::size_t k) const { return p_[k]; }
    const float* begin() const { return p_; }
    const float* end() const { return p_ + n_; }
    // Whether it shares a palette's first entries.
    bool shared() const { return cap_ == 0 && p_ != nullptr; }
    // The bytes of a list of its own (a palette is counted with none of its chunks).
    std::size_t own_bytes() const { return shared() ? 0 : std::size_t(cap_) * sizeof(float); }

    // In its own form only: adds an advance (at most 256 in all).
    void push_back(float f) {
        if (n_ == cap_) {
            const std::size_t cap = std::max<std::size_t>(std::size_t(n_) + 1, std::size_t(cap_) * 2);
            float* q = alloc(cap);
            if (n_ > 0) std::memcpy(q, p_, n_ * sizeof(float));
            free();
            p_ = q;
            cap_ = std::uint16_t(cap);
        }
        p_[n_++] = f;
    }
    // A list of its own of exactly these advances (at most 256).
    void assign(const float* first, const float* last) {
        AdvList made;
        made.n_ = made.cap_ = std::uint16_t(last - first);
        if (made.n_ > 0) {
            made.p_ = alloc(made.n_);
            std::memcpy(made.p_, first, made.n_ * sizeof(float));
        }
        made.swap(*this);
    }
    void swap(AdvList& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(n_, o.n_);
        std::swap(cap_, o.cap_);
    }

    // Gives each of `vals` its place in this thread's palette (`places[j]` for `vals[j]`) and
    // shares the palette's entries so far; false, nothing changed, when the palette lacks the
    // room for those it does not hold and a new one is not due (the list stays as it was).
    bool share(const float* vals, std::size_t n, std::uint8_t* places) {
        Filler& f = filler();
        if (f.head == nullptr) f.start();
        std::size_t missing = 0;
        for (std::size_t j = 0; j < n; ++j) missing += f.find(vals[j]) == kNone;
        if (f.head->filled + missing > kPalette) {
            // Full: a new palette once a few chunks in a row found no room, the wait doubled
            // while the palettes let go served few chunks.
            if (++f.misses < f.patience) return false;
            f.patience = f.joined < 16 ? std::min<std::uint32_t>(f.patience * 2, 4096) : 4;
            f.start();
        }
        ++f.joined;
        f.misses = 0;
        for (std::size_t j = 0; j < n; ++j) {
            std::uint16_t at = f.find(vals[j]);
            if (at == kNone) at = f.add(vals[j]);
            places[j] = std::uint8_t(at);
        }
        AdvList s;
        s.p_ = f.head->v();
        s.n_ = std::uint16_t(f.head->filled);
        s.cap_ = 0;
        f.head->refs.fetch_add(1, std::memory_order_relaxed);
        s.swap(*this);
        return true;
    }

private:
    static constexpr std::uint16_t kNone = 0xFFFF;
    struct Head {
        std::atomic<std::uint32_t> refs;
        std::uint32_t filled;  // read and written by the palette's thread only
        float* v() { return reinterpret_cast<float*>(this + 1); }
    };
    static_assert(sizeof(Head) % alignof(float) == 0);
    static Head* head(float* v) { return reinterpret_cast<Head*>(v) - 1; }
    static void drop(Head* h) {
        if (h && h->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            h->~Head();
            ::operator delete(static_cast<void*>(h));
        }
    }
    // This thread's palette with where each of its advances is, by a hash of its bits (0: none,
    // else place + 1).
    struct Filler {
        Head* head = nullptr;
        std::array<std::uint16_t, 2 * kPalette> slots{};
        std::uint32_t misses = 0, patience = 4, joined = 0;
        ~Filler() { drop(head); }
        static std::size_t hash(float f) { return (std::bit_cast<std::uint32_t>(f) * 0x9E3779B1u) >> 23; }
        void start() {
            drop(head);
            void* raw = ::operator new(sizeof(Head) + kPalette * sizeof(float));
            head = new (raw) Head{{1}, 0};
            slots.fill(0);
            joined = 0;
        }
        std::size_t slot(float f) const {
            std::size_t h = hash(f);
            const float* v = head->v();
            while (slots[h] != 0 && std::bit_cast<std::uint32_t>(v[slots[h] - 1]) != std::bit_cast<std::uint32_t>(f))
                h = (h + 1) & (2 * kPalette - 1);
            return h;
        }
        std::uint16_t find(float f) const {
            const std::uint16_t s = slots[slot(f)];
            return s == 0 ? kNone : std::uint16_t(s - 1);
        }
        std::uint16_t add(float f) {
            const std::size_t h = slot(f);
            head->v()[head->filled] = f;
            slots[h] = std::uint16_t(++head->filled);
            return std::uint16_t(head->filled - 1);
        }
    };
    static Filler& filler() {
        thread_local Filler f;
        return f;
    }
    static float* alloc(std::size_t n) { return static_cast<float*>(::operator new(n * sizeof(float))); }
    void free() {
        if (shared())
            drop(head(p_));
        else
            ::operator delete(p_);
        p_ = nullptr;
    }

    float* p_ = nullptr;
    std::uint16_t n_ = 0;
    std::uint16_t cap_ = 0;  // 0 with advances: they are a palette's
};

}  // namespace quirewell::layout::para
