#pragma once
// The key of a layout with unsettled lines, which the cache and the pass context share. Internal
// to layout.
#include "layout/page/cache.hpp"

namespace quirewell::layout {

// The key a layout with unsettled lines is kept under beside the settled layout's `k`: a layout
// that must settle every line never finds it by its own key.
inline Key unsettled_key(Key k) {
    k.context ^= 0x756e'7365'7474'6c65ull;
    return k;
}

}  // namespace quirewell::layout
