#pragma once
// SharePool<H>: the shared records recently given out, so that holders of equal values share one
// record. H is a holder of shared records: Cow<T> or SharedBox<T>. A reader passes each new
// holder through `share`; one equal to a pooled record is given that record instead (and its
// own freed). The most recently matched records are looked at first, so runs of alike
// formatting cost one comparison.
#include <algorithm>
#include <cstddef>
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
        // The very record first, which costs no comparison of values: a holder given a pooled
        // record again (a reader's remembered result) finds it so. The pooled values differ from
        // one another, so the record found is the one a comparison of values would find.
        std::size_t i = 0;
        while (i < pool_.size() && !H::same(pool_[i], h)) ++i;
        if (i == pool_.size()) {
            i = 0;
            while (i < pool_.size() && !(*pool_[i] == *h)) ++i;
            if (i == pool_.size()) {
                if (pool_.size() == N) pool_.pop_back();
                pool_.insert(pool_.begin(), h);
                return;
            }
            h = pool_[i];
        }
        std::rotate(pool_.begin(), pool_.begin() + static_cast<std::ptrdiff_t>(i),
                    pool_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }

    // A holder of the value `v`: the pooled record equal to it, else a new record holding it,
    // pooled. Nothing is allocated when an equal record is pooled.
    template <class T>
    H share_value(T&& v) {
        std::size_t i = 0;
        while (i < pool_.size() && !(*pool_[i] == v)) ++i;
        if (i == pool_.size()) {
            if (pool_.size() == N) pool_.pop_back();
            pool_.insert(pool_.begin(), H(std::forward<T>(v)));
            return pool_.front();
        }
        std::rotate(pool_.begin(), pool_.begin() + static_cast<std::ptrdiff_t>(i),
                    pool_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return pool_.front();
    }

private:
    std::vector<H> pool_;
};

}  // namespace quirewell::doc
