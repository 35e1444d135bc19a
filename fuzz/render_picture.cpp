// Pictures drawn by the renderer: any bytes stored as a document's picture draw (decoded,
// played as a metafile, or as the placeholder) into a small pixmap with a crop, under a
// rotation, without reading or writing outside the pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "doc/model/document.hpp"
#include "layout/display/picture_text.hpp"
#include "picture_input.hpp"
#include "render/render.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QW_LSAN 1
#endif
#endif

namespace fuzz_render_picture {

using namespace quirewell;

// Metafile text looks for fallback faces through the system's font configuration, which builds
// its font list once for the process and keeps it in a form the leak checker cannot follow:
// that list is made here, before the inputs, and not counted as a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
#ifdef QW_LSAN
    __lsan_disable();
#endif
    (void)layout::display::shape_picture_text("A \u4E2D\u0410\u05D0 \u2318 \U0010FFFD", "Arial", false, false);
#ifdef QW_LSAN
    __lsan_enable();
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    doc::Document document;
    const layout::display::DrawList draws = fuzzing::picture_draws(document, data, size);
    auto r = render::render_items(document, draws, render::RenderOptions{}, 0, 0, 48, 40, 1.5f);
    if (r.data.size() != std::size_t(r.width) * r.height * 4) __builtin_trap();
    return 0;
}

}  // namespace fuzz_render_picture
