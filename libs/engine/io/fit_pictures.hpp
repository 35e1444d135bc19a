#pragma once
// Pictures in line with the text that are wider than the page's text are scaled down to it, so
// that a document from a lightweight format (or pasted from one) does not run off the page.
#include "doc/model/document.hpp"

namespace quirewell::engine::io {

// The narrowest text width of the document's sections (page width less the side margins and
// the gutter, at least 18 pt), kept between 36 and 4,000 pt; 4,000 without sections.
float picture_width_limit(const doc::Document& d);

// Scales every inline picture of the paragraph whose width is finite and above the limit to the
// limit, keeping its proportions (height at least 1 pt); draws a new change stamp when one
// changed. Gives whether one changed.
bool fit_inline_pictures(doc::para::Paragraph& p, float limit);

// The body's paragraphs, table cells included (64 levels of nesting): every inline picture wider
// than `picture_width_limit` is fitted. Blocks are copied only where a picture changes; headers,
// footers, notes, comments and text boxes are left as they are.
void fit_pictures(doc::Document& d);

}  // namespace quirewell::engine::io
