#pragma once
// A laid-out page as a PNG picture, as it would print: for saving a document as .png and for
// exporting one page.
#include <cstdint>
#include <string>

#include "doc/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::engine::io {

struct PageImage {
    std::string png;  // empty when encoding failed (the encoder logs it)
    uint32_t width = 1;
    uint32_t height = 1;
};

// The document laid out afresh for print, with its own cache; comment balloons beside the
// pages when `balloons` is set; without `markup` tracked deletions are left out.
layout::DocLayout export_layout(const doc::Document& document, bool balloons, bool markup = true);

// One page at `scale` pixels per point: each side rounded up and kept within 1..16,000 pixels,
// the height taken from at most 1,000,000 points. `dim_header_footer` draws headers and footers
// faded, as the canvas shows them while the caret is in the body; without `markup` tracked
// changes are drawn as plain text.
PageImage page_image(const doc::Document& document, const layout::Page& page, float scale,
                     bool dim_header_footer = false, bool markup = true);

}  // namespace quirewell::engine::io
