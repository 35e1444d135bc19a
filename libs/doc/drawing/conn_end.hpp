#pragma once
// Where one end of a connector is glued.
#include <cstdint>

namespace quirewell::doc::connector {

// Where a connector end is glued: a shape's drawing id and a connection site on it.
struct ConnEnd {
    std::uint32_t id = 0;
    std::uint32_t site = 0;
    bool operator==(const ConnEnd&) const = default;
};

}  // namespace quirewell::doc::connector
