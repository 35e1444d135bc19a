#pragma once
// Drawing content as display commands: preset shapes, connectors with arrowheads, free-form and
// ink drawings, inline objects (pictures, shapes, groups, drawing canvases) with their own
// rotation, and the pre-drawn items of charts, diagrams and ink graphics.
#include <optional>
#include <string_view>

#include "doc/drawing/graphic.hpp"
#include "doc/forward.hpp"
#include "doc/model/inline_object.hpp"
#include "layout/display/draw.hpp"

namespace quirewell::layout::display {

// A gradient fills a preset shape or the filled paths of a free-form drawing (over its whole box)
// in place of `fill`; connectors, lines and ink strokes keep `fill`.
void shape_draws(const Rect& rect, doc::para::ShapeKind kind, std::optional<Rgb> fill, std::optional<Rgb> stroke,
                 const doc::effects::ShapeEffects& effects, const doc::freeform::Freeform* freeform, float stroke_width,
                 const doc::para::ShapeExtra* extras, bool hide_ink, DrawList& out,
                 const std::optional<base::Shared<doc::fill::Gradient>>& gradient = std::nullopt);

void object_draws(const doc::para::InlineObject& object, const Rect& rect, const geom::Spin& parent_spin, bool hide_ink,
                  DrawList& out, float opacity);

void graphic_draws(DrawList& out, std::string_view default_font, const doc::graphic::Graphic& graphic, const Rect& rect,
                   float opacity);

// A gradient fill that does not turn with its shape, as it is drawn inside the shape's spin so
// that it keeps its look on the page: a linear gradient's direction turned back, the focus of a
// path gradient mirrored back for the flips (its rotation about the focus is not undone). Any
// other gradient is returned as it is. Shared with the page's placed shapes: without it a file's
// gradient that does not turn with its shape would show turned with it.
std::optional<base::Shared<doc::fill::Gradient>> gradient_on_page(
    const std::optional<base::Shared<doc::fill::Gradient>>& gradient, const geom::Spin& combined);

}  // namespace quirewell::layout::display
