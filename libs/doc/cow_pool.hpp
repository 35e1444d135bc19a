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
        for (std::size_t i = 0; i < pool_.size(); ++i) {
            if (!H::same(pool_[i], h)) {
                if (!(*pool_[i] == *h)) continue;
                h = pool_[i];
            }
            std::rotate(pool_.begin(), pool_.begin() + static_cast<std::ptrdiff_t>(i),
                        pool_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return;
        }
        if (pool_.size() == N) pool_.pop_back();
        pool_.insert(pool_.begin(), h);
    }

private:
    std::vector<H> pool_;
};

}  // namespace quirewell::doc
