#pragma once
// Laid-out paragraph lines as display commands: backgrounds and character borders, list
// labels, hyphens, glyph runs with their revision colours and marks, underlines and
// strikethroughs, proofing marks, tab leaders, inline objects, enclosed characters, ruby and
// the formatting marks.
//
//   lines(doc, story, path, pl, 0, x, y, 1.0f, pl.lines.size(), opts, out);
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/props/border.hpp"
#include "layout/display/draw.hpp"
#include "layout/display/options.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::display {

// Draws lines l0 up to (not including) l1 of the paragraph at (x, y): x of the line origin,
// y of the top of line l0. `with_objects`: the inline pictures, shapes and graphics are drawn with the lines (not where the
// page draws them as items of their own); equations always are.
void lines(const doc::Document& document, doc::StoryRef story, const doc::Path& path, const para::ParaLayout& para,
           std::size_t l0, float x, float y, float opacity, std::size_t l1, const DisplayOptions& options,
           DrawList& out, bool with_objects = true);

// The drawing commands of a laid-out equation's items with its origin at (x, baseline);
// `screen`: the view is the screen, not print or export.
void equation(const std::vector<math::MItem>& items, bool screen, DrawList& out, float x, float baseline,
              float opacity);

// The four lines of a character border box (top, bottom, left, right).
void char_box(const doc::props::Border& border, DrawList& out, float x0, float x1, float top, float bottom,
              float opacity);

// The rectangle of an inline object standing on the baseline, inset by its effect extents and
// fitted for its rotation.
Rect inline_rect(const doc::para::InlineObject* object, float x, float baseline, float width, float height);

// The position of an author among the distinct authors of the revision list (0 when absent).
std::uint32_t author_index(const std::vector<doc::Revision>& revisions, std::string_view author);

// The width of a text set in the built-in mark face.
float mark_text_width(std::string_view text, float size);

}  // namespace quirewell::layout::display
