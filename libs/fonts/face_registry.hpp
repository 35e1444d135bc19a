#pragma once
// Lasting face handles found again by face id.
#include <cstdint>

#include "fonts/face.hpp"

namespace quirewell::fonts {

// The handle of a face registered earlier with `FaceRef::of`; empty when none has that id.
FaceRef registered_face(uint32_t id);

}  // namespace quirewell::fonts
