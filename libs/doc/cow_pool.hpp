#pragma once
// SharePool<H>: the shared records recently given out, so that holders of equal values share one
// record. H is a holder of shared records: Cow<T> or SharedBox<T>. A reader passes each new
// holder through `share`; one equal to a pooled record is given that record instead (and its
// own freed). The most recently matched records are looked at first, so runs of alike
// formatting cost one comparison. `pooled_copy` gives a holder of a pooled record.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "doc/box.hpp"
#include "doc/cow.hpp"

namespace quirewell::doc {

template <class H, std::size_t N = 16>
class SharePool {
public:
    void share(H& h) {
        if constexpr (requires { h.has_value(); })
            if (!h.has_value()) return;
        // The very record matched last, as nearly every run of a reader's paragraph is: nothing
        // to look for and nothing to move (what the look below would find, for the pooled
        // values differ from one another). Looked at where the holder is shared, without a call.
        if (!pool_.empty() && H::same(h, front())) return;
        place(h);
        if (!H::same(h, front())) h = front();
    }

    // The record `share` would give a holder of `h`'s record, the pool changed as it would be:
    // for a holder about to be made, which copies it without a record given and taken back.
    // Valid until the pool is next used.
    const H& pooled(const H& h) {
        if (pool_.empty() || !H::same(h, front())) place(h);
        return front();
    }

    // A holder of the record `pooled` gives, the pool changed alike.
    H pooled_copy(const H& h) {
        if ((pool_.empty() || !H::same(h, front())) && !default_at_front(h)) place(h);
        return pool_.front().h;
    }

    // A holder of the value `v`: the pooled record equal to it, else a new record holding it,
    // pooled. Nothing is allocated when an equal record is pooled.
    template <class T>
    H share_value(T&& v) {
        std::size_t i = 0;
        while (i < pool_.size() && !(*pool_[i].h == v)) ++i;
        if (i == pool_.size()) {
            if (pool_.size() == N) pool_.pop_back();
            pool_.insert(pool_.begin(), Slot{H(std::forward<T>(v))});
            return front();
        }
        rotate_to_front(pool_, i);
        return front();
    }

private:
    struct Slot {
        H h;

        explicit Slot(const H& held) : h(held) {}
        explicit Slot(H&& held) : h(std::move(held)) {}
        friend void swap(Slot& a, Slot& b) noexcept {
            using std::swap;  // a holder's own swap, which counts no holders
            swap(a.h, b.h);
        }
    };

    const H& front() const { return pool_.front().h; }

    // Whether `h` holds the default record while the pooled record found equal to it is the one
    // matched last: what `place` gives it then, with nothing moved.
    bool default_at_front(const H& h) const {
        return default_to_ && !pool_.empty() && H::same(*default_to_, front()) && H::same(h, default_value());
    }

    // Brings the pooled record equal to `h` to the front, pooling `h`'s record when none is.
    [[gnu::noinline]] void place(const H& h) {
        if (default_at_front(h)) return;
        // The default record (that of a run without properties) first, which no reader pools
        // and whose address stays its own: the pooled record found equal to it before, without a
        // comparison of values, while that record is pooled. Most runs are such runs, and a look
        // for the default record's own address would read the whole pool in vain.
        std::size_t i = pool_.size();
        if (default_to_ && H::same(h, default_value())) i = same_in_pool(*default_to_);
        // Then the very record, which costs no comparison of values: a holder given a pooled
        // record again (a reader's remembered result) finds it so. The pooled values differ from
        // one another, so the record found is the one a comparison of values would find.
        if (i == pool_.size()) i = same_in_pool(h);
        if (i == pool_.size()) {
            i = 0;
            while (i < pool_.size() && !(*pool_[i].h == *h)) ++i;
            if (i == pool_.size()) {
                if (pool_.size() == N) pool_.pop_back();
                pool_.insert(pool_.begin(), Slot{h});
                return;
            }
            if (H::same(h, default_value())) default_to_ = pool_[i].h;
        }
        rotate_to_front(pool_, i);
    }

    std::size_t same_in_pool(const H& h) const {
        std::size_t i = 0;
        while (i < pool_.size() && !H::same(pool_[i].h, h)) ++i;
        return i;
    }
    static void rotate_to_front(std::vector<Slot>& v, std::size_t i) {
        for (; i > 0; --i) swap(v[i], v[i - 1]);
    }

    // The default holder's record, made once.
    static const H& default_value() {
        static const H d{};
        return d;
    }

    std::vector<Slot> pool_;
    // The pooled record found equal to the default record (which may have left the pool since).
    std::optional<H> default_to_;
};

}  // namespace quirewell::doc
