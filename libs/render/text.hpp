#pragma once
// Text the renderer lays out itself: one line of a face's name for the font menu, and the
// document's text watermark across a page.
#include <string_view>

#include "doc/model/document.hpp"
#include "fonts/face.hpp"
#include "fonts/shape.hpp"
#include "layout/forward.hpp"
#include "render/draw.hpp"
#include "render/options.hpp"

namespace quirewell::render {

// One line in one face, black on white, colour glyphs included; drawing stops after the glyph
// that carries the pen past `width`. Sizes in points, `scale` pixels per point.
Rendered render_text_line(fonts::FaceRef face, std::string_view text, float size, float width, float height,
                          float inset, float scale);

// The watermark centred on the paper (page width less the markup column), half its width or
// half its diagonal wide, at most 200 pt high; light (alpha 89/255) when it is semi-transparent,
// else at alpha 204/255.
void draw_watermark(Painter& painter, const doc::Watermark& watermark, const layout::Page& page, const Affine& view,
                    const RenderOptions& options);

}  // namespace quirewell::render
