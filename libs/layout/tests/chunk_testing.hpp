#pragma once
// What the tests read of a chunk list's storage: how many of its records it keeps in chunks it
// shares with another list.
#include <cstddef>

#include "layout/para/chunk_list.hpp"

namespace quirewell::layout::para {

struct Testing {
    template <class Store>
    static std::size_t shared_with(const ChunkList<Store>& list, const ChunkList<Store>& other) {
        return list.shared_with(other);
    }
};

}  // namespace quirewell::layout::para
