#pragma once
// Laid-out pages as display lists: every placed item as drawing commands, the header, footer
// and body lists in that order with the part not being edited dimmed, clipped table cells,
// text boxes and change bars; and the display list of one drawing object for previews.
//
//   DrawList draws = page_display(doc, layout.pages[0], opts);
#include <cstdint>
#include <optional>

#include "doc/forward.hpp"
#include "geom/geometry.hpp"
#include "layout/display/draw.hpp"
#include "layout/display/options.hpp"
#include "layout/forward.hpp"

namespace quirewell::layout::display {

// Appends one placed item's commands; `parent` is the rotation of enclosing clip groups.
void item_in(const doc::Document& document, const Placed& item, const DisplayOptions& options, const geom::Spin& parent,
             float opacity, DrawList& out);

DrawList page_display(const doc::Document& document, const Page& page, const DisplayOptions& options);

DrawList object_display(const doc::Document& document, const Page& page, const doc::para::InlineObject& object,
                        const Rect& rect, std::optional<std::uint32_t> text_box, const DisplayOptions& options);

}  // namespace quirewell::layout::display
