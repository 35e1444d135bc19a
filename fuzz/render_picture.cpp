// Pictures drawn by the renderer: any bytes stored as a document's picture draw (decoded,
// played as a metafile, or as the placeholder) into a small pixmap with a crop, under a
// rotation, without reading or writing outside the pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "doc/model/document.hpp"
#include "picture_input.hpp"
#include "render/render.hpp"

namespace fuzz_render_picture {

using namespace quirewell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    doc::Document document;
    const layout::display::DrawList draws = fuzzing::picture_draws(document, data, size);
    auto r = render::render_items(document, draws, render::RenderOptions{}, 0, 0, 48, 40, 1.5f);
    if (r.data.size() != std::size_t(r.width) * r.height * 4) __builtin_trap();
    return 0;
}

}  // namespace fuzz_render_picture
