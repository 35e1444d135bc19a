/*
 * Lays a document out as print pages and draws a page into PNG bytes; a caller passes a page of
 * the layout from `export_layout` to `page_image` with the same document and `markup`, so that
 * layout and drawing agree on tracked changes.
 */
#include "engine/io/page_image.hpp"

#include <algorithm>
#include <cmath>

#include "layout/page/entry.hpp"
#include "render/render.hpp"

namespace quirewell::engine::io {

layout::DocLayout export_layout(const doc::Document& document, bool balloons, bool markup) {
    layout::LayoutCache cache;
    cache.one_layout = true;
    layout::LayoutOptions o;
    o.mode = layout::ViewMode::print;
    o.margin_balloons = balloons;
    // Without markup the pages read as the document does with its changes accepted, as in a PDF.
    o.hide_deleted = !markup;
    return layout::layout(document, cache, o);
}

PageImage page_image(const doc::Document& document, const layout::Page& page, float scale, bool dim_header_footer,
                     bool markup) {
    auto side = [](double pixels) {
        double px = std::ceil(pixels);
        // Written as a negation so that NaN also becomes 0, and then 1: `std::clamp` would hand
        // NaN on, and casting that to an integer is undefined.
        if (!(px > 0)) px = 0;
        return static_cast<uint32_t>(std::clamp(px, 1.0, 16000.0));
    };
    PageImage out;
    out.width = side(static_cast<double>(page.w) * scale);
    out.height = side(std::min<double>(page.h, 1'000'000.0) * scale);
    render::RenderOptions options;
    options.display.markup = markup;  // pages with markup show tracked changes and comments
    options.display.dim_header_footer = dim_header_footer;
    // The scale stays as given even where a side was capped: at scale 2, a page 9,000 points high
    // asks for 18,000 pixels and gets 16,000, without being shrunk to fit.
    render::Rendered r =
        render::render_region(document, page, out.width, out.height, render::Affine::scale(scale, scale), options);
    std::vector<uint8_t> png = r.to_png();
    out.png.assign(png.begin(), png.end());
    return out;
}

}  // namespace quirewell::engine::io
