// Pictures drawn by the renderer: any bytes stored as a document's picture draw (decoded,
// played as a metafile, or as the placeholder) into a small pixmap with a crop, under a
// rotation, without reading or writing outside the pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "doc/model/document.hpp"
#include "layout/display/draw.hpp"
#include "render/render.hpp"

using namespace quirewell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    doc::Document document;
    document.media["p"] = std::vector<std::uint8_t>(data, data + size);
    const float crop = size ? float(data[size - 1]) / 300.0f : 0.0f;
    layout::display::DrawList inner{layout::display::Image{"p", "", {2, 3, 40, 30}, {crop, 0, crop, 0.1f}, 0.8f}};
    layout::display::DrawList draws;
    layout::display::spun(layout::display::raw_spin(size % 2 ? 30.0f : 0.0f), {2, 3, 40, 30}, std::move(inner), draws);
    auto r = render::render_items(document, draws, render::RenderOptions{}, 0, 0, 48, 40, 1.5f);
    if (r.data.size() != std::size_t(r.width) * r.height * 4) __builtin_trap();
    return 0;
}
