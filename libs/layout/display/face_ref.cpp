#include "layout/display/face_ref.hpp"

#include "fonts/face_registry.hpp"

namespace quirewell::layout::display {

fonts::FaceRef font_ref(const para::FaceRef& face) {
    if (!face.handle) return {};
    // Layout's handle is the registered face itself.
    auto found = fonts::registered_face(face.id);
    return found.get() == face.handle ? found : fonts::FaceRef();
}

}  // namespace quirewell::layout::display
