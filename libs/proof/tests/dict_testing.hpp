#pragma once
// What the tests read of an affix dictionary's storage: how many stems it holds.
#include <cstddef>

#include "proof/affix.hpp"

namespace quirewell::proof {

struct Testing {
    static std::size_t stem_count(const AffixDict& d) { return d.stem_count(); }
};

}  // namespace quirewell::proof
