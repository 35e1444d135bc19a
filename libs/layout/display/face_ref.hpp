#pragma once
// The font library's lasting face handle of a paragraph-layout face.
#include "fonts/face.hpp"
#include "layout/para/face_ref.hpp"

namespace quirewell::layout::display {

// Empty for the measuring face and for a face the font database no longer lists.
fonts::FaceRef font_ref(const para::FaceRef& face);

}  // namespace quirewell::layout::display
