#pragma once
// The handle of a face that laid-out text and equations keep: what the records of a laid-out
// paragraph name a face by. The font services that give one are in layout/para/face.hpp.
#include <cstdint>

namespace quirewell::layout::para {

// A lasting handle of a loaded face; equal ids mean the same face. `handle` is the font
// library's face (none for the measuring face). The wide members come first: a record that
// holds one may put its own small members in the tail padding.
struct FaceRef {
    double upem = 1000;  // units per em; treated as at least 1
    const void* handle = nullptr;
    std::uint32_t id = 0;
    float weight = 400;  // 400 regular, 700 bold
    bool italic = false;
    bool operator==(const FaceRef& o) const { return id == o.id; }
};

}  // namespace quirewell::layout::para
