#include "layout/display/face_ref.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "fonts/face_registry.hpp"

namespace quirewell::layout::display {

fonts::FaceRef font_ref(const para::FaceRef& face) {
    if (!face.handle) return {};
    // Asked for every run drawn, by several threads at once: each thread remembers the faces it
    // found lately, so that the registry's lock is not taken run after run (a registered face
    // stays registered, in its place, until the process ends).
    struct Found {
        std::uint32_t id = 0;
        fonts::FaceRef face;
    };
    constexpr std::size_t kKept = 8;
    thread_local std::array<Found, kKept> found;
    thread_local std::size_t next = 0;
    for (const Found& f : found)
        if (f.face && f.id == face.id && f.face.get() == face.handle) return f.face;
    // Layout's handle is the registered face itself.
    auto registered = fonts::registered_face(face.id);
    if (registered.get() != face.handle) return {};
    found[next++ % kKept] = {face.id, registered};
    return registered;
}

}  // namespace quirewell::layout::display
