#pragma once
// A tracked formatting change: the revision that made it and the properties as they were.
#include <cstdint>

namespace quirewell::doc::props {

template <class T>
struct PropChange {
    std::uint32_t rev = 0;
    T old{};
    bool operator==(const PropChange&) const = default;
};

}  // namespace quirewell::doc::props
